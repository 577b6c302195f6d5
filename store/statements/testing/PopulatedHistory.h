#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "MessageKey.h"

// One populated history database (schema 18) shared by the statement tests,
// and small helpers around it. Times are chosen for the zone Europe/Berlin
// (CET, summer time CEST from 2024-03-31 01:00 UTC to 2024-10-27 01:00 UTC).
//
// Users (skype_id name "display" isauthorized):
//   1 me "Me Myself" 1; 2 alice "Alice" 1; 3 bob "Bob O'Brien" 1;
//   4 carol NULL 1; 5 mallory "Mallory" NULL; 6 trent "Trent" 0;
//   7 "" "Nameless" 1.
// Conversations (skype_id identity "display" type date), with members:
//   10 alice "Alice" 1 1000             me, alice
//   11 bob "Bob O'Brien" 1 2000          me, bob
//   12 #me/$alice;d'art "Art d'Eco" 2 3000   me, alice, bob, carol
//   13 mallory "Mallory" 1 500           me, mallory
//   14 carol "" 1 0                      me, carol
// Messages (120; skype_id rises with time within a conversation):
//   10: 1001-1060, every 6 h from 2024-03-28 00:00 UTC (local hours 1, 7,
//       13, 19 in winter, 2, 8, 14, 20 in summer: local day = UTC day),
//       across the spring change; 1011 and 1060 deleted.
//   11: 2001-2030, daily at 12:00 UTC from 2024-01-10 (to 2024-02-08),
//       bodies for search (see kSearchBodies); 2030 deleted.
//   12: 3001-3020, nights of 2024-07-01 to 07-10: 23:30 and 00:30 local
//       (21:30 and 22:30 UTC of the same UTC day).
//   13: 4001-4005, 2024-05-01 daily at 10:00 UTC, all deleted.
//   14: 5001-5005, every 2 h from 2024-10-26 22:00 UTC (all on the local
//       27 October, across the autumn change); 5003 and 5005 deleted.
// Bookmarks: 1005 "first bookmark". UsersAllowHistory: alice 1, bob 0.
namespace statementstest {

struct FixtureMessage {
    int skypeId;
    int conversationId;
    int senderId;
    std::int64_t timestamp;
    std::wstring body;
    bool deleted;
};

// Every message of the fixture, in insertion order.
const std::vector<FixtureMessage>& FixtureMessages();
// The key of a fixture message (its row id is its place in FixtureMessages,
// counted from 1, as they are written in that order); throws for an unknown
// id.
MessageKey FixtureKey(int skypeId);

// Creates the database at `path`.
void CreatePopulatedHistory(const std::wstring& path);

inline constexpr std::int64_t kHour = 3600;
inline constexpr std::int64_t kDay = 86400;
// 2024-03-28 00:00 UTC, the first message of conversation 10.
inline constexpr std::int64_t kAliceStart = 1711584000;
// 2024-01-10 12:00 UTC, the first message of conversation 11.
inline constexpr std::int64_t kBobStart = 1704888000;
// 2024-07-01 21:30 UTC (23:30 local), the first message of conversation 12.
inline constexpr std::int64_t kGroupStart = 1719869400;
// 2024-05-01 10:00 UTC.
inline constexpr std::int64_t kMalloryStart = 1714557600;
// 2024-10-26 22:00 UTC (00:00 local on the 27th).
inline constexpr std::int64_t kCarolStart = 1729980000;

}  // namespace statementstest
