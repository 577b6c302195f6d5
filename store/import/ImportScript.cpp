#include "ImportScript.h"

#include "ScriptExecutor.h"
#include "SqlText.h"
#include "UnlistedAuthorsSql.h"
#include "Utf8Conversion.h"

namespace {

// " in(5,6,7)"; FormatDecimal keeps the ids free of any locale.
std::wstring IdCondition(const std::vector<int>& ids) {
    std::wstring condition = L" in(";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) condition += L',';
        condition += FormatDecimal(ids[i]);
    }
    return condition + L')';
}

}  // namespace

std::wstring MakeImportScript(const ImportBatch& batch) {
    const std::wstring ids = IdCondition(batch.conversationIds);
    // The messages the insert brings back, whoever wrote them; the delete
    // removes exactly their earlier copies, so nothing is lost that does not
    // return.
    const std::wstring messages =
        L"from skypedb.messages mess inner join skypedb.[conversations] conv on conv.[id] = mess.[convo_id]";
    // A conversation whose history the user switched off is known by its
    // identity, whether or not the history still has its row.
    const std::wstring where = L" where conv.[id]" + ids +
                               L" and mess.[body_xml] is not null and length(mess.[body_xml]) != 0 and not exists "
                               L"(select 1 from UsersAllowHistory off where off.[name] = conv.[identity] and "
                               L"off.[is_allowed] = 0)";
    // Attaching is not allowed inside a transaction; the transaction keeps a
    // failed insert from leaving its batch deleted (ExecuteScript reopens the
    // connection after a failure, which rolls it back).
    return L"attach database " + QuoteSqlText(batch.mainDbPath) + L" as skypedb; begin; " +
           Utf8ToUtf16(unlisted_authors::AddUsers(Utf16ToUtf8(messages + where))) +
           L" delete from messages where conv_id" + ids + L" and skype_id in (select mess.[id] " + messages + where +
           L"); insert into messages (body, conv_id, sender_id, skype_timestamp, skype_id, type, skype_date, "
           L"skype_time) select mess.[body_xml], mess.[convo_id], " + Utf8ToUtf16(unlisted_authors::kSenderId) +
           L", mess.[timestamp], mess.[id], conv.[type], cast((mess.[timestamp] / 86400) * 86400 as integer), "
           L"cast(mess.[timestamp] % 86400 as integer) " + messages +
           Utf8ToUtf16(unlisted_authors::kSenderContactJoin) + where + L"; commit; detach database skypedb;";
}

int ImportConversationsFromMainDb(const ImportBatch& batch) {
    if (batch.conversationIds.empty()) return 1;
    return ExecuteScript(MakeImportScript(batch));
}
