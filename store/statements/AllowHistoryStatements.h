#pragma once
#include <string>

#include "RowCallbacks.h"

// The per-conversation history permission (UsersAllowHistory, keyed by
// conversation identity).

// Insert form adds the identity (changing nothing when it is there); update
// form changes its flag (nothing when it is not there).
void SaveUserAllowHistory(const std::wstring& identity, bool allowed, bool insert);

// The identities whose history is not kept; appended to `out`.
void SelectUsersByAllowHistory(TextList& out);
