#pragma once
#include <windows.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ComObject.h"
#include "MessengerStubs.h"

// Stand-ins for the messenger's account object and the parts of it the
// plug-in reads: users, conversations, contact groups and their
// collections. Each getter answers `failWith` when that is set, so a test
// can make any single call fail; collections can hand out a null item.
namespace fakemessenger {

template <class T>
using Ptr = winlib::ObjectPtr<T>;

class FakeUser : public winlib::ObjectRoot, public UserStub {
public:
    FakeUser(std::wstring handle, std::wstring displayName, std::wstring fullName = L"");
    static std::span<const winlib::InterfaceEntry> Interfaces();

    STDMETHODIMP get_Handle(BSTR* out) override;
    STDMETHODIMP get_DisplayName(BSTR* out) override;
    STDMETHODIMP get_FullName(BSTR* out) override;

    std::wstring handle;
    std::wstring displayName;
    std::wstring fullName;
    HRESULT failWith = S_OK;
};

class FakeConversation : public winlib::ObjectRoot, public ConversationStub {
public:
    FakeConversation(std::wstring handle, std::wstring displayName);
    static std::span<const winlib::InterfaceEntry> Interfaces();

    STDMETHODIMP get_Handle(BSTR* out) override;
    STDMETHODIMP get_DisplayName(BSTR* out) override;

    std::wstring handle;
    std::wstring displayName;
    HRESULT failWith = S_OK;
};

// Count and Item (1 to Count) over a list; E_INVALIDARG outside it.
template <class Stub, class Item>
class FakeCollection : public winlib::ObjectRoot, public Stub {
public:
    using Interface = typename Stub::InterfaceType;
    static std::span<const winlib::InterfaceEntry> Interfaces() {
        static const winlib::InterfaceEntry table[] = {
            winlib::Entry<FakeCollection, Interface>(),
            winlib::Entry<FakeCollection, IDispatch, Interface>(),
        };
        return table;
    }

    STDMETHODIMP get_Count(LONG* out) override {
        if (failWith != S_OK) return failWith;
        if (!out) return E_POINTER;
        *out = static_cast<LONG>(items.size());
        return S_OK;
    }
    STDMETHODIMP get_Item(LONG index, Item** out) override {
        if (failWith != S_OK) return failWith;
        if (!out) return E_POINTER;
        *out = nullptr;
        if (index < 1 || index > static_cast<LONG>(items.size())) return E_INVALIDARG;
        if (index == nullAt) return S_OK;
        return items[static_cast<size_t>(index - 1)].CopyTo(out);
    }

    std::vector<winlib::ComPtr<Item>> items;
    HRESULT failWith = S_OK;
    LONG nullAt = 0;  // this index answers S_OK with no object
};

using FakeUserCollection = FakeCollection<UserCollectionStub, IUser>;
using FakeConversationCollection = FakeCollection<ConversationCollectionStub, IConversation>;

class FakeGroup : public winlib::ObjectRoot, public GroupStub {
public:
    FakeGroup(TGroupType type, std::wstring customGroupId, std::wstring displayName);
    static std::span<const winlib::InterfaceEntry> Interfaces();

    STDMETHODIMP get_Type(TGroupType* out) override;
    STDMETHODIMP get_CustomGroupId(BSTR* out) override;
    STDMETHODIMP get_DisplayName(BSTR* out) override;
    STDMETHODIMP get_Users(IUserCollection** out) override;

    TGroupType type;
    std::wstring customGroupId;
    std::wstring displayName;
    Ptr<FakeUserCollection> users;
    HRESULT failWith = S_OK;
};

using FakeGroupCollection = FakeCollection<GroupCollectionStub, IGroup>;

// A chat as the import walks it: only its Id.
class FakeChat : public winlib::ObjectRoot, public ChatStub {
public:
    explicit FakeChat(LONG id);
    static std::span<const winlib::InterfaceEntry> Interfaces();

    STDMETHODIMP get_Id(LONG* out) override;

    LONG id;
    HRESULT failWith = S_OK;
};

using FakeChatCollection = FakeCollection<ChatCollectionStub, IChat>;

class FakeSkype : public winlib::ObjectRoot, public SkypeStub {
public:
    FakeSkype();
    static std::span<const winlib::InterfaceEntry> Interfaces();

    STDMETHODIMP get_CurrentUser(IUser** out) override;
    STDMETHODIMP get_Conversations(IConversationCollection** out) override;
    STDMETHODIMP get_Groups(IGroupCollection** out) override;
    // Counted; the hook, when set, runs inside StopDbWatcher.
    STDMETHODIMP StopDbWatcher() override;
    STDMETHODIMP StartDbWatcher() override;
    STDMETHODIMP get_SkypeDbPath(BSTR* out) override;
    STDMETHODIMP get_Chats(IChatCollection** out) override;

    Ptr<FakeUser> currentUser;  // none: CurrentUser answers S_OK with null
    Ptr<FakeConversationCollection> conversations;
    Ptr<FakeGroupCollection> groups;
    std::wstring skypeDbPath;
    Ptr<FakeChatCollection> chats;
    HRESULT failWith = S_OK;
    int watcherStops = 0;
    int watcherStarts = 0;
    std::function<void()> onStopDbWatcher;
    // Only SkypeDbPath (or only Chats) answers this when set.
    HRESULT skypeDbPathFailWith = S_OK;
    HRESULT chatsFailWith = S_OK;
};

Ptr<FakeUser> MakeUser(const std::wstring& handle, const std::wstring& displayName,
                       const std::wstring& fullName = L"");
Ptr<FakeConversation> MakeConversation(const std::wstring& handle, const std::wstring& displayName);
// A group of the given members (user handles, display names equal).
Ptr<FakeGroup> MakeGroup(TGroupType type, const std::wstring& customGroupId, const std::wstring& displayName,
                         const std::vector<std::wstring>& members);
// An account whose current user is `owner` (none when empty), with the
// given conversations (identity, display name) and no groups.
Ptr<FakeSkype> MakeSkype(const std::wstring& owner,
                         const std::vector<std::pair<std::wstring, std::wstring>>& conversations = {});

// Chats with these ids, in this order.
Ptr<FakeChatCollection> MakeChats(const std::vector<LONG>& ids);

// The object's current reference count, read without changing it.
ULONG RefCount(IUnknown* object);

}  // namespace fakemessenger
