/*
 * Fills a fresh database file with a synthetic account: contacts, contact groups, dialogs and
 * group conversations, and messages with their file transfers and calls, then sets the
 * conversations' activity times. GenerateMainDb checks the options, removes any old file, builds
 * everything in an in-memory database inside one transaction, creates the indexes, and saves the
 * whole image to path. Generator runs its steps in a fixed order because each step reads what
 * earlier ones left. m_people (owner, then contacts, then strangers) is indexed by every later
 * choice, m_skypeContacts feeds the custom groups, and m_conversations holds the ids and members
 * that messages and the final update use.
 */
#include "MainDbGenerator.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "GeneratorText.h"
#include "InsertStatement.h"
#include "MainDb.h"

namespace maindbgen {

namespace {

using testsupport::MainDb;

constexpr std::int64_t kStart = 1293840000;          // 2011-01-01
// 220,752,000 seconds; message i falls in the i-th equal slice of this span after kStart.
constexpr std::int64_t kSpan = 7 * 365 * 86400ll;    // messages spread over seven years
constexpr std::size_t kOwner = 0;                    // people[0] is the account's own user

// A person's position in m_people is their identity throughout generation; handle is the string
// written to every table.
struct Someone {
    std::string handle;  // skypename, or the phone number of a phone-only contact
    std::string displayname;
};

// id is the row id returned by AddConversation. lastActivity stays 0 until a message is added,
// which StoreLastActivity treats as "no messages".
struct Conversation {
    std::int64_t id = 0;
    bool dialog = true;
    std::string chatname;
    std::vector<std::size_t> active;  // people who can write, the owner included
    std::int64_t lastActivity = 0;
};

// Holds references to the database and the options, so both must outlive the Generator;
// GenerateMainDb uses it as a temporary.
class Generator {
public:
    Generator(MainDb& db, const GeneratorOptions& options) : m_db(db), m_options(options), m_random(options.seed) {}

    void Run() {
        AddAccount();
        AddContacts();
        AddGroups();
        AddConversations();
        AddMessages();
        StoreLastActivity();
    }

private:
    // The owner is pushed first, so kOwner = 0 refers to it. Only the V70 schema also gets a
    // contact row for the owner, with isauthorized left null.
    void AddAccount() {
        const std::string owner = "kv.owner";
        const std::string name = "Alex Owner";
        m_db.AddAccount({.skypename = owner, .fullname = name, .displayname = name});
        if (m_options.schema == testsupport::MainDbSchema::V70) {
            m_db.AddContact(
                {.skypename = owner, .fullname = name, .displayname = name, .isauthorized = std::nullopt});
        }
        m_people.push_back({owner, name});
    }

    // Contact i becomes m_people[i], since the owner sits at 0 and each contact adds exactly one
    // entry; AddDialog depends on this mapping.
    void AddContacts() {
        for (std::int64_t i = 1; i <= m_options.contacts; ++i) {
            Person person = MakePerson(m_random, i);
            testsupport::ContactRow row{.fullname = person.fullname, .displayname = person.fullname,
                                        .availability = m_random.PerMille(300) ? 2 : 1,
                                        .country = person.country, .city = person.city,
                                        .lastonlineTimestamp = kStart + kSpan - m_random.Below(kSpan / 4)};
            // About 2% of contacts get a "+49" number and no skypename; the handle then falls back
            // to the number.
            if (m_random.PerMille(20)) {
                // A phone-only contact: no skypename.
                row.pstnnumber = "+49" + std::to_string(1500000000 + m_random.Below(99999999));
            } else {
                row.skypename = person.skypename;
            }
            if (m_random.PerMille(100)) {
                row.givenDisplayname = "Nick " + std::to_string(i);
            }
            m_db.AddContact(row);
            m_people.push_back({row.skypename ? *row.skypename : *row.pstnnumber, person.fullname});
            if (row.skypename) {
                // Only contacts with a skypename can be drawn for custom groups.
                m_skypeContacts.push_back(m_people.size() - 1);
            }
        }
        // People met in groups who never became contacts.
        std::int64_t strangers = std::max<std::int64_t>(1, m_options.contacts / 20);
        for (std::int64_t i = 0; i < strangers; ++i) {
            Person person = MakePerson(m_random, m_options.contacts + 1 + i);
            m_people.push_back({person.skypename, person.fullname});
        }
    }

