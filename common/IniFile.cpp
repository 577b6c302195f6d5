#include "IniFile.h"

#include <windows.h>

#include <mutex>
#include <vector>

#include "ModulePath.h"
#include "SettingsKeys.h"

namespace {

// Where PluginSettings.ini is. The plug-in object sets it on the thread that
// delivers its account's attachment while the window, the Options dialog and
// event handlers read it on theirs.
std::mutex g_bootstrapLock;
std::wstring g_bootstrapPath;

constexpr DWORD kReadBufferChars = 10000;

std::wstring ModuleFolder() {
    std::wstring folder = GetModulePath();
    RemoveFileName(folder);
    return folder;
}

std::wstring SettlePluginSettingsPath(const std::wstring& folder) {
    std::lock_guard<std::mutex> guard(g_bootstrapLock);
    if (!folder.empty())
        g_bootstrapPath = folder + settings::kPluginSettingsFile;
    else if (g_bootstrapPath.empty())
        g_bootstrapPath = ModuleFolder() + settings::kPluginSettingsFile;
    return g_bootstrapPath;
}

// The private-profile functions write a new file in the ANSI code page, and
// any character outside it (a user folder with Cyrillic letters, say) turns
// into "?". A file that starts with the UTF-16LE byte-order mark is written
// as UTF-16 instead. An existing file is left as it is.
void CreateAsUtf16IfMissing(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;  // exists already, or the folder does not
    static const unsigned char kByteOrderMark[] = {0xFF, 0xFE};
    DWORD written = 0;
    WriteFile(file, kByteOrderMark, sizeof kByteOrderMark, &written, nullptr);
    CloseHandle(file);
}

// Writes the system's cached copy of the file to disk. Its answer is 0
// whether or not the flush worked, so callers cannot use it.
void Flush(const std::wstring& path) { WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str()); }

}  // namespace

IniFile::IniFile(int kind, const std::wstring& folder) {
    if (kind == PluginSettings) {
        m_path = SettlePluginSettingsPath(folder);
    } else if (kind == ApplicationSettings) {
        std::wstring moduleFolder = ModuleFolder();
        IniFile pluginSettings(PluginSettings, std::wstring());
        std::wstring settingsFolder = pluginSettings.GetString(settings::HistoryApplication::Section,
                                                               settings::HistoryApplication::SettingsPath, moduleFolder);
        // A key present but empty means "not settled yet" as well: without a
        // folder the name would be looked up in the Windows folder.
        if (settingsFolder.empty()) settingsFolder = moduleFolder;
        m_path = settingsFolder + settings::kApplicationSettingsFile;
    }
}

std::wstring IniFile::GetString(const std::wstring& section, const std::wstring& key,
                                const std::wstring& defaultValue) {
    if (m_path.empty()) return defaultValue;
    std::vector<wchar_t> buffer(kReadBufferChars, L'\0');
    DWORD length = GetPrivateProfileStringW(section.c_str(), key.c_str(), defaultValue.c_str(), buffer.data(),
                                            kReadBufferChars, m_path.c_str());
    return std::wstring(buffer.data(), length);
}

int IniFile::WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    if (m_path.empty()) return 0;
    CreateAsUtf16IfMissing(m_path);
    BOOL written = WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), m_path.c_str());
    Flush(m_path);
    return written ? 1 : 0;
}

int IniFile::DeleteSection(const std::wstring& section) {
    if (m_path.empty()) return 0;
    BOOL deleted = WritePrivateProfileStringW(section.c_str(), nullptr, nullptr, m_path.c_str());
    Flush(m_path);
    return deleted ? 1 : 0;
}

void ForgetPluginSettingsPath() {
    std::lock_guard<std::mutex> guard(g_bootstrapLock);
    g_bootstrapPath.clear();
}
