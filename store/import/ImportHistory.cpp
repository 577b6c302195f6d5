/*
 * Imports an account's history. The account's main.db path, chat collection and count are read and
 * the switched-off conversations looked up. Chats are then walked by 1-based index in batches of
 * ImportBatchSize, and each batch's ids go to ImportConversationsFromMainDb. A failure before the
 * loop ends with kImportAccountFailed; a failure inside a batch only adds its chats to the skipped
 * count.
 */
#include "ImportHistory.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <set>

#include "AllowHistoryStatements.h"
#include "BStr.h"
#include "ComErrors.h"
#include "ComPtr.h"
#include "ConversationStatements.h"
#include "ErrorInfo.h"
#include "ImportBatches.h"
#include "ImportScript.h"
#include "Trace.h"

namespace {

struct AccountChats {
    std::wstring mainDbPath;
    winlib::ComPtr<IChatCollection> chats;
    long count = 0;
};

// Throws _com_error.
AccountChats ReadAccount(ISkype& account) {
    AccountChats result;
    winlib::BStr path;
    CheckCom(account.get_SkypeDbPath(path.Out()));
    result.mainDbPath = path.Str();
    CheckCom(account.get_Chats(result.chats.Out()));
    RequireCom(result.chats.Get());
    LONG count = 0;
    CheckCom(result.chats->get_Count(&count));
    // A negative count is clamped to 0, so the batch loop then runs no batch.
    result.count = std::max<LONG>(count, 0);
    return result;
}

// Names whose history is off are turned into history conversation ids; chats with these ids are
// kept out of every batch.
std::set<int> UntrackedConversationIds() {
    TextList names;
    SelectUsersByAllowHistory(names);
    IdList ids;
    SelectConversationIdsByNames(names, ids);
    return {ids.begin(), ids.end()};
}

// Throws _com_error.
int ChatId(IChatCollection& chats, long index) {
    winlib::ComPtr<IChat> chat;
    CheckCom(chats.get_Item(index, chat.Out()));
    LONG id = 0;
    CheckCom(RequireCom(chat.Get())->get_Id(&id));
    return id;
}

}  // namespace

std::wstring ImportStatusText(const ImportCounts& counts) {
    wchar_t text[1024];
    std::swprintf(text, sizeof text / sizeof text[0], L"%d of %d chats ( skipped : %d )", counts.done, counts.total,
                  counts.skipped);
    return text;
}

int ImportPercent(const ImportCounts& counts) {
    // Truncates: 10 of 30 gives 33.
    if (counts.total <= 0) return 0;
    return static_cast<int>(static_cast<double>(counts.done) * 100.0 / counts.total);
}

ImportOutcome ImportHistory(ISkype& account, ImportListener& listener, const std::function<bool()>& cancelled) {
    listener.OnAttaching();
    AccountChats source;
    std::set<int> untracked;
    try {
        source = ReadAccount(account);
        untracked = UntrackedConversationIds();
    } catch (const _com_error& error) {
        // The server names the file and SQLite's reason in the error object.
        PluginTraceW(L"Import: the account could not be read (0x%08lx) %ls", static_cast<unsigned long>(error.Error()),
                     winlib::TakeErrorDescription().c_str());
        return {kImportAccountFailed, kImportAccountFailed};
    } catch (...) {
        PluginTraceW(L"Import: the account could not be read");
        return {kImportAccountFailed, kImportAccountFailed};
    }

    // done starts at 0 so the first report reads "0 of N".
    ImportCounts counts{0, static_cast<int>(source.count), 0};
    listener.OnCounts(counts);
    const long batchSize = ImportBatchSize(source.count);
    // With 25 chats in fives, start takes 1, 6, 11, 16 and 21.
    for (long start = 1; start <= source.count; start += batchSize) {
        if (cancelled()) return {kImportCancelled, kImportCancelled};
        // The last batch takes what is left: 23 chats in fives end with start 21, size 3.
        const long size = std::min(batchSize, source.count - start + 1);
        int leftOut = 0;
        try {
            ImportBatch batch{source.mainDbPath, {}};
            for (long k = 0; k < size; ++k) {
                const int id = ChatId(*source.chats.Get(), start + k);
                if (untracked.count(id)) {
                    // leftOut lets a failing batch count only the chats it actually held.
                    ++leftOut;
                    continue;
                }
                batch.conversationIds.push_back(id);
            }
            // An empty batch answers 1 but has no chats to count.
            if (ImportConversationsFromMainDb(batch) != 0)
                counts.skipped += static_cast<int>(batch.conversationIds.size());
        } catch (const std::exception& error) {
            PluginTraceRaw("%s", error.what());
            // If ChatId threw partway, ids already read go unimported too; the batch counts its
            // size less the chats left out before the throw.
            counts.skipped += static_cast<int>(size) - leftOut;
        } catch (...) {
            // The batch is dropped: every chat of it not left out counts.
            counts.skipped += static_cast<int>(size) - leftOut;
        }
        // done is the last index walked even when the batch failed: start 6, size 5 gives 10.
        counts.done = static_cast<int>(start + size - 1);
        listener.OnCounts(counts);
    }
    return {counts.skipped, counts.total};
}
