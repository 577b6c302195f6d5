#pragma once
#include <functional>
#include <vector>

#include "Message.h"

// A window's table of handlers, walked in the order the entries were added:
// by message number (registered numbers too), by command id and code, by
// notification code and sender id, chained to another map or to a base
// class's handling, reflecting notifications back to the child control that
// raised them, or forwarding them to the parent. The first entry that
// handles a message ends the walk.
namespace winui {

using Handler = std::function<LRESULT(Message&)>;
// Answers whether it handled the message.
using ChainedMap = std::function<bool(Message&)>;

class MessageMap {
public:
    static constexpr UINT ANY_CODE = 0xFFFFFFFFu;
    static constexpr UINT_PTR ANY_ID = ~UINT_PTR(0);

    MessageMap& On(UINT message, Handler handler);
    // WM_COMMAND by the low word of wParam; code ANY_CODE takes every code.
    MessageMap& OnCommand(UINT id, Handler handler, UINT code = ANY_CODE);
    // WM_COMMAND by notification code, from any control.
    MessageMap& OnCommandCode(UINT code, Handler handler);
    // WM_NOTIFY by code (a negative notification code cast to UINT), from
    // the control with id `from` or from any.
    MessageMap& OnNotify(UINT code, Handler handler, UINT_PTR from = ANY_ID);
    // The same notification reflected back to this control by its parent.
    MessageMap& OnReflectedNotify(UINT code, Handler handler);
    MessageMap& OnReflectedCommand(UINT code, Handler handler);
    // The other map must live as long as this one (a member of the same window).
    MessageMap& Chain(const MessageMap& other);
    MessageMap& Chain(ChainedMap chained);
    // Sends control messages back to the control of ours that raised them.
    MessageMap& ReflectNotifications();
    // Passes WM_COMMAND and WM_NOTIFY on to the parent window unchanged.
    MessageMap& ForwardNotifications();

    bool Dispatch(Message& message) const;

private:
    enum class Kind { Message, Command, Notify, Chain, Reflect, Forward };
    struct Entry {
        Kind kind;
        UINT message = 0;
        UINT_PTR id = ANY_ID;
        UINT code = ANY_CODE;
        Handler handler;
        ChainedMap chained;
    };
    bool Matches(const Entry& entry, const Message& message) const;
    MessageMap& Add(Entry entry);

    std::vector<Entry> m_entries;
};

}  // namespace winui
