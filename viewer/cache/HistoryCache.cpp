/*
 * Caches the viewer's message rows and hands them to the attached grid, calendar and progress
 * window. Rows live in lists keyed by a set of conversation ids: page lists in pages_ grow through
 * ReloadAround, through page loads at either end and through newly stored messages, and bookmark
 * lists in around_ are bounded by SHOW_OLDER and SHOW_NEWER marker rows. Calendar years and member
 * texts are cached beside them. shownRows_ points at the one list the grid holds, and before such
 * a list is cleared or dropped the grid is made to let go of it, mostly through ReleaseGridHold.
 * Calls that may come from other threads go through OnOwnerThread, which posts them to the
 * window's thread; when a closing window refuses the post, missed_ and missedReload_ record what
 * is stale, and AttachWindow applies that before the next window sees anything.
 */
#include "HistoryCache.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

#include "BodyXmlToText.h"
#include "CalendarStatements.h"
#include "ColumnReaders.h"
#include "ConversationStatements.h"
#include "GridRows.h"
#include "HistoryConnection.h"
#include "MessageLookups.h"
#include "MessagePages.h"
#include "MessageSelect.h"
#include "NumberText.h"
#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "RowRuns.h"
#include "Seams.h"
#include "SqlText.h"

namespace {

// Passed as the body of the marker rows that MakeMarkerRow builds at the front and back of a
// bookmark list.
constexpr wchar_t kShowOlder[] = L"SHOW_OLDER";
constexpr wchar_t kShowNewer[] = L"SHOW_NEWER";

// A marker is recognised by its flags alone, never by its text or key.
bool IsMarker(const DG_ROW& row) { return (row.flags & (kRowShowOlder | kRowShowNewer)) != 0; }

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// True when the two id lists share at least one id, and false whenever either list is empty.
bool Intersects(const std::vector<int>& key, const std::vector<int>& ids) {
    return std::any_of(key.begin(), key.end(), [&](int id) { return Contains(ids, id); });
}

// Builds the same kind of key that KeyOf gives for a record, so rows and records can be compared
// directly.
MessageKey KeyOfRow(const DG_ROW& row) { return {row.time, row.rowId}; }

// What a message row shows, apart from its class, kind and flags.
struct RowContent {
    std::wstring text;
    std::wstring senderDisplay;
    std::wstring senderName;
    std::int64_t time = 0;
    std::int64_t day = 0;
    int conversationId = 0;
    int messageId = 0;
    int rowId = 0;
};

// Content is taken by value, so its strings are moved out of that copy. The time goes through
// SetTime instead of a plain store.
void Show(DG_ROW& row, RowContent content) {
    row.text = std::move(content.text);
    row.senderDisplay = std::move(content.senderDisplay);
    row.senderName = std::move(content.senderName);
    row.SetTime(content.time);
    row.day = content.day;
    row.conversationId = content.conversationId;
    row.messageId = content.messageId;
    row.rowId = content.rowId;
}

// Where a message of `key` belongs in a list: before the first row after it
// (marker rows stay at the ends).
std::size_t PlaceOf(const RowList& list, const MessageKey& key) {
    // Walks back from the end, first past a trailing SHOW_NEWER marker and then past every row
    // whose key is greater. For example, with rows (10,1), (20,2) and a newer marker, key (15,x)
    // stops at index 1. A leading SHOW_OLDER marker ends the walk, and a key equal to an existing
    // row lands after it.
    std::size_t at = list.size();
    while (at > 0 && (IsMarker(*list[at - 1]) ? (list[at - 1]->flags & kRowShowNewer) != 0
                                               : key < KeyOfRow(*list[at - 1])))
        --at;
    return at;
}

// conversation id -> identities of its rows
using IdentitiesById = std::map<int, std::vector<std::wstring>>;

// Query callback: column 1 is the conversation id and column 0 an identity, grouped per id. It
// returns 0 for every row.
int RowToIdentitiesById(void* context, sqlite3_stmt* statement) {
    (*static_cast<IdentitiesById*>(context))[ColumnInt(statement, 1)].push_back(ColumnText(statement, 0));
    return 0;
}

// The id goes to the statement as decimal text. The list may include the own user.
std::vector<std::wstring> MemberNames(int conversationId) {
    TextList members;
    SelectConversationMemberNames(FormatDecimal(conversationId), members);
    return members;
}

}  // namespace

// ownName_ starts from the name cache and is replaced by the window's own name in AttachWindow.
// Member texts are read only when the history store is open.
HistoryCache::HistoryCache(CacheNames& names) : names_(names), ownName_(names.OwnName()) {
    if (IsHistoryDbOpen()) FillMemberTexts();
}

HistoryCache::~HistoryCache() = default;

// Same as the two-argument form, with a refusal that does nothing.
template <class Work>
void HistoryCache::OnOwnerThread(Work work) {
    OnOwnerThread(std::move(work), [] {});
}

