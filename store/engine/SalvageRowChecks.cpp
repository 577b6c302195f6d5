#include "SalvageRowChecks.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Bracketed(const std::string& name) { return "[" + name + "]"; }

// A message's author: a contact by main.db's id, the same in every file
// (the mirror's refill brings back a contact whose row was lost); an author
// who is no contact (a negative id) only through the kept file's own Users
// row, since the same negative id names someone else in another file.
std::string NamedSender() {
    return std::string("(s.[sender_id] > 0 or exists (select 1 from ") + kSalvagedAuthors +
           " a where a.kept_id = s.[sender_id]))";
}

std::vector<SalvagedTable> MakeTables() {
    return {
        // First, so that the mirror, let go once the exclusions and deletion
        // marks are in, copies nothing the user excluded.
        // A conversation's identity, allowed (1) or not (0).
        {"UsersAllowHistory",
         SameRow::Choice,
         {"name", "is_allowed"},
         {{"is_allowed", "s.[is_allowed] in (0, 1)"}},
         "",
         "",
         "name",
         "is_allowed"},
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
        // 1970 has a negative time of day), in a conversation of main.db (a
        // positive id: one whose row was lost comes back with the mirror's
        // refill; one the user cleared has no row, its messages marked) and
        // by an author the history names; a deletion only ever marks it
        // with 1.
        {"Messages",
         SameRow::SkypeId,
         {"skype_id", "conv_id", "sender_id", "skype_timestamp", "skype_date", "skype_time", "body"},
         {
             {"skype_id", "s.[skype_id] > 0"},
             {"body", "length(s.[body]) > 0"},
             {"skype_date", "s.[skype_date] = s.[skype_timestamp] / 86400 * 86400"},
             {"skype_time", "s.[skype_time] = s.[skype_timestamp] % 86400"},
             {"conv_id", "s.[conv_id] > 0"},
             {"sender_id", NamedSender()},
             {"isdeleted", "(s.[isdeleted] is null or s.[isdeleted] = 1)"},
         },
         "sender_id",
         "isdeleted"},
        // A bookmark is a message's id with the text the user gave it.
        {"Bookmarks", SameRow::Choice, {"message_id", "body"}, {}, "", "", "message_id", "body"},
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

namespace {

// The condition that `s`'s value of `column` has the storage its column
// gives; NULL passes unless `required`. Empty: any value passes.
std::string StorageCheck(const SalvagedColumn& column, bool required) {
    const std::string value = "typeof(s." + Bracketed(column.name) + ")";
    switch (column.storage) {
        case Storage::Integer: return value + (required ? " = 'integer'" : " in ('integer', 'null')");
        case Storage::Text: return value + (required ? " = 'text'" : " in ('text', 'null')");
        case Storage::Real:
            return value + (required ? " in ('real', 'integer')" : " in ('real', 'integer', 'null')");
        case Storage::Any: return required ? value + " <> 'null'" : "";
    }
    return "";
}

bool HasColumn(const std::vector<SalvagedColumn>& columns, const std::string& name) {
    return !name.empty() && std::any_of(columns.begin(), columns.end(),
                                        [&name](const SalvagedColumn& c) { return c.name == name; });
}

}  // namespace

std::string RowCheck(const SalvagedTable& table, const std::vector<SalvagedColumn>& columns) {
    std::string condition;
    const auto add = [&condition](const std::string& part) {
        if (!part.empty()) condition += (condition.empty() ? "" : " and ") + part;
    };
    for (const SalvagedColumn& column : columns) add(StorageCheck(column, IsIn(table.required, column.name)));
    // Each rule is read together with the type checks above: a value of
    // another type fails the row whatever the rule says of it.
    for (const ValueRule& rule : table.values)
        if (HasColumn(columns, rule.column)) add(rule.condition);
    return condition.empty() ? "1" : condition;
}

std::string MarkedDeleted(const SalvagedTable& table, const std::vector<SalvagedColumn>& columns) {
    if (!HasColumn(columns, table.deletionMark) || !HasColumn(columns, "skype_id")) return "";
    return "(typeof(s.[skype_id]) = 'integer' and s.[skype_id] > 0 and s." + Bracketed(table.deletionMark) +
           " is 1)";
}

std::string MarkedRowValue(const SalvagedTable& table, const SalvagedColumn& column) {
    const std::string value = "s." + Bracketed(column.name);
    if (column.name == table.deletionMark) return "1";
    if (column.name == table.userColumn) {
        // A contact as it is; an author who is no contact only where the
        // kept file's own row named them.
        return "(case when typeof(" + value + ") = 'integer' and " + value + " > 0 then " + value +
               " else (select a.fresh_id from " + kSalvagedAuthors + " a where a.kept_id = " + value + ") end)";
    }
    const std::string stored = StorageCheck(column, false);
    return stored.empty() ? value : "(case when " + stored + " then " + value + " end)";
}
