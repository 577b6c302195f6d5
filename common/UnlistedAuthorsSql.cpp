/*
 * Builds the SQL that adds one history user with a negative id for each author of the chosen
 * messages who has no contact row and no such user yet.
 */
#include "UnlistedAuthorsSql.h"

namespace unlisted_authors {

std::string AddUsers(const std::string& chosenMessages) {
    // One row per author; the bare columns come from the author's newest
    // message (the row max() picks).
    const std::string authors =
        "select coalesce(mess.[author], '') name, coalesce((select nullif(acc.[fullname], '') from "
        "skypeDb.Accounts acc where acc.[skypename] = mess.[author] limit 1), nullif(mess.[from_dispname], ''), "
        "mess.[author]) displayname, max(mess.[id]) " +
        chosenMessages +
        " and not exists (select 1 from skypeDb.Contacts contact where contact.[skypename] = mess.[author]) "
        "group by coalesce(mess.[author], '')";
    // Ids start below min(0, lowest skype_id) and row_number subtracts 1, 2, ... in name order:
    // with lowest id 5 and two new authors they get -1 and -2; with lowest -3 they get -4 and -5.
    // On an empty table ifnull gives 0, so numbering starts at -1.
    return "insert into [main].[Users] (skype_id, displayname, name, isauthorized) "
           "select (select min(0, ifnull(min(skype_id), 0)) from [main].[Users]) - "
           "row_number() over (order by author.name), author.displayname, author.name, null from (" +
           authors +
           ") author where not exists (select 1 from [main].[Users] known where known.[name] = author.name "
           "and known.[skype_id] < 0);";
}

}  // namespace unlisted_authors
