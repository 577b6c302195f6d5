/*
 * Builds the statement texts of one copy from a SyncPlan and CopyExtras, in the fixed order of
 * CopyStep. It also keeps a table of which messenger part and which main.db tables each step
 * reads. MakeCopySteps fills statements and steps in parallel, so entry i of one belongs to entry
 * i of the other. Callers use StepRow and MainTableName to learn what a step reads and to name
 * those tables.
 */
#include "CopySteps.h"

#include <algorithm>

#include "CopyFaults.h"

namespace {

using messenger_read_signal::Part;

// StepRow dereferences whatever it finds, so every CopyStep must have a row here. StillLacking
// alone has no part and no tables.
const CopyStepRow kSteps[] = {
    {CopyStep::Authorisation, Part::Contacts, {MainTable::Contacts}},
    {CopyStep::PhoneNames, Part::Contacts, {MainTable::Contacts}},
    {CopyStep::NewContacts, Part::Contacts, {MainTable::Contacts}},
    {CopyStep::MissingContacts, Part::Contacts, {MainTable::Contacts}},
    {CopyStep::RereadContacts, Part::Contacts, {MainTable::Contacts}},
    {CopyStep::Messages, Part::Messages, {MainTable::Messages, MainTable::Conversations, MainTable::Contacts}},
    {CopyStep::NewConversationRows, Part::Conversations, {MainTable::Conversations}},
    {CopyStep::NewConversationMembers, Part::Members, {MainTable::Participants, MainTable::Contacts}},
    {CopyStep::RereadConversations, Part::Conversations, {MainTable::Conversations}},
    {CopyStep::NewParticipants, Part::Members, {MainTable::Participants, MainTable::Contacts}},
    {CopyStep::MissingConversationMembers,
     Part::Members,
     {MainTable::Participants, MainTable::Contacts, MainTable::Conversations}},
    {CopyStep::MissingConversationRows, Part::Conversations, {MainTable::Conversations}},
    {CopyStep::LackingAuthors, Part::Contacts, {MainTable::Contacts, MainTable::Messages}},
    {CopyStep::LackingMembers, Part::Members, {MainTable::Participants, MainTable::Contacts}},
    {CopyStep::LackingConversations, Part::Conversations, {MainTable::Conversations}},
    {CopyStep::StillLacking, std::nullopt, {}},
};

}  // namespace

// A linear search through the sixteen rows, in enum order.
const CopyStepRow& StepRow(CopyStep step) {
    return *std::find_if(std::begin(kSteps), std::end(kSteps),
                         [step](const CopyStepRow& row) { return row.step == step; });
}

const char* MainTableName(MainTable table) {
    switch (table) {
        case MainTable::Contacts:
            return "Contacts";
        case MainTable::Conversations:
            return "Conversations";
        case MainTable::Participants:
            return "Participants";
        case MainTable::Messages:
            return "Messages";
    }
    // Reached only for a value outside the enum, which gets the empty name.
    return "";
}

