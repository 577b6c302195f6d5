#include "DecodeXmlEntities.h"

#include <array>
#include <optional>
#include <string_view>

namespace {

struct Entity {
    std::wstring_view text;
    wchar_t character;
};

// A constant table: initialised before any thread can read it.
constexpr std::array<Entity, 5> kEntities{{
    {L"&amp;", L'&'},
    {L"&lt;", L'<'},
    {L"&gt;", L'>'},
    {L"&quot;", L'"'},
    {L"&apos;", L'\''},
}};

std::optional<wchar_t> LookUpEntity(std::wstring_view candidate) {
    for (const Entity& entity : kEntities) {
        if (entity.text == candidate) {
            return entity.character;
        }
    }
    return std::nullopt;
}

}  // namespace

void DecodeXmlEntities(std::wstring& text) {
    constexpr std::size_t kNoMark = std::wstring::npos;
    // Built into a second string so that long texts full of entities stay
    // linear instead of shifting the tail on every replacement.
    std::wstring decoded;
    decoded.reserve(text.size());
    std::size_t mark = kNoMark;  // index in `decoded` of the last pending "&"
    for (const wchar_t c : text) {
        decoded.push_back(c);
        if (c == L'&') {
            mark = decoded.size() - 1;
        } else if (c == L';') {
            if (mark != kNoMark) {
                const std::wstring_view candidate(decoded.data() + mark, decoded.size() - mark);
                if (const auto character = LookUpEntity(candidate)) {
                    decoded.resize(mark);
                    decoded.push_back(*character);
                }
            }
            mark = kNoMark;
        }
    }
    text = std::move(decoded);
}
