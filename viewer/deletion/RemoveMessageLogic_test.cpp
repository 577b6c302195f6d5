/*
 * Checks how the Show value loads and is saved back.
 */
#include "RemoveMessageLogic.h"

#include <gtest/gtest.h>

#include <string>

#include "MemoryIniFile.h"

namespace {

TEST(RemoveMessageLogic, LoadsAndSavesTheShowFlag) {
    struct Case {
        bool stored;
        const wchar_t* value;
        bool show;
        const wchar_t* saved;
    };
    // An absent key loads as on and saves 1; 0 and 1 round-trip; any other text, such as yes,
    // reads as off and is saved as 0.
    for (const Case& c : {Case{false, L"", true, L"1"}, Case{true, L"0", false, L"0"}, Case{true, L"1", true, L"1"},
                          Case{true, L"yes", false, L"0"}}) {
        testsupport::MemoryIniFile ini;
        if (c.stored) ini.WriteString(L"RemoveMessage", L"Show", c.value);
        RemoveMessageLogic logic;
        logic.Load(ini);
        EXPECT_EQ(logic.IsShow(), c.show) << testing::PrintToString(std::wstring(c.value));
        logic.Save(ini);
        EXPECT_EQ(ini.Value(L"RemoveMessage", L"Show"), c.saved);
    }
}

}  // namespace
