#pragma once
#include <windows.h>
#include <oleauto.h>

#include <span>
#include <string>

#include "Variant.h"

// One condition of a query on a cached messenger table.
class CDBCondition {
public:
    enum Operator : long { Less = 0, Greater = 1, Equal = 2, LessOrEqual = 3, GreaterOrEqual = 4, NotEqual = 5, InList = 6 };
    enum Connector : long { And = 0, Or = 1 };

    CDBCondition(std::string column, long op, const VARIANT& value, long connector = And);
    // Membership in a list of UTF-8 texts; the list is borrowed and must
    // outlive the condition.
    CDBCondition(std::string column, std::span<const std::string> values);

    // Appends the condition as SQL to text: values go in as numbers or as
    // quoted literals, never as raw text.
    void ToSql(std::string& text) const;
    std::string ToSql() const;

    // The condition tested against one cached value.
    bool Matches(const VARIANT& value) const;

    const std::string& Column() const { return m_column; }
    long Op() const { return m_op; }
    long ConnectorToNext() const { return m_connector; }
    const winlib::Variant& Value() const { return m_value; }

private:
    std::string m_column;
    long m_op;
    winlib::Variant m_value;
    long m_connector;
    std::span<const std::string> m_list;
};

// Variant comparison as the cache uses it: equal when both are NULL, or
// when both have the same type and compare equal in the user's locale.
bool SameVariant(const VARIANT& left, const VARIANT& right);

// A BSTR variant's text as UTF-8; empty for any other type.
std::string VariantTextUtf8(const VARIANT& value);
