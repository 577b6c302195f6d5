/*
 * Connects a gated sink to the followed account and turns the account's events into reads of the
 * history store and calls on the history window's port. The sink map sends each dispatch id to an
 * EventsGate::Forward instantiation, which reaches an EventsHandler method only while the gate is
 * open. The constructor opens the gate before advising; the destructor unadvises, then closes the
 * gate, which waits for running handlers. New messages pass through a row mark, so rows whose
 * event was lost still arrive once, and too many rows make the window read the history again.
 */
#include "EventsHandler.h"

#include <comdef.h>

#include <set>

#include "BStr.h"
#include "ConversationDisplayNames.h"
#include "MessageLookups.h"
#include "MessengerUsers.h"
#include "PumpingWait.h"
#include "StorePaths.h"
#include "Trace.h"

// The COM object the account calls; it carries the gate, so the gate lives
// as long as any call into the sink can.
class EventsSink : public winlib::DispEventSink<EventsGate, &DIID__ISkypeEvents> {
public:
    EventsSink();
    EventsGate& Gate() { return m_gate; }

private:
    EventsGate m_gate;
};

namespace {

// One sink-map row: the dispatch id reaches EventsGate::Forward, instantiated for a handler member
// and for the event's argument types in the event's order.
template <auto Member, class... A>
winlib::SinkMapEntry<EventsGate> Row(DISPID dispid) {
    return winlib::SinkEntry<&EventsGate::Forward<Member, A...>>(dispid);
}

using H = EventsHandler;
const winlib::SinkMapEntry<EventsGate> kSinkMap[] = {
    Row<&H::AttachmentStatus, BSTR, long>(4),
    Row<&H::ConnectionStatus, long>(5),
    Row<&H::UserStatus, long>(6),
    Row<&H::OnlineStatus, IDispatch*, long>(7),
    Row<&H::CallStatus, IDispatch*, long>(8),
    Row<&H::MessageStatus, IDispatch*, long>(11),
    Row<&H::GroupDeleted, IDispatch*, BSTR>(19),
    Row<&H::PluginMenuItemClicked, IDispatch*, IDispatch*, long, BSTR>(25),
    Row<&H::FileTransferStatusChanged, IDispatch*, long>(27),
    Row<&H::ChatMembersChanged, IDispatch*, IDispatch*>(28),
    Row<&H::UserAuthorizationRequestReceived, IDispatch*>(35),
    Row<&H::ConversationDisplayName, IDispatch*, BSTR>(36),
    Row<&H::NewMessages, long, long>(37),
    Row<&H::GroupRenamed, IDispatch*, BSTR>(38),
    Row<&H::GroupCreated, IDispatch*, BSTR>(39),
    Row<&H::GroupUsersChanged, IDispatch*, BSTR>(40),
};

// Copies SysStringLen characters, so embedded nulls survive; a null BSTR, the automation form of
// an empty string, gives an empty string.
std::wstring Text(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// The argument as the interface it should be; empty when it is another kind.
template <class I>
winlib::ComPtr<I> As(IDispatch* argument) {
    winlib::ComPtr<I> typed;
    // The HRESULT is not checked because COM leaves the out pointer null on failure, so the
    // caller's test of the returned pointer decides.
    if (argument) argument->QueryInterface(__uuidof(I), reinterpret_cast<void**>(typed.Out()));
    return typed;
}

// Attachment statuses handed on to onAttachment; every other status is only recorded.
constexpr long kAttachNotAvailable = 3;
constexpr long kAttachAvailable = 4;
constexpr long kMessageStatusIgnored = 3;

}  // namespace

EventsSink::EventsSink() : DispEventSink(m_gate, kSinkMap) {}

void EventsGate::Open(EventsHandler* target) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Manual-reset and created signalled, because no handler runs yet; it is made once and kept
    // across later Open calls.
    if (!m_idle) m_idle = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    m_target = target;
}

void EventsGate::Close() {
    HANDLE idle = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_target = nullptr;
        if (m_running == 0 || !m_idle) return;
        idle = m_idle;
    }
    // Waits outside the lock because each running handler's Leave must take the lock to signal
    // idle.
    winui::WaitPumping({idle}, INFINITE);
}

EventsHandler* EventsGate::Enter() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_target) return nullptr;
    // Only the first handler in resets idle; the others only count. Example: two overlapping
    // handlers make m_running 2, and idle is set again only when the second one leaves.
    if (m_running++ == 0) ResetEvent(m_idle);
    return m_target;
}