// Picks one of three ways to run work. If another thread owns the window, work is posted there and
// refused runs under the lock when the post fails. With no grid attached, work runs at once under
// the lock. On the window's own thread it runs after the lock is released, so grid calls never
// happen with the lock held.
template <class Work, class Refused>
void HistoryCache::OnOwnerThread(Work work, Refused refused) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (window_.thread && !window_.thread->IsCurrent()) {
            // Posting waits for nobody, so the lock may stay held. A window
            // that is closing refuses it before it lets the cache go.
            if (!window_.thread->Post([this, work]() mutable { work(); })) refused();
            return;
        }
        if (!window_.grid) {
            work();  // no window: nothing here sends a window message
            return;
        }
    }
    work();  // the window's own thread
}

template <class Call>
void HistoryCache::NotifyListeners(Call call) {
    // Iterates over a copy, so a listener that adds or removes listeners during its call does not
    // invalidate the loop.
    const std::vector<ILoadingMessagesEvents*> listeners = listeners_;
    for (ILoadingMessagesEvents* listener : listeners) call(*listener);
}

// Applies what refused posts left behind before the new window is stored. A missed reload drops
// everything, which makes the missed conversation ids moot. Otherwise only the conversations that
// missed messages are forgotten.
void HistoryCache::AttachWindow(const Window& window) {
    bool reload = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // No window is attached yet, so nothing here reaches a grid.
        reload = std::exchange(missedReload_, false);
        // Member texts are read again further down, once the lock is released.
        if (reload) {
            DropEverything();
            missed_.clear();
        }
        if (!missed_.empty()) {
            DoForgetConversations(std::vector<int>(missed_.begin(), missed_.end()));
            missed_.clear();
        }
        window_ = window;
        ownName_ = window.ownName;
    }
    // Read outside the lock: a store statement may wait for a thread that
    // is about to call the cache. Other threads post to this one by now.
    if (reload && IsHistoryDbOpen()) FillMemberTexts();
}

// Only nulls shownRows_ without telling any grid. AttachWindow calls it with no window attached,
// and DoForgetEverything resets the grid first. Listeners, the window and the missed sets stay.
void HistoryCache::DropEverything() {
    shownIds_.clear();
    shownRows_ = nullptr;
    pages_.clear();
    around_.clear();
    years_.clear();
    memberTexts_.clear();
}

// The grid lets go of its rows outside the lock, before window_ is emptied. Once it is empty,
// OnOwnerThread runs work inline.
void HistoryCache::DetachWindow() {
    if (window_.grid && shownRows_) window_.grid->ResetRows();
    shownRows_ = nullptr;
    std::lock_guard<std::mutex> guard(lock_);
    window_ = Window{};
}

// Listeners are not owned, and a listener added twice is called twice. RemoveListener drops one
// occurrence per call and ignores null.
void HistoryCache::AddListener(ILoadingMessagesEvents* listener) { listeners_.push_back(listener); }

void HistoryCache::RemoveListener(ILoadingMessagesEvents* listener) {
    if (!listener) return;
    auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found != listeners_.end()) listeners_.erase(found);
}

// --- showing and paging -----------------------------------------------------

void HistoryCache::LoadForUsers(const std::vector<std::wstring>& identities) {
    // Clears the calendar before showing. It calls DoShowConversations on the calling thread
    // instead of going through OnOwnerThread.
    IdPairList pairs;
    SelectLastMessageTimes(identities, pairs);
    if (window_.calendar) window_.calendar->Clear();
    DoShowConversations(pairs);
}

void HistoryCache::ShowConversations(const ConversationTimes& pairs) {
    // pairs is copied into the task, which may run later on the window's thread.
    OnOwnerThread([this, pairs] { DoShowConversations(pairs); });
}

// Does nothing unless progress, calendar and grid are all attached. An empty list shows noRows_
// with no ids.
void HistoryCache::DoShowConversations(const ConversationTimes& pairs) {
    if (!window_.progress || !window_.calendar || !window_.grid) return;
    if (pairs.empty()) {
        PushRowsToGrid(&noRows_, {});
        return;
    }
    Ids ids;
    for (const auto& pair : pairs) ids.push_back(pair.first);
    // The entry is keyed by the ids in the order of pairs, and operator[] creates it when missing.
    PageEntry& entry = pages_[ids];
    const bool needsReload = std::any_of(pairs.begin(), pairs.end(), [&](const auto& pair) {
        // The time is read as unsigned 32-bit seconds first, so for example -1 becomes 4294967295
        // and lies past any cached range.
        const std::int64_t time = static_cast<std::uint32_t>(pair.second);
        return time < entry.oldest.time || time > entry.newest.time;
    });
    // Any conversation whose last message lies outside the cached range causes a reload around the
    // current time. Otherwise the cached rows are shown as they are.
    if (needsReload)
        ReloadAround(ids, seams::CurrentUnixTime());
    else
        PushRowsToGrid(&entry.rows, ids);
}

