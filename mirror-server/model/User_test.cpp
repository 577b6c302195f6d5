/*
 * Tests the User object against the shared ModelWorld main.db. Each test makes a User bound to a
 * table name and a row id through ModelWorld::Get().Make, reads members through the Answers
 * helpers and compares (HRESULT, value) pairs. Several tests change columns of that one shared
 * database with SetColumn, and later tests read what they leave, so
 * OnlineStatusIsTheAccountsStatus puts the single account row and its status 7 back before it
 * ends. The last test sweeps every IUser member through MemberSweep and expects E_NOTIMPL from
 * each one that ImplementedUserMember does not list.
 */
#include <gtest/gtest.h>

#include <set>

#include "Answers.h"
#include "MemberSweep.h"
#include "ModelWorld.h"
#include "SafeArrays.h"
#include "SeamFakes.h"
#include "ServerTables.h"
#include "User.h"

using modeltest::ModelWorld;
namespace rows = modeltest::rows;

namespace {

// Wraps a User made over a table and row id as an IUser; the table defaults to the contacts'
// table, so most tests name only the row.
winlib::ComPtr<IUser> Contact(long rowId, const wchar_t* table = server_tables::kContacts) {
    return modeltest::As<IUser>(ModelWorld::Get().Make<User>(table, rowId));
}

TEST(User, TextMembersReadTheirColumns) {
    using M = modeltest::TextMember<IUser>;
    // Each case pairs a getter with what it gives for alice's row, where ModelWorld fills every
    // column, and for bob's, where most columns are NULL; a NULL column reads as an empty text
    // with S_OK, not as a failure.
    const struct {
        const char* name;
        M member;
        std::wstring alice;  // every field set
        std::wstring bob;    // mostly NULL
    } cases[] = {
        {"Handle", &IUser::get_Handle, L"alice", L"bob"},
        {"FullName", &IUser::get_FullName, L"Alice Example", L""},
        {"DisplayName", &IUser::get_DisplayName, L"Alice", L"Bob"},
        {"Country", &IUser::get_Country, L"de", L""},
        {"CountryCode", &IUser::get_CountryCode, L"de", L""},
        {"Province", &IUser::get_Province, L"Brandenburg", L""},
        {"City", &IUser::get_City, L"Berlin", L""},
        {"PhoneHome", &IUser::get_PhoneHome, L"+49 30 1", L""},
        {"PhoneOffice", &IUser::get_PhoneOffice, L"+49 30 2", L""},
        {"PhoneMobile", &IUser::get_PhoneMobile, L"+49 170 3", L""},
        {"Homepage", &IUser::get_Homepage, L"https://alice.example", L""},
        {"About", &IUser::get_About, L"About Alice", L""},
        {"ReceivedAuthRequest", &IUser::get_ReceivedAuthRequest, L"please add me", L""},
        {"SpeedDial", &IUser::get_SpeedDial, L"7", L""},
        {"MoodText", &IUser::get_MoodText, L"Caf\x00E9 \x2615", L""},
        {"Aliases", &IUser::get_Aliases, L"ally", L""},
        {"Language", &IUser::get_Language, L"de", L""},
        {"RichMoodText", &IUser::get_RichMoodText, L"<b>busy</b>", L""},
    };
    const auto alice = Contact(rows::kAlice);
    const auto bob = Contact(rows::kBob);
    // kMissing names a row id that has no row, and every text getter still answers S_OK with an
    // empty text.
    const auto missing = Contact(rows::kMissing);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(modeltest::TextOf(alice.Get(), c.member), std::make_pair(S_OK, c.alice));
        EXPECT_EQ(modeltest::TextOf(bob.Get(), c.member), std::make_pair(S_OK, c.bob));
        EXPECT_EQ(modeltest::TextOf(missing.Get(), c.member), std::make_pair(S_OK, std::wstring()));
        // A null out pointer is refused with E_POINTER.
        EXPECT_EQ((alice.Get()->*c.member)(nullptr), E_POINTER);
    }
}

