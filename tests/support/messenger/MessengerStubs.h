#pragma once
// Every member of the messenger interfaces the fakes implement, answering
// E_NOTIMPL; a fake derives from the stub and overrides what its test uses.
// The member lists follow RelvabindLib.idl (one line per member, in
// interface order), so a changed interface shows up here as a compile error.
#include <windows.h>
#include <oaidl.h>

#include "RelvabindLib.h"

namespace fakemessenger {

// IDispatch is not used through the fakes: the store calls the dual
// interfaces directly.
template <class Interface>
class DispatchStub : public Interface {
public:
    using InterfaceType = Interface;

    // Reports failure instead of a count of zero, so a client that asks whether type information
    // exists gets an error rather than "none".
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Calls by name fail with E_NOTIMPL, even though TableOf and FakeCollection list IDispatch in
    // their tables; a client has to use the dual interface's own members.
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};

// Base of FakeSkype, which overrides get_CurrentUser, get_Conversations, get_Groups, get_Chats,
// get_SkypeDbPath, StopDbWatcher and StartDbWatcher; every other member below answers E_NOTIMPL on
// a FakeSkype.
class SkypeStub : public DispatchStub<ISkype> {
public:
    // A property's getter and setter are separate members, so overriding one leaves the other
    // answering E_NOTIMPL.
    STDMETHODIMP get_Timeout(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Timeout(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_Property(BSTR, BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Property(BSTR, BSTR, BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_Variable(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Variable(BSTR, BSTR) override { return E_NOTIMPL; }
    // FakeSkype does not override this, so code that reads the owner's handle here gets E_NOTIMPL;
    // the fakes provide the handle through get_CurrentUser and then IUser::get_Handle.
    STDMETHODIMP get_CurrentUserHandle(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_CurrentUserStatus(TUserStatus*) override { return E_NOTIMPL; }
    STDMETHODIMP put_CurrentUserStatus(TUserStatus) override { return E_NOTIMPL; }
    STDMETHODIMP get_ConnectionStatus(TConnectionStatus*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Mute(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Mute(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_Version(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Privilege(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    // Only the getter is overridden; a test sets the current user by assigning
    // FakeSkype::currentUser.
    STDMETHODIMP put_CurrentUser(IUser*) override { return E_NOTIMPL; }
    STDMETHODIMP get_CurrentUser(IUser**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Convert(IConversion**) override { return E_NOTIMPL; }
    // Returns the same collection type as IGroup::get_Users, but no fake overrides it.
    STDMETHODIMP get_Friends(IUserCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP SearchForUsers(BSTR, IUserCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Calls(BSTR, ICallCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_ActiveCalls(ICallCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_MissedCalls(ICallCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Messages(BSTR, IChatMessageCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_MissedMessages(IChatMessageCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_AttachmentStatus(TAttachmentStatus*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Protocol(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Protocol(LONG) override { return E_NOTIMPL; }
    // No fake overrides this, so a call through a FakeSkype answers E_NOTIMPL.
    STDMETHODIMP Attach(LONG, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP PlaceCall(BSTR, BSTR, BSTR, BSTR, ICall**) override { return E_NOTIMPL; }
    STDMETHODIMP SendMessage(BSTR, BSTR, IChatMessage**) override { return E_NOTIMPL; }
    STDMETHODIMP get_User(BSTR, IUser**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Message(LONG, IChatMessage**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Call(LONG, ICall**) override { return E_NOTIMPL; }
    STDMETHODIMP SendCommand(ICommand*) override { return E_NOTIMPL; }
    // Overridden by FakeSkype, which can fail it on its own through chatsFailWith.
    STDMETHODIMP get_Chats(IChatCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Chat(BSTR, IChat**) override { return E_NOTIMPL; }
    STDMETHODIMP ChangeUserStatus(TUserStatus) override { return E_NOTIMPL; }
    STDMETHODIMP get_Conference(LONG, IConference**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Conferences(IConferenceCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Profile(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Profile(BSTR, BSTR) override { return E_NOTIMPL; }
    // These three chat lists stay E_NOTIMPL; on a FakeSkype, get_Chats is the only chat collection
    // that answers.
    STDMETHODIMP get_MissedChats(IChatCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_RecentChats(IChatCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_BookmarkedChats(IChatCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP CreateChatWith(BSTR, IChat**) override { return E_NOTIMPL; }
    STDMETHODIMP CreateChatMultiple(IUserCollection*, IChat**) override { return E_NOTIMPL; }
    STDMETHODIMP get_UsersWaitingAuthorization(IUserCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP ClearChatHistory() override { return E_NOTIMPL; }
    STDMETHODIMP ClearVoicemailHistory() override { return E_NOTIMPL; }
    STDMETHODIMP ClearCallHistory(BSTR, TCallHistory) override { return E_NOTIMPL; }
    STDMETHODIMP get_CommandId(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_CommandId(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_Cache(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Cache(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP ResetCache() override { return E_NOTIMPL; }
    // Overridden by FakeSkype; it hands out one collection holding groups of every TGroupType.
    STDMETHODIMP get_Groups(IGroupCollection**) override { return E_NOTIMPL; }
    // The custom and hardwired views are not overridden, so the fakes do not split groups by type
    // here.
    STDMETHODIMP get_CustomGroups(IGroupCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_HardwiredGroups(IGroupCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP CreateGroup(BSTR, IGroup**) override { return E_NOTIMPL; }
    STDMETHODIMP DeleteGroup(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_Client(IClient**) override { return E_NOTIMPL; }
    STDMETHODIMP put_FriendlyName(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_Command(LONG, BSTR, BSTR, VARIANT_BOOL, LONG, ICommand**) override { return E_NOTIMPL; }
    STDMETHODIMP AsyncSearchUsers(BSTR, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ApiWrapperVersion(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_SilentMode(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_SilentMode(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_FileTransfers(IFileTransferCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_ActiveFileTransfers(IFileTransferCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_FocusedContacts(IUserCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP FindChatUsingBlob(BSTR, IChat**) override { return E_NOTIMPL; }
    STDMETHODIMP CreateChatUsingBlob(BSTR, IChat**) override { return E_NOTIMPL; }
    STDMETHODIMP get_PredictiveDialerCountry(BSTR*) override { return E_NOTIMPL; }
    // No fake overrides this, so a call through a FakeSkype answers E_NOTIMPL.
    STDMETHODIMP InitializeSkype(BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_SkypeStatus(TOnlineStatus*) override { return E_NOTIMPL; }
    // Overridden by FakeSkype with its own failure field, skypeDbPathFailWith.
    STDMETHODIMP get_SkypeDbPath(BSTR*) override { return E_NOTIMPL; }
    // The spelling must match the interface exactly, or `override` rejects the declaration.
    STDMETHODIMP SincData() override { return E_NOTIMPL; }
    // Separate from get_CurrentUser; FakeSkype overrides only get_CurrentUser, so this one still
    // answers E_NOTIMPL.
    STDMETHODIMP get_OwnerUser(IUser**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Conversations(IConversationCollection**) override { return E_NOTIMPL; }
    // `hyper` is the IDL 64-bit integer type, so an override must take a 64-bit argument.
    STDMETHODIMP SyncUsersByConversationId(hyper) override { return E_NOTIMPL; }
    STDMETHODIMP StartSincMessage() override { return E_NOTIMPL; }
    STDMETHODIMP StopSincMessage() override { return E_NOTIMPL; }
    STDMETHODIMP SincInProgress(VARIANT_BOOL*) override { return E_NOTIMPL; }
    // Both watcher members are overridden by FakeSkype, which counts the calls and returns S_OK.
    STDMETHODIMP StopDbWatcher() override { return E_NOTIMPL; }
    STDMETHODIMP StartDbWatcher() override { return E_NOTIMPL; }
};

// Base of FakeUser, which overrides get_Handle, get_DisplayName and get_FullName only.
class UserStub : public DispatchStub<IUser> {
public:
    STDMETHODIMP get_Handle(BSTR*) override { return E_NOTIMPL; }
    // Left as E_NOTIMPL; a test changes a fake user's handle through its `handle` field.
    STDMETHODIMP put_Handle(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_FullName(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Birthday(DATE*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Sex(TUserSex*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Country(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Province(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_City(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_PhoneHome(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_PhoneOffice(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_PhoneMobile(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Homepage(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_About(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_HasCallEquipment(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP get_BuddyStatus(TBuddyStatus*) override { return E_NOTIMPL; }
    STDMETHODIMP put_BuddyStatus(TBuddyStatus) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsAuthorized(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_IsAuthorized(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsBlocked(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_IsBlocked(VARIANT_BOOL) override { return E_NOTIMPL; }
    // Overridden by FakeUser. Its setter sits further down because the lines follow interface
    // order.
    STDMETHODIMP get_DisplayName(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_OnlineStatus(TOnlineStatus*) override { return E_NOTIMPL; }
    STDMETHODIMP get_LastOnline(DATE*) override { return E_NOTIMPL; }
    STDMETHODIMP get_CountryCode(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ReceivedAuthRequest(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_SpeedDial(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_SpeedDial(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_CanLeaveVoicemail(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP get_MoodText(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Aliases(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Timezone(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsCallForwardActive(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Language(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_LanguageCode(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsVideoCapable(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsSkypeOutContact(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP get_NumberOfAuthBuddies(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_DisplayName(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_RichMoodText(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsVoicemailCapable(VARIANT_BOOL*) override { return E_NOTIMPL; }
    // IUser, IConversation, IGroup and IChat all carry this same group of storage members (DbPath,
    // DbTable, Id, Load, DbCash, RawId). Of these, only IChat::get_Id is overridden by a fake.
    STDMETHODIMP get_DbPath(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_DbPath(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP put_DbTable(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP put_Id(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_Id(LONG*) override { return E_NOTIMPL; }
    // Takes a SAFEARRAY in and a LONG out; not overridden.
    STDMETHODIMP Load(SAFEARRAY*, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_DbCash(ULONG_PTR) override { return E_NOTIMPL; }
    STDMETHODIMP put_RawId(LONG) override { return E_NOTIMPL; }
};

// FakeCollection overrides get_Count and get_Item. Add, Remove and RemoveAll stay E_NOTIMPL, so
// tests fill `items` directly, as MakeGroup does.
class UserCollectionStub : public DispatchStub<IUserCollection> {
public:
    STDMETHODIMP get_Count(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Add(IUser*) override { return E_NOTIMPL; }
    STDMETHODIMP Remove(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveAll() override { return E_NOTIMPL; }
    STDMETHODIMP get_Item(LONG, IUser**) override { return E_NOTIMPL; }
    // Not overridden by FakeCollection, so for-each enumeration fails; the fakes can only be
    // walked with Item from 1 to Count.
    STDMETHODIMP get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
};

// Base of FakeConversation, which overrides get_Handle and get_DisplayName; get_Type and get_Users
// stay E_NOTIMPL.
class ConversationStub : public DispatchStub<IConversation> {
public:
    STDMETHODIMP get_DbPath(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_DbPath(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP put_DbTable(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP put_Id(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_Id(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Load(SAFEARRAY*, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Type(TConversationType*) override { return E_NOTIMPL; }
    STDMETHODIMP get_DisplayName(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Users(IUserCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP put_DbCash(ULONG_PTR) override { return E_NOTIMPL; }
    STDMETHODIMP put_RawId(LONG) override { return E_NOTIMPL; }
    // Last in this interface, unlike IUser where get_Handle comes first; the order follows each
    // interface.
    STDMETHODIMP get_Handle(BSTR*) override { return E_NOTIMPL; }
};

// Shares the collection shape of the other collection stubs and becomes
// FakeConversationCollection.
class ConversationCollectionStub : public DispatchStub<IConversationCollection> {
public:
    STDMETHODIMP get_Count(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Add(IConversation*) override { return E_NOTIMPL; }
    STDMETHODIMP Remove(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveAll() override { return E_NOTIMPL; }
    STDMETHODIMP get_Item(LONG, IConversation**) override { return E_NOTIMPL; }
    STDMETHODIMP get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
};

// Base of FakeGroup, which overrides get_Type, get_CustomGroupId, get_DisplayName and get_Users;
// get_Id is not overridden, so a FakeGroup reports no id.
class GroupStub : public DispatchStub<IGroup> {
public:
    STDMETHODIMP get_Id(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Id(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_Type(TGroupType*) override { return E_NOTIMPL; }
    STDMETHODIMP get_CustomGroupId(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_DisplayName(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_DisplayName(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_Users(IUserCollection**) override { return E_NOTIMPL; }
    // Not overridden; on a FakeGroup, only get_Users lists members.
    STDMETHODIMP get_OnlineUsers(IUserCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsVisible(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsExpanded(VARIANT_BOOL*) override { return E_NOTIMPL; }
    // Membership changes through these calls fail with E_NOTIMPL; tests edit `users->items`
    // instead.
    STDMETHODIMP AddUser(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveUser(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP Share(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP Accept() override { return E_NOTIMPL; }
    STDMETHODIMP Decline() override { return E_NOTIMPL; }
    STDMETHODIMP get_DbPath(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_DbPath(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP put_DbTable(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP Load(SAFEARRAY*, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_DbCash(ULONG_PTR) override { return E_NOTIMPL; }
    STDMETHODIMP put_RawId(LONG) override { return E_NOTIMPL; }
};

// Becomes FakeGroupCollection through FakeCollection.
class GroupCollectionStub : public DispatchStub<IGroupCollection> {
public:
    STDMETHODIMP get_Count(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Add(IGroup*) override { return E_NOTIMPL; }
    STDMETHODIMP Remove(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveAll() override { return E_NOTIMPL; }
    STDMETHODIMP get_Item(LONG, IGroup**) override { return E_NOTIMPL; }
    STDMETHODIMP get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
};

// Base of FakeChat, which overrides get_Id only.
class ChatStub : public DispatchStub<IChat> {
public:
    STDMETHODIMP get_Name(BSTR*) override { return E_NOTIMPL; }
    // Left as E_NOTIMPL, so a FakeChat offers no message list.
    STDMETHODIMP get_Messages(IChatMessageCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Timestamp(DATE*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Adder(IUser**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Status(TChatStatus*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Posters(IUserCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Members(IUserCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Topic(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Topic(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_ActiveMembers(IUserCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_FriendlyName(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP OpenWindow() override { return E_NOTIMPL; }
    STDMETHODIMP SendMessage(BSTR, IChatMessage**) override { return E_NOTIMPL; }
    STDMETHODIMP Leave() override { return E_NOTIMPL; }
    STDMETHODIMP AddMembers(IUserCollection*) override { return E_NOTIMPL; }
    STDMETHODIMP get_RecentMessages(IChatMessageCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Bookmarked(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP Bookmark() override { return E_NOTIMPL; }
    STDMETHODIMP Unbookmark() override { return E_NOTIMPL; }
    STDMETHODIMP get_TopicXML(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_TopicXML(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_MemberObjects(IChatMemberCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Blob(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Options(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Options(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_PasswordHint(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetPassword(BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_GuideLines(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_GuideLines(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_Description(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Description(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_DialogPartner(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ActivityTimestamp(DATE*) override { return E_NOTIMPL; }
    STDMETHODIMP get_MyRole(TChatMemberRole*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Applicants(IUserCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP Join() override { return E_NOTIMPL; }
    STDMETHODIMP Kick(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP KickBan(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP Disband() override { return E_NOTIMPL; }
    STDMETHODIMP EnterPassword(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP ClearRecentMessages() override { return E_NOTIMPL; }
    STDMETHODIMP AcceptAdd() override { return E_NOTIMPL; }
    STDMETHODIMP put_AlertString(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_Type(TChatType*) override { return E_NOTIMPL; }
    STDMETHODIMP get_MyStatus(TChatMyStatus*) override { return E_NOTIMPL; }
    // Overridden by FakeChat; put_Id below is not.
    STDMETHODIMP get_Id(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Id(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_DbPath(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_DbPath(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP put_DbTable(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP Load(SAFEARRAY*, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_DbCash(ULONG_PTR) override { return E_NOTIMPL; }
    STDMETHODIMP put_RawId(LONG) override { return E_NOTIMPL; }
};

// Becomes FakeChatCollection; MakeChats fills its `items` in the given order.
class ChatCollectionStub : public DispatchStub<IChatCollection> {
public:
    STDMETHODIMP get_Count(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Add(IChat*) override { return E_NOTIMPL; }
    STDMETHODIMP Remove(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveAll() override { return E_NOTIMPL; }
    STDMETHODIMP get_Item(LONG, IChat**) override { return E_NOTIMPL; }
    STDMETHODIMP get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
};

}  // namespace fakemessenger