    void AddGroups() {
        for (std::int64_t type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}) {
            // Each built-in group type gets one row that counts all contacts, phone-only ones
            // included.
            m_db.AddContactGroup({.type = type, .nrofcontacts = m_options.contacts});
        }
        static constexpr const char* kNames[] = {"Family", "Work", "Friends", "Football", "Choir",
                                                 "Neighbours", "School", "Travel"};
        if (m_skypeContacts.empty()) {
            return;  // only phone contacts: no one to put into a custom group
        }
        // contacts / 100 clamped to 2..30: 50 contacts give 2, 1500 give 15, 5000 give 30.
        std::int64_t custom = std::clamp<std::int64_t>(m_options.contacts / 100, 2, 30);
        for (std::int64_t k = 0; k < custom; ++k) {
            std::vector<std::size_t> chosen;
            std::int64_t wanted = m_random.Between(2, 20);
            // Draws with replacement and skips repeats, so a group can end up with fewer members
            // than wanted, but never fewer than one.
            for (std::int64_t i = 0; i < wanted; ++i) {
                std::size_t person = RandomSkypeContact();
                if (std::find(chosen.begin(), chosen.end(), person) == chosen.end()) {
                    chosen.push_back(person);
                }
            }
            std::string members;
            for (std::size_t person : chosen) {
                members += (members.empty() ? "" : " ") + m_people[person].handle;
            }
            auto count = static_cast<std::int64_t>(chosen.size());
            // Ids start at 1. Names cycle through the eight entries and gain a suffix from k = 8
            // on, e.g. k = 9 gives "Work 2" and k = 17 gives "Work 3".
            m_db.AddContactGroup({.customGroupId = k + 1,
                                  .givenDisplayname = std::string(kNames[k % 8]) +
                                                      (k >= 8 ? " " + std::to_string(k / 8 + 1) : ""),
                                  .members = members,
                                  .nrofcontacts = count});
        }
    }

    // Requires a non-empty m_skypeContacts; AddGroups returns early before calling this when the
    // list is empty.
    std::size_t RandomSkypeContact() {
        return m_skypeContacts[static_cast<std::size_t>(
            m_random.Below(static_cast<std::int64_t>(m_skypeContacts.size())))];
    }
    std::size_t RandomMember(const Conversation& c) {
        return c.active[static_cast<std::size_t>(m_random.Below(static_cast<std::int64_t>(c.active.size())))];
    }
    // Returns 1 to size-1, so it never picks the owner; m_people always has at least two entries
    // because CheckOptions demands one contact.
    std::size_t RandomPerson() {
        return 1 + static_cast<std::size_t>(m_random.Below(static_cast<std::int64_t>(m_people.size() - 1)));
    }

    void AddConversations() {
        // One dialog per partner, at most; the rest are groups.
        std::int64_t dialogs = std::min(m_options.contacts, m_options.conversations * 4 / 5);
        for (std::int64_t i = 0; i < m_options.conversations; ++i) {
            if (i < dialogs) {
                // Conversation i gets contact i+1, so every dialog has a different partner,
                // phone-only contacts included.
                AddDialog(static_cast<std::size_t>(i + 1));
            } else {
                AddGroup();
            }
        }
    }

