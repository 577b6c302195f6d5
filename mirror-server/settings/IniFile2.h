#pragma once
#include <windows.h>

#include <span>
#include <string>

#include "IIniFile.h"

// The server's own access to one INI file through the private-profile
// functions; every call goes to the file, so it sees the plug-in's writes.
class IniFile2 : public IIniFile {
public:
    // The largest section GetSection copies, in characters.
    static constexpr DWORD kMaxSectionChars = 0x7FFF;

    // mode (0 or 1) is accepted for the callers' sake and changes nothing.
    explicit IniFile2(std::wstring path, int mode = 0);

    // Values longer than 9999 characters come back cut.
    std::wstring GetString(const std::wstring& section, const std::wstring& key,
                           const std::wstring& defaultValue) override;
    // Write, then flush the system's cached copy of the file. Returns the
    // write's result: the flush call itself always answers 0.
    int WriteString(const std::wstring& section, const std::wstring& key,
                    const std::wstring& value) override;
    int DeleteSection(const std::wstring& section) override;

    // Copies the section's "key=value" entries, each ended by a null
    // character, into buffer (at most kMaxSectionChars of it); returns the
    // number of characters copied, the entries' terminators included.
    virtual DWORD GetSection(const std::wstring& section, std::span<wchar_t> buffer);

    const std::wstring& Path() const { return m_path; }

private:
    void Flush();
    std::wstring m_path;
};
