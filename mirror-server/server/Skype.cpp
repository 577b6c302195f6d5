/*
 * Implements the COM account object, which answers ISkype by reading the account's main.db, either
 * directly or through a CDBCache2 mirror, and raises _ISkypeEvents from that mirror's change
 * callbacks. InitializeSkype must come first: it builds the cache and its watched tables, creates
 * the owner user against that cache and starts the database watcher. The collection getters then
 * hand m_dbPath and the cache to the collection builders. Online status lives in one atomic that
 * change handlers write and get_SkypeStatus reads, falling back to main.db. FinalRelease undoes
 * this setup so no callback or watcher reaches the object once it is gone.
 */
#include "Skype.h"

#include "CDBCache2.h"
#include "CDBTableMessage.h"
#include "CollectionBuilders.h"
#include "ColumnKinds.h"
#include "DbConnection.h"
#include "DbWatcher.h"
#include "Guard.h"
#include "HistoryCopySql.h"
#include "HistoryDatabasePath.h"
#include "ServerTables.h"
#include "SkypeLink.h"
#include "Utf8SqlText.h"
#include "User.h"
#include "UserCollections.h"
#include "Utf8Text.h"

namespace {

// The Accounts status value for an online account; OnAccountsStatus tests the same value as a
// literal.
constexpr long kStatusOnline = 7;

// An account row's status as the online status the account reports: 7 is
// online, 0 to 6 are one below; nothing for any other value.
bool OnlineStatusOf(long status, long& online) {
    if (status == kStatusOnline) {
        online = olsOnline;
        return true;
    }
    // Status 3 gives 2 and status 0 gives -1, while 8 or 42 return false and leave online
    // untouched.
    if (status >= 0 && status <= 6) {
        online = status - 1;
        return true;
    }
    return false;
}

// The account's chat messages meeting the conditions.
RowSelect MessagesWhere(std::vector<std::string> conditions) {
    // The selected columns come in this fixed order and callers supply only the conditions:
    // get_Message passes one and get_MissedMessages passes two.
    return {{"id", "body_xml", "chatname", "type", "timestamp"}, {"[main].[Messages]"}, std::move(conditions)};
}

// Gives each stub slot, 0 to 5, the interface id it answers. A slot without a specialization fails
// to link, so kSecondaryInterfaces and these six must change together.
template <int I>
const IID& SecondaryIid();
template <> const IID& SecondaryIid<0>() { return __uuidof(ISkypeCall); }
template <> const IID& SecondaryIid<1>() { return __uuidof(ISkypeChat); }
template <> const IID& SecondaryIid<2>() { return __uuidof(ISkypeChatMessage); }
template <> const IID& SecondaryIid<3>() { return __uuidof(ISkypeConference); }
template <> const IID& SecondaryIid<4>() { return __uuidof(ISkypePlugin); }
template <> const IID& SecondaryIid<5>() { return __uuidof(ISkypeUser); }

}  // namespace

// Friend of Skype that reaches the private stub array. Cast turns the object pointer into the
// address of stub I, so a query for SecondaryIid<I> is answered by that stub rather than by the
// object itself.
struct SkypeStubAccess {
    template <int I>
    static void* Cast(void* object) {
        return &static_cast<Skype*>(object)->m_stubs[I];
    }
    template <int I>
    static winlib::InterfaceEntry Entry() {
        return {&SecondaryIid<I>(), &Cast<I>};
    }
};

// Each stub is built around the object's ISkype pointer, and the link is made with this as its
// target so callbacks can reach the object.
Skype::Skype()
    : winlib::ConnectionPointContainer({&DIID__ISkypeEvents}),
      m_link(std::make_shared<SkypeLink>(this)),
      m_stubs{NotImplementedStub(static_cast<ISkype*>(this)), NotImplementedStub(static_cast<ISkype*>(this)),
              NotImplementedStub(static_cast<ISkype*>(this)), NotImplementedStub(static_cast<ISkype*>(this)),
              NotImplementedStub(static_cast<ISkype*>(this)), NotImplementedStub(static_cast<ISkype*>(this))} {}

Skype::~Skype() = default;

// Built on the first call and shared by all instances. The four real interfaces come first, then
// one entry per stub slot, so this table must stay in step with m_stubs.
std::span<const winlib::InterfaceEntry> Skype::Interfaces() {
    static const winlib::InterfaceEntry table[] = {
        winlib::Entry<Skype, ISkype>(),
        winlib::Entry<Skype, IDispatch, ISkype>(),
        winlib::Entry<Skype, IConnectionPointContainer>(),
        winlib::Entry<Skype, ISupportErrorInfo>(),
        SkypeStubAccess::Entry<0>(),
        SkypeStubAccess::Entry<1>(),
        SkypeStubAccess::Entry<2>(),
        SkypeStubAccess::Entry<3>(),
        SkypeStubAccess::Entry<4>(),
        SkypeStubAccess::Entry<5>(),
    };
    return table;
}