    void AddDialog(std::size_t partner) {
        const Someone& who = m_people[partner];
        Conversation c;
        c.chatname = "#" + m_people[kOwner].handle + "/$" + who.handle + ";" + HexDigits(m_random, 16);
        std::int64_t created = kStart + m_random.Below(kSpan);
        c.id = m_db.AddConversation({.identity = who.handle, .type = 1, .displayname = who.displayname,
                                     .dialogPartner = who.handle, .creator = m_people[kOwner].handle,
                                     .creationTimestamp = created});
        m_db.AddParticipant({.convoId = c.id, .identity = m_people[kOwner].handle, .rank = 1});
        m_db.AddParticipant({.convoId = c.id, .identity = who.handle});
        m_db.AddChat({.name = c.chatname, .type = 2, .friendlyname = who.displayname, .dialogPartner = who.handle,
                      .posters = m_people[kOwner].handle + " " + who.handle,
                      .participants = m_people[kOwner].handle + " " + who.handle,
                      .activemembers = m_people[kOwner].handle + " " + who.handle, .convDbid = c.id,
                      .timestamp = created});
        // active[1] is the partner; AddMessage and CallMessage read it as the dialog partner.
        c.active = {kOwner, partner};
        m_conversations.push_back(std::move(c));
    }

    void AddGroup() {
        Conversation c;
        c.dialog = false;
        // Repeat draws are skipped, so a group can end up with only the owner. Each new person has
        // a 10% chance of being recorded as having left instead of joining.
        std::int64_t size = m_random.Between(2, 12);
        std::vector<std::size_t> members{kOwner};
        std::vector<std::size_t> left;
        for (std::int64_t i = 0; i < size; ++i) {
            std::size_t person = RandomPerson();
            if (std::find(members.begin(), members.end(), person) != members.end() ||
                std::find(left.begin(), left.end(), person) != left.end()) {
                continue;
            }
            (m_random.PerMille(100) ? left : members).push_back(person);
        }
        // The creator is the first member after the owner half of the time, when there is one;
        // otherwise it is the owner.
        std::size_t creatorIndex = members.size() > 1 && m_random.PerMille(500) ? members[1] : kOwner;
        const std::string& creator = m_people[creatorIndex].handle;
        // Either a "#creator/$member;" name built from the last member, who may be the owner, or
        // the "19:" form with 32 hex digits.
        std::string identity =
            m_random.PerMille(500)
                ? "#" + creator + "/$" + m_people[members.back()].handle + ";" + HexDigits(m_random, 16)
                : "19:" + HexDigits(m_random, 32) + "@thread.skype";
        std::string displayname;
        if (m_random.PerMille(600)) {
            displayname = GroupTopic(m_random);
        } else {
            // Without a topic, the name lists every member except the owner; it is empty when the
            // owner is the only member.
            for (std::size_t i = 1; i < members.size(); ++i) {
                displayname += (i > 1 ? ", " : "") + m_people[members[i]].displayname;
            }
        }
        std::int64_t created = kStart + m_random.Below(kSpan);
        c.chatname = identity;
        c.id = m_db.AddConversation({.identity = identity, .type = 2, .displayname = displayname,
                                     .creator = creator, .creationTimestamp = created});
        std::string all, active;
        for (std::size_t person : members) {
            const std::string& handle = m_people[person].handle;
            m_db.AddParticipant({.convoId = c.id, .identity = handle, .rank = handle == creator ? 1 : 3,
                                 .adder = creator});
            m_db.AddChatMember({.chatname = identity, .identity = handle, .adder = creator});
            active += (active.empty() ? "" : " ") + handle;
        }
        // participants lists the active members first, then those who left; posters and
        // activemembers leave out people who left.
        all = active;
        for (std::size_t person : left) {
            const std::string& handle = m_people[person].handle;
            m_db.AddParticipant({.convoId = c.id, .identity = handle, .rank = 7, .adder = creator,
                                 .lastLeavereason = 6});
            m_db.AddChatMember({.chatname = identity, .identity = handle, .isActive = 0, .adder = creator});
            all += " " + handle;
        }
        m_db.AddChat({.name = identity, .type = 4, .friendlyname = displayname, .adder = creator, .posters = active,
                      .participants = all, .activemembers = active, .convDbid = c.id, .timestamp = created});
        // Only members go into active, so people who left never author messages.
        c.active = std::move(members);
        m_conversations.push_back(std::move(c));
    }

