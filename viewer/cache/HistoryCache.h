#pragma once
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CacheNames.h"
#include "ICalendarTree.h"
#include "ICtrlReachStartEndList.h"
#include "ILoadingMessagesEvents.h"
#include "IMessageGrid.h"
#include "IOwnerThread.h"
#include "IProgressStep.h"
#include "ISelectCtrlItem.h"
#include "MessageKey.h"
#include "MessageRecord.h"
#include "RowList.h"

class DG_ROW;

// Turns what the user picks into lists of grid rows: loads messages from
// the store in pages of 50, keeps the rows per set of conversations (the
// key, an id vector in the order given), merges older and newer pages as the
// grid reaches its ends, appends new messages, and builds the header texts
// of conversation runs. It owns every row; a grid only points at a list.
//
// Threads. While a window is attached the cache belongs to the window's
// thread: the entry points that the messenger's event thread calls
// (ShowConversations, AddMessage, AddConversation, ClearCache,
// ReloadConversations, ForgetConversations, ForgetMessages) post a copy of
// their arguments to that thread and return. With no window they run on the
// caller's thread under the cache lock, as does GetShownIdentity. The lock
// is never held while a window message is sent and never taken inside a
// store row callback.
class HistoryCache : public ICtrlReachStartEndList, public ISelectCtrlItem {
public:
    // Rows of the messages from `oldest` to `newest` (message keys), every
    // one the store held between them when they were read, oldest first.
    // Pages extend the range from its end rows; a new message joins it only
    // inside it or right after its newest row.
    struct PageEntry {
        RowList rows;
        MessageKey newest{0, 0};
        MessageKey oldest{4294967295, 0};  // 2^32 - 1: nothing merged yet
        // New messages after the newest row that could not join yet: the
        // store held messages between that no delivery had brought (oldest
        // first). They join with the delivery that brings those.
        MessagePage waiting;
    };
    using Ids = std::vector<int>;
    // (conversation id, newest message time)
    using ConversationTimes = std::vector<std::pair<int, int>>;

    // Fills the header texts when the history database is open.
    explicit HistoryCache(CacheNames& names);
    ~HistoryCache();
    HistoryCache(const HistoryCache&) = delete;
    HistoryCache& operator=(const HistoryCache&) = delete;

    // The window's parts, attached on the window's thread while it is made
    // and detached in its WM_DESTROY. All of them are needed for showing;
    // `ownName` is the messenger's current user name.
    struct Window {
        IMessageGrid* grid = nullptr;
        IProgressStep* progress = nullptr;
        ICalendarTree* calendar = nullptr;
        IOwnerThread* thread = nullptr;
        std::wstring ownName;
    };
    void AttachWindow(const Window& window);
    // Tells the grid to drop the rows it shows, then forgets the window.
    void DetachWindow();
    void AddListener(ILoadingMessagesEvents* listener);
    // Removes the first equal entry; nothing for null or an unknown one.
    void RemoveListener(ILoadingMessagesEvents* listener);

    // Showing and paging (the window's thread).
    void LoadForUsers(const std::vector<std::wstring>& identities);
    void ShowConversations(const ConversationTimes& pairs);
    void ReloadAround(const Ids& ids, std::int64_t time);
    bool OnReachStart(bool atStart) override;
    bool OnReachEnd() override;
    void OnSelectTime(std::int64_t time) override;
    void OnSelectItem(int messageId) override;
    void OnSelectConversations(const std::vector<int>& ids, std::int64_t time) override;

    // Newly mirrored messages, direction already set, in any order: each
    // joins the lists in its place by message key. Posted to a window that
    // is closing, they count as missed (below).
    void AddMessages(const MessagePage& records);
    void AddMessage(const MessageRecord& record);
    // Messages of these conversations were stored but never reached the
    // cache (a closing window dropped them): the next window to attach reads
    // these conversations from the store again rather than show cached lists
    // without them. Any thread; the lists are dropped on the window's thread
    // as it attaches.
    void MissedMessages(const std::vector<int>& conversationIds);
    // A reload of the whole history (the store reads another file now)
    // never reached a window (none was open, or a closing one dropped it):
    // the next window to attach reads everything from the store again, so
    // no cached row, year list or header text of the file read before is
    // shown. Any thread; applied on the window's thread as it attaches.
    void MissedReload();
    // The header text of a conversation not yet known: the display name of
    // its one other member, else the list of its members.
    void AddConversation(int conversationId);

    // Bookmarks: the list around a message.
    bool ShowCachedMessage(int messageId);
    // `pivot` is the bookmarked message id + 1.
    void LoadAroundMessage(int pivot);
    // Merges a page the grid loaded for a marker row into the around list
    // of `ids` and returns that list, which the grid shows again. `beyond`
    // is what MessagesBeyondPage answered for the page: the marker on the
    // page's side stays while more messages lie beyond it.
    RowList* MergeAroundPage(const Ids& ids, const MessagePage& page, bool older, int beyond);
    void LoadLatestAround(const Ids& ids);

    // Rows, owned by the caller (the grid's filter list uses them too).
    std::unique_ptr<DG_ROW> MakeRow(const MessageRecord& record);
    std::unique_ptr<DG_ROW> MakeMarkerRow(int flags, const std::wstring& text);
    // True when the text came from the stored header texts; otherwise it is
    // computed (and `out` is left alone when the conversation has no members).
    bool GetMemberText(int conversationId, std::wstring& out);
    // "(" + display names of the names other than the own one, comma
    // separated + ")"; ")" when there are none.
    std::wstring MakeMemberList(const std::vector<std::wstring>& names);

