#pragma once
#include <string>

// One INI settings file, reached through the Windows private-profile
// functions. The plug-in's IniFile and the server's IniFile2 both implement
// it; the order of the operations is part of the contract between them.
class IIniFile {
public:
    virtual std::wstring GetString(const std::wstring& section, const std::wstring& key,
                                   const std::wstring& defaultValue) = 0;
    // Returns the result of the flush (non-zero on success).
    virtual int WriteString(const std::wstring& section, const std::wstring& key,
                            const std::wstring& value) = 0;
    virtual int DeleteSection(const std::wstring& section) = 0;
    virtual ~IIniFile() = default;
};
