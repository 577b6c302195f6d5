/*
 * Builds the run's own profile folders, points the environment at them before any program is
 * started, and answers queries on the history database wherever it lives at the moment.
 * HistoryValue and HistoryNumber turn a missing or unreadable database into an empty string or -1,
 * so callers can poll them. HistoryNumbers and DatabaseNumbers instead retry only while the
 * database is locked and throw on any other error.
 */
#include "Run.h"

#include <filesystem>

#include "HistoryDb.h"
#include "StepFailure.h"
#include "Wait.h"

namespace e2e {

namespace {

// Adds a backslash unless one is already there; an empty path stays empty.
std::wstring WithSeparator(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder;
}

std::wstring MakeFolder(const std::wstring& path) {
    std::filesystem::create_directories(std::filesystem::path(path));
    return WithSeparator(path);
}

}  // namespace

// profile, appData and temp are built from the members before them, which works because Run
// declares them in that order.
Run::Run(std::wstring binFolder, std::wstring outFolder, std::wstring screenshotHelper, std::int64_t now)
    : bin(WithSeparator(std::move(binFolder))),
      out(WithSeparator(std::move(outFolder))),
      profile(MakeFolder(out + L"profile")),
      appData(MakeFolder(profile + L"AppData\\Roaming")),
      temp(MakeFolder(profile + L"Temp")),
      screenshots(std::move(screenshotHelper), out),
      messenger(appData + L"Skype\\", now) {
    // The made-up profile is what every program started from here sees.
    SetEnvironmentVariableW(L"USERPROFILE", profile.substr(0, profile.size() - 1).c_str());
    // Each variable gets its folder without the trailing backslash.
    SetEnvironmentVariableW(L"APPDATA", appData.substr(0, appData.size() - 1).c_str());
    SetEnvironmentVariableW(L"LOCALAPPDATA", MakeFolder(profile + L"AppData\\Local").c_str());
    SetEnvironmentVariableW(L"TEMP", temp.substr(0, temp.size() - 1).c_str());
    SetEnvironmentVariableW(L"TMP", temp.substr(0, temp.size() - 1).c_str());
    // The prefix is kept between runs; the product's registry key is not.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Vornel\\Kelvarin");
}

std::wstring Run::HistoryDb() const {
    // After a move, the history is read from the folder Options moved it to.
    if (!movedHistoryFolder.empty()) return movedHistoryFolder + L"tovralin.db";
    return messenger.AccountFolder(Messenger::kOwner) + L"Kelvarin\\tovralin.db";
}

std::wstring Run::HistoryValue(const std::wstring& sql) const {
    // A missing file, or any exception from the query, gives an empty string, so a poll simply
    // asks again.
    if (GetFileAttributesW(HistoryDb().c_str()) == INVALID_FILE_ATTRIBUTES) return {};
    try {
        return testsupport::QueryHistoryValue(HistoryDb(), sql);
    } catch (const std::exception&) {
        return {};
    }
}

long long Run::HistoryNumber(const std::wstring& sql) const {
    const std::wstring value = HistoryValue(sql);
    // -1 stands for no readable value or a null: "<null>" gives -1, "42" gives 42.
    return value.empty() || value == L"<null>" ? -1 : std::stoll(value);
}

std::vector<long long> Run::HistoryNumbers(const std::wstring& sql) const { return DatabaseNumbers(HistoryDb(), sql); }

std::vector<long long> DatabaseNumbers(const std::wstring& path, const std::wstring& sql) {
    // A running program writes the database now and then: a read that meets
    // its lock is asked again; any other error fails at once.
    const std::string what = "cannot read " + Narrow(path) + ": ";
    std::vector<long long> numbers;
    std::string failure;
    bool locked = false;
    auto read = [&] {
        // Each attempt starts from an empty list, so a retried read never adds to rows from an
        // earlier attempt.
        numbers.clear();
        try {
            for (const auto& row : testsupport::QueryHistoryDb(path, sql))
                numbers.push_back(row.empty() || row[0] == L"<null>" ? -1 : std::stoll(row[0]));
            return true;
        } catch (const std::exception& error) {
            failure = error.what();
            // A lock is recognised only by "database is locked" in the error text.
            locked = failure.find("database is locked") != std::string::npos;
            if (!locked) throw StepFailure(what + failure);
            return false;
        }
    };
    try {
        WaitUntil("a read of " + Narrow(path), 10000, read);
    } catch (const StepFailure&) {
        // A wait that failed after lock errors reports the last lock message; any other
        // StepFailure is rethrown as it is.
        if (!locked) throw;
        throw StepFailure(what + failure);
    }
    return numbers;
}

}  // namespace e2e
