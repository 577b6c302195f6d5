#pragma once
#include <string>

#include "RowCallbacks.h"

// Users as the viewer sees them: only authorised ones (isauthorized = 1)
// with a name. Vectors are cleared first.

// (name, display name or name, 0, 0), ordered by display name.
void SelectUserNames(NameRecordList& out);
// (name, display name or name, skype_id, 0), ordered by name descending.
void SelectUsers(NameRecordList& out);
// The user's skype_id as text; `out` unchanged when there is no such user.
void SelectUserIdTextByName(const std::wstring& name, std::wstring& out);
// "" when none.
std::wstring SelectUserDisplayName(const std::wstring& name);
