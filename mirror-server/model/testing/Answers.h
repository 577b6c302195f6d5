#pragma once
#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "BStr.h"
#include "ComPtr.h"
#include "RelvabindLib.h"

// Small readers of what a member answered, for tables of cases.
namespace modeltest {

template <class I>
using TextMember = HRESULT (STDMETHODCALLTYPE I::*)(BSTR*);
template <class I, class T>
using ValueMember = HRESULT (STDMETHODCALLTYPE I::*)(T*);

// The object may be the class or the interface; the member names the
// interface.
template <class O, class I>
std::pair<HRESULT, std::wstring> TextOf(O* object, TextMember<I> member) {
    winlib::BStr text;
    const HRESULT hr = (static_cast<I*>(object)->*member)(text.Out());
    return {hr, text.Str()};
}

template <class O, class I, class T>
std::pair<HRESULT, long> NumberOf(O* object, ValueMember<I, T> member) {
    T value{};
    const HRESULT hr = (static_cast<I*>(object)->*member)(&value);
    return {hr, static_cast<long>(value)};
}

template <class O, class I>
std::pair<HRESULT, DATE> DateOf(O* object, ValueMember<I, DATE> member) {
    DATE value = -12345;
    const HRESULT hr = (static_cast<I*>(object)->*member)(&value);
    return {hr, value};
}

inline std::pair<HRESULT, std::wstring> Answer(const std::wstring& text) { return {S_OK, text}; }

inline long CountOf(IUserCollection* users) {
    long count = -1;
    if (!users || FAILED(users->get_Count(&count))) return -1;
    return count;
}

// The handles of the users, in collection order.
inline std::vector<std::wstring> HandlesOf(IUserCollection* users) {
    std::vector<std::wstring> handles;
    for (long i = 1; i <= CountOf(users); ++i) {
        winlib::ComPtr<IUser> user;
        if (FAILED(users->get_Item(i, user.Out()))) continue;
        winlib::BStr handle;
        user->get_Handle(handle.Out());
        handles.push_back(handle.Str());
    }
    return handles;
}

inline std::vector<std::wstring> Sorted(std::vector<std::wstring> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

// A date n seconds after the Unix epoch as the server hands it out.
constexpr DATE ServerDate(long long seconds) { return 25569.125 + static_cast<double>(seconds) / 86400.0; }

}  // namespace modeltest