TEST(User, NumbersDatesAndFlags) {
    const auto alice = Contact(rows::kAlice);
    const auto bob = Contact(rows::kBob);
    const auto carol = Contact(rows::kCarol);
    const auto missing = Contact(rows::kMissing);

    using modeltest::NumberOf;
    EXPECT_EQ(NumberOf(alice.Get(), &IUser::get_Sex), std::make_pair(S_OK, 2L));
    EXPECT_EQ(NumberOf(alice.Get(), &IUser::get_BuddyStatus), std::make_pair(S_OK, 3L));
    // Bob's buddystatus is NULL in ModelWorld and reads as 0.
    EXPECT_EQ(NumberOf(bob.Get(), &IUser::get_BuddyStatus), std::make_pair(S_OK, 0L));
    // Alice's timezone column holds 90000, and it comes back unchanged.
    EXPECT_EQ(NumberOf(alice.Get(), &IUser::get_Timezone), std::make_pair(S_OK, 90000L));
    EXPECT_EQ(NumberOf(alice.Get(), &IUser::get_NumberOfAuthBuddies), std::make_pair(S_OK, 12L));
    EXPECT_EQ(NumberOf(missing.Get(), &IUser::get_NumberOfAuthBuddies), std::make_pair(S_OK, 0L));

    using modeltest::DateOf;
    // Dates come back as OLE dates offset like ServerDate, 25569.125 plus seconds / 86400: alice's
    // birthday of 86400 seconds gives 25569.125 + 1 = 25570.125, and her lastonline of 43200 gives
    // 25569.125 + 0.5 = 25569.625.
    EXPECT_EQ(DateOf(alice.Get(), &IUser::get_Birthday), std::make_pair(S_OK, 25570.125));
    EXPECT_EQ(DateOf(alice.Get(), &IUser::get_LastOnline), std::make_pair(S_OK, 25569.625));
    // Bob's lastonline, which ModelWorld does not set, and a missing row's birthday both give the
    // date of zero seconds, 25569.125, with S_OK.
    EXPECT_EQ(DateOf(bob.Get(), &IUser::get_LastOnline), std::make_pair(S_OK, 25569.125));
    EXPECT_EQ(DateOf(missing.Get(), &IUser::get_Birthday), std::make_pair(S_OK, 25569.125));

    // isauthorized and isblocked are the columns that say so.
    const struct {
        const char* name;
        const winlib::ComPtr<IUser>& user;
        VARIANT_BOOL authorized;
        VARIANT_BOOL blocked;
    } flags[] = {
        {"authorised, not blocked", alice, VARIANT_TRUE, VARIANT_FALSE},
        {"authorised, blocked", bob, VARIANT_TRUE, VARIANT_TRUE},
        {"not authorised", carol, VARIANT_FALSE, VARIANT_FALSE},
        {"missing row", missing, VARIANT_FALSE, VARIANT_FALSE},
    };
    // NumberOf casts the VARIANT_BOOL to long, so VARIANT_TRUE compares as -1 and VARIANT_FALSE as
    // 0.
    for (const auto& c : flags) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NumberOf(c.user.Get(), &IUser::get_IsAuthorized),
                  std::make_pair(S_OK, static_cast<long>(c.authorized)));
        EXPECT_EQ(NumberOf(c.user.Get(), &IUser::get_IsBlocked),
                  std::make_pair(S_OK, static_cast<long>(c.blocked)));
    }
    for (auto member : {&IUser::get_IsAuthorized, &IUser::get_IsBlocked})
        EXPECT_EQ((alice.Get()->*member)(nullptr), E_POINTER);
    EXPECT_EQ(alice->get_Sex(nullptr), E_POINTER);
    EXPECT_EQ(alice->get_Birthday(nullptr), E_POINTER);
}

// A user over the accounts' table answers IsAuthorized false without touching SQL. IsBlocked does
// query, fails on the missing column and still answers S_OK with false.
TEST(User, TheAccountIsNeverAnAuthorisedContactAndIsNotAskedAboutIt) {
    const auto account = Contact(rows::kAccount, server_tables::kAccounts);
    // Captures debug output from here on, so the first check sees only what get_IsAuthorized
    // wrote, and the second sees what get_IsBlocked added to it.
    testsupport::CapturedDebugOutput trace;
    VARIANT_BOOL authorized = VARIANT_TRUE;
    EXPECT_EQ(account->get_IsAuthorized(&authorized), S_OK);
    EXPECT_EQ(authorized, VARIANT_FALSE);
    EXPECT_FALSE(trace.Contains(L"SQL error")) << "no read of a column the table lacks";
    // The blocked flag is read, and the accounts' table has no such column.
    VARIANT_BOOL blocked = VARIANT_TRUE;
    EXPECT_EQ(account->get_IsBlocked(&blocked), S_OK);
    EXPECT_EQ(blocked, VARIANT_FALSE);
    EXPECT_TRUE(trace.Contains(L"SQL error"));
}

