/*
 * Wraps a rich-edit control. Creation first makes sure the library that registers its window class
 * is loaded; the selection methods exchange character ranges through EM_EXSETSEL and EM_EXGETSEL.
 */
#include "RichEditControl.h"

#include <mutex>
#include <vector>

namespace winui {

bool RichEditControl::LoadLibraryOnce() {
    static HMODULE library = nullptr;
    static std::once_flag once;
    // call_once makes concurrent first callers load the library once. The handle is never freed,
    // so the class stays registered for later controls.
    std::call_once(once, [] { library = LoadLibraryExW(L"riched20.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32); });
    return library != nullptr;
}

HWND RichEditControl::CreateRichEdit(HWND parent, DWORD style, DWORD exStyle, const RECT* rect, UINT id) {
    if (!LoadLibraryOnce()) return nullptr;
    return Create(RICHEDIT_CLASSW, parent, style, exStyle, rect, id);
}

void RichEditControl::Select(LONG start, LONG end) const {
    CHARRANGE range{start, end};
    Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

std::wstring RichEditControl::SelectedText() const {
    CHARRANGE range{};
    Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    // An empty or collapsed selection answers an empty string without asking for text.
    if (range.cpMax <= range.cpMin) return {};
    // One more character for the terminator: a selection from 3 to 7 needs 5 wide characters.
    std::vector<wchar_t> buffer(static_cast<size_t>(range.cpMax - range.cpMin) + 1, L'\0');
    const LRESULT copied = Send(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data()));
    return std::wstring(buffer.data(), copied > 0 ? static_cast<size_t>(copied) : 0);
}

}  // namespace winui
