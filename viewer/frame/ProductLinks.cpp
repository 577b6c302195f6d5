#include "ProductLinks.h"

#include "ShellOpen.h"

namespace product_links {

bool IsSafeLink(const std::wstring& target) {
    for (const wchar_t* scheme : {L"https://", L"mailto:"}) {
        const std::wstring prefix = scheme;
        if (target.size() > prefix.size() && target.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

bool Open(HWND owner, const std::wstring& target) {
    if (!IsSafeLink(target)) return false;
    return winui::ShellOpen(owner, target);
}

}  // namespace product_links
