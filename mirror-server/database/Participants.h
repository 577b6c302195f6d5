#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "CDBTable.h"
#include "Variant.h"

class CDBCache2;

// The contact ids of a conversation's participants, leaving out those who
// left it (rank 7): fills result["id"] and returns whether any participant
// was found.
bool SelectParticipantContactIds(CDBCache2& cache, const VARIANT& conversationId, ColumnValues& result);

// The pieces of a text between single blanks, the piece after the last
// blank included.
std::vector<std::string> SplitAtBlanks(std::string_view text);

// Text variants as UTF-8 texts (other types give the empty text).
std::vector<std::string> VariantsToUtf8(const std::vector<winlib::Variant>& values);
