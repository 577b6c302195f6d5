#pragma once
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

// The grid's current row, Ctrl set and Shift range over a row list that
// someone else owns (the message cache, or the grid's own filter results).
// The list is any random-access sequence of row pointers (plain or
// unique_ptr); the owner may add rows at either end while it is shown, so
// the selection keeps row pointers, never positions. Rows are reached
// through GridRowAccess<Row>, specialised beside each row type:
// Selected(row), SetSelected(row, on), MessageId(row).
//
// A Shift range runs from the anchor (the row last made current without
// Shift) to the row clicked or moved to, for the keyboard and the mouse
// alike.
//
// Nothing here frees a row. Before a list's owner frees rows, the grid calls
// Forget (one row), ForgetMessages (by id) or DropAll / DropSavedRows, so no
// pointer to a freed row survives in the selection or in a saved view.
template <class Row>
struct GridRowAccess;

template <class Row>
inline Row* RowPointer(Row* row) {
    return row;
}
template <class Row>
inline Row* RowPointer(const std::unique_ptr<Row>& row) {
    return row.get();
}

template <class Row, class List>
class GridSelection {
public:
    using Access = GridRowAccess<Row>;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // The state of the unfiltered view kept while a filter shows other rows.
    struct SavedView {
        List* rows = nullptr;
        std::vector<Row*> ctrlSet;
        Row* anchor = nullptr;
        Row* rangeEnd = nullptr;
        Row* current = nullptr;
    };

    // Shows another list; a selection never spans two lists.
    void SetList(List* rows) {
        if (rows != m_rows) Reset();
        m_rows = rows;
    }
    List* Rows() const { return m_rows; }
    std::size_t Count() const { return m_rows ? m_rows->size() : 0; }
    Row* At(std::size_t index) const { return RowPointer((*m_rows)[index]); }
    std::size_t IndexOf(const Row* row) const {
        if (!row) return npos;
        for (std::size_t i = 0; i < Count(); ++i)
            if (At(i) == row) return i;
        return npos;
    }

    bool HasCurrent() const { return m_current != nullptr; }
    Row* CurrentRow() const { return m_current; }
    std::size_t CurrentIndex() const { return IndexOf(m_current); }
    bool CtrlHeld() const { return m_ctrlHeld; }
    bool ShiftHeld() const { return m_shiftHeld; }
    const std::vector<Row*>& CtrlSet() const { return m_ctrlSet; }
    bool HasRange() const { return m_anchor != nullptr; }

    // Deselects every row and forgets the current row, the Ctrl set and the
    // range (the rows stay valid).
    void Clear() {
        for (std::size_t i = 0; i < Count(); ++i) Access::SetSelected(*At(i), false);
        m_ctrlSet.clear();
        m_anchor = m_rangeEnd = nullptr;
        m_current = nullptr;
    }

    // Forgets every row pointer without touching the rows: for a list whose
    // rows are about to be freed, and for a saved view built on them.
    void DropAll() {
        m_rows = nullptr;
        Reset();
        DropSavedRows();
    }
    // Forgets the saved view's list and rows while a filter stays on; the
    // next list the cache shows becomes the saved view (ReplaceSavedList).
    void DropSavedRows() { m_saved = SavedView{}; }

    // Ctrl key-down: the current row and every selected row join the Ctrl
    // set, once each. Auto-repeat arrives while Ctrl-held is on and adds
    // nothing.
    void EnterCtrlMode() {
        if (m_ctrlHeld) return;
        m_ctrlHeld = true;
        if (m_current) AddToCtrlSet(m_current);
        for (std::size_t i = 0; i < Count(); ++i)
            if (Access::Selected(*At(i))) AddToCtrlSet(At(i));
    }
    void ReleaseCtrl() { m_ctrlHeld = false; }
    void PressShift() { m_shiftHeld = true; }
    void ReleaseShift() { m_shiftHeld = false; }

    // A click on a row with the keys held at that moment.
    void Click(Row* row, bool ctrlDown, bool shiftDown) {
        if (IndexOf(row) == npos) return;
        if (ctrlDown) {
            EnterCtrlMode();
        } else {
            m_ctrlHeld = false;
            for (Row* member : m_ctrlSet) Access::SetSelected(*member, false);
            m_ctrlSet.clear();
        }
        if (shiftDown) {
            m_shiftHeld = true;
        } else {
            DeselectAll();
            m_anchor = m_rangeEnd = nullptr;
            m_shiftHeld = false;
        }
        if (m_ctrlHeld) {
            ToggleInCtrlSet(row);
        } else if (m_shiftHeld) {
            DeselectAll();
            ExtendRangeTo(row);
        } else {
            SelectOnly(row);
        }
    }

    // The row becomes the only selected row, the current row and the range.
    void SelectOnly(Row* row) {
        if (IndexOf(row) == npos) return;
        DeselectAll();
        m_ctrlSet.clear();
        SetCurrent(row);
        m_anchor = m_rangeEnd = row;
    }