void Skype::FinalRelease() {
    // No watcher thread and no watch may call into the object once it goes.
    StopWatcher();
    // Callbacks hold their own copies of the link pointer, so the link can outlive the object;
    // clearing its target stops it pointing here.
    m_link->target.store(nullptr);
    m_owner = nullptr;
    // The registration is dropped before the cache, matching the declaration order in the header.
    m_cacheRegistration.Reset();
    m_cache.reset();
}

// The message table's new-id range becomes a NewMessages event.
void Skype::CallTrigger(long firstId, long lastId) { Fire_NewMessages(firstId, lastId); }

// Fills all four tables before the cache is published in m_cache. Each watch ties a column and an
// event number to a handler; the numbers 7, 11, 37, 20 and 18 are the constants the handlers in
// SkypeChanges.cpp check for.
void Skype::BuildCache(const std::string& mainDbPathUtf8) {
    auto cache = std::make_shared<CDBCache2>(mainDbPathUtf8);
    // Passed to every AddCallback as the callback's owner.
    const void* target = this;
    auto watch = [&](CDBTable& table, const std::string& column, long eventNumber,
                     SkypeChangeCallback::Handler handler, bool notifyNewRows) {
        table.AddCallback(target, std::make_unique<SkypeChangeCallback>(m_link, handler), eventNumber, column,
                          notifyNewRows);
    };
    auto columns = [](CDBTable& table, std::initializer_list<std::pair<const char*, ColumnKind>> list) {
        for (auto [column, kind] : list) table.AddColumn(column, kind);
    };

    auto accounts = std::make_unique<CDBTable>("[main].[Accounts]");
    columns(*accounts, {{"id", KindInteger}, {"status", KindInteger}});
    // Only the account table also reports rows that newly appear, so a new account row can raise
    // AttachmentStatus while a new message row raises nothing.
    watch(*accounts, "status", 7, &Skype::OnAccountsStatus, true);
    cache->AddTable(std::move(accounts));

    auto messages = std::make_unique<CDBTableMessage>();
    // These twelve columns, in this order, form the row a message status report carries, as the
    // tests build it.
    columns(*messages, {{"id", KindInteger}, {"timestamp", KindDate}, {"author", KindText},
                        {"from_dispname", KindText}, {"type", KindInteger}, {"chatmsg_type", KindInteger},
                        {"chatmsg_status", KindInteger}, {"body_xml", KindText}, {"chatname", KindText},
                        {"edited_by", KindText}, {"edited_timestamp", KindDate}, {"convo_id", KindInteger}});
    watch(*messages, "chatmsg_status", 11, &Skype::OnMessagesAndConversations, false);
    // The message table also reports through the link, whose target is this object until
    // FinalRelease.
    messages->SetSpecificEvent(m_link.get());
    cache->AddTable(std::move(messages));

    auto conversations = std::make_unique<CDBTable>("[main].[Conversations]");
    columns(*conversations, {{"id", KindInteger}, {"type", KindInteger}, {"identity", KindText},
                             {"displayname", KindText}});
    watch(*conversations, "displayname", 37, &Skype::OnMessagesAndConversations, false);
    cache->AddTable(std::move(conversations));

    auto groups = std::make_unique<CDBTable>("[main].[ContactGroups]");
    // The type column sits at index 1, which OnContactGroups reads by position.
    columns(*groups, {{"id", KindInteger}, {"type", KindInteger}, {"given_displayname", KindText},
                      {"members", KindText}});
    watch(*groups, "given_displayname", 20, &Skype::OnContactGroups, false);
    // Two watches on one table share a handler, which tells them apart by event number.
    watch(*groups, "members", 18, &Skype::OnContactGroups, false);
    cache->AddTable(std::move(groups));

    m_cache = std::move(cache);
    // Registered only once m_cache owns the finished cache.
    m_cacheRegistration = LiveCacheRegistration(m_cache.get());
}

// Any failure in creating or querying the user returns early and leaves m_owner null, which
// get_CurrentUser and get_CurrentUserHandle then report as E_FAIL.
void Skype::CreateOwnerUser(BSTR username, BSTR dbPath) {
    winlib::ObjectPtr<User> object;
    if (FAILED(winlib::CreateObject<User>(object))) return;
    winlib::ComPtr<IUser> user;
    if (FAILED(object->QueryInterface(__uuidof(IUser), reinterpret_cast<void**>(user.Out())))) return;
    user->put_DbPath(dbPath);
    // The user gets the cache as a bare address, so no ownership passes with it and this object's
    // m_cache keeps it alive.
    user->put_DbCash(reinterpret_cast<ULONG_PTR>(m_cache.get()));
    winlib::BStr table(server_tables::kAccounts);
    user->put_DbTable(table.Get());
    user->put_Handle(username);
    LONG id = 0;
    user->get_Id(&id);
    user->put_Id(id);
    m_owner = std::move(user);
}