    // Busy conversations are few: the square of a uniform number leans low.
    Conversation& PickConversation() {
        // Assumes Unit returns a value in [0, 1); the min below guards the top end. With 100
        // conversations, u = 0.5 gives index 25, so half of all messages land in the first
        // quarter. Dialogs come first and receive most messages.
        double u = m_random.Unit();
        auto index = static_cast<std::size_t>(u * u * static_cast<double>(m_conversations.size()));
        return m_conversations[std::min(index, m_conversations.size() - 1)];
    }

    void AddMessages() {
        // For example, 1,000,000 messages give a 220-second slot. The outer max keeps the slot at
        // least 1 when messages exceed the span.
        std::int64_t slot = std::max<std::int64_t>(1, kSpan / std::max<std::int64_t>(1, m_options.messages));
        for (std::int64_t i = 0; i < m_options.messages; ++i) {
            Conversation& c = PickConversation();
            // Message i starts its slice and adds a random offset inside it, so timestamps rise
            // with i apart from the late arrivals below.
            std::int64_t timestamp = kStart + kSpan * i / m_options.messages + m_random.Below(slot);
            if (m_random.PerMille(20)) {
                // Arrived late (another device, a slow sync): a later id with an older time.
                timestamp -= m_random.Between(60, 30 * 86400);
            }
            AddMessage(c, timestamp);
            // The max keeps a late arrival from lowering the conversation's activity time.
            c.lastActivity = std::max(c.lastActivity, timestamp);
        }
    }

    void AddMessage(const Conversation& c, std::int64_t timestamp) {
        std::size_t author = RandomMember(c);
        const Someone& who = m_people[author];
        bool own = author == kOwner;
        // Own messages get status 2 and a sending status of 2; messages from others get 4 and no
        // sending status.
        testsupport::MessageRow row{.convoId = c.id, .chatname = c.chatname, .author = who.handle,
                                    .fromDispname = who.displayname, .timestamp = timestamp,
                                    .chatmsgStatus = own ? 2 : 4,
                                    .sendingStatus = own ? testsupport::OptInt(2) : std::nullopt,
                                    .remoteId = m_random.Below(0x7fffffff)};
        if (c.dialog) {
            row.dialogPartner = m_people[c.active[1]].handle;
        }
        if (m_options.withTimestampMs) {
            // Milliseconds extend the same second, so timestampMs / 1000 always equals timestamp.
            row.timestampMs = timestamp * 1000 + m_random.Below(1000);
        }
        // kind runs from 0 to 999: text 88%, file 2%, call 3% (715 to 929, split into started
        // below 915 and ended above), system 7%. SystemMessage receives kind to split its range
        // further.
        std::int64_t kind = m_random.Below(1000);
        if (kind < 880) {
            TextMessage(row, timestamp);
        } else if (kind < 900) {
            FileMessage(row, c, own);
        } else if (kind < 930) {
            CallMessage(row, c, kind < 915);
        } else {
            SystemMessage(row, c, kind);
        }
        m_db.AddMessage(row);
    }

    void TextMessage(testsupport::MessageRow& row, std::int64_t timestamp) {
        // 0.5% of texts are removed, with an edit 5 seconds to an hour later. 1% of the rest are
        // edited 5 to 600 seconds later.
        if (m_random.PerMille(5)) {
            // Removed by its author: the body is emptied.
            row.bodyXml = "";
            row.editedBy = row.author;
            row.editedTimestamp = timestamp + m_random.Between(5, 3600);
            return;
        }
        row.bodyXml = TextBody(m_random, timestamp);
        if (m_random.PerMille(10)) {
            row.editedBy = row.author;
            row.editedTimestamp = timestamp + m_random.Between(5, 600);
        }
    }