    // Up or Down with the keys held now. False when there is no row in that
    // direction (the caller asks the cache for a page first).
    bool Move(bool up) {
        const std::size_t index = CurrentIndex();
        if (index == npos) return false;
        if (up ? index == 0 : index + 1 >= Count()) return false;
        Row* next = At(up ? index - 1 : index + 1);
        if (m_shiftHeld) {
            DeselectAll();
            ExtendRangeTo(next);
            return true;
        }
        if (SeveralSelected()) Clear();
        SelectOnly(next);
        return true;
    }

    // A row the Search pane found becomes current: the old current row loses
    // its mark, every other marked row keeps it and stays selected for the
    // commands (as the Ctrl set, the found row last). Alone, it is selected
    // as by a click.
    void MakeFoundCurrent(Row* row) {
        if (IndexOf(row) == npos) return;
        if (m_current && m_current != row) Access::SetSelected(*m_current, false);
        std::vector<Row*> kept;
        for (Row* member : m_ctrlSet)
            if (member != row && Access::Selected(*member)) kept.push_back(member);
        for (std::size_t i = 0; i < Count(); ++i) {
            Row* marked = At(i);
            if (marked != row && Access::Selected(*marked) && std::find(kept.begin(), kept.end(), marked) == kept.end())
                kept.push_back(marked);
        }
        if (kept.empty()) {
            SelectOnly(row);
            return;
        }
        m_ctrlSet = std::move(kept);
        m_ctrlSet.push_back(row);
        m_anchor = m_rangeEnd = nullptr;
        SetCurrent(row);
    }

    bool AtFirst() const { return m_current && CurrentIndex() == 0; }
    bool AtLast() const { return m_current && CurrentIndex() + 1 == Count(); }

    // The row becomes current (selected); the previous current row is
    // deselected. Other selected rows keep their mark.
    void SetCurrent(Row* row) {
        if (m_current && m_current != row) Access::SetSelected(*m_current, false);
        m_current = row;
        if (row) Access::SetSelected(*row, true);
    }

    bool SeveralSelected() const { return m_ctrlSet.size() >= 2 || RangeRows().size() > 1; }
    bool AnythingSelected() const { return !m_ctrlSet.empty() || m_anchor; }

    // The rows a command acts on: the Ctrl set in click order, else the
    // range in list order, else the current row.
    std::vector<Row*> SelectedRows() const {
        if (!m_ctrlSet.empty()) return m_ctrlSet;
        if (m_anchor) return RangeRows();
        if (m_current) return {m_current};
        return {};
    }

    // The same rows in list order, for copying.
    std::vector<Row*> SelectedRowsInListOrder() const {
        std::vector<Row*> picked = SelectedRows();
        if (picked.size() < 2) return picked;
        std::vector<Row*> ordered;
        for (std::size_t i = 0; i < Count(); ++i)
            if (std::find(picked.begin(), picked.end(), At(i)) != picked.end()) ordered.push_back(At(i));
        return ordered;
    }

    // Drops one row from the Ctrl set, the range, the current row and the
    // saved view, before its owner frees it.
    void Forget(Row* row) {
        m_ctrlSet.erase(std::remove(m_ctrlSet.begin(), m_ctrlSet.end(), row), m_ctrlSet.end());
        if (m_anchor && (m_anchor == row || m_rangeEnd == row)) ShrinkRangeAround(row);
        if (m_current == row) m_current = nullptr;
        ForgetInSaved(row);
    }

    // The owner puts `replacement` in the place of `row` (the same message
    // made again): it takes over the row's part in the selection, its mark
    // and its part in the saved view, before the owner frees `row`.
    void ReplaceRow(Row* row, Row* replacement) {
        if (!row || !replacement || row == replacement) return;
        Access::SetSelected(*replacement, Access::Selected(*row));
        auto swap = [&](Row*& held) {
            if (held == row) held = replacement;
        };
        for (Row*& member : m_ctrlSet) swap(member);
        for (Row*& member : m_saved.ctrlSet) swap(member);
        for (Row** held : {&m_current, &m_anchor, &m_rangeEnd, &m_saved.current, &m_saved.anchor, &m_saved.rangeEnd})
            swap(*held);
    }
    // Deleted messages leave the selection and the saved view; the caller
    // then lets the rows' owners drop them.
    void ForgetMessages(const std::vector<int>& ids) {
        auto deleted = [&](const Row* row) {
            return std::find(ids.begin(), ids.end(), Access::MessageId(*row)) != ids.end();
        };
        std::vector<Row*> doomed;
        for (std::size_t i = 0; i < Count(); ++i)
            if (deleted(At(i))) doomed.push_back(At(i));
        for (Row* row : m_saved.ctrlSet)
            if (deleted(row)) doomed.push_back(row);
        for (Row* row : {m_saved.anchor, m_saved.rangeEnd, m_saved.current})
            if (row && deleted(row)) doomed.push_back(row);
        for (Row* row : doomed) Forget(row);
    }