// Listeners are told before and after the reload. Rows the grid may hold are released before the
// entry is reset, so paging starts from a fresh range.
void HistoryCache::ReloadAround(const Ids& ids, std::int64_t time) {
    NotifyListeners([&](ILoadingMessagesEvents& l) { l.OnBeforeReload(ids); });
    PageEntry& entry = pages_[ids];
    if (!entry.rows.empty()) {
        ReleaseGridHold(entry.rows);
        entry = PageEntry{};
    }
    MessagePage older;
    // The older page ends at the start of time's second and runs newest first.
    SelectMessagePage(ids, StartOfSecond(time), true, older);
    MergePage(ids, older, true);
    if (older.size() < static_cast<std::size_t>(kMessagePageSize)) {
        // Every message before `time` is in: the newer page goes on right
        // after the newest of them, so a message at exactly `time` (one
        // written as the window opened) is in it.
        MessagePage newer;
        // older.front() is the newest of the older page. With no older rows at all, the newer page
        // starts from the very beginning.
        SelectMessagePage(ids, older.empty() ? std::nullopt : std::optional<MessageKey>(KeyOf(older.front())), false,
                          newer);
        MergePage(ids, newer, false);
    }
    if (window_.grid) PushRowsToGrid(&entry.rows, ids);
    NotifyListeners([](ILoadingMessagesEvents& l) { l.OnReloaded(); });
}

// Both ends of the page go into the range, whichever order the page runs in. Older pages go in
// front of the rows and newer pages after them.
void HistoryCache::MergePage(const Ids& ids, const MessagePage& page, bool older) {
    if (page.empty()) return;
    UpdateRange(ids, page.back());
    UpdateRange(ids, page.front());
    RowList& rows = pages_[ids].rows;
    if (older) {
        // The page runs newest first.
        InsertRows(rows, 0, MessagePage(page.rbegin(), page.rend()));
    } else {
        InsertRows(rows, rows.size(), page);
    }
}

void HistoryCache::UpdateRange(const Ids& ids, const MessageRecord& record) {
    PageEntry& entry = pages_[ids];
    entry.newest = std::max(entry.newest, KeyOf(record));
    entry.oldest = std::min(entry.oldest, KeyOf(record));
}

// True only when the read rows cover the whole second. For example, with oldest.time 100, asking
// for 100 fails when the store still holds messages in second 100 before the oldest key.
bool HistoryCache::HoldsSecond(const Ids& ids, const PageEntry& entry, std::int64_t time) {
    if (entry.rows.empty() || time < entry.oldest.time || time > entry.newest.time) return false;
    // At an end of the range the second may go on beyond the rows read.
    if (time == entry.oldest.time && HasMessagesBetween(ids, StartOfSecond(time), entry.oldest)) return false;
    if (time == entry.newest.time && HasMessagesBetween(ids, entry.newest, EndOfSecond(time))) return false;
    return true;
}

// Sets each new row's run start from its neighbour: the nearest non-marker row before at, then
// each row made before it. After that, the first non-marker row after at is checked again against
// the last new row. The rows go into the list only after that check, so next still indexes the
// list as it was.
void HistoryCache::InsertRows(RowList& list, std::size_t at, const MessagePage& records) {
    if (records.empty()) return;
    const DG_ROW* previous = nullptr;
    for (std::size_t i = at; i > 0 && !previous; --i)
        if (!IsMarker(*list[i - 1])) previous = list[i - 1].get();
    RowList made;
    for (const MessageRecord& record : records) {
        MessageRecord copy = record;
        const bool starts = !previous || !SameRun(*previous, record.conversationId, record.timestamp);
        copy.flags = starts ? (copy.flags | kRowStartsRun) : (copy.flags & ~kRowStartsRun);
        made.push_back(MakeRow(copy));
        previous = made.back().get();
    }
    std::size_t next = at;
    while (next < list.size() && IsMarker(*list[next])) ++next;
    if (next < list.size()) {
        // previous is set here, because records was not empty and so at least one row was made.
        const bool starts = !SameRun(*previous, *list[next]);
        // A row that now starts a run but is of the plain class has to be rebuilt as a start row,
        // since only that class carries the member text.
        if (starts && !dynamic_cast<DG_StartChatRow*>(list[next].get())) {
            // The grid's selection and filter stay: it takes the row made
            // again in place of the old one before the old one goes.
            std::unique_ptr<DG_ROW> start = MakeStartRowFrom(*list[next]);
            if (shownRows_ == &list && window_.grid) window_.grid->ReplaceRow(list[next].get(), start.get());
            list[next] = std::move(start);
        } else {
            SetRunStart(list[next], starts);
        }
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(made.begin()),
                std::make_move_iterator(made.end()));
}

// Every caller checks the grid before calling. shownRows_ and shownIds_ record what the grid
// holds, so later changes can tell whether they touch it. The calendar is rebuilt only for a
// non-empty list.
void HistoryCache::PushRowsToGrid(RowList* rows, const Ids& ids) {
    if (!window_.progress || !window_.calendar) return;
    window_.grid->SetRows(rows, ids);
    shownRows_ = rows;
    shownIds_ = ids;
    if (!rows->empty()) RebuildCalendar(ids);
    window_.progress->Step();
    window_.grid->NotifyRowsChanged();
}

// Years are read from the store once per id set. An empty result is read again on the next call.
void HistoryCache::RebuildCalendar(const Ids& ids) {
    if (!window_.calendar) return;
    std::vector<std::tm>& years = years_[ids];
    if (years.empty()) SelectMessageYears(ids, years);
    window_.calendar->Fill(years, ids);
}

