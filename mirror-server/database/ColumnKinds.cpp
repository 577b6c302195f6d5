/*
 * Turns one column's text from main.db into a Variant by its kind. Every kind except text reads
 * the leading integer of the text, and any unknown kind is read as an integer.
 */
#include "ColumnKinds.h"

#include "OleDate.h"
#include "Utf8SqlText.h"
#include "Utf8Text.h"

winlib::Variant ColumnValue(std::string_view text, long kind) {
    switch (kind) {
        case KindText: return winlib::Variant(std::wstring_view(DecodeUtf8(text)));
        case KindDate: {
            winlib::Variant date;
            date.vt = VT_DATE;
            date.date = UnixTimeToDate(LeadingInteger(text));
            return date;
        }
        case KindBool: return winlib::Variant::Bool(LeadingInteger(text) != 0);
        default: return winlib::Variant(static_cast<long>(LeadingInteger(text)));
    }
}
