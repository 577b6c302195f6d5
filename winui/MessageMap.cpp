/*
 * Builds a window's ordered handler table and walks it. Each registration call appends one entry
 * through Add and returns the map, so calls can be strung together. Dispatch visits entries in the
 * order they were added. Chain, reflect and forward entries get the first try at the message;
 * otherwise the first handler whose entry matches runs. A handler declines by clearing
 * message.handled, and the walk then goes on to later entries.
 */
#include "MessageMap.h"

#include <utility>

#include "Reflection.h"

namespace winui {

MessageMap& MessageMap::Add(Entry entry) {
    m_entries.push_back(std::move(entry));
    return *this;
}

MessageMap& MessageMap::On(UINT message, Handler handler) {
    return Add({Kind::Message, message, ANY_ID, ANY_CODE, std::move(handler), {}});
}

MessageMap& MessageMap::OnCommand(UINT id, Handler handler, UINT code) {
    return Add({Kind::Command, WM_COMMAND, id, code, std::move(handler), {}});
}

MessageMap& MessageMap::OnCommandCode(UINT code, Handler handler) {
    return Add({Kind::Command, WM_COMMAND, ANY_ID, code, std::move(handler), {}});
}

MessageMap& MessageMap::OnNotify(UINT code, Handler handler, UINT_PTR from) {
    return Add({Kind::Notify, WM_NOTIFY, from, code, std::move(handler), {}});
}

MessageMap& MessageMap::OnReflectedNotify(UINT code, Handler handler) {
    // Reflected entries are keyed on REFLECTED_BASE plus the original number, so they match only
    // the copy a parent sends back, never a WM_NOTIFY sent to the control directly.
    return Add({Kind::Notify, REFLECTED_BASE + WM_NOTIFY, ANY_ID, code, std::move(handler), {}});
}

MessageMap& MessageMap::OnReflectedCommand(UINT code, Handler handler) {
    return Add({Kind::Command, REFLECTED_BASE + WM_COMMAND, ANY_ID, code, std::move(handler), {}});
}

MessageMap& MessageMap::Chain(const MessageMap& other) {
    const MessageMap* target = &other;
    // The lambda holds a pointer rather than a copy, so entries added to the other map later are
    // seen too.
    return Chain([target](Message& message) { return target->Dispatch(message); });
}

MessageMap& MessageMap::Chain(ChainedMap chained) {
    return Add({Kind::Chain, 0, ANY_ID, ANY_CODE, {}, std::move(chained)});
}

MessageMap& MessageMap::ReflectNotifications() { return Add({Kind::Reflect, 0, ANY_ID, ANY_CODE, {}, {}}); }

MessageMap& MessageMap::ForwardNotifications() { return Add({Kind::Forward, 0, ANY_ID, ANY_CODE, {}, {}}); }

bool MessageMap::Matches(const Entry& entry, const Message& message) const {
    if (entry.message != message.message) return false;
    switch (entry.kind) {
    case Kind::Message:
        return true;
    case Kind::Command:
        // Ids and codes are compared against the words of wParam: OnCommand(101, h, 5) matches
        // MAKEWPARAM(101, 5) but not MAKEWPARAM(101, 7).
        return (entry.id == ANY_ID || entry.id == message.CommandId()) &&
               (entry.code == ANY_CODE || entry.code == message.CommandCode());
    case Kind::Notify: {
        const NMHDR* header = message.Notify();
        if (!header) return false;
        return (entry.id == ANY_ID || entry.id == header->idFrom) &&
               (entry.code == ANY_CODE || entry.code == header->code);
    }
    default:
        return false;
    }
}

bool MessageMap::Dispatch(Message& message) const {
    for (const Entry& entry : m_entries) {
        switch (entry.kind) {
        case Kind::Chain:
            if (entry.chained(message)) return true;
            continue;
        case Kind::Reflect:
            if (ReflectToControl(message)) return true;
            continue;
        case Kind::Forward:
            if (ForwardToParent(message)) return true;
            continue;
        default:
            break;
        }
        if (!Matches(entry, message)) continue;
        // Set before the call so that a handler which leaves it alone counts as handling. A
        // declining handler still writes result, which a later entry may overwrite.
        message.handled = true;
        message.result = entry.handler(message);
        if (message.handled) return true;
    }
    message.handled = false;
    return false;
}

}  // namespace winui