// OnReachEnd always passes true as atStart, which reaches listeners through OnPageLoaded.
bool HistoryCache::OnReachStart(bool atStart) { return LoadPageAtEnd(true, atStart); }

bool HistoryCache::OnReachEnd() { return LoadPageAtEnd(false, true); }

// Returns false when nothing is shown, when the grid shows a bookmark list, or when the store
// holds nothing beyond the edge. Otherwise it merges one page at that end and returns true.
bool HistoryCache::LoadPageAtEnd(bool older, bool atStart) {
    if (shownIds_.empty()) return false;
    const Ids ids = shownIds_;
    PageEntry& entry = pages_[ids];
    // A bookmark's list pages through its marker rows instead.
    if (shownRows_ != &entry.rows) return false;
    const MessageKey edge = older ? entry.oldest : entry.newest;
    if (!HasMessagesBeyond(ids, edge, older)) return false;
    NotifyListeners([&](ILoadingMessagesEvents& l) { l.OnPageLoading(ids); });
    MessagePage page;
    SelectMessagePage(ids, edge, older, page);
    MergePage(ids, page, older);
    // The grid already shows this entry's list and sees the new rows.
    NotifyListeners([&](ILoadingMessagesEvents& l) { l.OnPageLoaded(atStart); });
    if (window_.grid) window_.grid->NotifyRowsChanged();
    return true;
}

// When the cached rows already cover the second, the grid either keeps its rows or switches to
// this entry between the two listener calls. Otherwise the rows are reloaded.
void HistoryCache::OnSelectConversations(const std::vector<int>& ids, std::int64_t time) {
    PageEntry& entry = pages_[ids];
    if (HoldsSecond(ids, entry, time)) {
        // The grid, subscribed after the cache, moves to the time itself,
        // when it shows this entry (not the around list of a bookmark with
        // the same ids).
        if (ids == shownIds_ && shownRows_ == &entry.rows) return;
        NotifyListeners([&](ILoadingMessagesEvents& l) { l.OnBeforeReload(ids); });
        if (window_.grid) PushRowsToGrid(&entry.rows, ids);
        NotifyListeners([](ILoadingMessagesEvents& l) { l.OnReloaded(); });
        return;
    }
    // One second on, so the older page holds the messages at exactly `time`.
    ReloadAround(ids, time + 1);
}

// Looks up the message's timestamp and conversation in the store and selects that single
// conversation at that time.
void HistoryCache::OnSelectItem(int messageId) {
    const std::int64_t time = SelectMessageTimestamp(messageId);
    OnSelectConversations({SelectConversationIdByMessage(messageId)}, time);
}

// The conversation is looked up by the timestamp itself.
void HistoryCache::OnSelectTime(std::int64_t time) { OnSelectConversations({SelectConversationIdByTimestamp(time)}, time); }

// --- new messages -------------------------------------------------------------

void HistoryCache::AddMessage(const MessageRecord& record) { AddMessages({record}); }

// The refusal runs under the lock, before OnOwnerThread returns, so holding records by reference
// is enough. It marks each record's conversation as missed.
void HistoryCache::AddMessages(const MessagePage& records) {
    OnOwnerThread([this, records] { DoAddMessages(records); },
                  [this, &records] {
                      for (const MessageRecord& record : records) missed_.insert(record.conversationId);
                  });
}

// AttachWindow forgets these conversations before the next window is stored.
void HistoryCache::MissedMessages(const std::vector<int>& conversationIds) {
    std::lock_guard<std::mutex> guard(lock_);
    missed_.insert(conversationIds.begin(), conversationIds.end());
}

// AttachWindow then drops every cached list and reads member texts again.
void HistoryCache::MissedReload() {
    std::lock_guard<std::mutex> guard(lock_);
    missedReload_ = true;
}

void HistoryCache::DoAddMessages(const MessagePage& records) {
    // Taken in the order of their keys, not of their ids: a copy may store
    // a later message with a lower id, and each joins only after every
    // stored message before it.
    MessagePage sorted = records;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const MessageRecord& a, const MessageRecord& b) { return KeyOf(a) < KeyOf(b); });
    std::set<int> conversations;
    for (const MessageRecord& record : sorted) conversations.insert(record.conversationId);
    // For each entry that shows one of the new messages' conversations, the messages still waiting
    // there are merged with the new ones in key order. This works because both sides are sorted.
    // Only the entry's own conversations are kept.
    for (auto& [ids, entry] : pages_) {
        if (!Intersects(ids, std::vector<int>(conversations.begin(), conversations.end()))) continue;
        MessagePage candidates;
        std::merge(entry.waiting.begin(), entry.waiting.end(), sorted.begin(), sorted.end(),
                   std::back_inserter(candidates),
                   [](const MessageRecord& a, const MessageRecord& b) { return KeyOf(a) < KeyOf(b); });
        std::erase_if(candidates, [&](const MessageRecord& record) { return !Contains(ids, record.conversationId); });
        PlaceInEntry(ids, entry, candidates);
    }
    // A single conversation that the grid shows with no page entry, such as a bookmark list, gets
    // the latest page merged into its bookmark list.
    for (int conversation : conversations) {
        const Ids single = {conversation};
        if (!pages_.count(single) && shownIds_ == single) LoadLatestAround(single);
    }

    bool shown = false;
    for (const MessageRecord& record : sorted) {
        const int conversation = record.conversationId;
        // Only messages in a conversation the grid shows reach the calendar and the progress
        // window.
        if (!window_.grid || !window_.grid->IsShowingConversation(conversation)) continue;
        shown = true;
        if (window_.calendar) {
            const Ids ids = window_.grid->ShownIds();
            ICalendarTree& calendar = *window_.calendar;
            const std::int64_t t = record.timestamp;
            // Adds the year, month and day under one another, each nested under the item added
            // before it.
            ICalendarTree::Item year = calendar.AddDate(t, conversation, ids, nullptr, 0);
            ICalendarTree::Item month = calendar.AddDate(t, conversation, ids, year, 1);
            ICalendarTree::Item day = calendar.AddDate(t, conversation, ids, month, 2);
            // A fourth level is added only when the view spans more than one conversation.
            if (ids.size() > 1) calendar.AddDate(t, conversation, ids, day, 3);
        }
        if (window_.progress) window_.progress->Step();
    }
    // The grid is told once for the whole batch.
    if (shown) window_.grid->NotifyRowsChanged();
}

