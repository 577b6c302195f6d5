#pragma once
#include <string>
#include <vector>

// Builds the simple select statements of DbConnection::Select from lists of
// columns, tables and condition texts.
class QueryText {
public:
    void Set(std::vector<std::string> columns, std::vector<std::string> tables, std::vector<std::string> conditions);

    // Appends "select <columns> from <tables> [where <conditions>] " to text;
    // nothing when there is no table. No columns select "*"; conditions are
    // joined with " and ".
    void Build(std::string& text) const;

private:
    std::vector<std::string> m_columns;
    std::vector<std::string> m_tables;
    std::vector<std::string> m_conditions;
};
