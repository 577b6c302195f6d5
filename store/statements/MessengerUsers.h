#pragma once
#include <string>
#include <vector>

#include "RelvabindLib.h"

// Reading the messenger's user objects. A null object, and any failing
// call, throws _com_error (E_POINTER for the null object).

// Handle of every user, Item 1 to Count.
std::vector<std::wstring> UserCollectionToHandles(IUserCollection* users);
// DisplayName; when empty FullName; when empty Handle.
std::wstring GetUserDisplayName(IUser* user);
std::wstring GetUserHandle(IUser* user);
