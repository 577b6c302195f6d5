// How long generating a large main.db takes, against bare inserts of as many
// message rows into the same schema.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>

#include "BenchSupport.h"
#include "InsertStatement.h"
#include "MainDb.h"

namespace {

// The floor: the same number of Messages rows with fixed values, built the
// same way (in memory, one transaction, indexes last, written out whole)
// through one prepared statement.
void InsertBareMessages(const std::wstring& path, long long count) {
    DeleteFileW(path.c_str());
    testsupport::MainDb db = testsupport::MainDb::CreateInMemory(testsupport::MainDbSchema::V70, true,
                                                                 testsupport::MainDbIndexes::Later);
    db.Execute("pragma journal_mode = off");
    db.Execute("pragma cache_size = -65536");
    db.Execute("pragma threads = 4");
    {
        testsupport::MainDb::Transaction transaction(db);
        static constexpr std::string_view kColumns[] = {"convo_id", "author",   "timestamp",
                                                        "timestamp__ms", "type", "body_xml"};
        testsupport::InsertStatement insert(db.Handle(), "Messages", kColumns);
        const std::string author = "user.1";
        const std::string body = "See you at noon";
        for (long long i = 0; i < count; ++i) {
            long long timestamp = 1293840000 + i * 200;
            insert.Int(1 + i % 1000).Text(author).Int(timestamp).Int(timestamp * 1000).Int(61).Text(body).Run();
        }
        db.CreateIndexes();
        transaction.Commit();
    }
    db.SaveAs(path);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        bench::Context context = bench::Context::FromArgs(argc, argv);
        maindbgen::GeneratorOptions options;
        options.messages = context.Number(L"--messages", 1000000);
        int repeats = context.Repeats(3);
        std::wstring path = context.CacheDir() + L"\\bench-generate.db";

        double generate = bench::MedianMs(repeats, [&] { maindbgen::GenerateMainDb(path, options); });
        double bare = bench::MedianMs(repeats, [&] { InsertBareMessages(path, options.messages); });
        DeleteFileW(path.c_str());

        std::string name = "generate_" + std::to_string(options.messages) + "_messages";
        bench::PrintRatio(name, generate, bare);
        bench::PrintValue("generate_rate", static_cast<double>(options.messages) / (generate / 1000.0),
                          "messages/s");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_generate: %s\n", error.what());
        return 1;
    }
}