void EventsGate::Leave() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (--m_running == 0) SetEvent(m_idle);
}

EventsHandler::EventsHandler(Setup setup)
    : m_setup(std::move(setup)), m_newRows(SelectHistoryTop()), m_opener(*m_setup.port) {
    KV_TRACE_POINT("EventsHandler::EventsHandler");
    m_sink = winlib::MakeObject<EventsSink>();
    // Without a sink or an account the handler is still built but gets no events, and Connected()
    // stays false.
    if (!m_sink || !m_setup.account) return;
    // Opened before Advise, so an event raised while advising already reaches this handler; a
    // failed Advise closes it again.
    m_sink->Gate().Open(this);
    m_connected = SUCCEEDED(m_sink->Advise(m_setup.account.Get()));
    if (!m_connected) m_sink->Gate().Close();
}

EventsHandler::~EventsHandler() {
    KV_TRACE_POINT("EventsHandler::~EventsHandler");
    if (m_sink) {
        // Unadvise comes first so the account stops calling, then Close waits for handlers already
        // inside. The window closes only after no handler can still reach it.
        if (m_connected) m_sink->Unadvise(m_setup.account.Get());
        m_sink->Gate().Close();
        m_sink->Detach();
    }
    m_opener.Close();
}

void EventsHandler::SetUserHandle(const std::wstring& handle) {
    // Set from outside while handlers read it on the event thread, hence the lock; UserHandle
    // returns a copy.
    std::lock_guard<std::mutex> guard(m_lock);
    m_setup.userHandle = handle;
}

std::wstring EventsHandler::UserHandle() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_setup.userHandle;
}

void EventsHandler::OpenHistory(const std::vector<std::wstring>& users) {
    KV_TRACE_POINT("EventsHandler::OpenHistory");
    ShowHistoryParams params;
    params.sqliteFolder = GetSqliteFolder();
    params.dbPath = GetDbPath();
    params.userHandle = UserHandle();
    params.users = users;
    m_opener.Open(params);
}

void EventsHandler::CloseHistoryWindow() { m_opener.Close(); }

void EventsHandler::AttachmentStatus(BSTR, long status) {
    KV_TRACE_POINT("EventsHandler::AttachmentStatus");
    m_lastStatus = status;
    if ((status == kAttachNotAvailable || status == kAttachAvailable) && m_setup.onAttachment)
        m_setup.onAttachment(status);
}

void EventsHandler::ConnectionStatus(long) { KV_TRACE_POINT("EventsHandler::ConnectionStatus"); }
void EventsHandler::UserStatus(long) { KV_TRACE_POINT("EventsHandler::UserStatus"); }

void EventsHandler::OnlineStatus(IDispatch*, long) {
    KV_TRACE_POINT("EventsHandler::OnlineStatus");
    Port().ReloadData(HistoryWindowPort::Reload::Names);
}

void EventsHandler::CallStatus(IDispatch*, long status) {
    KV_TRACE_POINT("EventsHandler::CallStatus");
    PluginTraceW(L"Status: %ld", status);
}

void EventsHandler::MessageStatus(IDispatch* message, long status) {
    KV_TRACE_POINT("EventsHandler::MessageStatus");
    // Status 3 ends here. Any other status raises the loaded event with force set, even when the
    // argument is null or not a message; only a real message has its type traced.
    if (status == kMessageStatusIgnored) return;
    if (m_setup.dbEvents) m_setup.dbEvents->DBLoaded(true);
    if (auto typed = As<IChatMessage>(message)) {
        TChatMessageType type{};
        if (SUCCEEDED(typed->get_Type(&type))) PluginTraceW(L"Message type: %d", static_cast<int>(type));
    }
}

void EventsHandler::GroupDeleted(IDispatch*, BSTR) {
    KV_TRACE_POINT("EventsHandler::GroupDeleted");
    ReloadConversations();
}

void EventsHandler::PluginMenuItemClicked(IDispatch*, IDispatch* users, long, BSTR) {
    KV_TRACE_POINT("EventsHandler::PluginMenuItemClicked");
    std::vector<std::wstring> handles;
    // A null or non-collection argument leaves the list empty; the window opens all the same.
    if (auto collection = As<IUserCollection>(users)) handles = UserCollectionToHandles(collection.Get());
    OpenHistory(handles);
}

void EventsHandler::FileTransferStatusChanged(IDispatch*, long) {
    KV_TRACE_POINT("EventsHandler::FileTransferStatusChanged");
}
void EventsHandler::ChatMembersChanged(IDispatch*, IDispatch*) { KV_TRACE_POINT("EventsHandler::ChatMembersChanged"); }

