#pragma once
#include <cstdio>
#include <string>

// The trace log "plugin.log" and the error log "plugin_stderr.log": the
// given streams (standard output and error) are pointed at them, created or
// emptied. A log that cannot be opened leaves its stream where it was.
// Logs stay open until the next redirection or the process ends; a shut-down
// plug-in object only flushes them, so tracing afterwards still works.
class PluginLogs {
public:
    explicit PluginLogs(std::FILE* out = stdout, std::FILE* err = stderr) : m_out(out), m_err(err) {}
    // Answers how many of the two logs were opened.
    int Redirect(const std::wstring& settingsFolder);
    void Flush();

private:
    std::FILE* m_out;
    std::FILE* m_err;
};
