/*
 * Builds the SQL text of a period export's count and row statements. Both share one FROM and WHERE
 * clause, so the count covers exactly the rows the row statement returns.
 */
#include "PeriodQuery.h"

#include "NumberText.h"

namespace {

std::wstring Conditions(std::int64_t start, std::int64_t end, const std::vector<int>& ids) {
    std::wstring text = L" from [Messages] as mess inner join Users as u on mess.[sender_id] = u.[skype_id] "
                        L"where mess.[skype_timestamp] >=" + Int64ToText(start) +
                        L" and mess.[skype_timestamp] < " + Int64ToText(end);
    // One id is compared with "=", several go into an "in" list, and none adds no conversation
    // condition: {7} gives "=7", {7,9} gives "in (7,9)".
    if (ids.size() == 1) {
        text += L" and mess.[conv_id] =" + IntToText(ids.front());
    } else if (ids.size() > 1) {
        text += L" and mess.[conv_id] in (";
        for (size_t i = 0; i < ids.size(); ++i) {
            if (i) text += L',';
            text += IntToText(ids[i]);
        }
        text += L')';
    }
    return text + L" and mess.isdeleted is null";
}

}  // namespace

std::wstring PeriodCountQuery(std::int64_t start, std::int64_t end, const std::vector<int>& conversationIds) {
    return L"select count(*)" + Conditions(start, end, conversationIds);
}

std::wstring PeriodRowsQuery(std::int64_t start, std::int64_t end, const std::vector<int>& conversationIds) {
    // Column 1 is NULL only for integer times in [0, kPlainLocalTimeEnd]; otherwise it is
    // datetime's text, or '' where datetime gives NULL.
    return L"select mess.[skype_timestamp], case when typeof(mess.[skype_timestamp]) = 'integer' and "
           L"mess.[skype_timestamp] between 0 and " + Int64ToText(kPlainLocalTimeEnd) +
           L" then null else coalesce(datetime(mess.[skype_timestamp], 'unixepoch', 'localtime'), '') end, "
           L"u.[displayname], mess.[body]" +
           Conditions(start, end, conversationIds) + L" order by mess.[skype_timestamp], mess.[id]";
}
