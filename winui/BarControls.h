#pragma once
#include "Control.h"

#include <commctrl.h>

// Tool bars and the rebar that holds them in bands.
namespace winui {

class ToolBarControl : public Control {
public:
    using Control::Control;
    // Creates a tool bar ready for buttons (the structure size is set).
    HWND CreateToolBar(HWND parent, DWORD style, UINT id, const RECT* rect = nullptr);

    void SetExtendedStyle(DWORD style) const { Send(TB_SETEXTENDEDSTYLE, 0, style); }
    DWORD ExtendedStyle() const { return static_cast<DWORD>(Send(TB_GETEXTENDEDSTYLE)); }
    HIMAGELIST SetImageList(HIMAGELIST images) const {
        return reinterpret_cast<HIMAGELIST>(Send(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)));
    }
    // Answers the string's index, -1 on failure.
    int AddString(const std::wstring& text) const;
    // Position -1 appends.
    bool InsertButton(int position, int image, UINT command, BYTE state, BYTE style, INT_PTR stringIndex) const;
    bool DeleteButton(int index) const { return Send(TB_DELETEBUTTON, index) != 0; }
    int ButtonCount() const { return static_cast<int>(Send(TB_BUTTONCOUNT)); }
    bool ButtonRect(int index, RECT& rect) const {
        return Send(TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect)) != 0;
    }
    bool IsChecked(UINT command) const { return Send(TB_ISBUTTONCHECKED, command) != 0; }
    bool IsEnabled(UINT command) const { return Send(TB_ISBUTTONENABLED, command) != 0; }
    void Check(UINT command, bool checked) const { Send(TB_CHECKBUTTON, command, MAKELPARAM(checked, 0)); }
    void EnableButton(UINT command, bool enabled) const { Send(TB_ENABLEBUTTON, command, MAKELPARAM(enabled, 0)); }
};

class ReBarControl : public Control {
public:
    using Control::Control;
    // Appends a band holding `child`; answers whether it was added.
    bool AddBand(HWND child, UINT style, int width, int minHeight, int minWidth = 0) const;
    int BandCount() const { return static_cast<int>(Send(RB_GETBANDCOUNT)); }
    bool ShowBand(int index, bool shown) const { return Send(RB_SHOWBAND, index, shown) != 0; }
    UINT BandStyle(int index) const;
    bool SetBandStyle(int index, UINT style) const;
};

}  // namespace winui
