/*
 * Finds the contact ids of a conversation's current participants in two cache selects. The first
 * reads the Participants identities, leaving out rank 7; VariantsToUtf8 turns them into texts; the
 * second selects Contacts ids by those skypenames. SplitAtBlanks is a small text helper beside
 * them.
 */
#include "Participants.h"

#include "CDBCache2.h"
#include "CDBCondition.h"

bool SelectParticipantContactIds(CDBCache2& cache, const VARIANT& conversationId, ColumnValues& result) {
    constexpr long kRankLeft = 7;
    ColumnValues identities;
    cache.Select({"identity"}, "[main].[Participants]",
                 {CDBCondition("convo_id", CDBCondition::Equal, conversationId),
                  CDBCondition("rank", CDBCondition::NotEqual, winlib::Variant(kRankLeft))},
                 identities);
    const auto found = identities.find("identity");
    // With no participant rows, it returns false and never touches result.
    if (found == identities.end() || found->second.empty()) return false;
    const std::vector<std::string> names = VariantsToUtf8(found->second);
    // An identity that matches no skypename, such as a phone number, adds no id, yet true is still
    // returned.
    cache.Select({"id"}, "[main].[Contacts]", {CDBCondition("skypename", names)}, result);
    return true;
}

std::vector<std::string> SplitAtBlanks(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Adjacent blanks give an empty piece: "a  b" yields "a", "", "b".
    for (std::size_t blank; (blank = text.find(' ', start)) != std::string_view::npos; start = blank + 1) {
        pieces.emplace_back(text.substr(start, blank - start));
    }
    // A trailing blank or an empty text adds no last piece, since start has reached the end.
    if (start < text.size()) pieces.emplace_back(text.substr(start));
    return pieces;
}

std::vector<std::string> VariantsToUtf8(const std::vector<winlib::Variant>& values) {
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (const auto& value : values) texts.push_back(VariantTextUtf8(value));
    return texts;
}
