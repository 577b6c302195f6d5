#include "SalvageRowChecks.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Bracketed(const std::string& name) { return "[" + name + "]"; }

// A message's author: an author who is no contact (a negative id) only
// through the kept file's own Users row, since the same negative id names
// someone else in another file; a contact (main.db's id, the same in every
// file) by a row of either file, all in the fresh history by now.
std::string NamedSender() {
    return std::string("(case when s.[sender_id] < 0 then exists (select 1 from ") + kSalvagedAuthors +
           " a where a.kept_id = s.[sender_id]) else exists (select 1 from main.[Users] u where u.[skype_id] = "
           "s.[sender_id]) end)";
}

std::vector<SalvagedTable> MakeTables() {
    return {
        // The mirror writes contacts under main.db's ids, positive, and
        // authors who are no contact under negative ids with a name.
        {"Users",
         SameRow::Identity,
         {"skype_id"},
         {{"skype_id", "s.[skype_id] <> 0"}, {"name", "(s.[skype_id] > 0 or typeof(s.[name]) = 'text')"}},
         "",
         ""},
        // main.db's conversations, with a date of "0" where it has none.
        {"Conversations",
         SameRow::SkypeId,
         {"skype_id", "identity", "date"},
         {{"skype_id", "s.[skype_id] > 0"}},
         "",
         ""},
        // Members are contacts of a conversation of main.db.
        {"ConversationsToUsers",
         SameRow::UniqueKey,
         {"user_id", "convo_id"},
         {{"user_id", "s.[user_id] > 0"}, {"convo_id", "s.[convo_id] > 0"}},
         "user_id",
         ""},
        // The mirror's copy and the import write a message of main.db (a
        // positive id) with a body only when it has text, its day and time
        // of day from its time by SQLite's own arithmetic (so a time before
        // 1970 has a negative time of day), in a conversation and by an
        // author the history names; a deletion only ever marks it with 1.
        // Clearing a conversation deletes its row and keeps its messages
        // marked, so that they are not copied again: those name no
        // conversation.
        {"Messages",
         SameRow::SkypeId,
         {"skype_id", "conv_id", "sender_id", "skype_timestamp", "skype_date", "skype_time", "body"},
         {
             {"skype_id", "s.[skype_id] > 0"},
             {"body", "length(s.[body]) > 0"},
             {"skype_date", "s.[skype_date] = s.[skype_timestamp] / 86400 * 86400"},
             {"skype_time", "s.[skype_time] = s.[skype_timestamp] % 86400"},
             {"conv_id", "exists (select 1 from main.[Conversations] c where c.[skype_id] = s.[conv_id])", true},
             {"sender_id", NamedSender()},
             {"isdeleted", "(s.[isdeleted] is null or s.[isdeleted] = 1)"},
         },
         "sender_id",
         "isdeleted"},
        // A bookmark is a message's id with the text the user gave it.
        {"Bookmarks", SameRow::UniqueKey, {"message_id", "body"}, {}, "", ""},
        // A conversation's identity, allowed (1) or not (0).
        {"UsersAllowHistory",
         SameRow::UniqueKey,
         {"name", "is_allowed"},
         {{"is_allowed", "s.[is_allowed] in (0, 1)"}},
         "",
         ""},
    };
}

bool IsIn(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& listed : names)
        if (listed == name) return true;
    return false;
}

}  // namespace

Storage StorageOf(std::string declared) {
    for (char& c : declared) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    const auto has = [&declared](const char* part) { return declared.find(part) != std::string::npos; };
    if (has("INT")) return Storage::Integer;
    if (has("CHAR") || has("CLOB") || has("TEXT")) return Storage::Text;
    if (has("REAL") || has("FLOA") || has("DOUB")) return Storage::Real;
    return Storage::Any;
}

const std::vector<SalvagedTable>& SalvagedTables() {
    static const std::vector<SalvagedTable> tables = MakeTables();
    return tables;
}

std::string RowCheck(const SalvagedTable& table, const std::vector<SalvagedColumn>& columns) {
    std::string condition;
    const auto add = [&condition](const std::string& part) { condition += (condition.empty() ? "" : " and ") + part; };
    for (const SalvagedColumn& column : columns) {
        const std::string value = "typeof(s." + Bracketed(column.name) + ")";
        const bool required = IsIn(table.required, column.name);
        switch (column.storage) {
            case Storage::Integer: add(value + (required ? " = 'integer'" : " in ('integer', 'null')")); break;
            case Storage::Text: add(value + (required ? " = 'text'" : " in ('text', 'null')")); break;
            case Storage::Real:
                add(value + (required ? " in ('real', 'integer')" : " in ('real', 'integer', 'null')"));
                break;
            case Storage::Any:
                if (required) add(value + " <> 'null'");
                break;
        }
    }
    // Each rule is read together with the type checks above: a value of
    // another type fails the row whatever the rule says of it.
    const bool marked = !table.deletionMark.empty() &&
                        std::any_of(columns.begin(), columns.end(),
                                    [&table](const SalvagedColumn& c) { return c.name == table.deletionMark; });
    for (const ValueRule& rule : table.values)
        for (const SalvagedColumn& column : columns)
            if (column.name == rule.column)
                add(rule.passesWhenDeleted && marked
                        ? "(s." + Bracketed(table.deletionMark) + " is 1 or " + rule.condition + ")"
                        : rule.condition);
    return condition.empty() ? "1" : condition;
}
