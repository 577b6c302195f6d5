/*
 * Builds a test cache of four tables over main.db, each with its columns and kinds, and attaches
 * watches that record into a ChangeLog. Each watch gets its own recording callback from
 * log.Callback under the column's name, with its own copy of hook. The message table also gets the
 * ISpecificEvent, which may be null. MessageTable hands back the message table as its derived
 * type.
 */
#include "AccountCache.h"

std::unique_ptr<CDBCache2> MakeAccountCache(const std::string& mainDbPath, ChangeLog& log, ISpecificEvent* events,
                                            std::function<void(const ChangeReport&)> hook) {
    auto cache = std::make_unique<CDBCache2>(mainDbPath);
    // Every watch passes this same cache address as AddCallback's first argument.
    const void* target = cache.get();
    // Captures by reference, which holds because the lambda is used only while this function runs.
    auto watch = [&](CDBTable& table, const std::string& column, long eventNumber, bool notifyNewRows) {
        table.AddCallback(target, log.Callback(column, hook), eventNumber, column, notifyNewRows);
    };

    auto accounts = std::make_unique<CDBTable>("[main].[Accounts]");
    accounts->AddColumn("id", KindInteger);
    accounts->AddColumn("status", KindInteger);
    // Only the accounts watch passes true for notifyNewRows.
    watch(*accounts, "status", 7, true);
    cache->AddTable(std::move(accounts));

    auto messages = std::make_unique<CDBTableMessage>();
    // The first element's std::pair{...} fixes the list's element type; the braced entries after
    // it convert to that type.
    for (auto [column, kind] : {std::pair{"id", KindInteger}, {"timestamp", KindDate}, {"author", KindText},
                                {"from_dispname", KindText}, {"type", KindInteger}, {"chatmsg_type", KindInteger},
                                {"chatmsg_status", KindInteger}, {"body_xml", KindText}, {"chatname", KindText},
                                {"edited_by", KindText}, {"edited_timestamp", KindDate}, {"convo_id", KindInteger}})
        messages->AddColumn(column, kind);
    watch(*messages, "chatmsg_status", 11, false);
    messages->SetSpecificEvent(events);
    cache->AddTable(std::move(messages));

    auto conversations = std::make_unique<CDBTable>("[main].[Conversations]");
    for (auto [column, kind] : {std::pair{"id", KindInteger}, {"type", KindInteger}, {"identity", KindText},
                                {"displayname", KindText}})
        conversations->AddColumn(column, kind);
    watch(*conversations, "displayname", 37, false);
    cache->AddTable(std::move(conversations));

    auto groups = std::make_unique<CDBTable>("[main].[ContactGroups]");
    for (auto [column, kind] : {std::pair{"id", KindInteger}, {"type", KindInteger}, {"given_displayname", KindText},
                                {"members", KindText}})
        groups->AddColumn(column, kind);
    watch(*groups, "given_displayname", 20, false);
    watch(*groups, "members", 18, false);
    cache->AddTable(std::move(groups));
    return cache;
}

CDBTableMessage& MessageTable(CDBCache2& cache) {
    // The cast relies on the table under kMessagesTable being the CDBTableMessage that
    // MakeAccountCache adds.
    return static_cast<CDBTableMessage&>(*cache.Table(CDBCache2::kMessagesTable));
}
