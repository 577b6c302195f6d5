#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BackBuffer.h"
#include "GridTextEdit.h"
#include "GridRowAccess.h"
#include "GridView.h"
#include "IFocusClient.h"
#include "ILoadingMessagesEvents.h"
#include "IMessageGrid.h"
#include "ISelectCtrlItem.h"
#include "RowList.h"
#include "Window.h"

class ColorAttributes;
class Commander;
class HistoryCache;

// The owner-drawn list of messages in the history window. It shows a row
// list the message cache owns (or its own filter results), scrolls it in
// row units, keeps a current row and a multiple selection, and offers Copy,
// Copy Text, Delete and Add bookmark on its context menu. It never frees a
// row of the cache: before the cache frees rows it is told (ResetRows,
// OnBeforeReload) and drops every pointer to them.
class MessageGrid : public winui::Window,
                    public IFocusClient,
                    public ILoadingMessagesEvents,
                    public ISelectCtrlItem,
                    public IMessageGrid {
public:
    // Asks before deleting: the question and the bookmarked ones' texts.
    using Confirm = std::function<bool(const std::wstring& question, const std::vector<std::wstring>& bookmarked)>;

    MessageGrid();
    ~MessageGrid() override;

    HWND Create(HWND parent, HWND notifyWindow);
    void SetCommander(Commander* commander) { m_commander = commander; }
    void SetCache(HistoryCache* cache) { m_cache = cache; }
    void SetStyles(const ColorAttributes* styles);
    void SetConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    void SetShownIdentity(std::wstring name) { m_shownIdentity = std::move(name); }
    std::wstring GetShownIdentity() const { return m_shownIdentity; }
    void SetUsers(std::vector<std::wstring> users) { m_users = std::move(users); }
    // While frozen (the owner clears and loads the rows), painting copies
    // nothing to the screen; thawing shows the whole view once.
    void SetFrozen(bool frozen);
    // Where the view is before new messages join the shown list; hand it
    // to ShowAddedRows afterwards.
    using Place = GridView<DG_ROW, RowList>::Place;
    Place TakePlace() { return m_view.TakePlace(); }
    // The cache put new messages' rows into the shown list: lays them out
    // and draws them with the next paint, the view where it was (`place`),
    // or following the newest row when it showed the list's end; a frozen
    // grid does so when it is thawed.
    void ShowAddedRows(const Place& place = {});

    // IMessageGrid
    void SetRows(RowList* rows, const std::vector<int>& ids) override;
    void ResetRows() override;
    void ReplaceRow(DG_ROW* row, DG_ROW* replacement) override;
    bool IsShowingConversation(int conversationId) const override;
    std::vector<int> ShownIds() const override { return m_shownIds; }
    void NotifyRowsChanged() override;

    // ILoadingMessagesEvents
    void OnBeforeReload(const std::vector<int>& ids) override;
    void OnPageLoading(const std::vector<int>& ids) override;
    void OnPageLoaded(bool atStart) override;
    void OnReloaded() override;

    // ISelectCtrlItem
    void OnSelectTime(std::int64_t time) override;
    void OnSelectItem(int messageId) override;
    void OnSelectConversations(const std::vector<int>& ids, std::int64_t time) override;

    // IFocusClient: the grid is always there.
    bool IsVisible() const override { return true; }
    void SetFocus() override;
    int GetFocusOrder() const override { return focus_order::kGrid; }

    void RecalcLayout();
    void Refresh();
    void InvalidateLayout();
    // Without a current row the newest row becomes current, as clicked with
    // the keys held now, or plainly when rows arrived on their own.
    void ResetView(bool withHeldKeys = true);
    void EnsureCurrentVisible();
    DG_ROW* FindRowById(int messageId) const;
    DG_ROW* FindRowByTime(std::int64_t time) const;
    bool MakeCurrent(DG_ROW* row);
    void SelectByIds(const std::vector<int>& messageIds);
    std::vector<DG_ROW*> GetSelectedRows() const { return m_view.Selection().SelectedRows(); }
    void ClearSelection();
    std::wstring GetRowText(const DG_ROW* row) const { return row ? row->text : std::wstring(); }
    int ConversationOfRow(const DG_ROW* row) const { return row ? row->conversationId : -1; }

    // The read-only viewer over a message row, in the row's message font;
    // it never writes text back. Hiding it tells the owner (code 2).
    void OpenViewer(DG_ROW* row);
    void HideViewer();
    bool ViewerShown() const { return m_viewerShown; }
    HWND Viewer() const { return m_viewer; }

    void FindNext(const std::wstring& text, bool useMask);
    void FindPrev(const std::wstring& text, bool useMask);

    void BeginFilter();
    void ApplyFilter(const std::wstring& text);
    void EndFilter();
    bool Filtering() const { return m_filtering; }

    // Rows in the shown list.
    std::size_t RowCount() const { return m_view.Count(); }
    // For tests: the message ids of the rows painted last, top to bottom.
    const std::vector<int>& DrawnIds() const { return m_drawnIds; }
    // For tests: where each of those rows was painted, in client pixels.
    const std::vector<RECT>& DrawnRects() const { return m_drawnRects; }
    // For tests: how many times painting copied the view to the screen.
    int PaintCount() const { return m_paints; }
    DG_ROW* CurrentRow() const { return m_view.Selection().CurrentRow(); }

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    using View = GridView<DG_ROW, RowList>;

    void OnSize(int width, int height);
    void Paint(HDC target);
    void DrawRows();
    void OnLeftButtonDown(LPARAM point, bool fromKey);
    void OnRightButtonDown(LPARAM point);
    void OnKeyDown(WPARAM key);
    void OnDoubleClick(LPARAM point);
    // Opening a marker row: the page beyond it joins the list, the row next
    // to the marker stays current.
    void LoadBeyondMarker(bool older);
    void CreateViewer();
    void OnCommand(UINT id);
    void CopyRows(bool withHeader);
    // Deletes the selected rows' messages in one transaction; the rows
    // leave the grid only when it was committed.
    void DeleteSelected();
    // After a committed delete: the rows leave the grid, the cache and the
    // selection, their bookmarks the bookmarks tree.
    void ForgetDeletedRows(const std::vector<int>& ids);
    void NotifyOwner(WORD code);
    void SetDirty();
    void ShowScrollBarOnce(bool shown);
    bool KeyDown(int key) const { return (GetKeyState(key) & 0x8000) != 0; }
    bool ReachPage(bool atStart);
    // Answers grid_report::kGridReportMessage: the report goes to `asker`.
    bool SendReport(HWND asker);
    void ShowRows(RowList* rows);

    View m_view;
    BackBuffer m_buffer;
    HFONT m_captionFont = nullptr;
    HBRUSH m_background = nullptr;
    HPEN m_pen = nullptr;
    const ColorAttributes* m_styles = nullptr;
    Commander* m_commander = nullptr;
    HistoryCache* m_cache = nullptr;
    Confirm m_confirm;
    HWND m_notify = nullptr;
    std::wstring m_shownIdentity;
    std::vector<std::wstring> m_users;
    std::vector<int> m_shownIds;
    RowList* m_cacheRows = nullptr;  // the cache's list (saved while filtering)
    RowList m_filtered;
    bool m_filtering = false;
    bool m_frozen = false;
    bool m_rowsAddedWhileFrozen = false;
    bool m_dirty = true;
    int m_measuredWidth = -1;
    bool m_paintTwice = false;
    std::vector<int> m_drawnIds;
    std::vector<RECT> m_drawnRects;
    int m_paints = 0;
    HWND m_viewer = nullptr;
    GridTextEdit m_viewerEdit;
    bool m_viewerShown = false;
    HFONT m_viewerFont = nullptr;  // the shown row's message font
};
