#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "Desktop.h"
#include "Messenger.h"
#include "Processes.h"

namespace e2e {

// What the steps of one run share: the folders, the programs started, the
// messenger's side and the screenshots.
struct Run {
    Run(std::wstring binFolder, std::wstring outFolder, std::wstring screenshotHelper, std::int64_t now);

    std::wstring bin;      // the deliverables, ending with a backslash
    std::wstring out;      // screenshots and the made-up profile
    std::wstring profile;  // the made-up Windows profile
    std::wstring appData;  // its roaming application data
    std::wstring temp;     // its temporary folder, where crash dumps would land
    Processes processes;
    Screenshots screenshots;
    Messenger messenger;
    HANDLE host = nullptr;  // the first host instance, owned by `processes`
    // Where the first account's history lives once Options moved it; empty
    // while it is in the account's own folder.
    std::wstring movedHistoryFolder;

    std::wstring HistoryDb() const;
    // The first value of a query on the history database, "" while it cannot
    // be read (missing, or busy while the host writes).
    std::wstring HistoryValue(const std::wstring& sql) const;
    long long HistoryNumber(const std::wstring& sql) const;
    // The first column of every row, as numbers; throws StepFailure when the
    // database cannot be read.
    std::vector<long long> HistoryNumbers(const std::wstring& sql) const;
};

// The first column of every row of a query on the SQLite database at `path`,
// as numbers (-1 for null); a read that meets a writer's lock is asked
// again, any other error throws StepFailure.
std::vector<long long> DatabaseNumbers(const std::wstring& path, const std::wstring& sql);

}  // namespace e2e
