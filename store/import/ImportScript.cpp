#include "ImportScript.h"

#include "ScriptExecutor.h"
#include "SqlText.h"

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
    // The messages the insert brings back; the delete removes exactly their
    // earlier copies, so nothing is lost that does not return.
    const std::wstring source =
        L"skypedb.messages mess inner join skypedb.contacts sender on sender.[skypename] = mess.[author] "
        L"inner join skypedb.[conversations] conv on conv.[id] = mess.[convo_id] and conv.[id]" + ids +
        L" and mess.[body_xml] is not null and length(mess.[body_xml]) != 0";
    // Attaching is not allowed inside a transaction; the transaction keeps a
    // failed insert from leaving its batch deleted (ExecuteScript reopens the
    // connection after a failure, which rolls it back).
    return L"attach database " + QuoteSqlText(batch.mainDbPath) + L" as skypedb; begin; "
           L"delete from messages where conv_id" + ids + L" and skype_id in (select mess.[id] from " + source +
           L"); insert into messages (body, conv_id, sender_id, skype_timestamp, skype_id, type, skype_date, "
           L"skype_time) select mess.[body_xml], mess.[convo_id], sender.[id], mess.[timestamp], mess.[id], "
           L"conv.[type], cast((mess.[timestamp] / 86400) * 86400 as integer), "
           L"cast(mess.[timestamp] % 86400 as integer) from " + source +
           L"; commit; detach database skypedb;";
}

int ImportConversationsFromMainDb(const ImportBatch& batch) {
    if (batch.conversationIds.empty()) return 1;
    return ExecuteScript(MakeImportScript(batch));
}
