/*
 * Checks the call object against the model test world's prepared rows: the id encoding and its
 * wrap, the text, number and date columns of a member's row, the mapping of stored status codes,
 * and the users and conversation reached from either table. Further tests cover loading from a
 * SAFEARRAY and check that every ICall member not named in ImplementedCallMember answers E_NOTIMPL
 * both through the vtable and through IDispatch.
 */
#include <gtest/gtest.h>

#include <set>

#include "Answers.h"
#include "Call.h"
#include "MemberSweep.h"
#include "ModelWorld.h"
#include "SafeArrays.h"
#include "ServerTables.h"

using modeltest::Answer;
using modeltest::ModelWorld;
namespace rows = modeltest::rows;

namespace {

// Makes a call over the call members' table at the given row, which is the shape most of these
// tests use.
winlib::ObjectPtr<Call> Member(long rowId) { return ModelWorld::Get().Make<Call>(server_tables::kCallMembers, rowId); }

TEST(Call, IdIsTheRowTimes32Plus13) {
    // 32-bit arithmetic: rows from -2^26 to 2^26 - 1 come back; a larger
    // one wraps.
    const struct {
        long row;
        long id;
        long decodedRow;
    } cases[] = {{5, 173, 5},   {0, 13, 0}, {1, 45, 1}, {-1, -19, -1}, {67108863, 2147483629, 67108863},
                 {-67108864, -2147483635, -67108864}, {67108864, -2147483635, -67108864}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        auto call = winlib::MakeObject<Call>();
        // put_RawId sets the row directly, with no decoding.
        ASSERT_EQ(call->put_RawId(c.row), S_OK);
        long id = 0;
        EXPECT_EQ(call->get_Id(&id), S_OK);
        EXPECT_EQ(id, c.id);
        // Setting the id gives the row back.
        auto decoded = winlib::MakeObject<Call>();
        ASSERT_EQ(decoded->put_Id(c.id), S_OK);
        EXPECT_EQ(decoded->RowId(), c.decodedRow);
    }
    // An id that is no encoding shifts down all the same.
    auto odd = winlib::MakeObject<Call>();
    odd->put_Id(12);
    EXPECT_EQ(odd->RowId(), -1);
    // get_Id answers a null pointer with E_INVALIDARG, unlike the E_POINTER of the other getters.
    EXPECT_EQ(odd->get_Id(nullptr), E_INVALIDARG);
}

TEST(Call, ColumnsOfTheMembersRow) {
    const auto call = Member(rows::kCallMember);
    const auto bare = Member(40);  // status 0, everything else NULL
    // A row id with no row behind it: its texts come back empty and its timestamp still with S_OK.
    const auto missing = Member(rows::kMissing);
    using T = modeltest::TextMember<ICall>;
    const struct {
        const char* name;
        T member;
        std::wstring value;
    } texts[] = {
        {"PartnerHandle", &ICall::get_PartnerHandle, L"alice"},
        {"PartnerDisplayName", &ICall::get_PartnerDisplayName, L"Alice"},
        {"PstnNumber", &ICall::get_PstnNumber, L"+49 30 1"},
        {"PstnStatus", &ICall::get_PstnStatus, L"connected"},
    };
    for (const auto& c : texts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(modeltest::TextOf(call.Get(), c.member), Answer(c.value));
        EXPECT_EQ(modeltest::TextOf(missing.Get(), c.member), Answer(L""));
        // Each text getter refuses a null out pointer with E_POINTER.
        EXPECT_EQ((static_cast<ICall*>(call.Get())->*c.member)(nullptr), E_POINTER);
    }
    using modeltest::NumberOf;
    EXPECT_EQ(NumberOf(call.Get(), &ICall::get_Type), std::make_pair(S_OK, 2L));
    EXPECT_EQ(NumberOf(call.Get(), &ICall::get_FailureReason), std::make_pair(S_OK, 4L));
    EXPECT_EQ(NumberOf(call.Get(), &ICall::get_Duration), std::make_pair(S_OK, 125L));
    EXPECT_EQ(NumberOf(bare.Get(), &ICall::get_Duration), std::make_pair(S_OK, 0L));
    EXPECT_EQ(modeltest::DateOf(call.Get(), &ICall::get_Timestamp), std::make_pair(S_OK, 25570.125));
    EXPECT_EQ(modeltest::DateOf(missing.Get(), &ICall::get_Timestamp), std::make_pair(S_OK, 25569.125));
    EXPECT_EQ(call->get_Status(nullptr), E_POINTER);
    EXPECT_EQ(call->get_Duration(nullptr), E_POINTER);
}

TEST(Call, StatusTurnsTheMessengersCodesIntoCallStatuses) {
    // stored is only the trace label; each row number points at a prepared row holding that code.
    // 13 is the one code not shifted by one, and both NULL and a missing row give clsUnplaced.
    const struct {
        long row;
        const char* stored;
        long expected;
    } cases[] = {
        {40, "0", clsUnplaced},  {41, "1", clsEarlyMedia}, {42, "6", clsFinished},  {43, "7", clsMissed},
        {44, "12", clsRemoteHold}, {45, "13", clsCancelled}, {46, "21", clsTransferred}, {47, "NULL", clsUnplaced},
        {rows::kCallMember, "13", clsCancelled}, {rows::kMissing, "no row", clsUnplaced},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(modeltest::NumberOf(Member(c.row).Get(), &ICall::get_Status), std::make_pair(S_OK, c.expected));
    }
}

// A member's row reaches the conversation through its call row, while the call's row reads it
// directly; both must give the same users and the same conversation.
TEST(Call, UsersAndConversationComeFromTheCallsConversation) {
    for (const auto& [name, call] : {std::make_pair("a member's row", Member(rows::kCallMember)),
                                     std::make_pair("the call's row",
                                                    ModelWorld::Get().Make<Call>(server_tables::kCalls, rows::kCall))}) {
        SCOPED_TRACE(name);
        winlib::ComPtr<IUserCollection> users;
        ASSERT_EQ(call->get_Users(users.Out()), S_OK);
        // The project's participants who are contacts, without bob who left.
        EXPECT_EQ(modeltest::Sorted(modeltest::HandlesOf(users.Get())), (std::vector<std::wstring>{L"alice", L"carol"}));
        winlib::ComPtr<IConversation> conversation;
        ASSERT_EQ(call->get_Conversation(conversation.Out()), S_OK);
        ASSERT_TRUE(conversation);
        EXPECT_EQ(modeltest::TextOf(conversation.Get(), &IConversation::get_DisplayName), Answer(L"Project_X"));
    }

    // A missing row has no conversation, so Users gives an empty collection rather than an error,
    // and Conversation gives an object whose id is -1.
    const auto missing = Member(rows::kMissing);
    winlib::ComPtr<IUserCollection> none;
    ASSERT_EQ(missing->get_Users(none.Out()), S_OK);
    EXPECT_EQ(modeltest::CountOf(none.Get()), 0);
    winlib::ComPtr<IConversation> unknown;
    ASSERT_EQ(missing->get_Conversation(unknown.Out()), S_OK);
    long id = 0;
    unknown->get_Id(&id);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(missing->get_Users(nullptr), E_POINTER);
    EXPECT_EQ(missing->get_Conversation(nullptr), E_POINTER);
}

TEST(Call, LoadReadsTheRowIdAndIdFromMemberChangesNothing) {
    auto call = ModelWorld::Get().Make<Call>(server_tables::kCallMembers, -1);
    // Only the first value is read; position 1 shows that the second is left for the next reader.
    modeltest::BstrArray values({L"5", L"ignored"});
    long position = 0;
    ASSERT_EQ(call->Load(values.Get(), &position), S_OK);
    EXPECT_EQ(position, 1);
    long id = 0;
    call->get_Id(&id);
    // 173 is row 5 encoded, so Load has set the row id.
    EXPECT_EQ(id, 173);
    EXPECT_EQ(call->put_IdFromMember(99), S_OK);
    EXPECT_EQ(call->RowId(), 5);
    // Reading a column after Load shows that the row id points at a prepared row.
    EXPECT_EQ(modeltest::TextOf(call.Get(), &ICall::get_PartnerHandle), Answer(L"alice"));
}

// Lists the members that have work of their own, and CallEveryMember calls every other one. Gets
// and puts are told apart by invoke kind, and Load is the only plain method counted as
// implemented.
bool ImplementedCallMember(const std::wstring& name, INVOKEKIND kind) {
    static const std::set<std::wstring> gets = {L"Id",       L"Timestamp",  L"PartnerHandle", L"PartnerDisplayName",
                                                L"Type",     L"Status",     L"FailureReason", L"PstnNumber",
                                                L"Duration", L"PstnStatus", L"DbPath",        L"Users",
                                                L"Conversation"};
    static const std::set<std::wstring> puts = {L"Id", L"DbPath", L"DbTable", L"RawId", L"IdFromMember", L"DbCash"};
    if (kind == INVOKE_PROPERTYGET) return gets.count(name) > 0;
    if (kind == INVOKE_PROPERTYPUT) return puts.count(name) > 0;
    return name == L"Load";
}

TEST(Call, EveryOtherMemberAnswersNotImplemented) {
    const auto call = Member(rows::kCallMember);
    const auto answers = modeltest::CallEveryMember(call->Unknown(), __uuidof(ICall), &ImplementedCallMember);
    // 41 members remain once the implemented ones are set aside.
    EXPECT_EQ(answers.size(), 41u) << "ConferenceId, Subject, Hold, the devices and the other members without work";
    for (const auto& answer : answers) {
        SCOPED_TRACE(std::wstring(modeltest::KindName(answer.kind)) + L" " + answer.name);
        EXPECT_EQ(answer.throughVtable, E_NOTIMPL);
        EXPECT_EQ(answer.throughDispatch, E_NOTIMPL);
    }
}

}  // namespace
