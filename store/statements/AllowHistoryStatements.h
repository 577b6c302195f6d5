#pragma once
#include <string>

#include "RowCallbacks.h"

// The per-conversation history permission (UsersAllowHistory, keyed by
// conversation identity).

// Insert form adds the identity (changing nothing when it is there); update
// form sets its flag, adding the identity when it is not there (an identity
// without a row is allowed: the program writes no rows of its own). Returns
// 0 when written (an insert for an identity already there included), else
// the code of the statement that failed.
int SaveUserAllowHistory(const std::wstring& identity, bool allowed, bool insert);

// The identities whose history is not kept; appended to `out`.
void SelectUsersByAllowHistory(TextList& out);