STDMETHODIMP Skype::InitializeSkype(BSTR username, BSTR dbPath) {
    return winlib::Guarded([&] {
        // A second call returns S_OK and ignores its arguments, so the path and owner from the
        // first call stay.
        if (m_initialized) return S_OK;
        m_dbPath = winlib::BStr::CopyOf(dbPath).Str();
        if (!m_cache) BuildCache(EncodeUtf8(m_dbPath));
        // The owner user is handed m_cache, so the cache must exist before this call.
        CreateOwnerUser(username, dbPath);
        StartDbWatcher();
        // Set only after the watcher has started.
        m_initialized = true;
        return S_OK;
    });
}

STDMETHODIMP Skype::get_CurrentUserHandle(BSTR* out) {
    if (!out) return E_POINTER;
    // Needs both initialization and an owner, while get_CurrentUser checks only the owner.
    if (!m_initialized || !m_owner) return E_FAIL;
    return m_owner->get_Handle(out);
}

STDMETHODIMP Skype::get_CurrentUser(IUser** out) {
    if (!out) return E_POINTER;
    if (!m_owner) return E_FAIL;
    return m_owner.CopyTo(out);
}

STDMETHODIMP Skype::get_OwnerUser(IUser** out) {
    if (!out) return E_POINTER;
    // Unlike get_CurrentUser, a missing owner is not turned into E_FAIL.
    return m_owner.CopyTo(out);
}

STDMETHODIMP Skype::get_Friends(IUserCollection** out) {
    // Friends are contacts with given_authlevel 1 that have a skypename.
    return SelectUsers({"id", "skypename", "fullname", "displayname", "isauthorized"}, {"[main].[Contacts]"},
                       {std::string("given_authlevel") + " = 1 and " + "skypename" + " is not null"}, m_dbPath,
                       m_cache.get(), out);
}

STDMETHODIMP Skype::get_Messages(BSTR, IChatMessageCollection** out) {
    // The target argument is not used; only rows with chatmsg_type 3 are returned.
    return BuildChatMessages(MessagesWhere({"chatmsg_type = " + SqlNumber(3)}), m_dbPath, m_cache.get(), out);
}

STDMETHODIMP Skype::get_MissedMessages(IChatMessageCollection** out) {
    // Narrows the get_Messages rows to those that also have chatmsg_status 3.
    return BuildChatMessages(MessagesWhere({"chatmsg_type = " + SqlNumber(3), "chatmsg_status = " + SqlNumber(3)}),
                             m_dbPath, m_cache.get(), out);
}

STDMETHODIMP Skype::get_Message(LONG id, IChatMessage** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    winlib::ComPtr<IChatMessageCollection> messages;
    // The row id is the requested id shifted right by five bits: 70 >> 5 = 2, so ids 64 to 95 all
    // select row 2.
    HRESULT hr = BuildChatMessages(MessagesWhere({"id = " + SqlNumber(id >> 5)}), m_dbPath, m_cache.get(), messages.Out());
    if (FAILED(hr)) return hr;
    long count = 0;
    messages->get_Count(&count);
    // A missing row is not an error: the result is S_OK with *out left null.
    if (count == 0) return S_OK;
    // Collection indexes start at 1.
    return messages->get_Item(1, out);
}

STDMETHODIMP Skype::get_AttachmentStatus(TAttachmentStatus* out) {
    if (!out) return E_POINTER;
    *out = apiAttachSuccess;
    return S_OK;
}

STDMETHODIMP Skype::Attach(LONG, VARIANT_BOOL) {
    TOnlineStatus status = olsUnknown;
    const HRESULT hr = get_SkypeStatus(&status);
    // When the account is not online, nothing fires and the status call's own result is returned.
    if (FAILED(hr) || status != olsOnline) return hr;
    winlib::BStr handle;
    get_CurrentUserHandle(handle.Out());
    m_attachmentStatus = apiAttachSuccess;
    // The handle call's result is ignored, so the event fires even when no owner exists.
    Fire_AttachmentStatus(handle.Get(), apiAttachSuccess);
    return hr;
}

