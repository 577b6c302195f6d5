#pragma once
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <vector>

#include "Message.h"

// Owner drawing of every popup menu its window tracks: each item becomes
// owner-drawn when its popup opens, keeping its text, type, state and an
// image chosen by its id (the account item shows image 0 of the image list
// and is the bold default item), and gets them back when the menu closes.
class CoolContextMenu {
public:
    // `images` stays the caller's.
    explicit CoolContextMenu(HIMAGELIST images);
    ~CoolContextMenu();
    CoolContextMenu(const CoolContextMenu&) = delete;
    CoolContextMenu& operator=(const CoolContextMenu&) = delete;

    // WM_CREATE (passed on), WM_INITMENUPOPUP, WM_MENUSELECT, WM_MEASUREITEM
    // and WM_DRAWITEM of the owner window; answers whether it handled one.
    bool Handle(winui::Message& message);
    // Gives every converted item its own look back (the menu closed).
    void RestoreAll();

    int ExtraSpacing() const { return m_extraSpacing; }

private:
    struct ItemData {
        wchar_t text[100];
        UINT type;
        UINT state;
        int image;  // -1: none
        bool isDefault;
    };

    void OnCreate(HWND window);
    void Convert(HMENU popup);
    bool Measure(MEASUREITEMSTRUCT& item);
    bool Draw(const DRAWITEMSTRUCT& item);
    HFONT FontFor(const ItemData& data, HFONT& owned) const;

    HIMAGELIST m_images;
    HFONT m_font = nullptr;  // stock, not owned
    int m_extraSpacing = 0;
    std::vector<HMENU> m_popups;
    std::vector<std::unique_ptr<ItemData>> m_items;
};
