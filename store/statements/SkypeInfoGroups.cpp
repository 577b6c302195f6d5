// The contact groups of the name cache and the users tree's keys.
#include <exception>
#include <set>

#include "BStr.h"
#include "ComErrors.h"
#include "DaysAgoLabel.h"
#include "MessengerUsers.h"
#include "NumberText.h"
#include "SkypeInfo.h"
#include "Trace.h"

namespace {

// Asks the group for its users, turns them into handles with UserCollectionToHandles and adds one
// (groupName, handle) entry per handle. The label comes from the caller, so fixed labels and
// display names end up in the same container.
void AddGroupMembers(const std::wstring& groupName, IGroup& group, GroupMembers& groups) {
    winlib::ComPtr<IUserCollection> users;
    CheckCom(group.get_Users(users.Out()));
    for (const auto& handle : UserCollectionToHandles(users.Get())) groups.emplace(groupName, handle);
}

// Reads the account's groups into `groups` and `names` as far as it gets.
void ReadGroups(ISkype* account, GroupMembers& groups, std::vector<std::wstring>& names) {
    // Every read goes through CheckCom or RequireCom, so a failure throws out of ReadGroups.
    // Whatever earlier groups already added to `groups` and `names` stays there.
    winlib::ComPtr<IGroupCollection> collection;
    CheckCom(RequireCom(account)->get_Groups(collection.Out()));
    RequireCom(collection.Get());
    long count = 0;
    CheckCom(collection->get_Count(&count));
    // Custom group ids already read. A repeated id is skipped, so of two groups with id "g1" only
    // the first one's members and name are kept.
    std::set<std::wstring> seen;
    // The collection is indexed from 1 up to its count, inclusive.
    for (long index = 1; index <= count; ++index) {
        winlib::ComPtr<IGroup> group;
        CheckCom(collection->get_Item(index, group.Out()));
        RequireCom(group.Get());
        winlib::BStr id;
        CheckCom(group->get_CustomGroupId(id.Out()));
        if (seen.count(id.Str())) continue;
        winlib::BStr displayName;
        CheckCom(group->get_DisplayName(displayName.Out()));
        TGroupType type = grpUnknown;
        CheckCom(group->get_Type(&type));
        // Custom and shared groups are filed under their display name and listed in `names` in
        // read order. The all-friends and ungrouped groups go under fixed labels and are never
        // listed.
        switch (type) {
            case grpCustomGroup:
            case grpSharedGroup:
                AddGroupMembers(displayName.Str(), *group.Get(), groups);
                names.push_back(displayName.Str());
                break;
            case grpAllFriends:
                AddGroupMembers(L"All Contacts", *group.Get(), groups);
                break;
            case grpUngroupedFriends:
                AddGroupMembers(L"Ungrouped", *group.Get(), groups);
                break;
            default:
                continue;  // not a group the tree shows; its id stays unseen
        }
        // An id is marked only after a shown type, so an ignored group with id g3 does not hide a
        // later custom group with the same id.
        seen.insert(id.Str());
    }
}

}  // namespace

// Builds the new groups in locals and swaps them in under m_lock at the end. The account's COM
// calls therefore run without the lock, and readers never see a half-read set.
void SkypeInfo::LoadUserGroups() {
    TracePoint("SkypeInfo::LoadUserGroups", 343);
    GroupMembers groups;
    std::vector<std::wstring> names;
    // A std::exception is only traced. Any other throw, which is what a failing COM read gives in
    // the tests, also files every conversation identity under "Users", on top of the groups read
    // before the failure.
    try {
        ReadGroups(m_account.Get(), groups, names);
    } catch (const std::exception& error) {
        // What was read stays.
        PluginTraceW(L"%ls", NarrowToWide(error.what()).c_str());
    } catch (...) {
        // The account failed: every conversation under one group.
        for (const auto& identity : GetConversationIdentities()) groups.emplace(L"Users", identity);
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_groups = std::move(groups);
    m_groupNames = std::move(names);
}

// Appends one "prefix:identity" key per identity and does not clear `keys`. The prefix is the
// DaysAgoLabel of a recent bucket listing the identity, else the first group holding it, else
// empty. For example, unknown "nobody" gives ":nobody".
void SkypeInfo::MakeGroupKeys(const std::vector<std::wstring>& identities, std::vector<std::wstring>& keys) {
    RecentIdentityMap recent;
    LoadRecentConversations(recent);
    const GroupMembers groups = Groups();
    for (const auto& identity : identities) {
        std::wstring prefix;
        bool found = false;
        // Recent activity takes precedence over groups, and the first bucket in the map's order
        // that lists the identity wins.
        for (const auto& [days, list] : recent) {
            for (const auto& candidate : list) {
                if (candidate == identity) {
                    prefix = DaysAgoLabel(days);
                    found = true;
                    break;
                }
            }
            if (found) break;
        }
        if (!found) {
            for (const auto& [group, member] : groups) {
                if (member == identity) {
                    prefix = group;
                    break;
                }
            }
        }
        keys.push_back(prefix + L":" + identity);
    }
}
