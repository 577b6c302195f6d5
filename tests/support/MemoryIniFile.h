#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "IIniFile.h"

namespace testsupport {

// A settings file in memory: (section, key) -> value, recording deleted
// sections. Reads of anything missing give the default, as with no file.
class MemoryIniFile : public IIniFile {
public:
    static constexpr const wchar_t* kAbsent = L"<absent>";

    std::wstring GetString(const std::wstring& section, const std::wstring& key,
                           const std::wstring& defaultValue) override {
        auto it = values.find({section, key});
        return it == values.end() ? defaultValue : it->second;
    }
    int WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& value) override {
        values[{section, key}] = value;
        return 1;
    }
    int DeleteSection(const std::wstring& section) override {
        for (auto it = values.begin(); it != values.end();) it = it->first.first == section ? values.erase(it) : ++it;
        deleted.push_back(section);
        return 1;
    }
    // The stored text, or kAbsent.
    std::wstring Value(const std::wstring& section, const std::wstring& key) const {
        auto it = values.find({section, key});
        return it == values.end() ? kAbsent : it->second;
    }

    std::map<std::pair<std::wstring, std::wstring>, std::wstring> values;
    std::vector<std::wstring> deleted;
};

}  // namespace testsupport