STDMETHODIMP Skype::get_User(BSTR username, IUser** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    winlib::ComPtr<IUserCollection> friends;
    HRESULT hr = get_Friends(friends.Out());
    if (FAILED(hr)) return hr;
    // Handles are compared exactly, including case, over every friend in index order; the first
    // match wins.
    const std::wstring_view wanted = winlib::BStr::CopyOf(username).View();
    long count = 0;
    friends->get_Count(&count);
    for (long i = 1; i <= count; ++i) {
        winlib::ComPtr<IUser> user;
        // An unreadable entry is skipped rather than failing the search.
        if (FAILED(friends->get_Item(i, user.Out())) || !user) continue;
        winlib::BStr handle;
        user->get_Handle(handle.Out());
        if (handle.View() == wanted) return user.CopyTo(out);
    }
    // With no match the result is S_OK with *out null.
    return S_OK;
}

STDMETHODIMP Skype::get_Chats(IChatCollection** out) {
    // Every conversation row, with no condition.
    return BuildChats({{"id", "identity", "type"}, {"[main].[Conversations]"}, {}}, m_dbPath, m_cache.get(), out);
}

STDMETHODIMP Skype::get_Cache(VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    *out = m_cacheFlag;
    return S_OK;
}

STDMETHODIMP Skype::put_Cache(VARIANT_BOOL value) {
    // Only stored here; get_Cache returns it.
    m_cacheFlag = value;
    return S_OK;
}

STDMETHODIMP Skype::get_Groups(IGroupCollection** out) {
    const RowSelect select{{"id", "type", "custom_group_id", "given_displayname"},
                           {"[main].[ContactGroups]"},
                           {"type <= " + SqlNumber(13) + " and custom_group_id is not null order by id desc"}};
    return BuildGroups(select, m_dbPath, m_cache.get(), out);
}

STDMETHODIMP Skype::get_Conversations(IConversationCollection** out) {
    const RowSelect select{{"id", "displayname", "identity"},
                           {"[main].[Conversations]"},
                           {"(is_blocked <> 1 or is_blocked is null) and unconsumed_elevated_messages is not null"}};
    return BuildConversations(select, m_dbPath, m_cache.get(), out);
}

STDMETHODIMP Skype::get_SkypeStatus(TOnlineStatus* out) {
    if (!out) return E_POINTER;
    return winlib::Guarded([&] {
        // A stored 0 counts as not yet known, so while the mapped status is 0, main.db is read on
        // every call.
        if (m_onlineStatus.load() == 0) {
            DbConnection connection(EncodeUtf8(m_dbPath));
            DbRows rows;
            connection.Select({"status", "availability"}, {"[main].[Accounts]"}, {}, rows, true);
            long online = 0;
            // Only a single account row decides. Its first column, status, is parsed as a leading
            // integer and mapped by OnlineStatusOf, so status 7 stores olsOnline; any other
            // outcome keeps the stored value.
            if (rows.size() == 1 && !rows[0].empty() &&
                OnlineStatusOf(static_cast<long>(LeadingInteger(rows[0][0])), online))
                m_onlineStatus.store(online);
        }
        *out = static_cast<TOnlineStatus>(m_onlineStatus.load());
        return S_OK;
    });
}

STDMETHODIMP Skype::get_SkypeDbPath(BSTR* out) {
    if (!out) return E_POINTER;
    return winlib::BStr(m_dbPath).CopyTo(out);
}

STDMETHODIMP Skype::SincData() {
    return winlib::Guarded([&] {
        // Without a cache there is nothing to sync, and the result is still S_OK.
        if (m_cache) m_cache->SincData();
        return S_OK;
    });
}

STDMETHODIMP Skype::StartSincMessage() {
    return winlib::Guarded([&] {
        if (!m_cache) return S_OK;
        // Message syncing is switched on before the sync, so the sync that follows already runs
        // with it.
        m_cache->SetSyncMessages(true);
        m_cache->SincData();
        return S_OK;
    });
}

STDMETHODIMP Skype::StopSincMessage() {
    // Only the flag changes; no sync is started.
    if (m_cache) m_cache->SetSyncMessages(false);
    return S_OK;
}

STDMETHODIMP Skype::SyncUsersByConversationId(hyper convId) {
    return winlib::Guarded([&]() -> HRESULT {
        const std::string mainDbPath = EncodeUtf8(m_dbPath);
        // Derived from the main database path. An empty result means no history database can be
        // named, which gives E_FAIL.
        const std::string historyPath = HistoryDatabasePath(mainDbPath);
        if (historyPath.empty()) return E_FAIL;
        DbConnection connection(historyPath);
        // The store makes the history database; the server never creates it.
        if (FAILED(connection.Connect(DbConnection::kOpenReadWrite))) return E_FAIL;
        // Runs the conversation-members statement on the history database, with main.db attached
        // under the alias the statement uses.
        const int rc = connection.ExecuteAttached(mainDbPath, history_sql::kMainDbAlias,
                                                  history_sql::ConversationMembers(convId));
        // Closed before returning, whichever way the statement ended.
        connection.Close();
        return rc == SQLITE_OK ? S_OK : E_FAIL;
    });
}
