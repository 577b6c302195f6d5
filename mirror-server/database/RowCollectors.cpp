#include "RowCollectors.h"

int RowsCollector(void* data, int columns, char** values, char**) {
    auto& rows = *static_cast<DbRows*>(data);
    DbRow& row = rows.emplace_back();
    row.reserve(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) row.emplace_back(values[i] ? values[i] : "");
    return 0;
}

int ScalarCollector(void* data, int columns, char** values, char**) {
    auto& text = *static_cast<std::string*>(data);
    text = columns > 0 && values[0] ? values[0] : "0";
    return 0;
}

int ListCollector(void* data, int columns, char** values, char**) {
    auto& list = *static_cast<std::vector<std::string>*>(data);
    for (int i = 0; i < columns; ++i) {
        if (values[i]) list.emplace_back(values[i]);
    }
    return 0;
}
