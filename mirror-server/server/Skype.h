/*
 * Declares the account COM object and its state. It combines a dispatch ISkype implementation, a
 * connection point container with the proxy that fires _ISkypeEvents, error-info support, and
 * ISpecificEvent for the message table's new-id ranges. Members that do real work are declared as
 * overrides, and the KV_NOT_IMPLEMENTED list covers the rest of ISkype. Private state groups into
 * the cache and its registration, the link and owner user, the watcher's thread fields under one
 * mutex, and the status values.
 */
#pragma once
#include <windows.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "BStr.h"
#include "ComObject.h"
#include "ConnectionPointContainer.h"
#include "Dispatch.h"
#include "ErrorInfo.h"
#include "UniqueHandle.h"
#include "ISpecificEvent.h"
#include "LiveCaches.h"
#include "NotImplementedMember.h"
#include "NotImplementedStubs.h"
#include "RelvabindLib.h"
#include "SkypeEvents.h"
#include "ChangeReport.h"

class CDBCache2;
class DbWatcher;
struct SkypeLink;

// One messenger account (one main.db): its status and owner, collections
// read from main.db, and the controls of the mirror and of the watcher
// thread. Source of _ISkypeEvents. A collection member whose read of main.db
// fails says why in the thread's error object.
class Skype : public winlib::ObjectRoot,
              public winlib::Dispatch<ISkype>,
              public winlib::ConnectionPointContainer,
              public winlib::SupportErrorInfo<ISkype>,
              public CProxy_ISkypeEvents<Skype>,
              public ISpecificEvent {
public:
    // The secondary interfaces, answered by one shared E_NOTIMPL stub.
    static constexpr int kSecondaryInterfaces = 6;

    Skype();
    ~Skype();
    static std::span<const winlib::InterfaceEntry> Interfaces();
    // Stops the watcher before clearing the link, owner, registration and cache, in that order.
    void FinalRelease();

    // The change handlers the cache's watches call.
    void OnAccountsStatus(const ChangeReport& report);
    // Handles both message status and conversation name reports, which it tells apart by event
    // number.
    void OnMessagesAndConversations(const ChangeReport& report);
    // Handles group name and group member reports.
    void OnContactGroups(const ChangeReport& report);

    // ISpecificEvent
    void CallTrigger(long firstId, long lastId) override;

    // For tests and the watcher's owner: the account's cache (null before
    // InitializeSkype).
    CDBCache2* Cache() const { return m_cache.get(); }
    // The running watcher's thread id, 0 when none runs.
    DWORD WatcherThreadId() const { return m_watcherThreadId; }

    // ISkype: members with work
    STDMETHODIMP get_CurrentUserHandle(BSTR* out) override;
    STDMETHODIMP get_CurrentUser(IUser** out) override;
    STDMETHODIMP get_Friends(IUserCollection** out) override;
    // The implementation ignores target.
    STDMETHODIMP get_Messages(BSTR target, IChatMessageCollection** out) override;
    STDMETHODIMP get_MissedMessages(IChatMessageCollection** out) override;
    STDMETHODIMP get_AttachmentStatus(TAttachmentStatus* out) override;
    STDMETHODIMP Attach(LONG protocol, VARIANT_BOOL wait) override;
    STDMETHODIMP get_User(BSTR username, IUser** out) override;
    // The id is shifted right by five bits to find the row.
    STDMETHODIMP get_Message(LONG id, IChatMessage** out) override;
    STDMETHODIMP get_Chats(IChatCollection** out) override;
    STDMETHODIMP get_Cache(VARIANT_BOOL* out) override;
    STDMETHODIMP put_Cache(VARIANT_BOOL value) override;
    STDMETHODIMP get_Groups(IGroupCollection** out) override;
    // Must run before the getters that need the owner or the cache; only the first call has any
    // effect.
    STDMETHODIMP InitializeSkype(BSTR username, BSTR dbPath) override;
    STDMETHODIMP get_SkypeStatus(TOnlineStatus* out) override;
    STDMETHODIMP get_SkypeDbPath(BSTR* out) override;
    // Returns S_OK and does nothing before InitializeSkype has built the cache.
    STDMETHODIMP SincData() override;
    STDMETHODIMP get_OwnerUser(IUser** out) override;
    STDMETHODIMP get_Conversations(IConversationCollection** out) override;
    // Returns E_FAIL when no history database path can be derived or opened.
    STDMETHODIMP SyncUsersByConversationId(hyper convId) override;
    STDMETHODIMP StartSincMessage() override;
    STDMETHODIMP StopSincMessage() override;
    STDMETHODIMP SincInProgress(VARIANT_BOOL* out) override;
    STDMETHODIMP StopDbWatcher() override;
    STDMETHODIMP StartDbWatcher() override;

    // ISkype: members without work in this server
    KV_NOT_IMPLEMENTED(get_Timeout, LONG*)
    KV_NOT_IMPLEMENTED(put_Timeout, LONG)
    KV_NOT_IMPLEMENTED(get_Property, BSTR, BSTR, BSTR, BSTR*)
    KV_NOT_IMPLEMENTED(put_Property, BSTR, BSTR, BSTR, BSTR)
    KV_NOT_IMPLEMENTED(get_Variable, BSTR, BSTR*)
    KV_NOT_IMPLEMENTED(put_Variable, BSTR, BSTR)
    KV_NOT_IMPLEMENTED(get_CurrentUserStatus, TUserStatus*)
    KV_NOT_IMPLEMENTED(put_CurrentUserStatus, TUserStatus)
    KV_NOT_IMPLEMENTED(get_ConnectionStatus, TConnectionStatus*)
    KV_NOT_IMPLEMENTED(get_Mute, VARIANT_BOOL*)
    KV_NOT_IMPLEMENTED(put_Mute, VARIANT_BOOL)
    KV_NOT_IMPLEMENTED(get_Version, BSTR*)
    KV_NOT_IMPLEMENTED(get_Privilege, BSTR, VARIANT_BOOL*)
    KV_NOT_IMPLEMENTED(put_CurrentUser, IUser*)
    KV_NOT_IMPLEMENTED(get_Convert, IConversion**)
    KV_NOT_IMPLEMENTED(SearchForUsers, BSTR, IUserCollection**)
    KV_NOT_IMPLEMENTED(get_Calls, BSTR, ICallCollection**)
    KV_NOT_IMPLEMENTED(get_ActiveCalls, ICallCollection**)
    KV_NOT_IMPLEMENTED(get_MissedCalls, ICallCollection**)
    KV_NOT_IMPLEMENTED(get_Protocol, LONG*)
    KV_NOT_IMPLEMENTED(put_Protocol, LONG)
    KV_NOT_IMPLEMENTED(PlaceCall, BSTR, BSTR, BSTR, BSTR, ICall**)
    KV_NOT_IMPLEMENTED(SendMessage, BSTR, BSTR, IChatMessage**)
    KV_NOT_IMPLEMENTED(get_Call, LONG, ICall**)
    KV_NOT_IMPLEMENTED(SendCommand, ICommand*)
    KV_NOT_IMPLEMENTED(get_Chat, BSTR, IChat**)
    KV_NOT_IMPLEMENTED(ChangeUserStatus, TUserStatus)
    KV_NOT_IMPLEMENTED(get_Conference, LONG, IConference**)
    KV_NOT_IMPLEMENTED(get_Conferences, IConferenceCollection**)
    KV_NOT_IMPLEMENTED(get_Profile, BSTR, BSTR*)
    KV_NOT_IMPLEMENTED(put_Profile, BSTR, BSTR)
    KV_NOT_IMPLEMENTED(get_MissedChats, IChatCollection**)
    KV_NOT_IMPLEMENTED(get_RecentChats, IChatCollection**)
    KV_NOT_IMPLEMENTED(get_BookmarkedChats, IChatCollection**)
    KV_NOT_IMPLEMENTED(CreateChatWith, BSTR, IChat**)
    KV_NOT_IMPLEMENTED(CreateChatMultiple, IUserCollection*, IChat**)
    KV_NOT_IMPLEMENTED(get_UsersWaitingAuthorization, IUserCollection**)
    KV_NOT_IMPLEMENTED(ClearChatHistory)
    KV_NOT_IMPLEMENTED(ClearVoicemailHistory)
    KV_NOT_IMPLEMENTED(ClearCallHistory, BSTR, TCallHistory)
    KV_NOT_IMPLEMENTED(get_CommandId, VARIANT_BOOL*)
    KV_NOT_IMPLEMENTED(put_CommandId, VARIANT_BOOL)
    KV_NOT_IMPLEMENTED(ResetCache)
    KV_NOT_IMPLEMENTED(get_CustomGroups, IGroupCollection**)
    KV_NOT_IMPLEMENTED(get_HardwiredGroups, IGroupCollection**)
    KV_NOT_IMPLEMENTED(CreateGroup, BSTR, IGroup**)
    KV_NOT_IMPLEMENTED(DeleteGroup, LONG)
    KV_NOT_IMPLEMENTED(get_Client, IClient**)
    KV_NOT_IMPLEMENTED(put_FriendlyName, BSTR)
    KV_NOT_IMPLEMENTED(get_Command, LONG, BSTR, BSTR, VARIANT_BOOL, LONG, ICommand**)
    KV_NOT_IMPLEMENTED(AsyncSearchUsers, BSTR, LONG*)
    KV_NOT_IMPLEMENTED(get_ApiWrapperVersion, BSTR*)
    KV_NOT_IMPLEMENTED(get_SilentMode, VARIANT_BOOL*)
    KV_NOT_IMPLEMENTED(put_SilentMode, VARIANT_BOOL)
    KV_NOT_IMPLEMENTED(get_FileTransfers, IFileTransferCollection**)
    KV_NOT_IMPLEMENTED(get_ActiveFileTransfers, IFileTransferCollection**)
    KV_NOT_IMPLEMENTED(get_FocusedContacts, IUserCollection**)
    KV_NOT_IMPLEMENTED(FindChatUsingBlob, BSTR, IChat**)
    KV_NOT_IMPLEMENTED(CreateChatUsingBlob, BSTR, IChat**)
    KV_NOT_IMPLEMENTED(get_PredictiveDialerCountry, BSTR*)

private:
    // Lets SkypeStubAccess build interface entries that point into m_stubs.
    friend struct SkypeStubAccess;
    void BuildCache(const std::string& mainDbPathUtf8);
    void CreateOwnerUser(BSTR username, BSTR dbPath);
    // Stops the watcher; on the watcher's own thread it only asks it to stop.
    void StopWatcher();
    // Starts the watcher's thread unless one runs; the new watcher or null.
    std::shared_ptr<DbWatcher> StartWatcherThread();
    // Ten seconds, in milliseconds.
    static constexpr DWORD kWatcherStartWaitMs = 10000;
    // Written by the account change handler; see m_onlineStatus.
    void SetOnlineStatus(long status) { m_onlineStatus.store(status); }

    // Set once InitializeSkype completes, after which later calls return at once.
    bool m_initialized = false;
    // The wide path of main.db as given to InitializeSkype, encoded to UTF-8 wherever a database
    // is opened from it.
    std::wstring m_dbPath;
    // Null until InitializeSkype. Collections and the owner user receive only its raw pointer.
    std::shared_ptr<CDBCache2> m_cache;
    // Declared after the cache: released before the cache goes.
    LiveCacheRegistration m_cacheRegistration;
    // Created in the constructor with this as its target; FinalRelease clears the target while
    // callbacks may still hold the link.
    std::shared_ptr<SkypeLink> m_link;
    // Null until CreateOwnerUser succeeds, and null again after FinalRelease.
    winlib::ComPtr<IUser> m_owner;

    std::mutex m_watcherLock;  // guards the watcher's fields
    std::shared_ptr<DbWatcher> m_watcher;
    UniqueHandle m_watcherThread;
    DWORD m_watcherThreadId = 0;
    UniqueHandle m_stopEvent;
    UniqueHandle m_stopSyncEvent;

    // Atomic because change handlers store into it while get_SkypeStatus reads it. A value of 0
    // means not read yet and makes get_SkypeStatus consult main.db.
    std::atomic<long> m_onlineStatus{0};
    // Stays -1 until Attach fires.
    long m_attachmentStatus = -1;
    // Starts true; get_Cache returns it and put_Cache replaces it.
    VARIANT_BOOL m_cacheFlag = VARIANT_TRUE;
    // Holds one stub per entry that SkypeStubAccess adds, so its size and the SecondaryIid
    // specializations must agree.
    std::array<NotImplementedStub, kSecondaryInterfaces> m_stubs;
};
