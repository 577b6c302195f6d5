#pragma once
#include <string>

namespace plugintest {

// %APPDATA% moved into a test folder for the life of the object, with the
// messenger's account folder "Skype\me\" and its "Kelvarin" folder below it;
// the previous value comes back afterwards. The plug-in's remembered
// settings path is forgotten on both ends.
class TestAppData {
public:
    // `root` ends with a separator.
    explicit TestAppData(const std::wstring& root);
    ~TestAppData();
    TestAppData(const TestAppData&) = delete;
    TestAppData& operator=(const TestAppData&) = delete;

    // The account's folder, ending with a separator.
    const std::wstring& Account() const { return m_account; }

private:
    std::wstring m_account;
    std::wstring m_old;
    bool m_had = false;
};

}  // namespace plugintest
