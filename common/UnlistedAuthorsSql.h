#pragma once
#include <string>

// Messages of main.db (attached to the history connection as skypeDb) whose
// author has no contact row: the account's own messages in files that do
// not list the owner among the contacts, and messages of people who are no
// contact. Both writers of the history (the mirror and the import) keep
// them under a history user of their own, so every reader that joins a
// message to its sender shows them like any other.
//
// Such users have negative ids, below every id the history holds: main.db's
// contact ids are positive, so a contact that appears later keeps its own
// id, and the mirror, which finds new contacts above the highest user id it
// holds, is not disturbed. The owner is named after the account
// (Accounts.skypename, fullname); anyone else after the newest of their
// messages (Messages.author, from_dispname).
namespace unlisted_authors {

// Adds such a user for every author of the chosen messages (a "from ...
// where ..." text over skypeDb.Messages as mess) who has neither a contact
// row in main.db nor such a user in the history yet. Running it again adds
// nothing.
std::string AddUsers(const std::string& chosenMessages);

// The join that finds a message's contact; the contact may be missing.
inline constexpr char kSenderContactJoin[] =
    " left join skypeDb.Contacts sender on sender.[skypename] = mess.[author]";

// The history user of a message of the chosen ones: its author's contact id,
// else the id of the user AddUsers made for the author.
inline constexpr char kSenderId[] =
    "coalesce(sender.[id], (select max(unlisted.[skype_id]) from [main].[Users] unlisted "
    "where unlisted.[name] = coalesce(mess.[author], '') and unlisted.[skype_id] < 0))";

}  // namespace unlisted_authors
