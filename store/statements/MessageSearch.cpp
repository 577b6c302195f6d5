/*
 * Builds the condition that matches a search text in stored message bodies and runs it either as a
 * newest-first page with day marks or as a count. Bodies hold markup, so a text with quote,
 * ampersand or angle-bracket characters is matched both as typed and in entity form.
 */
#include "MessageSearch.h"

#include "LikePattern.h"
#include "MessageRows.h"
#include "MessageSelect.h"
#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "SqlText.h"

namespace {

// The messenger's markup form of the text.
std::wstring ToEntities(const std::wstring& text) {
    // Five characters become entities, the rest pass through: a<b gives a&lt;b.
    std::wstring encoded;
    for (wchar_t c : text) {
        switch (c) {
            case L'\'': encoded += L"&apos;"; break;
            case L'"': encoded += L"&quot;"; break;
            case L'&': encoded += L"&amp;"; break;
            case L'<': encoded += L"&lt;"; break;
            case L'>': encoded += L"&gt;"; break;
            default: encoded += c;
        }
    }
    return encoded;
}

// "%text%" with the like wildcards and the escape character itself escaped.
std::wstring ContainsPattern(const std::wstring& text) {
    return L"%" + EscapeLikeText(std::wstring_view(text)) + L"%";
}

std::wstring LikeClause(const std::wstring& text) {
    return L"mess.body like " + QuoteSqlText(ContainsPattern(text)) + L" escape " +
           QuoteSqlText(std::wstring(1, static_cast<wchar_t>(kLikeEscape)));
}

std::wstring SearchWhere(const std::vector<int>& ids, const std::wstring& text) {
    return L"mess.conv_id " + MakeIdCondition(ids) + L" and mess.isdeleted is null and " +
           MakeBodySearchCondition(text);
}

}  // namespace

std::wstring MakeBodySearchCondition(const std::wstring& text) {
    const std::wstring encoded = ToEntities(text);
    // Unchanged text needs one clause; otherwise either form matches, so R&D finds R&D or R&amp;D.
    if (encoded == text) return L"(" + LikeClause(text) + L")";
    return L"(" + LikeClause(text) + L" or " + LikeClause(encoded) + L")";
}

// With a page the results fill it and 0 is returned; with no page only the number of matches is
// returned.
int SearchMessages(const std::vector<int>& ids, const std::wstring& text, MessagePage* page) {
    if (page) {
        // Backward because rows come newest first, so day marks fall on each run's oldest row; no
        // limit clause is added.
        RunMessageQuery(kSearchSelect + SearchWhere(ids, text) + L" order by mess.skype_timestamp desc;", *page,
                        true);
        return 0;
    }
    int count = 0;
    // The inner joins count only messages whose conversation and sender rows exist.
    RunQuery(L"select count(*) from Messages mess inner join [Conversations] conv on conv.[skype_id] = "
             L"mess.[conv_id] inner join Users u on u.[skype_id] = mess.[sender_id] where " +
                 SearchWhere(ids, text) + L";",
             RowToInt, &count);
    return count;
}