void MakeCopySteps(const SyncPlan& plan, const CopyExtras& extras, const std::string& keyColumn,
                   std::int64_t contactsMax, const std::vector<std::string>& excluded,
                   const history_sql::Unreadable& unreadable, const std::vector<CopyStep>& skip,
                   std::vector<std::string>& statements, std::vector<CopyStep>& steps) {
    // Both outputs are emptied first, so a second call with the same inputs rebuilds them in place
    // instead of appending to them.
    statements.clear();
    steps.clear();
    // The text is made only for a step that runs (a test's fault is used
    // up only by the step it is meant for).
    const auto add = [&](CopyStep step, const auto& text) {
        // A skipped step adds nothing to either vector, so the two stay the same length and in
        // step with each other.
        if (std::find(skip.begin(), skip.end(), step) != skip.end()) return;
        statements.push_back(text());
        steps.push_back(step);
    };
    // Authorisation depends on no part of the plan; it is left out only when skip names it.
    add(CopyStep::Authorisation, [&] { return history_sql::AuthorisationRefresh(unreadable); });
    if (plan.phoneContactNames) add(CopyStep::PhoneNames, [&] { return history_sql::PhoneContactNames(unreadable); });
    if (plan.contacts) {
        add(CopyStep::NewContacts,
            [&] { return history_sql::NewContacts(plan.contacts->lowest, plan.contacts->highest, unreadable); });
    }
    if (plan.missingContacts)
        add(CopyStep::MissingContacts, [&] { return history_sql::MissingContacts(contactsMax, unreadable); });
    // All reread ranges go into one RereadContacts step. For example, the ranges (0, 5] and (9,
    // 12] become two MissingContactsIn texts joined by spaces.
    if (!extras.rereadContacts.empty()) {
        std::string text;
        for (const auto& [first, last] : extras.rereadContacts)
            text += history_sql::MissingContactsIn(first, last, unreadable) + " ";
        // The lambda captures text by reference; this is sound because add calls it before
        // returning.
        add(CopyStep::RereadContacts, [&] { return text; });
    }
    if (plan.messages) {
        // The message text is built even when Messages is skipped; only the fault check inside the
        // lambda waits until the step runs.
        std::string messages =
            history_sql::NewMessages(keyColumn, plan.messages->since, plan.messages->aboveId, excluded, unreadable);
        // Read in the copy's transaction, so from main.db as the copy read
        // it: a message written since has an id above every copied one.
        if (plan.waitingFromSecond) {
            messages +=
                " " + history_sql::MessagesWithoutConversation(keyColumn, plan.messages->since, plan.messages->aboveId,
                                                               *plan.waitingFromSecond, unreadable);
        }
        // The text is moved into Statement, which is fine because add calls the lambda at most
        // once.
        add(CopyStep::Messages,
            [&] { return copy_faults::Statement(copy_faults::Read::CopiedMessages, std::move(messages)); });
    }
    // The conversation rows and their members are read over the same range, from lowest to
    // highest.
    if (plan.conversations) {
        add(CopyStep::NewConversationRows, [&] {
            return history_sql::NewConversationRows(plan.conversations->lowest, plan.conversations->highest,
                                                    unreadable);
        });
        add(CopyStep::NewConversationMembers, [&] {
            return history_sql::NewConversationMembers(plan.conversations->lowest, plan.conversations->highest,
                                                       contactsMax, unreadable);
        });
    }
    // Each range adds the conversation rows and the members of those conversations, so one
    // RereadConversations step covers both.
    if (!extras.rereadConversations.empty()) {
        std::string text;
        for (const auto& [first, last] : extras.rereadConversations) {
            text += history_sql::NewConversationRows(first, last, unreadable) + " " +
                    history_sql::ConversationMembersIn(first, last, unreadable) + " ";
        }
        add(CopyStep::RereadConversations, [&] { return text; });
    }
    if (plan.participants) {
        add(CopyStep::NewParticipants, [&] {
            return copy_faults::Statement(
                copy_faults::Read::NewParticipants,
                history_sql::NewParticipants(plan.participants->lowest, plan.participants->highest, unreadable));
        });
    }
    if (plan.missingConversations) {
        // The members first: once the rows are in, nothing is lacking any more.
        add(CopyStep::MissingConversationMembers, [&] { return history_sql::MissingConversationMembers(unreadable); });
        add(CopyStep::MissingConversationRows, [&] { return history_sql::MissingConversationRows(unreadable); });
    }
    // Whatever the steps above could not bring, and the rows stored since
    // the last copy (a take-over's too): every stored message gets its
    // author's and its conversation's rows wherever main.db can read them.
    add(CopyStep::LackingAuthors, [&] { return history_sql::LackingAuthors(extras.lacking, unreadable); });
    // The lacking rows are added for every copy, whatever the plan holds; only skip can leave them
    // out.
    add(CopyStep::LackingMembers,
        [&] { return history_sql::LackingMembers(extras.lacking, extras.alsoTouched, unreadable); });
    add(CopyStep::LackingConversations, [&] { return history_sql::LackingConversations(extras.lacking, unreadable); });
    // StillLacking is the one step built from the lacking rows alone, without the unreadable rows.
    add(CopyStep::StillLacking, [&] { return history_sql::StillLacking(extras.lacking); });
}