// Candidates arrive in key order, and each message id is placed at most once. A message newer than
// the range joins only when nothing before it is waiting and the store holds no unread message
// between. Otherwise it waits, so the waiting list stays in order. Earlier waiting messages were
// part of candidates, so rebuilding the list from scratch loses only those placed, held or
// skipped.
void HistoryCache::PlaceInEntry(const Ids& ids, PageEntry& entry, const MessagePage& candidates) {
    MessagePage waiting;
    std::set<int> taken;
    for (const MessageRecord& record : candidates) {
        // A reload since the message was stored may have brought it already.
        if (!taken.insert(record.messageId).second) continue;
        const bool held = std::any_of(entry.rows.begin(), entry.rows.end(),
                                      [&](const auto& row) { return row->messageId == record.messageId; });
        if (held) continue;
        const MessageKey key = KeyOf(record);
        if (key > entry.newest) {
            // Right after the newest row, unless the store holds messages
            // between that were never read: the message waits for them (a
            // later delivery of the same copy), or paging newer brings it.
            if (!waiting.empty() || HasMessagesBetween(ids, entry.newest, key)) {
                waiting.push_back(record);
                continue;
            }
            // On an empty entry, the first message also sets the oldest key.
            if (entry.rows.empty()) entry.oldest = key;
            entry.newest = key;
        } else if (key < entry.oldest) {
            // Older than every row read (delivered late): paging older
            // brings it in its place; the range stays as it is.
            continue;
        }
        // Messages inside the range are inserted in place without changing it.
        InsertRows(entry.rows, PlaceOf(entry.rows, key), {record});
    }
    // More than a page waiting: rows never read lie between for good, and
    // paging newer brings them all.
    if (waiting.size() > static_cast<std::size_t>(kMessagePageSize)) waiting.clear();
    entry.waiting = std::move(waiting);
}

void HistoryCache::AddConversation(int conversationId) {
    OnOwnerThread([this, conversationId] { DoAddConversation(conversationId); });
}

// Returns early when a text is cached or the conversation has no members. With several other
// members, the text is only the bracketed list, without the conversation name line that
// GetMemberText and FillMemberTexts put first.
void HistoryCache::DoAddConversation(int conversationId) {
    if (memberTexts_.count(conversationId)) return;
    std::vector<std::wstring> members = MemberNames(conversationId);
    if (members.empty()) return;
    std::vector<std::wstring> others = members;
    std::erase(others, ownName_);
    // One other member: the display name, as every other path shows it.
    memberTexts_[conversationId] = others.size() == 1 ? names_.DisplayName(others.front()) : MakeMemberList(members);
}

// --- bookmarks ----------------------------------------------------------------

bool HistoryCache::ShowCachedMessage(int messageId) {
    // Shows the first bookmark list that holds the message and returns true. When no list holds
    // it, the grid is left unchanged and the call returns false.
    for (auto& [key, list] : around_) {
        for (const auto& row : list) {
            if (IsMarker(*row) || row->messageId != messageId) continue;
            if (window_.grid) window_.grid->ResetRows();
            shownRows_ = nullptr;
            if (window_.grid) PushRowsToGrid(&list, key);
            return true;
        }
    }
    return false;
}

// If no place is found for pivot - 1, nothing changes. Otherwise the bookmark list is shown even
// when the page comes back empty, because around_[ids] creates it.
void HistoryCache::LoadAroundMessage(int pivot) {
    int conversation = 0;
    MessageKey bookmarked;
    if (!SelectMessagePlace(pivot - 1, conversation, bookmarked)) return;
    const Ids ids = {conversation};
    MessagePage page;
    // The page up to and including the bookmarked message.
    SelectMessagePage(ids, MessageKey{bookmarked.time, bookmarked.rowId + 1}, true, page);
    const int beyond = MessagesBeyondPage(ids, page);
    // Restart mode throws away a list that shares nothing with the page, so no gap hides the
    // messages between.
    if (!page.empty())
        MergeIntoAroundList(ids, page, (beyond & kOlderMessagesExist) ? 1 : 0, (beyond & kNewerMessagesExist) ? 1 : 0,
                            Apart::Restart);
    if (window_.grid) {
        window_.grid->ResetRows();
        shownRows_ = nullptr;
        PushRowsToGrid(&around_[ids], ids);
    }
}

