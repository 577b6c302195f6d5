#pragma once
// Resource numbers of the plug-in library. Plain definitions, shared by the
// resource script and the code.
#define IDI_KELVARIN_ATTACHED 152
#define IDI_KELVARIN_NOT_ATTACHED 213
#define IDR_KELVARIN_TRAY_MENU 214
#define IDI_KELVARIN_MENU 216
#define IDS_KELVARIN_PRODUCT 128
#define ID_TRAY_OPEN 32820
#define ID_TRAY_EXIT 32821
#define ID_TRAY_SEND_FEEDBACK 32825

#ifndef RC_INVOKED
namespace plugin_resources {
constexpr unsigned kAttachedIcon = IDI_KELVARIN_ATTACHED;
constexpr unsigned kNotAttachedIcon = IDI_KELVARIN_NOT_ATTACHED;
constexpr unsigned kTrayMenu = IDR_KELVARIN_TRAY_MENU;
constexpr unsigned kMenuIcon = IDI_KELVARIN_MENU;
constexpr unsigned kProductName = IDS_KELVARIN_PRODUCT;
}  // namespace plugin_resources
#endif
