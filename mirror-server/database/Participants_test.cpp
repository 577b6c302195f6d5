/*
 * Checks the participant lookup and its helpers against a MirrorWorld main.db. It tests that
 * members of rank 7 are left out, that non-ASCII and quoted skypenames still match their contacts,
 * and that an unknown conversation yields false with an untouched result. It also tests that cache
 * selects decode UTF-8 text, and the edge cases of splitting and of variant conversion.
 */
#include "Participants.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "CDBCache2.h"
#include "MirrorWorld.h"
#include "Utf8SqlText.h"

namespace {

// Reads the "id" column's values as text and keeps their leading integer; sorting lets the tests
// compare ids whatever order the cache returns rows in.
std::vector<long> Ids(const ColumnValues& result) {
    std::vector<long> ids;
    if (const auto found = result.find("id"); found != result.end())
        for (const auto& value : found->second) ids.push_back(static_cast<long>(LeadingInteger(VariantTextUtf8(value))));
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

TEST(Participants, ContactIdsOfAConversationLeaveOutThoseWhoLeft) {
    MirrorWorld world;
    world.AddStandardRows();
    // A UTF-8 skypename and one with an apostrophe must pass through VariantsToUtf8 and the
    // skypename condition intact to be matched.
    world.Main().AddContact({.id = 5, .skypename = "J\xC3\xB6rg", .displayname = "J\xC3\xB6rg"});
    world.Main().AddContact({.id = 6, .skypename = "o'neil", .displayname = "O'Neil"});
    world.Main().AddConversation({.id = 3, .identity = "#kv.owner/$o'neil;5678", .type = 2});
    world.Main().AddParticipant({.convoId = 3, .identity = "kv.owner"});
    world.Main().AddParticipant({.convoId = 3, .identity = "J\xC3\xB6rg"});
    world.Main().AddParticipant({.convoId = 3, .identity = "o'neil"});
    // Bob's rank 7 marks him as having left, so only the other three participants' ids are
    // expected.
    world.Main().AddParticipant({.convoId = 3, .identity = "bob", .rank = 7, .lastLeavereason = 4});
    CDBCache2 cache(world.MainDbPathUtf8());

    ColumnValues result;
    ASSERT_TRUE(SelectParticipantContactIds(cache, winlib::Variant(3L), result));
    EXPECT_EQ(Ids(result), (std::vector<long>{1, 5, 6}));

    result.clear();
    ASSERT_TRUE(SelectParticipantContactIds(cache, winlib::Variant(2L), result));
    EXPECT_EQ(Ids(result), (std::vector<long>{1, 2, 3})) << "a phone number is no skypename";

    result.clear();
    EXPECT_FALSE(SelectParticipantContactIds(cache, winlib::Variant(99L), result));
    EXPECT_TRUE(result.empty());
}

// Texts from main.db are UTF-8 and come back as the same characters.
TEST(Participants, SelectDecodesTextsAsUtf8) {
    MirrorWorld world;
    world.AddStandardRows();
    world.Main().AddContact({.id = 5, .skypename = "j.doe", .displayname = "\xE0\xB8\x81 J\xC3\xB6rg"});
    CDBCache2 cache(world.MainDbPathUtf8());
    ColumnValues result;
    cache.Select({"displayname"}, "[main].[Contacts]", {CDBCondition("id", CDBCondition::Equal, winlib::Variant(5L))},
                 result);
    ASSERT_EQ(result.at("displayname").size(), 1u);
    EXPECT_STREQ(result.at("displayname")[0].bstrVal, L"\x0E01 J\x00F6rg");
}

TEST(Participants, SmallConversions) {
    EXPECT_EQ(SplitAtBlanks("bob carol dana"), (std::vector<std::string>{"bob", "carol", "dana"}));
    EXPECT_EQ(SplitAtBlanks("solo"), (std::vector<std::string>{"solo"}));
    // An empty text yields no pieces, since the last piece is only added when text remains.
    EXPECT_TRUE(SplitAtBlanks("").empty());
    const std::vector<winlib::Variant> values{winlib::Variant(std::wstring_view(L"J\x00F6rg")), winlib::Variant(5L)};
    // A non-text variant converts to the empty text.
    EXPECT_EQ(VariantsToUtf8(values), (std::vector<std::string>{"J\xC3\xB6rg", ""}));
}