void EventsHandler::UserAuthorizationRequestReceived(IDispatch*) {
    KV_TRACE_POINT("EventsHandler::UserAuthorizationRequestReceived");
    Port().ReloadData(HistoryWindowPort::Reload::Names);
    Port().ReloadData(HistoryWindowPort::Reload::Users);
}

void EventsHandler::ConversationDisplayName(IDispatch* conversation, BSTR displayName) {
    KV_TRACE_POINT("EventsHandler::ConversationDisplayName");
    const std::wstring name = Text(displayName);
    PluginTraceW(L"Displayname: %ls", name.c_str());
    auto typed = As<IConversation>(conversation);
    // A non-conversation argument, or a handle that cannot be read, stores nothing and reloads
    // nothing.
    if (!typed) return;
    winlib::BStr handle;
    if (FAILED(typed->get_Handle(handle.Out()))) return;
    // Stored under the conversation's handle first, so the reload that follows reads the new name.
    UpdateConversationDisplayName(handle.Str(), name);
    ReloadConversations();
}

void EventsHandler::NewMessages(long firstId, long lastId) {
    KV_TRACE_POINT("EventsHandler::NewMessages");
    // The named messages and every row stored since the last one taken: a
    // message whose event was lost comes now, in its place.
    const NewRowsMark::Asked asked = m_newRows.Above();
    // kMostRows + 1 rows are asked for, so a result over the limit can be told apart from one
    // exactly at it.
    NewMessageRows found;
    if (!SelectNewMessageRows(asked.above, static_cast<int>(firstId), static_cast<int>(lastId),
                              NewRowsMark::kMostRows + 1, found))
        return;  // the mark stays: the next event takes them
    if (found.records.empty()) return;
    NewRowsMark::Taken taken = m_newRows.Take(std::move(found), asked);
    // With too many rows, or row ids below the mark, nothing is delivered. The window rereads
    // conversations (and users while it runs), and the next event delivers only later rows, as the
    // tests show.
    if (taken.readAgain) {
        PluginTrace("NewMessages: the window reads the history again");
        ReloadConversations();
        return;
    }
    // The rows found may all have been taken already, as when an event names messages an earlier
    // one delivered; then the window gets no call.
    if (taken.records.empty()) return;
    // Each conversation id goes once, in ascending order, before the messages. Example: records in
    // conversations 10, 12, 10 give the list {10, 12}.
    std::set<int> conversations;
    for (const MessageRecord& record : taken.records) conversations.insert(record.conversationId);
    Port().AddConversations(IdList(conversations.begin(), conversations.end()));
    const std::wstring self = UserHandle();
    // Also a message of a conversation whose members are not stored yet:
    // the open window shows it like any other.
    for (MessageRecord& record : taken.records)
        record.direction = record.sender == self ? kDirectionOwn : kDirectionOther;
    PluginTrace("UpdateMessages");
    Port().AddMessages(taken.records);
}

void EventsHandler::GroupRenamed(IDispatch*, BSTR) {
    KV_TRACE_POINT("EventsHandler::GroupRenamed");
    ReloadConversations();
}
void EventsHandler::GroupCreated(IDispatch*, BSTR) {
    KV_TRACE_POINT("EventsHandler::GroupCreated");
    ReloadConversations();
}
void EventsHandler::GroupUsersChanged(IDispatch*, BSTR) {
    KV_TRACE_POINT("EventsHandler::GroupUsersChanged");
    ReloadConversations();
}

void EventsHandler::ReadHistoryAfresh() {
    KV_TRACE_POINT("EventsHandler::ReadHistoryAfresh");
    // Before the window is asked to read: its reading then holds every row
    // up to the mark, also those copied since the store's change.
    m_newRows.TakeAfresh(SelectHistoryTop());
    Port().ReloadData(HistoryWindowPort::Reload::Names);
    Port().ReloadData(HistoryWindowPort::Reload::Conversations);
    // The users tree was built from the file the store read before (or from
    // none): it is built again from the one it reads now.
    Port().ReloadData(HistoryWindowPort::Reload::Users);
}

void EventsHandler::ReloadConversations() {
    Port().ReloadData(HistoryWindowPort::Reload::Conversations);
    // Without a running window only conversations reload, so a group event before OpenHistory
    // reloads no users.
    if (m_opener.IsRunning()) Port().ReloadData(HistoryWindowPort::Reload::Users);
}