// Only the paged side's marker follows the store, and the other side passes -1 so it stays as it
// was. The list is returned for the caller.
RowList* HistoryCache::MergeAroundPage(const Ids& ids, const MessagePage& page, bool older, int beyond) {
    const int more = (beyond & (older ? kOlderMessagesExist : kNewerMessagesExist)) ? 1 : 0;
    MergeIntoAroundList(ids, page, older ? more : -1, older ? -1 : more, Apart::Merge);
    return &around_[ids];
}

// Reads the newest page. The newer marker starts off, but MarkOnly sets it when the page lies past
// the list.
void HistoryCache::LoadLatestAround(const Ids& ids) {
    MessagePage page;
    SelectMessagePage(ids, std::nullopt, true, page);
    const int beyond = MessagesBeyondPage(ids, page);
    MergeIntoAroundList(ids, page, (beyond & kOlderMessagesExist) ? 1 : 0, 0, Apart::MarkOnly);
}

// The list is released from the grid first, and the old markers are noted and stripped. The page
// is sorted ascending and its rows inserted. Then markers are added again, and the grid takes the
// list back only if it showed it before.
void HistoryCache::MergeIntoAroundList(const Ids& ids, const MessagePage& page, int olderExist, int newerExist,
                                       Apart apart) {
    RowList& list = around_[ids];
    const bool shown = ReleaseGridHold(list);
    const bool hadOlder = !list.empty() && (list.front()->flags & kRowShowOlder);
    const bool hadNewer = !list.empty() && (list.back()->flags & kRowShowNewer);
    std::erase_if(list, [](const auto& row) { return IsMarker(*row); });

    MessagePage sorted = page;
    std::sort(sorted.begin(), sorted.end(),
              [](const MessageRecord& a, const MessageRecord& b) { return KeyOf(a) < KeyOf(b); });
    // An empty list is extended at both ends by whatever the page brings.
    bool extendsFront = list.empty(), extendsBack = list.empty();
    if (!list.empty() && !sorted.empty()) {
        const MessageKey low = KeyOfRow(*list.front()), high = KeyOfRow(*list.back());
        const bool newerApart = KeyOf(sorted.front()) > high;
        const bool olderApart = KeyOf(sorted.back()) < low;
        if ((newerApart || olderApart) && apart == Apart::Restart) {
            // Nothing in common: a gap would hide the messages between, so
            // the list starts again from this page.
            list.clear();
            extendsFront = extendsBack = true;
        } else if ((newerApart || olderApart) && apart == Apart::MarkOnly) {
            // The list stays as it is; its marker leads towards the page.
            if (newerApart) newerExist = 1;
            if (olderApart) olderExist = 1;
            // For example, if the list ends at (100,5) and the newest page starts at (200,9), no
            // rows are added but a SHOW_NEWER marker is.
            extendsFront = olderApart;
            extendsBack = newerApart;
            sorted.clear();
        } else {
            extendsFront = KeyOf(sorted.front()) < low;
            extendsBack = KeyOf(sorted.back()) > high;
        }
    }
    for (const MessageRecord& record : sorted) {
        const std::size_t at = PlaceOf(list, KeyOf(record));
        // A record whose key equals an existing row lands right after it, so a repeated message
        // shows up just before the insertion point.
        if (at > 0 && list[at - 1]->messageId == record.messageId) continue;
        InsertRows(list, at, {record});
    }

    // A marker follows what the page tells about its side when the page
    // reaches that end of the list (or brought nothing); else it stays.
    auto keepMarker = [&](int exist, bool extends, bool had) {
        // -1 keeps the marker the list had. For example, an older page with no older messages
        // beyond it extends the front, so olderExist 0 removes the SHOW_OLDER marker.
        if (exist < 0) return had;
        return (extends || page.empty()) ? exist == 1 : had;
    };
    if (keepMarker(olderExist, extendsFront, hadOlder)) list.push_front(MakeMarkerRow(kRowShowOlder, kShowOlder));
    if (keepMarker(newerExist, extendsBack, hadNewer)) list.push_back(MakeMarkerRow(kRowShowNewer, kShowNewer));
    if (shown && window_.grid) {
        window_.grid->SetRows(&list, ids);
        shownRows_ = &list;
    }
}

// --- rows and texts -----------------------------------------------------------

std::unique_ptr<DG_ROW> HistoryCache::MakeRow(const MessageRecord& record) {
    // An undecided direction is resolved by comparing the sender with ownName_.
    int kind = record.direction;
    if (kind == kDirectionUndecided) kind = record.sender != ownName_ ? kDirectionOther : kDirectionOwn;
    std::unique_ptr<DG_ROW> row = MakeRowOfClass(kind, record.flags, record.conversationId);
    // The body is turned into text through BodyXmlToText. The sender shows its display name, and
    // the raw name is kept beside it.
    Show(*row, {BodyXmlToText(record.body), names_.DisplayName(record.sender), record.sender, record.timestamp,
                record.day, record.conversationId, record.messageId, record.rowId});
    return row;
}

