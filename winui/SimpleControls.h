/*
 * Thin wrappers over the standard edit, button, list box, progress bar and status bar controls.
 * Each method sends one control message through Control::Send and converts its answer.
 */
#pragma once
#include "Control.h"

#include <commctrl.h>

// The small controls: edit, button (push, check box), list box, progress
// bar and status bar.
namespace winui {

class EditControl : public Control {
public:
    using Control::Control;
    // EM_SETLIMITTEXT takes the limit in characters, not bytes.
    void SetLimit(int characters) const { Send(EM_SETLIMITTEXT, characters); }
    void Select(int start, int end) const { Send(EM_SETSEL, start, end); }
    void SetReadOnly(bool readOnly) const { Send(EM_SETREADONLY, readOnly); }
};

class ButtonControl : public Control {
public:
    using Control::Control;
    // An indeterminate check box counts as not checked.
    bool IsChecked() const { return Send(BM_GETCHECK) == BST_CHECKED; }
    void SetChecked(bool checked) const { Send(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED); }
    // BST_PUSHED is a bit of the state, so it is tested alone.
    bool IsPushed() const { return (Send(BM_GETSTATE) & BST_PUSHED) != 0; }
    // BM_CLICK behaves like a user click: the button sends its parent the same notification.
    void Click() const { Send(BM_CLICK); }
};

class ListBoxControl : public Control {
public:
    using Control::Control;
    // Answers the index, LB_ERR or LB_ERRSPACE on failure.
    int AddString(const std::wstring& text, LPARAM data = 0) const;
    int Count() const { return static_cast<int>(Send(LB_GETCOUNT)); }
    // With nothing selected, LB_GETCURSEL answers LB_ERR (-1).
    int Selected() const { return static_cast<int>(Send(LB_GETCURSEL)); }
    void Select(int index) const { Send(LB_SETCURSEL, index); }
    // On an invalid index, LB_GETITEMDATA answers LB_ERR, which cannot be told apart from data
    // stored as -1.
    LPARAM ItemData(int index) const { return static_cast<LPARAM>(Send(LB_GETITEMDATA, index)); }
    std::wstring ItemText(int index) const;
    void Clear() const { Send(LB_RESETCONTENT); }
};

class ProgressBarControl : public Control {
public:
    using Control::Control;
    // PBM_SETRANGE32 takes full 32-bit bounds, unlike PBM_SETRANGE, which packs both into 16-bit
    // halves.
    void SetRange(int low, int high) const { Send(PBM_SETRANGE32, low, high); }
    void SetPosition(int position) const { Send(PBM_SETPOS, position); }
    int Position() const { return static_cast<int>(Send(PBM_GETPOS)); }
    // PBM_DELTAPOS adds to the current position.
    void Step(int by = 1) const { Send(PBM_DELTAPOS, by); }
};

class StatusBarControl : public Control {
public:
    using Control::Control;
    bool SetPartText(int part, const std::wstring& text) const {
        return Send(SB_SETTEXTW, part, reinterpret_cast<LPARAM>(text.c_str())) != 0;
    }
    std::wstring PartText(int part) const;
    // rightEdges holds count client coordinates; an edge of -1 stretches that part to the window's
    // right border.
    bool SetParts(int count, const int* rightEdges) const {
        return Send(SB_SETPARTS, count, reinterpret_cast<LPARAM>(rightEdges)) != 0;
    }
};

}  // namespace winui
