/*
 * Tests the machinery the data classes share. It covers UTF-8 decoding into BSTRs, SafeArrayReader
 * walking a SAFEARRAY of texts, and the CDbObject readers against rows of the fixture's Contacts
 * table. It also covers the members every data class shares, checked for each class by a typed
 * test, the registry of live caches, and FillUsersFromResult. Probe makes the protected readers
 * public and binds itself to one row, so each reader is checked directly, including its defaults
 * for NULLs, missing rows, missing files and unknown columns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

#include "Answers.h"
#include "Call.h"
#include "Chat.h"
#include "ChatMessage.h"
#include "Conversation.h"
#include "DbObject.h"
#include "FileTransfer.h"
#include "Group.h"
#include "LiveCaches.h"
#include "ModelWorld.h"
#include "SafeArrayReader.h"
#include "SafeArrays.h"
#include "ServerTables.h"
#include "User.h"
#include "UserCollections.h"
#include "Utf8Text.h"
#include "Utf8ToBstr.h"

using modeltest::ModelWorld;
using modeltest::ServerDate;
namespace rows = modeltest::rows;

namespace {

// The readers as the data classes use them.
class Probe : public CDbObject {
public:
    using CDbObject::GetBoolProperty;
    using CDbObject::GetDateProperty;
    using CDbObject::GetIntProperty;
    using CDbObject::GetStringProperty;
    using CDbObject::GetTextProperty;
    using CDbObject::GetVariantProperty;
    // CDbObjectBase declares SetCache pure virtual, so Probe must define it before it can be made.
    void SetCache(CDBCache2* cache) override { m_cache = cache; }

    // The path defaults to the fixture's main.db; tests pass an empty or missing path to see the
    // readers fall back to their defaults.
    Probe(const wchar_t* table, long rowId, std::wstring path = ModelWorld::Get().MainDbPath()) {
        SetPath(path);
        SetTable(table);
        SetRowId(rowId);
    }
};

std::wstring Text(const winlib::BStr& text) { return text.Str(); }

// --- Utf8ToBstr ---------------------------------------------------------

TEST(Utf8ToBstr, DecodesTheWayTheServerDecodes) {
    const struct {
        const char* name;
        std::string utf8;
        std::wstring expected;
    } cases[] = {
        {"ascii", "abc", L"abc"},
        {"thai letter", "\xE0\xB8\x81", L"\x0E01"},
        {"outside the BMP", "\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
        {"stray continuation ends it", "A\x80" "B", L"A"},
    };
    // Each case pairs UTF-8 bytes with the UTF-16 units expected. A character outside the BMP
    // gives two units, and a stray continuation byte ends decoding, so the "B" after it is lost.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToBstr(c.utf8).Str(), c.expected);
    }
    const winlib::BStr empty = Utf8ToBstr("");
    EXPECT_NE(empty.Get(), nullptr) << "an empty text is an empty BSTR, not a null one";
    EXPECT_EQ(empty.Length(), 0u);
}

// --- SafeArrayReader ----------------------------------------------------

TEST(SafeArrayReader, ReadsIntegersStringsAndSkipsInOrder) {
    // std::nullopt makes a null BSTR element; the five elements start at the default lower bound
    // 0.
    modeltest::BstrArray array({L"12abc", L"name", L"skipped", std::nullopt, L"-7"});
    SafeArrayReader reader(array.Get(), nullptr);
    ASSERT_TRUE(reader.Valid());
    long first = 0;
    reader.ReadInteger(first);
    EXPECT_EQ(first, 12) << "leading digits, as wcstol reads them";
    winlib::BStr name;
    reader.ReadString(name);
    EXPECT_EQ(Text(name), L"name");
    // Skip moves past "skipped" without reading it.
    reader.Skip();
    long untouched = 99;
    // The null element still counts as one step: the next read takes "-7".
    reader.ReadInteger(untouched);
    EXPECT_EQ(untouched, 99) << "a null element leaves the target";
    long last = 0;
    reader.ReadInteger(last);
    EXPECT_EQ(last, -7);
    // Five steps from index 0 leave the position one past the last index, 4.
    EXPECT_EQ(reader.Position(), 5);

    // Past the upper bound nothing changes.
    long after = 5;
    winlib::BStr text(L"kept");
    reader.ReadInteger(after);
    reader.ReadString(text);
    reader.Skip();
    EXPECT_EQ(after, 5);
    EXPECT_EQ(Text(text), L"kept");
    EXPECT_EQ(reader.Position(), 5);
}

TEST(SafeArrayReader, StartsAtTheLowerBoundOrTheCallersPosition) {
    // Lower bound 1, so the three elements sit at indexes 1 to 3.
    modeltest::BstrArray array({L"10", L"20", L"30"}, 1);
    SafeArrayReader fromBound(array.Get(), nullptr);
    long value = 0;
    fromBound.ReadInteger(value);
    EXPECT_EQ(value, 10);

    const long start = 3;
    // Starting at index 3 reads "30", the last element, and moves the position to 4.
    SafeArrayReader fromCaller(array.Get(), &start);
    fromCaller.ReadInteger(value);
    EXPECT_EQ(value, 30);
    EXPECT_EQ(fromCaller.Position(), 4);

    const long beforeBound = 0;
    SafeArrayReader outside(array.Get(), &beforeBound);
    value = -1;
    outside.ReadInteger(value);
    EXPECT_EQ(value, -1) << "a position before the lower bound reads nothing";
}

TEST(SafeArrayReader, RefusesWhatIsNoOneDimensionalArrayOfTexts) {
    EXPECT_FALSE(SafeArrayReader(nullptr, nullptr).Valid());

    // Elements of VT_I4 are the wrong type, even in one dimension.
    SAFEARRAYBOUND bound{2, 0};
    SAFEARRAY* numbers = SafeArrayCreate(VT_I4, 1, &bound);
    EXPECT_FALSE(SafeArrayReader(numbers, nullptr).Valid());
    SafeArrayDestroy(numbers);

    // Two dimensions of texts are refused as well.
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    SAFEARRAY* square = SafeArrayCreate(VT_BSTR, 2, bounds);
    EXPECT_FALSE(SafeArrayReader(square, nullptr).Valid());
    SafeArrayDestroy(square);

    // Load answers such an array with E_INVALIDARG instead of reading it.
    auto user = winlib::MakeObject<User>();
    ASSERT_TRUE(user);
    long position = 0;
    EXPECT_EQ(user->Load(nullptr, &position), E_INVALIDARG);
}

// --- Readers --------------------------------------------------------------

TEST(Readers, AnswerValuesAndTheirDefaults) {
    // Stores a timestamp one second before the Unix epoch for the date case below.
    ModelWorld::Get().Db().SetColumn("Contacts", rows::kAlice, "authreq_timestamp", std::int64_t{-1});
    Probe alice(server_tables::kContacts, rows::kAlice);
    Probe bob(server_tables::kContacts, rows::kBob);  // NULLs
    Probe missing(server_tables::kContacts, rows::kMissing);
    // An empty path makes ReadValue return at once, with no query at all.
    Probe nowhere(server_tables::kContacts, rows::kAlice, L"");
    // A path whose file does not exist also reads as empty.
    Probe missingFile(server_tables::kContacts, rows::kAlice, ModelWorld::Get().MainDbPath() + L".gone");

    const struct {
        const char* name;
        const Probe& probe;
        const char* column;
        std::wstring text;
        long number;
    } strings[] = {
        {"value", alice, "fullname", L"Alice Example", 0},
        {"non-ASCII value", alice, "mood_text", L"Caf\x00E9 \x2615", 0},
        {"number read as text", alice, "nrof_authed_buddies", L"12", 12},
        {"NULL column", bob, "fullname", L"", 0},
        {"missing row", missing, "fullname", L"", 0},
        {"object without a file", nowhere, "fullname", L"", 0},
        {"file that is gone", missingFile, "fullname", L"", 0},
        {"column the table lacks", alice, "no_such_column", L"", 0},
    };
    // Every case must answer S_OK; each failure shows only as empty text and the number 0.
    for (const auto& c : strings) {
        SCOPED_TRACE(c.name);
        winlib::BStr text;
        EXPECT_EQ(c.probe.GetStringProperty(c.column, text.Out()), S_OK);
        EXPECT_EQ(Text(text), c.text);
        // The number starts at -1, so the test sees that the reader writes 0.
        long number = -1;
        EXPECT_EQ(c.probe.GetIntProperty(c.column, &number), S_OK);
        EXPECT_EQ(number, c.number);
    }

    const struct {
        const char* name;
        const Probe& probe;
        const char* column;
        DATE expected;
    } dates[] = {
        {"one day", alice, "birthday", 25570.125},
        {"half a day", alice, "lastonline_timestamp", 25569.625},
        {"one second before the epoch", alice, "authreq_timestamp", 25569.125 - 1.0 / 86400},
        {"NULL", bob, "lastonline_timestamp", 25569.125},
        {"missing row", missing, "birthday", 25569.125},
    };
    // Every expected date is 25569.125, what second 0 converts to here, plus the stored offset:
    // 25570.125 is one day later, 25569.625 half a day, and minus 1/86400 one second earlier.
    for (const auto& c : dates) {
        SCOPED_TRACE(c.name);
        DATE date = 0;
        EXPECT_EQ(c.probe.GetDateProperty(c.column, &date), S_OK);
        EXPECT_DOUBLE_EQ(date, c.expected);
    }
}

TEST(Readers, RangesAndBooleans) {
    Probe alice(server_tables::kContacts, rows::kAlice);
    Probe bob(server_tables::kContacts, rows::kBob);
    long number = -1;
    EXPECT_EQ(alice.GetIntProperty("nrof_authed_buddies", &number, 0, 1), S_OK);
    EXPECT_EQ(number, 0) << "12 lies outside 0 to 1";
    // A range of the single value 12 accepts it.
    EXPECT_EQ(alice.GetIntProperty("nrof_authed_buddies", &number, 12, 12), S_OK);
    EXPECT_EQ(number, 12);

    const struct {
        const char* name;
        const Probe& probe;
        const char* column;
        VARIANT_BOOL expected;
    } booleans[] = {
        {"1", bob, "isblocked", VARIANT_TRUE},
        {"0", alice, "isblocked", VARIANT_FALSE},
        {"out of range", alice, "nrof_authed_buddies", VARIANT_FALSE},
        {"NULL", bob, "fullname", VARIANT_FALSE},
    };
    for (const auto& c : booleans) {
        SCOPED_TRACE(c.name);
        // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so each case shows that the reader wrote
        // its answer.
        VARIANT_BOOL value = 7;
        EXPECT_EQ(c.probe.GetBoolProperty(c.column, &value), S_OK);
        EXPECT_EQ(value, c.expected);
    }
}

TEST(Readers, TextHolderKeepsItsValueWhenThereIsNone) {
    Probe alice(server_tables::kContacts, rows::kAlice);
    Probe bob(server_tables::kContacts, rows::kBob);
    winlib::BStr holder(L"before");
    // Bob's fullname is NULL, so the holder keeps "before"; Alice's then replaces it.
    EXPECT_EQ(bob.GetTextProperty("fullname", holder), S_OK);
    EXPECT_EQ(Text(holder), L"before");
    EXPECT_EQ(alice.GetTextProperty("fullname", holder), S_OK);
    EXPECT_EQ(Text(holder), L"Alice Example");

    winlib::Variant value;
    EXPECT_EQ(alice.GetVariantProperty("city", value.Out()), S_OK);
    ASSERT_EQ(value.Type(), VT_BSTR);
    EXPECT_STREQ(value.bstrVal, L"Berlin");
}

TEST(Readers, NullOutPointersAreRefused) {
    Probe alice(server_tables::kContacts, rows::kAlice);
    // Each reader refuses a null out pointer before any query is made.
    EXPECT_EQ(alice.GetStringProperty("fullname", nullptr), E_POINTER);
    EXPECT_EQ(alice.GetIntProperty("timezone", nullptr), E_POINTER);
    EXPECT_EQ(alice.GetDateProperty("birthday", nullptr), E_POINTER);
    EXPECT_EQ(alice.GetBoolProperty("isblocked", nullptr), E_POINTER);
    EXPECT_EQ(alice.GetVariantProperty("city", nullptr), E_POINTER);
}

// --- Members every data interface shares ---------------------------------

template <class Class, class Interface>
struct DataClass {
    using C = Class;
    using I = Interface;
};
using DataClasses = ::testing::Types<DataClass<User, IUser>, DataClass<Chat, IChat>, DataClass<ChatMessage, IChatMessage>,
                                     DataClass<Conversation, IConversation>, DataClass<Call, ICall>,
                                     DataClass<Group, IGroup>, DataClass<FileTransfer, IFileTransfer>>;

// One fixture per data class; TYPED_TEST_SUITE runs each test below for all seven pairs in
// DataClasses.
template <class K>
class CommonMembers : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a fresh object with no path, table or row; api is the same object seen
        // through its interface.
        object = winlib::MakeObject<typename K::C>();
        ASSERT_TRUE(object);
        // As succeeds only if the class's interface table lists K::I.
        ASSERT_EQ(object.As(api), S_OK);
    }
    winlib::ObjectPtr<typename K::C> object;
    winlib::ComPtr<typename K::I> api;
};
TYPED_TEST_SUITE(CommonMembers, DataClasses);

TYPED_TEST(CommonMembers, DbPathIsKeptAndANullOutPointerIsAnInvalidArgument) {
    EXPECT_EQ(this->api->get_DbPath(nullptr), E_INVALIDARG);
    // The non-ASCII letter checks that the path is kept in UTF-16 and turned into UTF-8 bytes for
    // the connections.
    const std::wstring path = L"C:\\Users\\J\x00F6rg\\main.db";
    EXPECT_EQ(this->api->put_DbPath(winlib::BStr(path).Get()), S_OK);
    winlib::BStr read;
    EXPECT_EQ(this->api->get_DbPath(read.Out()), S_OK);
    EXPECT_EQ(read.Str(), path);
    EXPECT_EQ(this->object->PathUtf8(), "C:\\Users\\J\xC3\xB6rg\\main.db") << "the connections open UTF-8 paths";
}

// The table name is written into SQL text, so only the server's own tables
// are accepted.
TYPED_TEST(CommonMembers, DbTableAcceptsOnlyTheServersTables) {
    // Each accepted name is stored; the last one, kTransfers, is what every refusal below must
    // leave in place.
    for (const wchar_t* table : {server_tables::kAccounts, server_tables::kContacts, server_tables::kMessages,
                                 server_tables::kConversations, server_tables::kChats, server_tables::kContactGroups,
                                 server_tables::kCalls, server_tables::kCallMembers, server_tables::kTransfers}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(table)));
        EXPECT_EQ(this->api->put_DbTable(winlib::BStr(table).Get()), S_OK);
        EXPECT_EQ(this->object->Table(), table);
    }
    // Refused are an injected clause, the wrong case, the bare name, SQLite's catalog table, a
    // trailing space and an empty name.
    for (const wchar_t* table : {L"[main].[Contacts] where 1=1; --", L"[main].[contacts]", L"Contacts",
                                 L"sqlite_master", L"[main].[Contacts] ", L""}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(table)));
        EXPECT_EQ(this->api->put_DbTable(winlib::BStr(table).Get()), E_INVALIDARG);
        EXPECT_EQ(this->object->Table(), server_tables::kTransfers) << "a refused name changes nothing";
    }
    // A null BSTR is refused too.
    EXPECT_EQ(this->api->put_DbTable(nullptr), E_INVALIDARG);
}

// The number would be used as a pointer, so only a live cache of the
// server's is accepted.
TYPED_TEST(CommonMembers, DbCashAcceptsOnlyALiveCache) {
    CDBCache2& live = ModelWorld::Get().Cache();
    EXPECT_EQ(this->api->put_DbCash(reinterpret_cast<ULONG_PTR>(&live)), S_OK);
    EXPECT_EQ(this->object->Cache(), &live);

    // This cache is registered for a while and then unregistered, so its address becomes a number
    // that once was valid.
    auto gone = std::make_unique<CDBCache2>("gone.db");
    const ULONG_PTR goneNumber = reinterpret_cast<ULONG_PTR>(gone.get());
    {
        LiveCacheRegistration registration(gone.get());
        // Accepted while its registration lives; leaving the block unregisters it.
        EXPECT_EQ(this->api->put_DbCash(goneNumber), S_OK);
    }
    // Setting the live cache back lets the refusals show that they change nothing.
    EXPECT_EQ(this->api->put_DbCash(reinterpret_cast<ULONG_PTR>(&live)), S_OK);
    // Refused are zero, an arbitrary number, the unregistered cache, a pointer to an object that
    // is no cache, and the largest value.
    const ULONG_PTR refused[] = {0, 0x1234, goneNumber, reinterpret_cast<ULONG_PTR>(this->object.Get()),
                                 std::numeric_limits<ULONG_PTR>::max()};
    for (const ULONG_PTR number : refused) {
        SCOPED_TRACE(number);
        EXPECT_EQ(this->api->put_DbCash(number), E_INVALIDARG);
        EXPECT_EQ(this->object->Cache(), &live) << "a refused number changes nothing";
    }
}

TYPED_TEST(CommonMembers, AnswerIDispatchFromTheTypeLibrary) {
    winlib::ComPtr<IDispatch> dispatch;
    ASSERT_EQ(this->api.As(dispatch), S_OK);
    // The read goes through GetIDsOfNames and Invoke, so it must reach the same get_DbPath as the
    // interface call.
    this->api->put_DbPath(winlib::BStr(L"x.db").Get());
    LPOLESTR name = const_cast<LPOLESTR>(L"DbPath");
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    DISPPARAMS none{};
    winlib::Variant result;
    ASSERT_EQ(dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, result.Out(), nullptr,
                               nullptr),
              S_OK);
    ASSERT_EQ(result.Type(), VT_BSTR);
    EXPECT_STREQ(result.bstrVal, L"x.db");
}

// --- The registry of live caches -------------------------------------------

TEST(LiveCaches, UnregisteringWaitsForAUseInProgressAndRefusesNewOnes) {
    CDBCache2 cache("cache.db");
    LiveCacheRegistration registration(&cache);
    ASSERT_TRUE(live_caches::IsAlive(&cache));

    // inUse means the user thread is inside the cache, release lets it leave, and unregistered
    // means Reset has returned.
    std::atomic<bool> inUse{false}, release{false}, unregistered{false};
    std::thread user([&] {
        UseLiveCache(&cache, [&](CDBCache2&) {
            inUse = true;
            while (!release) std::this_thread::yield();
        });
    });
    while (!inUse) std::this_thread::yield();
    std::thread owner([&] {
        // Reset blocks while the earlier use is still running.
        registration.Reset();
        unregistered = true;
    });
    // Once leaving, the cache is refused to everyone new...
    while (live_caches::IsAlive(&cache)) std::this_thread::yield();
    bool ran = false;
    // A new use after unregistering has begun is refused: UseLiveCache returns false without
    // calling the function.
    EXPECT_FALSE(UseLiveCache(&cache, [&](CDBCache2&) { ran = true; }));
    EXPECT_FALSE(ran);
    // ...but the use that started before keeps it until it ends.
    EXPECT_FALSE(unregistered);
    release = true;
    user.join();
    owner.join();
    EXPECT_TRUE(unregistered);
}

TEST(LiveCaches, NestedUsesAndUnknownCaches) {
    CDBCache2 cache("cache.db");
    // An unregistered cache and null are both refused without a call.
    EXPECT_FALSE(UseLiveCache(&cache, [](CDBCache2&) {}));
    EXPECT_FALSE(UseLiveCache(nullptr, [](CDBCache2&) {}));
    LiveCacheRegistration registration(&cache);
    int depth = 0;
    // A use nested inside a use of the same cache also runs, so depth reaches 2 without blocking.
    EXPECT_TRUE(UseLiveCache(&cache, [&](CDBCache2& outer) {
        ++depth;
        UseLiveCache(&outer, [&](CDBCache2&) { ++depth; });
    }));
    EXPECT_EQ(depth, 2);
    registration.Reset();
    // After Reset the cache is no longer alive.
    EXPECT_FALSE(live_caches::IsAlive(&cache));
}

// --- FillUsersFromResult -----------------------------------------------------

TEST(FillUsersFromResult, MakesOneUserPerValueOfTheFirstColumn) {
    CDBCache2& cache = ModelWorld::Get().Cache();
    // Only the "id" values name rows here; the value in the other column makes no user.
    ColumnValues result;
    result["id"].emplace_back(std::wstring_view(L"1"));
    result["id"].emplace_back(3L);
    result["id"].emplace_back(std::wstring_view(L"not a number"));
    result["zz_later_column"].emplace_back(2L);

    winlib::ComPtr<IUserCollection> users;
    ASSERT_EQ(FillUsersFromResult(server_tables::kContacts, &cache, result, users.Out()), S_OK);
    ASSERT_EQ(modeltest::CountOf(users.Get()), 2) << "a value that is no number names no row";
    // Each user reads its own row of the cache's file.
    EXPECT_EQ(modeltest::HandlesOf(users.Get()), (std::vector<std::wstring>{L"alice", L"carol"}));
    winlib::ComPtr<IUser> first;
    ASSERT_EQ(users->get_Item(1, first.Out()), S_OK);
    winlib::BStr path;
    first->get_DbPath(path.Out());
    // Each user gets the cache's file as its path.
    EXPECT_EQ(path.Str(), ModelWorld::Get().MainDbPath());
    long id = 0;
    EXPECT_EQ(first->get_Id(&id), S_OK);
    EXPECT_EQ(id, rows::kAlice);

    winlib::ComPtr<IUserCollection> none;
    // An empty result gives an empty collection with S_OK.
    ASSERT_EQ(FillUsersFromResult(server_tables::kContacts, &cache, {}, none.Out()), S_OK);
    EXPECT_EQ(modeltest::CountOf(none.Get()), 0);
    // A null out pointer is refused with E_POINTER.
    EXPECT_EQ(FillUsersFromResult(server_tables::kContacts, &cache, result, nullptr), E_POINTER);
}

}  // namespace
