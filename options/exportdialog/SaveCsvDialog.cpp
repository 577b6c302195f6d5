/*
 * Shows the save dialog for an export and returns the chosen path, or nothing on cancel or an
 * empty name; a seam lets a test answer in place of the system dialog, with its handler shared
 * under a mutex.
 */
#include "SaveCsvDialog.h"

#include <mutex>

namespace {

std::mutex g_lock;
std::function<bool(OPENFILENAMEW&)> g_handler;

constexpr std::size_t kNameChars = 260;
constexpr wchar_t kFilter[] = L"Excel CSV (Comma delimited) (*.csv)\0*.csv\0";

}  // namespace

std::optional<std::wstring> ChooseCsvFile(HWND owner, const std::wstring& defaultName) {
    wchar_t name[kNameChars] = {};
    // A name that would not fit leaves the field empty; a shorter one keeps the zero-filled tail
    // as its terminator.
    if (!defaultName.empty() && defaultName.size() <= kNameChars - 2) defaultName.copy(name, defaultName.size());
    OPENFILENAMEW parameters{};
    parameters.lStructSize = sizeof parameters;
    parameters.hwndOwner = owner;
    parameters.lpstrFilter = kFilter;
    parameters.lpstrFile = name;
    parameters.nMaxFile = kNameChars;
    parameters.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    std::function<bool(OPENFILENAMEW&)> handler;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Copied under the lock and called outside it, so a handler may reset the seam without
        // deadlocking.
        handler = g_handler;
    }
    const bool chosen = handler ? handler(parameters) : GetSaveFileNameW(&parameters) != FALSE;
    if (!chosen || name[0] == L'\0') return std::nullopt;
    name[kNameChars - 1] = L'\0';
    return std::wstring(name);
}

namespace seams {
void SetSaveFileDialog(std::function<bool(OPENFILENAMEW& parameters)> handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_handler = std::move(handler);
}
}  // namespace seams
