#pragma once
#include <array>
#include <cstddef>
#include <string>

#include "UniqueHandle.h"

// How the server's mirror tells the plug-in in the same process that a part
// of the messenger's main.db could not be read. One auto-reset event of this
// process per part, used like the history's damage event
// (history_damage_signal): the mirror raises each once, until a copy reads
// that part again.
namespace messenger_read_signal {

// What the mirror could not read. The messages stop the copy; any other part
// only leaves the facts it refreshes as they were.
enum class Part { Messages, Contacts, Conversations, Members };

// Each part once: the end of its event's name, and the part as the user
// reads it after "cannot read ".
struct PartRow {
    Part part;
    const wchar_t* eventName;
    const wchar_t* what;
};
inline constexpr PartRow kPartTable[] = {
    {Part::Messages, L"MessagesUnread", L"the messages"},
    {Part::Contacts, L"ContactsUnread", L"the contacts"},
    {Part::Conversations, L"ConversationsUnread", L"the conversations"},
    {Part::Members, L"MembersUnread", L"the members of the conversations"},
};

// Every part, in the table's order.
inline constexpr auto kParts = [] {
    std::array<Part, std::size(kPartTable)> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) parts[i] = kPartTable[i].part;
    return parts;
}();

std::wstring Name(Part part);
// The event, made when missing; the plug-in keeps it open and waits on it.
UniqueHandle Open(Part part);
// Sets the event: false when nobody in the process has it open (it is lost).
bool Raise(Part part);

// The part as the user reads it after "cannot read ".
std::wstring WhatText(Part part);

}  // namespace messenger_read_signal
