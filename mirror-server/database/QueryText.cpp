#include "QueryText.h"

namespace {

void AppendJoined(std::string& text, const std::vector<std::string>& items, const char* separator) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += separator;
        text += items[i];
    }
    text += ' ';
}

}  // namespace

void QueryText::Set(std::vector<std::string> columns, std::vector<std::string> tables,
                    std::vector<std::string> conditions) {
    m_columns = std::move(columns);
    m_tables = std::move(tables);
    m_conditions = std::move(conditions);
}

void QueryText::Build(std::string& text) const {
    if (m_tables.empty()) return;
    text += "select ";
    if (m_columns.empty()) {
        text += "* ";
    } else {
        AppendJoined(text, m_columns, ", ");
    }
    text += "from ";
    AppendJoined(text, m_tables, ", ");
    if (!m_conditions.empty()) {
        text += "where ";
        AppendJoined(text, m_conditions, " and ");
    }
}
