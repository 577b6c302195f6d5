#pragma once
#include <functional>
#include <string>

#include "RelvabindLib.h"

// How far the import has come: chats walked, chats of the account, chats
// counted as skipped.
struct ImportCounts {
    int done = 0;
    int total = 0;
    int skipped = 0;
};

// "%d of %d chats ( skipped : %d )"
std::wstring ImportStatusText(const ImportCounts& counts);
// The whole part of done x 100 / total; 0 without chats.
int ImportPercent(const ImportCounts& counts);

inline constexpr wchar_t kImportAttachingText[] = L"Attaching to Skype...";

// Where the import reports while it runs (on the import's own thread).
class ImportListener {
public:
    virtual ~ImportListener() = default;
    // Before the account is read.
    virtual void OnAttaching() = 0;
    // Once the chats are counted, then after every batch.
    virtual void OnCounts(const ImportCounts& counts) = 0;
};

// What an import ended with: skipped and total chats, or both one of the
// markers below.
struct ImportOutcome {
    int skipped = 0;
    int total = 0;
};
inline constexpr int kImportCancelled = -1;
// The account could not be read before the first batch; nothing was imported.
inline constexpr int kImportAccountFailed = -2;

// Imports every chat of the account in batches (ImportBatchSize), leaving
// out conversations whose history is switched off (the script finds them by
// their identity in main.db; those the history still has a row of are left
// out of the batches, not counted as skipped). `cancelled` is asked
// before each batch. A batch whose script fails, or that is dropped because
// the account failed while it was being made, counts its chats as skipped.
// Never throws.
ImportOutcome ImportHistory(ISkype& account, ImportListener& listener, const std::function<bool()>& cancelled);
