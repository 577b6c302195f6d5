#include "RemoveMessageLogic.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

class OneValueIni : public IIniFile {
public:
    std::wstring GetString(const std::wstring& section, const std::wstring& key,
                           const std::wstring& defaultValue) override {
        if (section != L"RemoveMessage" || key != L"Show" || !stored) return defaultValue;
        return value;
    }
    int WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& text) override {
        written[section + L"/" + key] = text;
        return 1;
    }
    int DeleteSection(const std::wstring&) override { return 1; }
    bool stored = false;
    std::wstring value;
    std::map<std::wstring, std::wstring> written;
};

TEST(RemoveMessageLogic, LoadsAndSavesTheShowFlag) {
    struct Case {
        bool stored;
        const wchar_t* value;
        bool show;
        const wchar_t* saved;
    };
    for (const Case& c : {Case{false, L"", true, L"1"}, Case{true, L"0", false, L"0"}, Case{true, L"1", true, L"1"},
                          Case{true, L"yes", false, L"0"}}) {
        OneValueIni ini;
        ini.stored = c.stored;
        ini.value = c.value;
        RemoveMessageLogic logic;
        logic.Load(ini);
        EXPECT_EQ(logic.IsShow(), c.show) << testing::PrintToString(std::wstring(c.value));
        logic.Save(ini);
        EXPECT_EQ(ini.written[L"RemoveMessage/Show"], c.saved);
    }
}

}  // namespace