    void FileMessage(testsupport::MessageRow& row, const Conversation& c, bool own) {
        // One file, plus a second one 15% of the time. Each file gets a transfer row whose
        // chatmsgIndex equals its index attribute in the body.
        std::vector<std::pair<std::string, std::int64_t>> files{MakeFile(m_random)};
        if (m_random.PerMille(150)) {
            files.push_back(MakeFile(m_random));
        }
        row.type = 68;
        row.bodyXml = FilesBody(files);
        // AddMessage has always set timestamp before this point.
        std::int64_t start = *row.timestamp;
        for (std::size_t i = 0; i < files.size(); ++i) {
            std::int64_t seconds = m_random.Between(1, 300);
            std::string size = std::to_string(files[i].second);
            // The partner is the dialog partner in dialogs and the author in groups. Seconds is at
            // least 1, so bytespersecond never divides by zero, e.g. 1,000,000 bytes over 250
            // seconds gives 4000.
            m_db.AddTransfer({.type = own ? 2 : 1, .partnerHandle = c.dialog ? row.dialogPartner : row.author,
                              .partnerDispname = row.fromDispname, .status = 8, .starttime = start,
                              .finishtime = start + seconds, .accepttime = start,
                              .filepath = "C:\\Users\\alex\\Downloads\\" + files[i].first,
                              .filename = files[i].first, .filesize = size, .bytestransferred = size,
                              .bytespersecond = files[i].second / seconds, .convoId = c.id,
                              .chatmsgIndex = static_cast<std::int64_t>(i)});
        }
    }

    void CallMessage(testsupport::MessageRow& row, const Conversation& c, bool started) {
        std::vector<CallPart> parts;
        for (std::size_t person : c.active) {
            // Up to six members other than the owner; a group whose only member is the owner gives
            // an empty list.
            if (person != kOwner && parts.size() < 6) {
                parts.push_back({m_people[person].handle, m_people[person].displayname});
            }
        }
        // A started call has duration 0 and no call rows. An ended call lasts 3 seconds to 90
        // minutes and is dated to begin that long before its message.
        std::int64_t duration = started ? 0 : m_random.Between(3, 5400);
        row.type = started ? 30 : 39;
        row.bodyXml = PartlistBody(started ? "started" : "ended", parts, duration);
        if (started) {
            return;
        }
        std::int64_t begin = *row.timestamp - duration;
        std::string name = "1-" + std::to_string(begin);
        testsupport::CallRow callRow{.beginTimestamp = begin, .startTimestamp = begin, .name = name,
                                     .hostIdentity = row.author, .type = c.dialog ? 1 : 2, .status = 13,
                                     .duration = duration, .isIncoming = row.author != m_people[kOwner].handle,
                                     .isConference = c.dialog ? 0 : 1, .convDbid = c.id};
        if (c.dialog) {
            callRow.partnerHandle = row.dialogPartner;
            // In a dialog, active holds only the owner and the partner, so parts has exactly one
            // entry here.
            callRow.partnerDispname = parts.front().name;
        }
        std::int64_t call = m_db.AddCall(callRow);
        for (const CallPart& part : parts) {
            m_db.AddCallMember({.callDbId = call, .callName = name, .identity = part.identity,
                                .dispname = part.name, .type = 1, .status = 13, .callDuration = duration,
                                .startTimestamp = begin, .creationTimestamp = begin,
                                .isConference = c.dialog ? 0 : 1});
        }
    }

