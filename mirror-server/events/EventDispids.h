#pragma once
#include <windows.h>
#include <oaidl.h>

// The events the server raises, by dispatch identifier, as RelvabindLib
// declares them. The other members of _ISkypeEvents are never raised.
namespace skype_events {
constexpr DISPID AttachmentStatus = 4;
constexpr DISPID MessageStatus = 11;
constexpr DISPID GroupDeleted = 19;
constexpr DISPID ConversationDisplayname = 36;
constexpr DISPID NewMessages = 37;
constexpr DISPID GroupRenamed = 38;
constexpr DISPID GroupCreated = 39;
constexpr DISPID GroupUsersChanged = 40;
}  // namespace skype_events

namespace skype_coll_events {
// Declared with the status only; raised with (account handle, status).
constexpr DISPID OnChangeOnlineStatus = 10;
}  // namespace skype_coll_events
