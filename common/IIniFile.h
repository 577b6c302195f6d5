#pragma once
#include <string>

// One INI settings file, reached through the Windows private-profile
// functions. The plug-in's IniFile and the server's IniFile2 both implement
// it; the order of the operations is part of the contract between them.
class IIniFile {
public:
    virtual std::wstring GetString(const std::wstring& section, const std::wstring& key,
                                   const std::wstring& defaultValue) = 0;
    // Stores the value and flushes the file. Non-zero when the value was
    // written: the flush call itself answers 0 on Windows and under Wine
    // whether or not it worked, so it cannot carry the result.
    virtual int WriteString(const std::wstring& section, const std::wstring& key,
                            const std::wstring& value) = 0;
    // Removes the section and flushes; non-zero unless the file could not be
    // written (a missing section is no failure).
    virtual int DeleteSection(const std::wstring& section) = 0;
    virtual ~IIniFile() = default;
};