    // kind runs from 930 to 999. Below 945 gives 50 in dialogs and 10 in groups; 945 to 959 gives
    // 51 or 13; 960 to 974 gives 4; 975 to 987 gives 50; the rest give 51.
    void SystemMessage(testsupport::MessageRow& row, const Conversation& c, std::int64_t kind) {
        // Member changes only happen in groups; dialogs get a contact-request notice instead.
        if (kind < 945) {
            row.type = c.dialog ? 50 : 10;
        } else if (kind < 960) {
            row.type = c.dialog ? 51 : 13;
        } else if (kind < 975) {
            row.type = 4;
        } else if (kind < 988) {
            row.type = 50;
        } else {
            row.type = 51;
        }
        row.chatmsgType = std::nullopt;
        if (row.type == 10 || row.type == 13) {
            // Only group-only types 10 and 13 carry identities and a participant count; the named
            // member is drawn from active and may be the owner.
            row.identities = m_people[RandomMember(c)].handle;
            row.participantCount = static_cast<std::int64_t>(c.active.size());
        }
        // 30% of system messages get an explicitly empty body; the rest keep the body the row
        // already had.
        if (m_random.PerMille(300)) {
            row.bodyXml = "";
        }
    }

    void StoreLastActivity() {
        sqlite3_stmt* raw = nullptr;
        // Prepared once and reused for every conversation; ?1 fills both timestamp columns with
        // the same value.
        if (sqlite3_prepare_v2(m_db.Handle(),
                               "update Conversations set last_activity_timestamp = ?1, inbox_timestamp = ?1 "
                               "where id = ?2",
                               -1, &raw, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(m_db.Handle()));
        }
        testsupport::StatementHandle update(raw);
        for (const Conversation& c : m_conversations) {
            if (c.lastActivity == 0) {
                continue;  // never written to: stays NULL
            }
            sqlite3_bind_int64(raw, 1, c.lastActivity);
            sqlite3_bind_int64(raw, 2, c.id);
            if (sqlite3_step(raw) != SQLITE_DONE) {
                throw std::runtime_error(sqlite3_errmsg(m_db.Handle()));
            }
            // The reset lets the next iteration bind and step the same statement again.
            sqlite3_reset(raw);
        }
    }

    MainDb& m_db;
    const GeneratorOptions& m_options;
    Random m_random;
    std::vector<Someone> m_people;
    std::vector<std::size_t> m_skypeContacts;
    std::vector<Conversation> m_conversations;
};

void CheckOptions(const GeneratorOptions& options) {
    // RandomPerson needs one contact and PickConversation needs one conversation; zero messages is
    // allowed and only skips AddMessages.
    if (options.contacts < 1 || options.conversations < 1 || options.messages < 0) {
        throw std::invalid_argument("need at least one contact and one conversation, and no negative count");
    }
}

}  // namespace

GeneratorResult GenerateMainDb(const std::wstring& path, const GeneratorOptions& options) {
    CheckOptions(options);
    auto started = std::chrono::steady_clock::now();
    // A missing file is fine, but any other delete failure stops the run before anything is built.
    if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        throw std::runtime_error("cannot replace the output file");
    }
    // Built in memory and written out whole: page-by-page writes through
    // Wine cost a server round trip each and dominate the time otherwise.
    MainDb db = MainDb::CreateInMemory(options.schema, options.withTimestampMs, testsupport::MainDbIndexes::Later);
    // No rollback journal is needed: on failure the in-memory database is simply discarded and
    // never saved.
    db.Execute("pragma journal_mode = off");
    // A negative cache_size is a size in KiB, so this allows a 64 MiB page cache.
    db.Execute("pragma cache_size = -65536");
    db.Execute("pragma temp_store = memory");
    db.Execute("pragma threads = 4");  // sorts for the indexes in parallel
    {
        MainDb::Transaction transaction(db);
        Generator(db, options).Run();
        // Building the indexes after the bulk inserts, inside the same transaction, sorts each
        // index once instead of updating it on every insert.
        db.CreateIndexes();
        transaction.Commit();
    }
    // Saved only after the commit, so the file receives the finished database; the reported
    // seconds include this save.
    db.SaveAs(path);
    db.Close();
    GeneratorResult result;
    result.messages = options.messages;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

}  // namespace maindbgen
