/*
 * Builds the SQL text of one condition on a cached column and tests the same condition against
 * cached variants. ToSql writes the column, an operator and the value: numbers go in bare, and
 * everything else is converted to text and quoted. An InList condition writes a parenthesised list
 * of quoted texts instead. Matches orders values with VarCmp, while Equal and NotEqual go through
 * SameVariant, which also demands the same variant type. VariantTextUtf8 gives the UTF-8 form used
 * for list membership and for text values.
 */
#include "CDBCondition.h"

#include <algorithm>
#include <cstdio>

#include "Utf8SqlText.h"
#include "Utf8Text.h"

namespace {

HRESULT Compare(const VARIANT& left, const VARIANT& right) {
    // The VarCmp result is VARCMP_LT, VARCMP_EQ or VARCMP_GT, or VARCMP_NULL when a NULL takes
    // part, compared in the user's locale with no flags.
    return VarCmp(const_cast<VARIANT*>(&left), const_cast<VARIANT*>(&right), LOCALE_USER_DEFAULT, 0);
}

bool IsNull(const VARIANT& v) { return v.vt == VT_NULL; }

// A numeric variant in decimal digits (reals in the "C" form), or nothing.
bool NumberText(const VARIANT& value, std::string& text) {
    switch (value.vt) {
        case VT_I1: text = SqlNumber(value.cVal); return true;
        case VT_UI1: text = SqlNumber(value.bVal); return true;
        case VT_I2: text = SqlNumber(value.iVal); return true;
        case VT_UI2: text = SqlNumber(value.uiVal); return true;
        case VT_I4: text = SqlNumber(value.lVal); return true;
        case VT_UI4: text = SqlNumber(value.ulVal); return true;
        case VT_INT: text = SqlNumber(value.intVal); return true;
        case VT_UINT: text = SqlNumber(value.uintVal); return true;
        case VT_I8: text = SqlNumber(value.llVal); return true;
        case VT_UI8: text = std::to_string(value.ullVal); return true;
        case VT_R4:
        case VT_R8: {
            char buffer[40];
            // %.17g gives enough digits to read a double back unchanged, and a VT_R4 is widened to
            // double first. For example, 1.5 becomes "1.5".
            std::snprintf(buffer, sizeof buffer, "%.17g", value.vt == VT_R4 ? value.fltVal : value.dblVal);
            text = buffer;
            // A locale with a decimal comma must not change the SQL.
            std::replace(text.begin(), text.end(), ',', '.');
            return true;
        }
        // Any other type, VT_BOOL, VT_CY and VT_DECIMAL among them, takes the caller's quoted-text
        // path.
        default: return false;
    }
}

// Any other value as text, in the form the platform converts it to.
std::string ConvertedText(const VARIANT& value) {
    if (value.vt == VT_BSTR) return VariantTextUtf8(value);
    winlib::Variant text;
    // A value the platform cannot turn into a BSTR yields empty text, which the caller still
    // quotes.
    if (FAILED(VariantChangeType(&text, const_cast<VARIANT*>(&value), 0, VT_BSTR))) return {};
    return VariantTextUtf8(text);
}

}  // namespace

CDBCondition::CDBCondition(std::string column, long op, const VARIANT& value, long connector)
    : m_column(std::move(column)), m_op(op), m_value(value), m_connector(connector) {}

CDBCondition::CDBCondition(std::string column, std::span<const std::string> values)
    : m_column(std::move(column)), m_op(InList), m_connector(And), m_list(values) {}

void CDBCondition::ToSql(std::string& text) const {
    // Indexed by Operator, with Less at 0 through NotEqual at 5.
    static const char* const kOperators[] = {" < ", " > ", " = ", " <= ", " >= ", " != "};
    text += m_column;
    if (m_op == InList) {
        text += " in (";
        for (const std::string& item : m_list) text += " " + QuoteSqlText(item) + ",";
        // Drops the trailing comma, so an empty list stays "in ()".
        if (!m_list.empty()) text.pop_back();
        text += ")";
        return;
    }
    // An op outside Less..NotEqual, other than InList, writes " = ".
    text += m_op >= Less && m_op <= NotEqual ? kOperators[m_op] : " = ";
    std::string number;
    // Numbers go in bare and everything else is quoted, so O'Brien becomes 'O''Brien'.
    text += NumberText(m_value, number) ? number : QuoteSqlText(ConvertedText(m_value));
}

std::string CDBCondition::ToSql() const {
    std::string text;
    ToSql(text);
    return text;
}

bool CDBCondition::Matches(const VARIANT& value) const {
    switch (m_op) {
        case Less: return Compare(value, m_value) == VARCMP_LT;
        case Greater: return Compare(value, m_value) == VARCMP_GT;
        // Because these go through SameVariant, the text '5' never equals the integer 5, and NULL
        // equals NULL. The ordered operators use VarCmp instead.
        case Equal: return SameVariant(value, m_value);
        case LessOrEqual: return Compare(value, m_value) != VARCMP_GT;
        case GreaterOrEqual: return Compare(value, m_value) != VARCMP_LT;
        case NotEqual: return !SameVariant(value, m_value);
        case InList: {
            // Only a BSTR can be in the list. It is encoded to UTF-8 and matched byte for byte, so
            // case counts.
            if (value.vt != VT_BSTR) return false;
            const std::string text = VariantTextUtf8(value);
            return std::find(m_list.begin(), m_list.end(), text) != m_list.end();
        }
        default: return false;
    }
}

bool SameVariant(const VARIANT& left, const VARIANT& right) {
    // NULL is equal only to NULL, whatever the other value's type.
    if (IsNull(left) || IsNull(right)) return IsNull(left) && IsNull(right);
    return left.vt == right.vt && Compare(left, right) == VARCMP_EQ;
}

std::string VariantTextUtf8(const VARIANT& value) {
    // A null bstrVal reads as empty text, the same as a non-BSTR value.
    if (value.vt != VT_BSTR || !value.bstrVal) return {};
    return EncodeUtf8(std::wstring_view(value.bstrVal, SysStringLen(value.bstrVal)));
}