    // Filtering: the unfiltered view is kept and the selection cleared.
    void SaveView() {
        m_saved = SavedView{m_rows, m_ctrlSet, m_anchor, m_rangeEnd, m_current};
        m_hasSaved = true;
        Clear();
    }
    bool HasSavedView() const { return m_hasSaved; }
    const SavedView& Saved() const { return m_saved; }
    // A new list for the unfiltered view (the cache showed another list
    // while a filter was on): its old selection is gone.
    void ReplaceSavedList(List* rows) {
        if (rows != m_saved.rows) m_saved = SavedView{rows, {}, nullptr, nullptr, nullptr};
    }
    // Back to the unfiltered view: the saved Ctrl set and range come back
    // unmarked and the current row marked. Answers the restored list.
    List* RestoreView() {
        if (!m_hasSaved) return m_rows;
        const SavedView saved = m_saved;
        m_saved = SavedView{};
        m_hasSaved = false;
        m_rows = saved.rows;
        Reset();
        if (!m_rows) return nullptr;
        for (Row* row : saved.ctrlSet)
            if (IndexOf(row) != npos) m_ctrlSet.push_back(row);
        if (IndexOf(saved.anchor) != npos && IndexOf(saved.rangeEnd) != npos) {
            m_anchor = saved.anchor;
            m_rangeEnd = saved.rangeEnd;
        }
        for (Row* row : m_ctrlSet) Access::SetSelected(*row, false);
        for (Row* row : RangeRows()) Access::SetSelected(*row, false);
        if (IndexOf(saved.current) != npos) SetCurrent(saved.current);
        return m_rows;
    }

private:
    void Reset() {
        m_ctrlSet.clear();
        m_anchor = m_rangeEnd = nullptr;
        m_current = nullptr;
        m_ctrlHeld = false;
        m_shiftHeld = false;
    }

    void DeselectAll() {
        for (std::size_t i = 0; i < Count(); ++i) Access::SetSelected(*At(i), false);
    }

    void AddToCtrlSet(Row* row) {
        if (std::find(m_ctrlSet.begin(), m_ctrlSet.end(), row) == m_ctrlSet.end()) m_ctrlSet.push_back(row);
    }

    void ToggleInCtrlSet(Row* row) {
        const auto found = std::find(m_ctrlSet.begin(), m_ctrlSet.end(), row);
        if (found != m_ctrlSet.end()) {
            m_ctrlSet.erase(found);
            Access::SetSelected(*row, false);
            m_current = m_ctrlSet.empty() ? nullptr : m_ctrlSet.back();
        } else {
            m_ctrlSet.push_back(row);
            m_current = row;
        }
        for (Row* member : m_ctrlSet) Access::SetSelected(*member, true);
    }

    void ExtendRangeTo(Row* row) {
        if (!m_anchor) m_anchor = m_current ? m_current : row;
        m_rangeEnd = row;
        for (Row* r : RangeRows()) Access::SetSelected(*r, true);
        m_current = row;
    }

    // The rows between anchor and range end, both included, in list order.
    std::vector<Row*> RangeRows() const {
        std::vector<Row*> rows;
        const std::size_t a = IndexOf(m_anchor);
        const std::size_t b = IndexOf(m_rangeEnd);
        if (a == npos || b == npos) return rows;
        for (std::size_t i = std::min(a, b); i <= std::max(a, b); ++i) rows.push_back(At(i));
        return rows;
    }

    // The end that goes moves one row towards the other end.
    void ShrinkRangeAround(Row* row) {
        if (m_anchor == m_rangeEnd) {
            m_anchor = m_rangeEnd = nullptr;
            return;
        }
        Row*& moving = m_anchor == row ? m_anchor : m_rangeEnd;
        const Row* other = m_anchor == row ? m_rangeEnd : m_anchor;
        const std::size_t from = IndexOf(moving);
        const std::size_t to = IndexOf(other);
        if (from == npos || to == npos) {
            m_anchor = m_rangeEnd = nullptr;
            return;
        }
        moving = At(from < to ? from + 1 : from - 1);
    }

    void ForgetInSaved(Row* row) {
        auto& set = m_saved.ctrlSet;
        set.erase(std::remove(set.begin(), set.end(), row), set.end());
        if (m_saved.anchor == row || m_saved.rangeEnd == row) m_saved.anchor = m_saved.rangeEnd = nullptr;
        if (m_saved.current == row) m_saved.current = nullptr;
    }

    List* m_rows = nullptr;
    Row* m_current = nullptr;
    std::vector<Row*> m_ctrlSet;
    bool m_ctrlHeld = false;
    bool m_shiftHeld = false;
    Row* m_anchor = nullptr;
    Row* m_rangeEnd = nullptr;
    SavedView m_saved;
    bool m_hasSaved = false;
};
