#pragma once
#include <string>
#include <vector>

#include "MessageRecord.h"

// The condition that finds `text` inside a stored body: the user's text
// taken literally ("%" and "_" are no wildcards), ASCII letters in either
// case, and the characters the messenger stores as entities (' " & < >)
// also in their entity form, so "I'm" finds "I&apos;m".
std::wstring MakeBodySearchCondition(const std::wstring& text);

// With a page: every non-deleted message of the conversations (empty list:
// all) whose body holds the text, newest first, day-marked; returns 0.
// Without one: how many there are (0 when the statement fails).
int SearchMessages(const std::vector<int>& ids, const std::wstring& text, MessagePage* page);
