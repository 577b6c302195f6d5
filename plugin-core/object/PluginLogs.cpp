#include "PluginLogs.h"

namespace {

// A failed reopen would close the stream for good, so the file is tried
// first and the stream moved only when it can be opened.
bool RedirectStream(std::FILE* stream, const std::wstring& path) {
    std::FILE* probe = _wfopen(path.c_str(), L"w");
    if (!probe) return false;
    std::fclose(probe);
    std::fflush(stream);
    return _wfreopen(path.c_str(), L"w", stream) != nullptr;
}

}  // namespace

int PluginLogs::Redirect(const std::wstring& settingsFolder) {
    int opened = 0;
    if (RedirectStream(m_out, settingsFolder + L"plugin.log")) ++opened;
    if (RedirectStream(m_err, settingsFolder + L"plugin_stderr.log")) ++opened;
    return opened;
}

void PluginLogs::Flush() {
    std::fflush(m_out);
    std::fflush(m_err);
}
