#pragma once
#include <windows.h>

#include "ConnectionPointContainer.h"
#include "DebugTrace.h"
#include "EventArguments.h"
#include "EventDispids.h"
#include "RelvabindLib.h"

// The firing operations of an account object's _ISkypeEvents connection
// point. T derives from winlib::ConnectionPointContainer built with
// DIID__ISkypeEvents. Events are delivered synchronously on the calling
// thread; each returns the last called sink's result (S_OK with no sink).
template <class T>
class CProxy_ISkypeEvents {
public:
    HRESULT Fire_AttachmentStatus(BSTR handle, long status) noexcept {
        TraceQuietly([&] { DebugTrace("Fire_AttachmentStatus, status = %d\n", static_cast<int>(status)); });
        return InvokeSinks(skype_events::AttachmentStatus, handle, status);
    }
    HRESULT Fire_MessageStatus(IChatMessage* message, long status) noexcept {
        return InvokeSinks(skype_events::MessageStatus, message, status);
    }
    HRESULT Fire_ConversationsDisplayname(IConversation* conversation, BSTR name) noexcept {
        TraceQuietly([&] { DebugTrace("Fire_ConversationsDisplayname, displayname = %s\n", TraceText(name).c_str()); });
        return InvokeSinks(skype_events::ConversationDisplayname, conversation, name);
    }
    HRESULT Fire_GroupCreated(IGroup* group, BSTR oldName) noexcept {
        TraceQuietly([&] { DebugTrace("Fire_GroupCreated\n"); });
        return InvokeSinks(skype_events::GroupCreated, group, oldName);
    }
    HRESULT Fire_GroupRenamed(IGroup* group, BSTR oldName) noexcept {
        TraceQuietly([&] { DebugTrace("Fire_GroupRenamed\n"); });
        return InvokeSinks(skype_events::GroupRenamed, group, oldName);
    }
    HRESULT Fire_GroupDeleted(IGroup* group, BSTR oldName) noexcept {
        TraceQuietly([&] { DebugTrace("Fire_GroupDeleted\n"); });
        return InvokeSinks(skype_events::GroupDeleted, group, oldName);
    }
    HRESULT Fire_GroupUsersChanged(IGroup* group, BSTR oldMembers) noexcept {
        TraceQuietly([&] { DebugTrace("Fire_GroupUsersChanged\n"); });
        return InvokeSinks(skype_events::GroupUsersChanged, group, oldMembers);
    }
    HRESULT Fire_NewMessages(long firstId, long lastId) noexcept {
        return InvokeSinks(skype_events::NewMessages, firstId, lastId);
    }

protected:
    // The debug output is best effort: it never keeps an event from its sinks.
    template <class Write>
    static void TraceQuietly(Write write) noexcept {
        try {
            write();
        } catch (...) {
        }
    }

    // Delivers one event, its arguments in declaration order, to every
    // connected sink (see winlib::ConnectionPoint::InvokeSinks).
    template <class... Args>
    HRESULT InvokeSinks(DISPID dispid, Args... args) noexcept {
        winlib::ConnectionPoint* point = static_cast<T*>(this)->PointFor(DIID__ISkypeEvents);
        if (!point) return S_OK;
        const winlib::Variant values[] = {EventArgument(args)...};
        return point->InvokeSinks(dispid, values);
    }
};