TEST(User, OnlineStatusIsTheAccountsStatus) {
    auto& db = ModelWorld::Get().Db();
    // Bob stands for any user: every user answers the owner account's status, not its own
    // availability.
    const auto anyone = Contact(rows::kBob);
    // The account's status maps like this: 7 and 2 give online, 3 away, 6 SkypeOut, 1 and values
    // the table lacks (8, -1) offline, and 0 and NULL unknown.
    const struct {
        std::optional<std::int64_t> stored;
        long expected;
    } cases[] = {{7, olsOnline}, {0, olsUnknown}, {1, olsOffline}, {2, olsOnline}, {3, olsAway},
                 {6, olsSkypeOut}, {8, olsOffline}, {-1, olsOffline}, {std::nullopt, olsUnknown}};
    for (const auto& c : cases) {
        // A NULL status traces as -999, a value that no case stores.
        SCOPED_TRACE(c.stored ? *c.stored : -999);
        db.SetColumn("Accounts", rows::kAccount, "status",
                     c.stored ? testsupport::MainDb::Value(*c.stored) : testsupport::MainDb::Value(nullptr));
        EXPECT_EQ((modeltest::NumberOf(anyone.Get(), &IUser::get_OnlineStatus)),
                  std::make_pair(S_OK, c.expected));
    }
    // Only a single account row counts.
    db.AddAccount({.id = 2, .skypename = "second", .status = 7});
    EXPECT_EQ((modeltest::NumberOf(anyone.Get(), &IUser::get_OnlineStatus)),
              std::make_pair(S_OK, static_cast<long>(olsOffline)));
    // Puts back the single account row with status 7, as ModelWorld made it, because later tests
    // share the database.
    db.Execute("delete from Accounts where id = 2");
    db.SetColumn("Accounts", rows::kAccount, "status", std::int64_t{7});
    EXPECT_EQ(anyone->get_OnlineStatus(nullptr), E_POINTER);
}

TEST(User, IdComesFromLoadFromTheHandleOrFromTheRow) {
    long id = -5;
    // As the account sets up its owner: the accounts' table and the handle.
    auto owner = ModelWorld::Get().Make<User>(server_tables::kAccounts, -1);
    ASSERT_EQ(owner->put_Handle(winlib::BStr(L"me.owner").Get()), S_OK);
    EXPECT_EQ(owner->get_Id(&id), S_OK);
    EXPECT_EQ(id, rows::kAccount);
    EXPECT_EQ(owner->RowId(), rows::kAccount) << "the id found becomes the row";

    // A handle with a quote is bound, not written into the statement.
    auto quoted = ModelWorld::Get().Make<User>(server_tables::kContacts, -1);
    quoted->put_Handle(winlib::BStr(L"o'hara").Get());
    EXPECT_EQ(quoted->get_Id(&id), S_OK);
    EXPECT_EQ(id, rows::kOHara);
    EXPECT_EQ(modeltest::TextOf(quoted.Get(), &IUser::get_FullName),
              modeltest::Answer(L"Scarlett O'Hara"));

    // A handle that matches no row gives id 0, although the user was made with alice's row id.
    auto nobody = ModelWorld::Get().Make<User>(server_tables::kContacts, rows::kAlice);
    nobody->put_Handle(winlib::BStr(L"nobody").Get());
    EXPECT_EQ(nobody->get_Id(&id), S_OK);
    EXPECT_EQ(id, 0);

    // A user made from a row id alone (as collections make them) keeps it.
    auto byRow = ModelWorld::Get().Make<User>(server_tables::kContacts, rows::kCarol);
    EXPECT_EQ(byRow->get_Id(&id), S_OK);
    EXPECT_EQ(id, rows::kCarol);
    EXPECT_EQ(modeltest::TextOf(byRow.Get(), &IUser::get_Handle), modeltest::Answer(L"carol"));

    // Unlike the other getters, get_Id answers a null pointer with E_INVALIDARG.
    EXPECT_EQ(byRow->get_Id(nullptr), E_INVALIDARG);
}

TEST(User, LoadFillsTheUserFromTheArray) {
    auto user = ModelWorld::Get().Make<User>(server_tables::kContacts, -1);
    // Element 0 is never read because Load starts at *position.
    modeltest::BstrArray values({L"ignored", L"2", L"bob", L"Full Bob", L"Shown Bob", L"third", L"next"});
    long position = 1;
    ASSERT_EQ(user->Load(values.Get(), &position), S_OK);
    // Load reads the id, handle, full name and display name from elements 1 to 4 and leaves
    // position at 6, so "third" is passed over as well.
    EXPECT_EQ(position, 6);
    long id = 0;
    EXPECT_EQ(user->get_Id(&id), S_OK);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(modeltest::TextOf(user.Get(), &IUser::get_Handle), modeltest::Answer(L"bob"));
    EXPECT_EQ(modeltest::TextOf(user.Get(), &IUser::get_FullName), modeltest::Answer(L"Full Bob"));
    EXPECT_EQ(modeltest::TextOf(user.Get(), &IUser::get_DisplayName),
              modeltest::Answer(L"Shown Bob"));

    // A short array reads what there is.
    auto partial = ModelWorld::Get().Make<User>(server_tables::kContacts, -1);
    modeltest::BstrArray two({L"3", L"carol"});
    // A null position reads from element 0, and the two elements give only the id 3 and the
    // handle.
    ASSERT_EQ(partial->Load(two.Get(), nullptr), S_OK);
    EXPECT_EQ(partial->RowId(), 3);
    // The full name was not loaded, so it comes from row 3's column.
    EXPECT_EQ(modeltest::TextOf(partial.Get(), &IUser::get_FullName), modeltest::Answer(L"Carol"))
        << "an empty cache is read from the row";
}

