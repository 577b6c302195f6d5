#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

// Rows of a messenger main.db as a test writes them. Every field is one
// column; an empty optional writes NULL. Defaults are what real files hold
// for an ordinary row, names and links are left for the test to give.
// Columns not listed here can be set afterwards with MainDb::SetColumn.
namespace testsupport {

using OptText = std::optional<std::string>;
using OptInt = std::optional<std::int64_t>;

// Messages.timestamp__ms default: the message's timestamp in milliseconds.
inline constexpr std::int64_t kMsFromTimestamp = std::numeric_limits<std::int64_t>::min();

struct AccountRow {
    OptInt id{};  // empty: the next row id
    OptText skypename{};
    OptText fullname{};
    OptText displayname{};
    OptInt status = 7;  // 7 is online
    OptInt availability = 2;
    OptText moodText{};
};

struct ContactRow {
    OptInt id{};
    OptText skypename{};
    OptText pstnnumber{};
    OptText fullname{};
    OptText displayname{};
    OptText givenDisplayname{};
    // 1 for other contacts; the account's own row in version 70 files has NULL.
    OptInt isauthorized = 1;
    OptInt isblocked = 0;
    OptInt buddystatus = 3;
    OptInt availability = 1;
    OptInt type = 1;
    OptText country{};
    OptText city{};
    OptText moodText{};
    OptInt birthday{};
    OptInt gender{};
    OptInt lastonlineTimestamp{};
};

// Custom groups have type 10 and a custom_group_id; built-in groups have
// another type and no custom_group_id.
struct ContactGroupRow {
    OptInt id{};
    OptInt type = 10;
    OptInt customGroupId{};
    OptText givenDisplayname{};
    OptText members{};  // skypenames separated by single spaces
    OptInt nrofcontacts{};
};

// Dialogs: type 1, identity = the partner's skypename. Groups: type 2,
// identity such as "#owner/$partner;1234abcd" or "19:<hex>@thread.skype".
struct ConversationRow {
    OptInt id{};
    OptText identity{};
    OptInt type = 1;
    OptText displayname{};
    OptText givenDisplayname{};
    OptText dialogPartner{};
    OptText creator{};
    OptInt creationTimestamp{};
    OptInt lastActivityTimestamp{};
    OptInt inboxTimestamp{};
    OptInt myStatus = 1;
    OptInt isBookmarked = 0;
    OptText metaTopic{};
};

// Fixture convention for someone who left a group: rank 7 and a
// lastLeavereason.
struct ParticipantRow {
    OptInt id{};
    OptInt convoId{};
    OptText identity{};
    OptInt rank = 3;
    OptInt textStatus = 4;
    OptText adder{};
    OptInt lastLeavereason{};
};

struct ChatRow {
    OptInt id{};
    OptText name{};
    OptInt type{};
    OptText friendlyname{};
    OptText dialogPartner{};
    OptText adder{};
    OptText posters{};        // skypenames separated by single spaces
    OptText participants{};   // skypenames separated by single spaces
    OptText activemembers{};  // skypenames separated by single spaces
    OptInt convDbid{};
    OptInt timestamp{};
    OptInt activityTimestamp{};
    OptText topic{};
    OptInt myStatus{};
    OptInt isBookmarked = 0;
};

struct ChatMemberRow {
    OptInt id{};
    OptText chatname{};
    OptText identity{};
    OptInt role = 3;
    OptInt isActive = 1;
    OptText adder{};
};

// Type 61 is an ordinary text message; system and event messages (4, 10,
// 13, 50, 51, ...) often have a NULL or empty body. Row ids need not follow
// time: a later row may carry an older timestamp.
struct MessageRow {
    OptInt id{};
    OptInt convoId{};
    OptText chatname{};
    OptText author{};
    OptText fromDispname{};
    OptText dialogPartner{};
    OptInt timestamp = 1431715959;
    // Written only when the file has the column; kMsFromTimestamp gives
    // timestamp * 1000.
    OptInt timestampMs = kMsFromTimestamp;
    OptInt type = 61;
    OptInt chatmsgType = 3;
    OptInt chatmsgStatus = 2;
    OptInt sendingStatus{};
    OptInt consumptionStatus = 0;
    OptText bodyXml{};
    OptText editedBy{};
    OptInt editedTimestamp{};
    OptText identities{};
    OptText reason{};
    OptInt leavereason{};
    OptInt participantCount{};
    OptText callGuid{};
    OptInt remoteId{};
};

struct CallRow {
    OptInt id{};
    OptInt beginTimestamp{};
    OptInt startTimestamp{};
    OptText name{};
    OptText hostIdentity{};
    OptText topic{};
    OptInt type{};
    OptInt status{};
    OptInt failurereason{};
    OptInt duration{};
    OptInt isIncoming = 1;
    OptInt isConference = 0;
    OptInt isActive = 0;
    OptInt isUnseenMissed = 0;
    OptText partnerHandle{};
    OptText partnerDispname{};
    OptText pstnNumber{};
    OptInt convDbid{};
};

struct CallMemberRow {
    OptInt id{};
    OptInt callDbId{};
    OptText callName{};
    OptText identity{};
    OptText dispname{};
    OptInt type{};
    OptInt status{};
    OptInt failurereason{};
    OptInt callDuration{};
    OptInt startTimestamp{};
    OptInt creationTimestamp{};
    OptText pstnStatustext{};
    OptText pstnFeedback{};
    OptInt isConference = 0;
    OptText guid{};
};

// filesize and bytestransferred are TEXT columns in real files.
struct TransferRow {
    OptInt id{};
    OptInt type{};
    OptText partnerHandle{};
    OptText partnerDispname{};
    OptInt status{};
    OptInt failurereason{};
    OptInt starttime{};
    OptInt finishtime{};
    OptInt accepttime{};
    OptText filepath{};
    OptText filename{};
    OptText filesize{};
    OptText bytestransferred{};
    OptInt bytespersecond{};
    OptInt convoId{};
    OptInt chatmsgIndex{};
    OptInt parentId{};
};

}  // namespace testsupport
