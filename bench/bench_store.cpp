// The history store's statements on a large generated history, each against
// the same SQL run straight on SQLite (prepare, step, read every column) in
// the same run.
#include <windows.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "StatementTiming.h"
#include "CalendarStatements.h"
#include "HistoryConnection.h"
#include "HistoryDb.h"
#include "HistoryGenerator.h"
#include "MessagePages.h"
#include "MessageSearch.h"
#include "QueryRunner.h"
#include "RecentConversations.h"
#include "SchemaUpgrade.h"
#include "Seams.h"
#include "StoreSeams.h"
#include "Utf8Conversion.h"

namespace {

using bench::CachedHistory;
using bench::Database;
using bench::HistoryOptions;
using bench::kDay;
using bench::kHistorySpan;
using bench::kHistoryStart;
using bench::kRareWord;
using bench::RunRaw;
using bench::StatementsOf;

struct Case {
    std::string name;
    std::function<void()> store;
};

std::int64_t QueryInt(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    std::int64_t value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    return value;
}

// The newest page and what lies beyond it, as a bookmark's list reads it.
void NewestPage(const std::vector<int>& ids) {
    MessagePage page;
    SelectMessagePage(ids, std::nullopt, true, page);
    MessagesBeyondPage(ids, page);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        bench::Context context = bench::Context::FromArgs(argc, argv);
        const HistoryOptions options = HistoryOptionsFrom(context);
        const int repeats = context.Repeats(5);

        double generationMs = 0;
        const std::wstring path = CachedHistory(context, options, generationMs);
        bench::PrintValue("generate_history_" + std::to_string(options.messages) + "_messages", generationMs, "ms");

        // The store's own connection, as the plug-in opens it, and a bare
        // one for the raw runs. Local dates are UTC here.
        bench::OpenStore(path);
        Database raw(path);

        // Today is the day after the last message, for the recent conversations.
        const std::int64_t lastTime = QueryInt(raw.Handle(), "select max(skype_timestamp) from Messages");
        seams::SetClock([lastTime] { return lastTime + kDay / 2; });
        const int busiest = static_cast<int>(QueryInt(
            raw.Handle(), "select conv_id from Messages group by conv_id order by count(*) desc limit 1"));
        const std::int64_t middleTime = kHistoryStart + kHistorySpan / 2;
        // A message in the middle of the busiest conversation: where Page Up
        // pages from.
        MessageKey middleKey;
        {
            const std::string where = " from Messages where conv_id = " + std::to_string(busiest) +
                                      " and skype_timestamp >= " + std::to_string(middleTime) +
                                      " order by skype_timestamp, id limit 1";
            middleKey.time = QueryInt(raw.Handle(), ("select skype_timestamp" + where).c_str());
            middleKey.rowId = QueryInt(raw.Handle(), ("select id" + where).c_str());
        }
        std::tm lastDate{};
        const __time64_t last = lastTime;
        _localtime64_s(&lastDate, &last);
        std::tm year{};
        year.tm_year = lastDate.tm_year;
        std::tm month = year;
        month.tm_mon = lastDate.tm_mon;
        std::fwprintf(stderr, L"busiest conversation %d holds %lld messages\n", busiest,
                      static_cast<long long>(QueryInt(
                          raw.Handle(),
                          ("select count(*) from Messages where conv_id = " + std::to_string(busiest)).c_str())));

        const std::vector<Case> cases = {
            {"page_newest_all", [] { NewestPage({}); }},
            {"page_newest_one", [busiest] { NewestPage({busiest}); }},
            {"page_by_time", [middleTime] { MessagePage page; SelectMessagePage({}, StartOfSecond(middleTime), true, page); }},
            {"page_by_key_one", [busiest, middleKey] { MessagePage page; SelectMessagePage({busiest}, middleKey, true, page); }},
            {"search_rare_word", [] { MessagePage page; SearchMessages({}, kRareWord, &page); }},
            {"calendar_years", [] { std::vector<std::tm> dates; SelectMessageYears({}, dates); }},
            {"calendar_months", [year] { std::vector<std::tm> dates; SelectMessageMonths(year, {}, dates); }},
            {"calendar_days", [month] { std::vector<std::tm> dates; SelectMessageDays(month, {}, dates); }},
            {"recent_conversations", [] { RecentConversationMap recent; SelectRecentConversations(recent); }},
        };
        auto measure = [&](const Case& c, const std::string& name) {
            const std::vector<std::wstring> statements = StatementsOf(c.store);  // also warms the caches
            RunRaw(raw.Handle(), statements);
            const double store = bench::MedianMs(repeats, c.store);
            const double bare = bench::MedianMs(repeats, [&] { RunRaw(raw.Handle(), statements); });
            bench::PrintRatio(name, store, bare);
        };

        // The statements first without the message indexes every open of
        // the store makes, then the time to make them (as the open does,
        // without its splash window), then every case with them.
        for (const std::wstring statement : MessageIndexStatements) {
            const std::wstring name = statement.substr(statement.find(L"messages_conv_"));
            RunRaw(raw.Handle(), {L"drop index if exists " + name.substr(0, name.find(L' '))});
        }
        for (const Case& c : cases)
            if (c.name == "page_newest_one" || c.name == "calendar_years" || c.name == "recent_conversations")
                measure(c, c.name + "_without_message_indexes");
        // The statements the calendar and the recent list ran before they
        // read through the indexes, straight on SQLite.
        const std::int64_t cutOff = (lastTime + kDay / 2) / kDay * kDay - 365 * kDay;
        const std::vector<std::wstring> oldStatements[] = {
            {L"select distinct strftime('%Y', skype_timestamp, 'unixepoch', 'localtime') from Messages where "
             L"isdeleted is null order by skype_timestamp desc"},
            {L"select conv.[skype_id], conv.[identity], conv.[displayname], max(mess.[skype_timestamp]) maxtimestamp "
             L"from Messages mess inner join [Conversations] conv on conv.[skype_id] = mess.[conv_id] where "
             L"mess.[skype_timestamp] >= " +
             std::to_wstring(cutOff) +
             L" group by conv.[skype_id], conv.[identity], conv.[displayname] order by maxtimestamp DESC"},
        };
        const char* oldNames[] = {"calendar_years_every_row_raw", "recent_conversations_grouping_raw"};
        for (int i = 0; i < 2; ++i)
            bench::PrintValue(oldNames[i], bench::MedianMs(repeats, [&] { RunRaw(raw.Handle(), oldStatements[i]); }),
                              "ms");
        const auto started = std::chrono::steady_clock::now();
        for (const wchar_t* statement : MessageIndexStatements) RunQuery(statement, nullptr, nullptr);
        bench::PrintValue("create_indexes",
                          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count(),
                          "ms");
        for (const Case& c : cases) measure(c, c.name);
        seams::SetClock(nullptr);
        CloseHistoryDb();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_store: %s\n", error.what());
        return 1;
    }
}