TEST(User, CachedTextsAreReadOnce) {
    auto user = ModelWorld::Get().Make<User>(server_tables::kContacts, rows::kDaveX);
    auto& db = ModelWorld::Get().Db();
    db.SetColumn("Contacts", rows::kDaveX, "displayname", std::string("Dave"));
    EXPECT_EQ(modeltest::TextOf(user.Get(), &IUser::get_DisplayName), modeltest::Answer(L"Dave"));
    // The display name is kept from the first read, so the changed column still reads as "Dave".
    db.SetColumn("Contacts", rows::kDaveX, "displayname", std::string("David"));
    EXPECT_EQ(modeltest::TextOf(user.Get(), &IUser::get_DisplayName), modeltest::Answer(L"Dave"));
    // The city is not cached.
    db.SetColumn("Contacts", rows::kDaveX, "city", std::string("Rome"));
    EXPECT_EQ(modeltest::TextOf(user.Get(), &IUser::get_City), modeltest::Answer(L"Rome"));
    db.SetColumn("Contacts", rows::kDaveX, "city", std::string("Oslo"));
    EXPECT_EQ(modeltest::TextOf(user.Get(), &IUser::get_City), modeltest::Answer(L"Oslo"));
}

TEST(User, LoadUserFromRowFillsTheCaches) {
    auto user = ModelWorld::Get().Make<User>(server_tables::kContacts, -1);
    // The second argument is the index of the id column; the three elements after it are the
    // handle, full name and display name, decoded from UTF-8.
    user->LoadUserFromRow({"x", "x", "2", "J\xC3\xB6rg", "Full", "Shown"}, 2);
    EXPECT_EQ(user->RowId(), 2);
    EXPECT_EQ(modeltest::TextOf(user.Get(), &IUser::get_Handle), modeltest::Answer(L"J\x00F6rg"));
    EXPECT_EQ(modeltest::TextOf(user.Get(), &IUser::get_FullName), modeltest::Answer(L"Full"));
    EXPECT_EQ(modeltest::TextOf(user.Get(), &IUser::get_DisplayName), modeltest::Answer(L"Shown"));
}

// Tells the sweep which members to skip: the getters and putters that User implements, and the
// method Load. Every other member is called.
bool ImplementedUserMember(const std::wstring& name, INVOKEKIND kind) {
    static const std::set<std::wstring> gets = {
        L"Handle",  L"FullName",  L"Birthday", L"Sex",         L"Country",   L"Province",     L"City",
        L"PhoneHome", L"PhoneOffice", L"PhoneMobile", L"Homepage", L"About", L"BuddyStatus", L"IsAuthorized",
        L"IsBlocked", L"DisplayName", L"OnlineStatus", L"LastOnline", L"CountryCode", L"ReceivedAuthRequest",
        L"SpeedDial", L"MoodText", L"Aliases", L"Timezone", L"Language", L"NumberOfAuthBuddies", L"RichMoodText",
        L"DbPath", L"Id"};
    static const std::set<std::wstring> puts = {L"Handle", L"DbPath", L"DbTable", L"Id", L"DbCash", L"RawId"};
    if (kind == INVOKE_PROPERTYGET) return gets.count(name) > 0;
    if (kind == INVOKE_PROPERTYPUT) return puts.count(name) > 0;
    return name == L"Load";
}

TEST(User, EveryOtherMemberAnswersNotImplemented) {
    auto user = ModelWorld::Get().Make<User>(server_tables::kContacts, rows::kAlice);
    const auto answers = modeltest::CallEveryMember(user->Unknown(), __uuidof(IUser), &ImplementedUserMember);
    // Every one of the remaining members must answer E_NOTIMPL, both through its vtable slot and
    // through IDispatch::Invoke.
    EXPECT_EQ(answers.size(), 12u) << "HasCallEquipment, CanLeaveVoicemail and the other members without work";
    for (const auto& answer : answers) {
        SCOPED_TRACE(std::wstring(modeltest::KindName(answer.kind)) + L" " + answer.name);
        EXPECT_EQ(answer.throughVtable, E_NOTIMPL);
        EXPECT_EQ(answer.throughDispatch, E_NOTIMPL);
    }
}

}  // namespace