// The run-start flag comes before the call flag, so a call that starts a run becomes a start row.
// Only start rows fetch the member text.
std::unique_ptr<DG_ROW> HistoryCache::MakeRowOfClass(int kind, int flags, int conversationId) {
    if (flags & kRowStartsRun) {
        auto start = std::make_unique<DG_StartChatRow>(kind, flags);
        GetMemberText(conversationId, start->conversationText);
        return start;
    }
    if (flags & kRowCall) return std::make_unique<DG_CallChatRow>(kind, flags);
    return std::make_unique<DG_ROW>(kind, flags);
}

// Copies the shown content into a new start row of the same kind. Fields that Show does not set,
// such as measureGeneration, start fresh.
std::unique_ptr<DG_ROW> HistoryCache::MakeStartRowFrom(const DG_ROW& row) {
    std::unique_ptr<DG_ROW> start = MakeRowOfClass(row.kind, row.flags | kRowStartsRun, row.conversationId);
    Show(*start,
         {row.text, row.senderDisplay, row.senderName, row.time, row.day, row.conversationId, row.messageId, row.rowId});
    return start;
}

// A start row that stops starting a run keeps its class and only loses the flag. The replacing
// branch tells the grid nothing. InsertRows never reaches it, because it rebuilds plain rows
// itself, and MarkRunsAgain runs only after the list was released.
void HistoryCache::SetRunStart(std::unique_ptr<DG_ROW>& row, bool starts) {
    if (starts && !dynamic_cast<DG_StartChatRow*>(row.get())) {
        row = MakeStartRowFrom(*row);
    } else if (starts != ((row->flags & kRowStartsRun) != 0)) {
        row->flags ^= kRowStartsRun;
        row->measureGeneration = 0;  // the grid measures it again
    }
}

// Marker rows are skipped and do not break a run.
void HistoryCache::MarkRunsAgain(RowList& list) {
    const DG_ROW* previous = nullptr;
    for (auto& row : list) {
        if (IsMarker(*row)) continue;
        SetRunStart(row, !previous || !SameRun(*previous, *row));
        previous = row.get();
    }
}

// Built through MakeRow with conversation id 0, the marker flags and the given body as its text.
std::unique_ptr<DG_ROW> HistoryCache::MakeMarkerRow(int flags, const std::wstring& text) {
    MessageRecord record;
    record.body = text;
    record.flags = flags;
    record.direction = kDirectionOther;
    std::unique_ptr<DG_ROW> row = MakeRow(record);
    // A marker has no time: its line shows no date of 1970.
    row->timeText.clear();
    row->hasLocalTime = false;
    return row;
}

// Returns true only for a cached text. A computed text is given back but not stored. When no other
// member is left, out stays untouched.
bool HistoryCache::GetMemberText(int conversationId, std::wstring& out) {
    auto found = memberTexts_.find(conversationId);
    if (found != memberTexts_.end()) {
        out = found->second;
        return true;
    }
    std::vector<std::wstring> members = MemberNames(conversationId);
    std::erase(members, ownName_);
    if (members.size() >= 2)
        out = names_.ConversationName(conversationId) + L"\n" + MakeMemberList(members);
    else if (members.size() == 1)
        out = names_.DisplayName(members.front());
    return false;
}

// The own name is skipped. The trailing comma is dropped before the closing bracket, so names ann
// and bob give "(Ann,Bob)" when those are their display names.
std::wstring HistoryCache::MakeMemberList(const std::vector<std::wstring>& names) {
    std::wstring list = L"(";
    for (const std::wstring& name : names)
        if (name != ownName_) list += names_.DisplayName(name) + L",";
    list.pop_back();
    return list + L")";
}

void HistoryCache::FillMemberTexts() {
    // Own id as a number: only numbers and quoted text reach SQL.
    const std::wstring ownIdText = names_.OwnIdText();
    if (ownIdText.empty() || ownIdText.find_first_not_of(L"-0123456789") != std::wstring::npos) return;
    // Reads each conversation that has a member other than the own user and at least one message,
    // with its identities grouped by id.
    IdentitiesById identities;
    RunQuery(L"select DISTINCT conv.[identity], conv.[skype_id] from Conversations conv, ConversationsToUsers ctu "
             L"where conv.[skype_id] = ctu.[convo_id] and ctu.user_id != " +
                 FormatDecimal(TextToInt(ownIdText)) +
                 L" and exists (select 1 from Messages mess where mess.conv_id = conv.[skype_id])",
             RowToIdentitiesById, &identities);
    for (const auto& [id, rowIdentities] : identities) {
        // Texts already cached stay. When the store lists two or more members, the own user is
        // dropped from them. Otherwise the conversation identities from the query are shown.
        if (memberTexts_.count(id)) continue;
        std::vector<std::wstring> members = MemberNames(id);
        std::vector<std::wstring> shown = rowIdentities;
        if (members.size() >= 2) {
            std::erase(members, ownName_);
            shown = members;
        }
        if (shown.size() == 1) {
            // The name the on-demand text, the users tree and the sender line show.
            memberTexts_[id] = names_.DisplayName(shown.front());
        } else if (shown.size() >= 2) {
            std::wstring display;
            // With several names, the store's conversation display name heads the text and the
            // bracketed list follows it.
            SelectConversationDisplayNameById(id, display);
            memberTexts_[id] = display + L"\n" + MakeMemberList(shown);
        }
    }
}

