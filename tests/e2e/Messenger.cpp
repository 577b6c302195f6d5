/*
 * Builds the messenger's main.db files for an end-to-end run. The first account gets generated old
 * history plus three known recent conversations: a dialog, a group and a long dialog. The second
 * account gets a single small conversation. Every message written to the first account's recent
 * conversations is also recorded in m_written with its id, time and expected plain text, so later
 * steps can find it by id or text. WriteAccounts creates the first account's database and
 * conversations, so it runs before Append and AppendBurst. Those two draw ids from the same
 * counter. All times are relative to m_now, and the const methods change state only through the
 * mutable members.
 */
#include "Messenger.h"

#include <windows.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

#include "MainDb.h"
#include "MainDbGenerator.h"
#include "StepFailure.h"

namespace e2e {

namespace {

using testsupport::MainDb;

// The identities and names carry apostrophes, double quotes and multi-byte UTF-8, so every path
// that stores or shows them meets quoting and encoding.
constexpr const char* kPartner = "o'brien.zoe";
constexpr const char* kPartnerName = "Zo\xC3\xAB \"Z\" O'Brien";                       // Zoë "Z" O'Brien
constexpr const char* kGroupMember = "jurgen.m";
constexpr const char* kGroupMemberName = "J\xC3\xBCrgen M\xC3\xBCller";                // Jürgen Müller
constexpr const char* kGroupIdentity = "19:e2e0a1b2c3d4e5f6a7b8c9d0e1f2a3b4@thread.skype";
constexpr const char* kGroupName = "Caf\xC3\xA9 'Crew' \xE2\x80\x94 \xD0\x94\xD1\x80\xD1\x83\xD0\xB7\xD1\x8C\xD1\x8F";  // Café 'Crew' — Друзья

constexpr const char* kLongPartner = "li.wei";
constexpr const char* kLongPartnerName = "Li Wei";

// One message to write: its age in seconds before m_now and its author. body is stored as is, and
// nullopt gives a NULL body.
struct Recent {
    std::int64_t conversation;
    std::int64_t secondsAgo;
    const char* author;
    std::optional<std::string> body;
    std::string text;  // what the viewer shows of the body, where the run compares it
};

// Distinct local days give distinct numbers because tm_yday never exceeds 365. For example, year
// field 124 and day 10 give 124 * 400 + 10 = 49610. Throws when the time cannot be converted.
int LocalDayOf(std::int64_t unixTime) {
    const __time64_t time = unixTime;
    std::tm local{};
    if (_localtime64_s(&local, &time) != 0) throw StepFailure("no local time for " + std::to_string(unixTime));
    return local.tm_year * 400 + local.tm_yday;
}

// The first time at or after `from` whose local clock reads hour:00:00,
// found through the calendar: a clock change in between does not move it.
std::int64_t NextLocalHour(std::int64_t from, int hour) {
    const __time64_t time = from;
    std::tm day{};
    if (_localtime64_s(&day, &time) != 0) throw StepFailure("no local time for " + std::to_string(from));
    // Today's hour:00 may lie before `from`, and tomorrow's then lies after it, so two days
    // suffice. mktime normalises a tm_mday that runs past the month's end.
    for (int ahead = 0; ahead < 2; ++ahead) {
        std::tm at = day;
        at.tm_mday += ahead;
        at.tm_hour = hour;
        at.tm_min = 0;
        at.tm_sec = 0;
        // A value of -1 lets mktime work out whether daylight time applies on the target day,
        // instead of reusing the flag from `from`'s day.
        at.tm_isdst = -1;
        const __time64_t candidate = _mktime64(&at);
        if (candidate != -1 && candidate >= from) return candidate;
    }
    throw StepFailure("no local " + std::to_string(hour) + ":00 after " + std::to_string(from));
}

// The group uses its identity as chatname. Dialogs are built as "#owner/$partner;" plus a fixed
// suffix. Any id other than the group or the dialog is treated as the long dialog.
std::string ChatnameOf(std::int64_t conversation) {
    if (conversation == Messenger::kGroupId) return kGroupIdentity;
    const char* partner = conversation == Messenger::kDialogId ? kPartner : kLongPartner;
    return std::string("#") + Messenger::kOwner + "/$" + partner + ";e2e0123456789abc";
}

const char* PartnerOf(std::int64_t conversation) {
    if (conversation == Messenger::kGroupId) return nullptr;
    return conversation == Messenger::kDialogId ? kPartner : kLongPartner;
}

}  // namespace

// The account name is appended directly to m_folder, so m_folder must end with a backslash. The
// trailing backslash here lets MainDbPath append the file name.
std::wstring Messenger::AccountFolder(const char* account) const { return m_folder + Widen(account) + L"\\"; }

std::string Messenger::DialogPartnerName() { return kPartnerName; }

std::string Messenger::GroupName() { return kGroupName; }

// Linear search that returns the first match and throws std::out_of_range when no message has this
// id.
const Messenger::Written& Messenger::WrittenById(std::int64_t id) const {
    for (const Written& w : m_written)
        if (w.id == id) return w;
    throw std::out_of_range("no message " + std::to_string(id) + " was written");
}

// With duplicate texts, the earliest written message wins. An empty text finds the NULL-body
// message first.
const Messenger::Written& Messenger::WrittenByText(const std::string& text) const {
    for (const Written& w : m_written)
        if (w.text == text) return w;
    throw std::out_of_range("no message \"" + text + "\" was written");
}

std::wstring Messenger::MainDbPath(const char* account) const { return AccountFolder(account) + L"main.db"; }

void Messenger::WriteAccounts() const {
    // Both folders must exist before the generator and MainDb::Create write files into them.
    std::filesystem::create_directories(std::filesystem::path(AccountFolder(kOwner)));
    std::filesystem::create_directories(std::filesystem::path(AccountFolder(kSecondOwner)));

    // Years of ordinary history, older than the first copy's window.
    maindbgen::GeneratorOptions options;
    options.contacts = 40;
    options.conversations = 12;
    options.messages = 3000;
    options.seed = 18;
    maindbgen::GenerateMainDb(MainDbPath(kOwner), options);

    // Reopens the generated file to add the known contacts, conversations and chats on top of the
    // generated history.
    MainDb db = MainDb::Open(MainDbPath(kOwner));
    db.AddContact({.skypename = kPartner, .fullname = kPartnerName, .displayname = kPartnerName});
    db.AddContact({.skypename = kGroupMember, .fullname = kGroupMemberName, .displayname = kGroupMemberName});
    db.AddConversation({.id = kDialogId, .identity = kPartner, .type = 1, .displayname = kPartnerName,
                        .dialogPartner = kPartner, .creator = kOwner, .creationTimestamp = m_now - 40 * 86400});
    for (const char* who : {kOwner, kPartner}) db.AddParticipant({.convoId = kDialogId, .identity = who});
    db.AddChat({.name = ChatnameOf(kDialogId), .type = 2, .friendlyname = kPartnerName, .dialogPartner = kPartner,
                .convDbid = kDialogId, .timestamp = m_now - 40 * 86400});
    db.AddConversation({.id = kGroupId, .identity = kGroupIdentity, .type = 2, .displayname = kGroupName,
                        .creator = kOwner, .creationTimestamp = m_now - 40 * 86400});
    // Group members go in both as participants and as chat members, while dialog partners are only
    // participants.
    for (const char* who : {kOwner, kPartner, kGroupMember}) {
        db.AddParticipant({.convoId = kGroupId, .identity = who});
        db.AddChatMember({.chatname = kGroupIdentity, .identity = who});
    }
    db.AddChat({.name = kGroupIdentity, .type = 4, .friendlyname = kGroupName, .convDbid = kGroupId,
                .timestamp = m_now - 40 * 86400});
    db.AddContact({.skypename = kLongPartner, .fullname = kLongPartnerName, .displayname = kLongPartnerName});
    db.AddConversation({.id = kLongId, .identity = kLongPartner, .type = 1, .displayname = kLongPartnerName,
                        .dialogPartner = kLongPartner, .creator = kOwner, .creationTimestamp = m_now - 40 * 86400});
    for (const char* who : {kOwner, kLongPartner}) db.AddParticipant({.convoId = kLongId, .identity = who});
    db.AddChat({.name = ChatnameOf(kLongId), .type = 2, .friendlyname = kLongPartnerName,
                .dialogPartner = kLongPartner, .convDbid = kLongId, .timestamp = m_now - 40 * 86400});

    // The exchange four days ago spans two minutes, and the export step takes
    // it as one local day: a run just before midnight moves it earlier.
    const std::int64_t fourDays = 4 * 86400;
    // This checks whether the two-minute exchange crosses local midnight and, if so, moves it 180
    // s earlier. For example, if m_now minus four days reads 23:59:00, the end reads 00:01:00. The
    // exchange then runs 23:56:00–23:58:00 instead.
    const std::int64_t back = LocalDayOf(m_now - fourDays) == LocalDayOf(m_now - fourDays + 120) ? 0 : 180;
    // body is stored with XML entities and markup, while text holds what the viewer shows. The
    // NULL body and the empty body both give "". The group bodies keep "" because they are not
    // compared.
    std::vector<Recent> recent = {
        {kDialogId, 20 * 86400, kPartner, "Twenty days ago: before the window", "Twenty days ago: before the window"},
        {kDialogId, fourDays + back, kPartner, "Hi, it&apos;s Zo\xC3\xAB &amp; I&apos;m back", "Hi, it's Zo\xC3\xAB & I'm back"},
        {kDialogId, fourDays + back - 60, kOwner, "Welcome back! 100% sure? a_b and O&apos;Brien",
         "Welcome back! 100% sure? a_b and O'Brien"},
        // Matches the search text above only when % and _ act as wildcards.
        {kDialogId, fourDays + back - 90, kPartner, "1000 sure? axb and O&apos;Brien", "1000 sure? axb and O'Brien"},
        {kDialogId, fourDays + back - 120, kOwner, "He said &quot;hi&quot; twice", "He said \"hi\" twice"},
        {kDialogId, 3 * 86400, kPartner, std::nullopt, ""},
        {kDialogId, 3 * 86400 - 30, kPartner, "", ""},
        {kGroupId, 2 * 86400, kGroupMember, "<b raw_pre=\"*\" raw_post=\"*\">Kaffee</b> um 10? \xE2\x98\x95", ""},
        {kGroupId, 2 * 86400 - 120, kOwner, "<ss type=\"smile\">:)</ss> ja &lt;gern&gt;", ""},
        {kGroupId, 86400, kPartner, "<quote author=\"jurgen.m\">Kaffee</quote>odd <unknown>markup</unknown> &#x263A;", ""},
        {kDialogId, 3600, kOwner, "See you; \"quoted\" text, commas, and a tab\there",
         "See you; \"quoted\" text, commas, and a tab\there"},
    };
    // A dialog of several pages, one message every quarter of an hour, the
    // oldest at 13:00 local time: the days' first messages, taller by their
    // date band, fall on the same pages whenever the run starts, and on
    // pages where a page of units holds more rows than the view.
    const std::int64_t farthestAgo = 3 * 86400 + 43200;  // seconds
    // Seconds before m_now of the first local 13:00 at or after 3.5 days ago, which puts it
    // between roughly 2.5 and 3.5 days back. The 160 lines span 159 × 900 = 143100 s, so even the
    // newest lies at least about 72900 s in the past.
    const std::int64_t oldestAgo = m_now - NextLocalHour(m_now - farthestAgo, 13);
    for (int i = 0; i < kLongMessages; ++i) {
        const std::string text = "Long chat line " + std::to_string(i + 1);
        // Authors alternate, with even i from the partner and odd i from the owner.
        recent.push_back({kLongId, oldestAgo - i * 900, i % 2 ? kOwner : kLongPartner, text, text});
    }
    // All recent messages are written in one commit.
    MainDb::Transaction transaction(db);
    for (const Recent& r : recent) {
        // Ids follow the vector's order from kFirstRecentId, so the 20-day message gets 90001.
        const std::int64_t id = m_nextId++;
        const char* partner = PartnerOf(r.conversation);
        db.AddMessage({.id = id, .convoId = r.conversation, .chatname = ChatnameOf(r.conversation),
                       .author = r.author, .dialogPartner = partner ? std::optional<std::string>(partner) : std::nullopt,
                       .timestamp = m_now - r.secondsAgo, .bodyXml = r.body});
        m_written.push_back({id, r.conversation, m_now - r.secondsAgo, r.author == std::string(kOwner), r.text});
        // Only the 20-day message has this age. The count below takes every other message with a
        // non-empty body. That is 4 from the exchange, 1 later dialog line, 3 group messages and
        // 160 long lines, which makes 168.
        if (r.secondsAgo == 20 * 86400) {
            m_oldRecentId = id;
        } else if (r.body && !r.body->empty()) {
            ++m_recentCopied;
        }
    }
    transaction.Commit();
    db.Close();

    // The second account uses its own ids from 1 and is not recorded in m_written or counted.
    MainDb second = MainDb::Create(MainDbPath(kSecondOwner), testsupport::MainDbSchema::V70, true);
    second.AddAccount({.skypename = kSecondOwner, .displayname = "Second User"});
    second.AddContact({.skypename = kSecondOwner, .displayname = "Second User", .isauthorized = std::nullopt});
    second.AddContact({.skypename = "ana.p", .displayname = "Ana P\xC3\xA9rez"});
    second.AddConversation({.id = 1, .identity = "ana.p", .type = 1, .displayname = "Ana P\xC3\xA9rez"});
    for (const char* who : {kSecondOwner, "ana.p"}) second.AddParticipant({.convoId = 1, .identity = who});
    second.AddMessage({.id = 1, .convoId = 1, .author = "ana.p", .timestamp = m_now - 7200,
                       .bodyXml = std::string("Hola from the second account")});
}

// Reads only the first column of the first row. It returns -1 when the SQL fails to prepare or
// yields no row, and sqlite3_finalize accepts the null statement a failed prepare leaves.
long long Messenger::Count(const char* account, const char* sql) const {
    MainDb db = MainDb::Open(MainDbPath(account));
    sqlite3_stmt* statement = nullptr;
    long long value = -1;
    if (sqlite3_prepare_v2(db.Handle(), sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// The author is the dialog's partner, or kGroupMember for the group. own is always false, and the
// body is recorded unchanged as the expected text.
std::int64_t Messenger::Append(std::int64_t conversation, const std::string& body, std::int64_t timestamp) const {
    const std::int64_t id = m_nextId++;
    const char* partner = PartnerOf(conversation);
    MainDb::Open(MainDbPath(kOwner))
        .AddMessage({.id = id, .convoId = conversation, .chatname = ChatnameOf(conversation),
                     .author = partner ? partner : kGroupMember, .timestamp = timestamp, .bodyXml = body});
    m_written.push_back({id, conversation, timestamp, false, body});
    return id;
}

// Timestamps step one second apart from firstTimestamp, with bodies "Burst message 1", "Burst
// message 2" and so on. Returns 0 when count is zero or negative.
std::int64_t Messenger::AppendBurst(std::int64_t conversation, int count, std::int64_t firstTimestamp) const {
    MainDb db = MainDb::Open(MainDbPath(kOwner));
    MainDb::Transaction transaction(db);
    std::int64_t id = 0;
    for (int i = 0; i < count; ++i) {
        id = m_nextId++;
        const std::string body = "Burst message " + std::to_string(i + 1);
        db.AddMessage({.id = id, .convoId = conversation, .chatname = ChatnameOf(conversation), .author = kGroupMember,
                       .timestamp = firstTimestamp + i, .bodyXml = body});
        m_written.push_back({id, conversation, firstTimestamp + i, false, body});
    }
    transaction.Commit();
    return id;
}

}  // namespace e2e
