#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "HistoryCopySql.h"
#include "MessengerReadSignal.h"
#include "SyncPlan.h"

// The steps of one copy, in the order they run in its transaction. Each is
// left out alone when a part of main.db it reads cannot be read.
enum class CopyStep {
    Authorisation,
    PhoneNames,
    NewContacts,
    MissingContacts,
    RereadContacts,
    Messages,
    NewConversationRows,
    NewConversationMembers,
    RereadConversations,
    NewParticipants,
    MissingConversationMembers,
    MissingConversationRows,
    LackingAuthors,
    LackingMembers,
    LackingConversations,
    StillLacking,
};

// main.db's tables a step reads.
enum class MainTable { Contacts, Conversations, Participants, Messages };

struct CopyStepRow {
    CopyStep step;
    // What the user is told cannot be read when the step is left out;
    // nothing for a step that reads only the history.
    std::optional<messenger_read_signal::Part> part;
    std::vector<MainTable> tables;
};
const CopyStepRow& StepRow(CopyStep step);
const char* MainTableName(MainTable table);

// What a copy writes besides its plan: the rows the history lacks, and
// main.db's rows that can be read again (first < id <= last).
struct CopyExtras {
    history_sql::Lacking lacking;
    // Whether the history held conversations before the copy: then the
    // members of every conversation of a new message are looked at too.
    bool alsoTouched = false;
    std::vector<std::pair<std::int64_t, std::int64_t>> rereadContacts;
    std::vector<std::pair<std::int64_t, std::int64_t>> rereadConversations;
};

// The steps of a plan, leaving out those `skip` names. `statements` gets the
// text of each, `steps` its kind; the same inputs give the same kinds, so
// the texts can be made again (unreadable rows found) in place.
void MakeCopySteps(const SyncPlan& plan, const CopyExtras& extras, const std::string& keyColumn,
                   std::int64_t contactsMax, const std::vector<std::string>& excluded,
                   const history_sql::Unreadable& unreadable, const std::vector<CopyStep>& skip,
                   std::vector<std::string>& statements, std::vector<CopyStep>& steps);