// --- housekeeping -------------------------------------------------------------

void HistoryCache::ClearCache() {
    // Runs on the window's thread. A refused post is ignored.
    OnOwnerThread([this] { DoClearCache(); });
}

// Drops only the bookmark lists and the member texts. Page entries, years and shownIds_ stay.
void HistoryCache::DoClearCache() {
    if (window_.grid) window_.grid->ResetRows();
    shownRows_ = nullptr;
    around_.clear();
    memberTexts_.clear();
}

void HistoryCache::ReloadConversations() {
    // Only adds texts for conversations not cached yet.
    OnOwnerThread([this] { FillMemberTexts(); });
}

// ownName_ is read under the lock, because AttachWindow writes it under the lock from another
// thread.
std::wstring HistoryCache::GetShownIdentity() const {
    std::lock_guard<std::mutex> guard(lock_);
    return ownName_;
}

void HistoryCache::ForgetConversations(const std::vector<int>& conversationIds) {
    OnOwnerThread([this, conversationIds] { DoForgetConversations(conversationIds); });
}

// Any list whose key shares an id goes, including views of several conversations, after the grid
// lets go of it. Clearing shownIds_ stops LoadPageAtEnd. Member texts stay.
void HistoryCache::DoForgetConversations(const std::vector<int>& conversationIds) {
    if (Intersects(shownIds_, conversationIds)) shownIds_.clear();
    for (auto it = pages_.begin(); it != pages_.end();) {
        if (!Intersects(it->first, conversationIds)) {
            ++it;
            continue;
        }
        ReleaseGridHold(it->second.rows);
        it = pages_.erase(it);
    }
    for (auto it = around_.begin(); it != around_.end();) {
        if (!Intersects(it->first, conversationIds)) {
            ++it;
            continue;
        }
        ReleaseGridHold(it->second);
        it = around_.erase(it);
    }
    std::erase_if(years_, [&](const auto& item) { return Intersects(item.first, conversationIds); });
}

// A refused post sets missedReload_ directly, and AttachWindow then drops everything.
void HistoryCache::ForgetEverything() {
    // Refused under the lock: the mark is set directly.
    OnOwnerThread([this] { DoForgetEverything(); }, [this] { missedReload_ = true; });
}

// The grid is reset first, because DropEverything only nulls shownRows_.
void HistoryCache::DoForgetEverything() {
    if (window_.grid) window_.grid->ResetRows();
    DropEverything();
}

void HistoryCache::ForgetMessages(const std::vector<int>& messageIds) {
    OnOwnerThread([this, messageIds] { DoForgetMessages(messageIds); });
}

// Each list holding a gone message is released, pruned, given fresh run starts, and loses its
// cached years. Waiting messages are pruned too. Page ranges keep their keys.
void HistoryCache::DoForgetMessages(const std::vector<int>& messageIds) {
    const std::set<int> gone(messageIds.begin(), messageIds.end());
    auto isGone = [&](const auto& row) { return !IsMarker(*row) && gone.count(row->messageId) > 0; };
    RowList* shown = shownRows_;
    const Ids shownIds = shownIds_;
    bool shownChanged = false;
    auto forget = [&](const Ids& key, RowList& list) {
        if (std::none_of(list.begin(), list.end(), isGone)) return;
        // Taken before ReleaseGridHold nulls shownRows_, so the list can be shown again
        // afterwards.
        if (&list == shown) shownChanged = true;
        ReleaseGridHold(list);
        std::erase_if(list, isGone);
        MarkRunsAgain(list);  // a day may have lost its first row
        years_.erase(key);  // a year may have lost its last message
    };
    for (auto& [key, entry] : pages_) {
        forget(key, entry.rows);
        std::erase_if(entry.waiting, [&](const MessageRecord& record) { return gone.count(record.messageId) > 0; });
    }
    for (auto& [key, list] : around_) forget(key, list);
    // The grid shows what is left of its list again.
    if (shownChanged && window_.grid) {
        window_.grid->SetRows(shown, shownIds);
        shownRows_ = shown;
        window_.grid->NotifyRowsChanged();
    }
}

// Compares addresses only. It returns whether the grid held the list.
bool HistoryCache::ReleaseGridHold(const RowList& list) {
    if (shownRows_ != &list) return false;
    if (window_.grid) window_.grid->ResetRows();
    shownRows_ = nullptr;
    return true;
}

// A linear search by address through every page list and bookmark list.
bool HistoryCache::HoldsRow(const DG_ROW* row) const {
    auto holds = [row](const RowList& list) {
        return std::any_of(list.begin(), list.end(), [row](const auto& held) { return held.get() == row; });
    };
    for (const auto& [key, entry] : pages_)
        if (holds(entry.rows)) return true;
    for (const auto& [key, list] : around_)
        if (holds(list)) return true;
    return false;
}