    // Housekeeping. ClearCache empties the around lists and the header
    // texts; page entries and year lists stay.
    void ClearCache();
    void ReloadConversations();
    std::wstring GetShownIdentity() const;
    // Drops every page entry, around list and year list whose key holds one
    // of the conversations, so cleared history cannot come back from the
    // cache.
    void ForgetConversations(const std::vector<int>& conversationIds);
    // Drops every page entry, list, year list and header text, as after the
    // history file was replaced or a refill wrote into any conversation:
    // everything is read from the store again. When a closing window
    // refuses it, the next window to attach does it (see MissedReload).
    void ForgetEverything();
    // Drops the rows of these messages (skype_ids) from every list, after a
    // deletion. A list the grid shows is handed to it again.
    void ForgetMessages(const std::vector<int>& messageIds);

    // Whether the row lives in one of the cache's lists.
    bool HoldsRow(const DG_ROW* row) const;
    const Ids& ShownIds() const { return shownIds_; }

private:
    template <class Work>
    void OnOwnerThread(Work work);
    // The same; `refused` runs under the lock when the window's thread no
    // longer takes work.
    template <class Work, class Refused>
    void OnOwnerThread(Work work, Refused refused);
    void DoShowConversations(const ConversationTimes& pairs);
    void DoAddMessages(const MessagePage& records);
    // The candidates (the entry's conversations only, oldest first) join
    // the entry's rows where they belong, or wait (PageEntry::waiting).
    void PlaceInEntry(const Ids& ids, PageEntry& entry, const MessagePage& candidates);
    void DoAddConversation(int conversationId);
    void DoClearCache();
    void FillMemberTexts();
    void DoForgetConversations(const std::vector<int>& conversationIds);
    // Every list, year list and header text; with no window attached.
    void DropEverything();
    void DoForgetEverything();
    void DoForgetMessages(const std::vector<int>& messageIds);

    // The page before the oldest (or after the newest) shown row, merged
    // into the shown entry; false when there is none.
    bool LoadPageAtEnd(bool older, bool atStart);
    void MergePage(const Ids& ids, const MessagePage& page, bool older);
    void UpdateRange(const Ids& ids, const MessageRecord& record);
    // Whether the entry holds every message of the second at `time`.
    bool HoldsSecond(const Ids& ids, const PageEntry& entry, std::int64_t time);
    // Rows made of `records` (oldest first) go into `list` before `at`. A
    // row starts a run exactly when the message row before it in the list
    // belongs to another run; the row after them is set right too. A plain
    // row that comes to start a run is made again, and a grid that shows the
    // list takes the new row in its place (its selection and filter stay).
    void InsertRows(RowList& list, std::size_t at, const MessagePage& records);
    // A start row (with its header text), a call row or a plain row, as
    // the flags tell.
    std::unique_ptr<DG_ROW> MakeRowOfClass(int kind, int flags, int conversationId);
    std::unique_ptr<DG_ROW> MakeStartRowFrom(const DG_ROW& row);
    // Whether the row starts its run: its flag, or a plain row made again
    // as a start row (a grid must not hold it).
    void SetRunStart(std::unique_ptr<DG_ROW>& row, bool starts);
    // Every row of a list the grid does not hold, after rows left it.
    void MarkRunsAgain(RowList& list);
    void PushRowsToGrid(RowList* rows, const Ids& ids);
    void RebuildCalendar(const Ids& ids);
    // Before rows of `list` are freed: a grid that shows it lets go first.
    // True when it did show the list.
    bool ReleaseGridHold(const RowList& list);
    // Merges records into the around list of `ids` by message key, without
    // duplicates, with at most one "SHOW_OLDER" marker (front) and one
    // "SHOW_NEWER" (back). `olderExist`/`newerExist`: 1 or 0 as the page
    // tells, -1 to keep that marker as it is. A page whose ids lie apart
    // from the list's (a gap of unknown messages between) restarts the list
    // (a bookmark far away), is merged all the same (a page the grid loaded
    // next to the list), or only sets the marker towards it (the newest
    // messages while a bookmark's list is shown). A list the grid showed is
    // shown again.
    enum class Apart { Restart, Merge, MarkOnly };
    void MergeIntoAroundList(const Ids& ids, const MessagePage& page, int olderExist, int newerExist, Apart apart);
    template <class Call>
    void NotifyListeners(Call call);

    CacheNames& names_;
    std::map<Ids, PageEntry> pages_;
    std::map<Ids, RowList> around_;
    std::map<int, std::wstring> memberTexts_;
    std::map<Ids, std::vector<std::tm>> years_;
    std::wstring ownName_;
    Window window_;
    std::vector<ILoadingMessagesEvents*> listeners_;
    Ids shownIds_;
    RowList* shownRows_ = nullptr;  // the list the grid was last given
    RowList noRows_;                // shown for an empty selection; stays empty
    std::set<int> missed_;          // see MissedMessages; under the lock
    bool missedReload_ = false;     // see MissedReload; under the lock
    mutable std::mutex lock_;
};
