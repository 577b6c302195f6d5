/*
 * Reads the messenger's user objects through their COM getters, turning a null object or any
 * failed call into a thrown _com_error by way of RequireCom and CheckCom.
 */
#include "MessengerUsers.h"

#include "BStr.h"
#include "ComErrors.h"
#include "ComPtr.h"

namespace {

// RequireCom rejects a null user before the member-function pointer is called through it.
std::wstring ReadText(IUser* user, HRESULT (STDMETHODCALLTYPE IUser::*getter)(BSTR*)) {
    winlib::BStr text;
    CheckCom((RequireCom(user)->*getter)(text.Out()));
    return text.Str();
}

}  // namespace

std::vector<std::wstring> UserCollectionToHandles(IUserCollection* users) {
    RequireCom(users);
    long count = 0;
    CheckCom(users->get_Count(&count));
    std::vector<std::wstring> handles;
    // The collection is 1-based, so Item runs from 1 to Count inclusive, and a Count of 0 gives an
    // empty list.
    for (long index = 1; index <= count; ++index) {
        winlib::ComPtr<IUser> user;
        CheckCom(users->get_Item(index, user.Out()));
        handles.push_back(GetUserHandle(user.Get()));
    }
    return handles;
}

std::wstring GetUserDisplayName(IUser* user) {
    std::wstring name = ReadText(user, &IUser::get_DisplayName);
    // Each empty result falls through, so a user with neither a display name nor a full name shows
    // its handle.
    if (name.empty()) name = ReadText(user, &IUser::get_FullName);
    if (name.empty()) name = ReadText(user, &IUser::get_Handle);
    return name;
}

std::wstring GetUserHandle(IUser* user) { return ReadText(user, &IUser::get_Handle); }
