/*
 * Checks the transfer's identifier encoding in both directions, the column getters against a full
 * row, a bare row and an absent row, and the link to its conversation. Objects come from the
 * shared ModelWorld and are pointed at a row through put_RawId.
 */
#include <gtest/gtest.h>

#include "Answers.h"
#include "FileTransfer.h"
#include "ModelWorld.h"
#include "ServerTables.h"

using modeltest::Answer;
using modeltest::ModelWorld;
namespace rows = modeltest::rows;

namespace {

// The object is made with row -1 and then moved to rowId by put_RawId, so its identifier text is
// built as well; a null object is returned untouched.
winlib::ObjectPtr<FileTransfer> Transfer(long rowId) {
    auto transfer = ModelWorld::Get().Make<FileTransfer>(server_tables::kTransfers, -1);
    if (transfer) transfer->put_RawId(rowId);
    return transfer;
}

TEST(FileTransfer, IdIsTheTextOfTheRowTimes32Plus6) {
    const struct {
        long row;
        std::wstring id;
        // Row 2^26 times 32 is 2^31, which wraps to -2^31 and gives -2147483642. Decoding it as
        // (-2147483642 - 6) >> 5 yields -67108864.
        long decodedRow;  // 32-bit arithmetic wraps beyond 2^26 - 1
    } cases[] = {{7, L"230", 7}, {0, L"6", 0}, {-1, L"-26", -1}, {67108864, L"-2147483642", -67108864}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        auto transfer = winlib::MakeObject<FileTransfer>();
        transfer->put_RawId(c.row);
        EXPECT_EQ(modeltest::TextOf(transfer.Get(), &IFileTransfer::get_Id), Answer(c.id));
        auto decoded = winlib::MakeObject<FileTransfer>();
        // Decoding the text alone must give the row back, and the fourth case shows that it does
        // not once the value has wrapped.
        ASSERT_EQ(decoded->put_Id(winlib::BStr(c.id).Get()), S_OK);
        EXPECT_EQ(decoded->RowId(), c.decodedRow);
        EXPECT_EQ(modeltest::TextOf(decoded.Get(), &IFileTransfer::get_Id), Answer(c.id)) << "the text is kept";
    }
    // A text that is no number is kept and names row (0 - 6) >> 5.
    auto odd = winlib::MakeObject<FileTransfer>();
    odd->put_Id(winlib::BStr(L"abc").Get());
    EXPECT_EQ(odd->RowId(), -1);
    EXPECT_EQ(modeltest::TextOf(odd.Get(), &IFileTransfer::get_Id), Answer(L"abc"));
    // A null text also parses as 0, so it lands on the same row, -1.
    odd->put_Id(nullptr);
    EXPECT_EQ(odd->RowId(), -1);
    // get_Id rejects a null pointer with E_INVALIDARG, where the column getters use E_POINTER.
    EXPECT_EQ(odd->get_Id(nullptr), E_INVALIDARG);
    // A transfer that was never given an identifier answers an empty text.
    EXPECT_EQ(modeltest::TextOf(winlib::MakeObject<FileTransfer>().Get(), &IFileTransfer::get_Id), Answer(L""));
}

TEST(FileTransfer, ColumnsOfItsRow) {
    // The test uses three rows: one with every column filled, one whose text columns read empty,
    // and one absent from the table. The last two must read alike.
    const auto transfer = Transfer(rows::kTransfer);
    const auto bare = Transfer(rows::kBareTransfer);
    const auto missing = Transfer(rows::kMissing);
    using T = modeltest::TextMember<IFileTransfer>;
    const struct {
        const char* name;
        T member;
        std::wstring value;
    } texts[] = {
        {"PartnerHandle", &IFileTransfer::get_PartnerHandle, L"alice"},
        {"PartnerDisplayName", &IFileTransfer::get_PartnerDisplayName, L"Alice"},
        {"FilePath", &IFileTransfer::get_FilePath, L"C:\\Users\\me\\report.pdf"},
        {"Filename", &IFileTransfer::get_Filename, L"report.pdf"},
        {"BytesPerSecond: a number as text", &IFileTransfer::get_BytesPerSecond, L"2048"},
        {"BytesTransferred: stored as text", &IFileTransfer::get_BytesTransferred, L"1048576"},
    };
    for (const auto& c : texts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(modeltest::TextOf(transfer.Get(), c.member), Answer(c.value));
        EXPECT_EQ(modeltest::TextOf(bare.Get(), c.member), Answer(L""));
        EXPECT_EQ(modeltest::TextOf(missing.Get(), c.member), Answer(L""));
        // The getter is called through the interface pointer, so what is tested is each getter's
        // own null check.
        EXPECT_EQ((static_cast<IFileTransfer*>(transfer.Get())->*c.member)(nullptr), E_POINTER);
    }
    using modeltest::DateOf;
    using modeltest::NumberOf;
    EXPECT_EQ(NumberOf(transfer.Get(), &IFileTransfer::get_Type), std::make_pair(S_OK, 1L));
    EXPECT_EQ(NumberOf(transfer.Get(), &IFileTransfer::get_Status), std::make_pair(S_OK, 8L));
    EXPECT_EQ(NumberOf(transfer.Get(), &IFileTransfer::get_FailureReason), std::make_pair(S_OK, 2L));
    // An empty status column reads as 0 with S_OK, not as a failure.
    EXPECT_EQ(NumberOf(bare.Get(), &IFileTransfer::get_Status), std::make_pair(S_OK, 0L));
    EXPECT_EQ(DateOf(transfer.Get(), &IFileTransfer::get_StartTime), std::make_pair(S_OK, 25570.125));
    const auto finish = DateOf(transfer.Get(), &IFileTransfer::get_FinishTime);
    EXPECT_EQ(finish.first, S_OK);
    EXPECT_DOUBLE_EQ(finish.second, modeltest::ServerDate(86460));
    // An absent row's finish time is 25569.125, not 0. Day 25569 is 1 January 1970 as an OLE date,
    // and .125 is an eighth of a day.
    EXPECT_EQ(DateOf(missing.Get(), &IFileTransfer::get_FinishTime), std::make_pair(S_OK, 25569.125));
    EXPECT_EQ(transfer->get_StartTime(nullptr), E_POINTER);
    EXPECT_EQ(transfer->get_Status(nullptr), E_POINTER);
}

// The conversation the transfer belongs to, read from the conversations'
// table by the transfer's convo_id.
TEST(FileTransfer, ConversationIsTheOneOfItsConvoId) {
    winlib::ComPtr<IConversation> conversation;
    ASSERT_EQ(Transfer(rows::kTransfer)->get_Conversation(conversation.Out()), S_OK);
    ASSERT_TRUE(conversation);
    long id = 0;
    conversation->get_Id(&id);
    EXPECT_EQ(id, rows::kDialog);
    EXPECT_EQ(modeltest::TextOf(conversation.Get(), &IConversation::get_DisplayName), Answer(L"Alice"));
    EXPECT_EQ(modeltest::TextOf(conversation.Get(), &IConversation::get_Handle), Answer(L"alice"));

    winlib::ComPtr<IConversation> none;
    // A transfer without a convo_id still yields a conversation object with S_OK, and that
    // conversation's display name is empty.
    ASSERT_EQ(Transfer(rows::kBareTransfer)->get_Conversation(none.Out()), S_OK);
    EXPECT_EQ(modeltest::TextOf(none.Get(), &IConversation::get_DisplayName), Answer(L""));
    EXPECT_EQ(Transfer(rows::kTransfer)->get_Conversation(nullptr), E_POINTER);
}

}  // namespace
