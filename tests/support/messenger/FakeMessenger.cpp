/*
 * Builds COM-visible fakes of the messenger's account, users, conversations, groups and chats from
 * plain strings and numbers, so tests can hand them to code that expects the real interfaces. Each
 * getter checks the object's `failWith` first, then a null out-pointer, and only then answers.
 * FakeSkype and FakeGroup create their child collections empty in their constructors. The Make
 * helpers fill each collection's `items` vector in argument order, so Item(1) is the first
 * argument. Every class takes its QueryInterface table from `TableOf`.
 */
#include "FakeMessenger.h"

#include "BStr.h"

namespace fakemessenger {
namespace {

// Shared body of the string getters. The injected failure wins over a null `out`: with failWith =
// E_FAIL and out = nullptr the caller gets E_FAIL, not E_POINTER. On success the result is
// whatever BStr::CopyTo returns.
HRESULT Answer(HRESULT failWith, const std::wstring& value, BSTR* out) {
    if (failWith != S_OK) return failWith;
    if (!out) return E_POINTER;
    return winlib::BStr(value).CopyTo(out);
}

template <class T, class I>
std::span<const winlib::InterfaceEntry> TableOf() {
    static const winlib::InterfaceEntry table[] = {
        winlib::Entry<T, I>(),
        winlib::Entry<T, IDispatch, I>(),
    };
    return table;
}

}  // namespace

FakeUser::FakeUser(std::wstring handle, std::wstring displayName, std::wstring fullName)
    : handle(std::move(handle)), displayName(std::move(displayName)), fullName(std::move(fullName)) {}
std::span<const winlib::InterfaceEntry> FakeUser::Interfaces() { return TableOf<FakeUser, IUser>(); }
STDMETHODIMP FakeUser::get_Handle(BSTR* out) { return Answer(failWith, handle, out); }
STDMETHODIMP FakeUser::get_DisplayName(BSTR* out) { return Answer(failWith, displayName, out); }
STDMETHODIMP FakeUser::get_FullName(BSTR* out) { return Answer(failWith, fullName, out); }

FakeConversation::FakeConversation(std::wstring handle, std::wstring displayName)
    : handle(std::move(handle)), displayName(std::move(displayName)) {}
std::span<const winlib::InterfaceEntry> FakeConversation::Interfaces() {
    return TableOf<FakeConversation, IConversation>();
}
STDMETHODIMP FakeConversation::get_Handle(BSTR* out) { return Answer(failWith, handle, out); }
STDMETHODIMP FakeConversation::get_DisplayName(BSTR* out) { return Answer(failWith, displayName, out); }

// `users` is created here, so get_Users always has a collection to hand out, even an empty one;
// MakeGroup fills it afterwards.
FakeGroup::FakeGroup(TGroupType type, std::wstring customGroupId, std::wstring displayName)
    : type(type),
      customGroupId(std::move(customGroupId)),
      displayName(std::move(displayName)),
      users(winlib::MakeObject<FakeUserCollection>()) {}
std::span<const winlib::InterfaceEntry> FakeGroup::Interfaces() { return TableOf<FakeGroup, IGroup>(); }
STDMETHODIMP FakeGroup::get_Type(TGroupType* out) {
    if (failWith != S_OK) return failWith;
    if (!out) return E_POINTER;
    *out = type;
    return S_OK;
}
STDMETHODIMP FakeGroup::get_CustomGroupId(BSTR* out) { return Answer(failWith, customGroupId, out); }
STDMETHODIMP FakeGroup::get_DisplayName(BSTR* out) { return Answer(failWith, displayName, out); }
STDMETHODIMP FakeGroup::get_Users(IUserCollection** out) {
    if (failWith != S_OK) return failWith;
    if (!out) return E_POINTER;
    return winlib::ComPtr<IUserCollection>(users).CopyTo(out);
}

FakeChat::FakeChat(LONG id) : id(id) {}
std::span<const winlib::InterfaceEntry> FakeChat::Interfaces() { return TableOf<FakeChat, IChat>(); }
STDMETHODIMP FakeChat::get_Id(LONG* out) {
    if (failWith != S_OK) return failWith;
    if (!out) return E_POINTER;
    *out = id;
    return S_OK;
}

// All three collections start empty and `currentUser` starts null; a test replaces `chats` with
// the result of MakeChats.
FakeSkype::FakeSkype()
    : conversations(winlib::MakeObject<FakeConversationCollection>()),
      groups(winlib::MakeObject<FakeGroupCollection>()),
      chats(winlib::MakeObject<FakeChatCollection>()) {}
std::span<const winlib::InterfaceEntry> FakeSkype::Interfaces() { return TableOf<FakeSkype, ISkype>(); }
STDMETHODIMP FakeSkype::get_CurrentUser(IUser** out) {
    if (failWith != S_OK) return failWith;
    if (!out) return E_POINTER;
    return winlib::ComPtr<IUser>(currentUser).CopyTo(out);
}
STDMETHODIMP FakeSkype::get_Conversations(IConversationCollection** out) {
    if (failWith != S_OK) return failWith;
    if (!out) return E_POINTER;
    return winlib::ComPtr<IConversationCollection>(conversations).CopyTo(out);
}
STDMETHODIMP FakeSkype::get_Groups(IGroupCollection** out) {
    if (failWith != S_OK) return failWith;
    if (!out) return E_POINTER;
    return winlib::ComPtr<IGroupCollection>(groups).CopyTo(out);
}
// The count is raised before the hook runs, so the hook sees the new value. The hook runs inside
// the call, before S_OK is returned. Neither watcher method checks failWith.
STDMETHODIMP FakeSkype::StopDbWatcher() {
    ++watcherStops;
    if (onStopDbWatcher) onStopDbWatcher();
    return S_OK;
}
// Counts only; it has no hook.
STDMETHODIMP FakeSkype::StartDbWatcher() {
    ++watcherStarts;
    return S_OK;
}

// The object-wide failure takes precedence: failWith = E_FAIL with skypeDbPathFailWith =
// E_ACCESSDENIED answers E_FAIL. When both are S_OK, Answer copies `skypeDbPath`.
STDMETHODIMP FakeSkype::get_SkypeDbPath(BSTR* out) {
    return Answer(failWith != S_OK ? failWith : skypeDbPathFailWith, skypeDbPath, out);
}
// Order of checks: failWith, then chatsFailWith, then the null pointer.
STDMETHODIMP FakeSkype::get_Chats(IChatCollection** out) {
    if (failWith != S_OK) return failWith;
    if (chatsFailWith != S_OK) return chatsFailWith;
    if (!out) return E_POINTER;
    return winlib::ComPtr<IChatCollection>(chats).CopyTo(out);
}

Ptr<FakeUser> MakeUser(const std::wstring& handle, const std::wstring& displayName, const std::wstring& fullName) {
    return winlib::MakeObject<FakeUser>(handle, displayName, fullName);
}

Ptr<FakeConversation> MakeConversation(const std::wstring& handle, const std::wstring& displayName) {
    return winlib::MakeObject<FakeConversation>(handle, displayName);
}

// Each member string becomes both the handle and the display name of a new user, in order: members
// {L"a", L"b"} give Count 2 and Item(1) with handle L"a".
Ptr<FakeGroup> MakeGroup(TGroupType type, const std::wstring& customGroupId, const std::wstring& displayName,
                         const std::vector<std::wstring>& members) {
    Ptr<FakeGroup> group = winlib::MakeObject<FakeGroup>(type, customGroupId, displayName);
    for (const auto& member : members) group->users->items.emplace_back(MakeUser(member, member));
    return group;
}

Ptr<FakeSkype> MakeSkype(const std::wstring& owner,
                         const std::vector<std::pair<std::wstring, std::wstring>>& conversations) {
    Ptr<FakeSkype> skype = winlib::MakeObject<FakeSkype>();
    // An empty owner leaves `currentUser` null.
    if (!owner.empty()) skype->currentUser = MakeUser(owner, owner);
    for (const auto& [identity, displayName] : conversations)
        skype->conversations->items.emplace_back(MakeConversation(identity, displayName));
    return skype;
}

// Returns a standalone collection; it reaches get_Chats only once it is assigned to a FakeSkype's
// `chats`.
Ptr<FakeChatCollection> MakeChats(const std::vector<LONG>& ids) {
    Ptr<FakeChatCollection> chats = winlib::MakeObject<FakeChatCollection>();
    for (LONG id : ids) chats->items.emplace_back(winlib::MakeObject<FakeChat>(id));
    return chats;
}

// Release returns the count after its decrement, so the AddRef/Release pair reports the count it
// started with: an object held once goes 1 → 2 → 1 and the result is 1. `object` is dereferenced
// without a check.
ULONG RefCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

}  // namespace fakemessenger
