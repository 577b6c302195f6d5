/*
 * Builds the random texts of a generated database from fixed tables of names, words, smileys and
 * file names, with every draw taken from the caller's Random. TextBody chooses one of several
 * markup forms by a per-mille roll and assembles it from Sentence and Words. FilesBody and
 * PartlistBody wrap data the caller chose in file and call markup. Free text passes EscapeMarkup
 * exactly once before it enters markup, while the literal markup around it is written already
 * escaped. Each helper consumes draws from the shared Random, so adding, removing or reordering a
 * call shifts every later draw.
 */
#include "GeneratorText.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace maindbgen {

namespace {

// Relies on Below(N) returning an index from 0 to N-1; N comes from the array type, so each table
// can grow without changing callers.
template <std::size_t N>
std::string_view Pick(Random& random, const std::array<std::string_view, N>& items) {
    return items[static_cast<std::size_t>(random.Below(static_cast<std::int64_t>(N)))];
}

// Some entries are written as escaped UTF-8 byte sequences so that generated names include text
// outside ASCII; they are stored and copied as raw bytes.
constexpr std::array<std::string_view, 32> kFirstNames = {
    "Anna",  "Bob",    "Carol",   "David", "Eva",   "Frank",  "Greta",  "Hugo",
    "Ingrid", "Jan",   "Katja",   "Lars",  "Mia",   "Nils",   "Olga",   "Pavel",
    "Quinn", "Rosa",   "Sven",    "Tanja", "Ulf",   "Vera",   "Walter", "Xenia",
    "Yusuf", "Zoe",    "J\xC3\xBCrgen", "\xC5\x81ucja", "Fran\xC3\xA7ois", "Ren\xC3\xA9\x65",
    "\xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9", "\xE6\x9D\x8E\xE9\x9B\xB7"};
constexpr std::array<std::string_view, 24> kLastNames = {
    "Berg",   "Novak",  "Smith",  "Jensen", "Kowalski", "Meyer",  "Rossi",   "Dubois",
    "Garcia", "Ivanov", "Larsen", "Horvat", "Nagy",     "Popescu", "Silva",  "Weber",
    "Fischer", "Moreau", "Costa", "Lindqvist", "M\xC3\xBCller", "\xC3\x98stergaard",
    "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2", "\xE7\x8E\x8B"};
// kCities and kCountries are parallel: MakePerson uses one index for both, so the two tables must
// keep the same length and order.
constexpr std::array<std::string_view, 8> kCities = {"Berlin", "Prague", "Oslo", "Lyon",
                                                     "Krak\xC3\xB3w", "Porto", "Tallinn", "Gent"};
constexpr std::array<std::string_view, 8> kCountries = {"de", "cz", "no", "fr", "pl", "pt", "ee", "be"};

// Words are stored unescaped; "let's" holds an apostrophe, so every caller must pass word text
// through EscapeMarkup.
constexpr std::array<std::string_view, 64> kWords = {
    "the",     "meeting", "is",      "moved",   "to",     "tomorrow", "please", "check",
    "build",   "again",   "ok",      "thanks",  "see",    "you",      "later",  "lunch",
    "at",      "noon",    "did",     "anyone",  "read",   "report",   "before", "friday",
    "sounds",  "good",    "call",    "me",      "when",   "free",     "new",    "version",
    "works",   "on",      "my",      "machine", "not",    "sure",     "about",  "that",
    "sending", "files",   "now",     "great",   "idea",   "let's",    "do",     "it",
    "tonight", "train",   "late",    "again",   "coffee", "first",    "yes",    "no",
    "maybe",   "weekend", "plans",   "photos",  "\xC3\xBC\x62\x65rmorgen", "gr\xC3\xB6\xC3\x9F\x65",
    "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xE4\xBD\xA0\xE5\xA5\xBD"};

// type becomes an attribute value and text the element content of an ss element, both inserted
// without escaping, so entries must contain no markup characters.
struct Smiley {
    std::string_view type;
    std::string_view text;
};
constexpr std::array<Smiley, 5> kSmileys = {
    {{"smile", ":)"}, {"laugh", ":D"}, {"wink", ";)"}, {"sad", ":("}, {"cool", "(cool)"}}};

// MakeFile combines stems and extensions freely: 8 times 6 gives 48 possible names, so names
// repeat within a file message and across messages.
constexpr std::array<std::string_view, 8> kFileStems = {"report", "photo",  "test",   "notes",
                                                        "budget", "slides", "backup", "IMG_2041"};
constexpr std::array<std::string_view, 6> kFileExtensions = {".zip", ".jpg", ".pdf", ".docx", ".txt", ".png"};

// Joins count words with single spaces and no trailing space; a count of 0 gives an empty string.
std::string Words(Random& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += Pick(random, kWords);
    }
    return text;
}

// Escapes first, then capitalises: only an ASCII lower-case first byte changes, so a sentence that
// starts with a multi-byte word is left as it is.
std::string Sentence(Random& random) {
    std::string text = EscapeMarkup(Words(random, static_cast<int>(random.Between(1, 14))));
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text;
}

// unixTime % 86400 is the second of the day, e.g. 3725 gives "[01:02]"; this assumes a
// non-negative time.
std::string ClockText(std::int64_t unixTime) {
    std::int64_t secondOfDay = unixTime % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "[%02d:%02d]", static_cast<int>(secondOfDay / 3600),
                  static_cast<int>(secondOfDay / 60 % 60));
    return text;
}

}  // namespace

// Works byte by byte: UTF-8 continuation bytes never match the five cases and pass through
// unchanged. For example "a<b" becomes "a&lt;b". Running it twice turns "&lt;" into "&amp;lt;".
std::string EscapeMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

// Below(16) indexes the sixteen digits and never reaches the string's terminating NUL.
std::string HexDigits(Random& random, int count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += kDigits[random.Below(16)];
    }
    return text;
}

// Both skypename forms contain the index, so distinct indexes give distinct names, e.g. index 7
// gives "live:user7_" plus four hex digits, or "user.7". The hex digits are drawn even when the
// second form replaces them, so each call consumes the same number of draws.
Person MakePerson(Random& random, std::int64_t index) {
    std::string first(Pick(random, kFirstNames));
    std::string last(Pick(random, kLastNames));
    Person person;
    person.fullname = first + " " + last;
    // Skypenames are plain ASCII; the index keeps them unique.
    person.skypename = "live:user" + std::to_string(index) + "_" + HexDigits(random, 4);
    if (random.PerMille(600)) {
        person.skypename = "user." + std::to_string(index);
    }
    std::size_t city = static_cast<std::size_t>(random.Below(static_cast<std::int64_t>(kCities.size())));
    person.city = std::string(kCities[city]);
    person.country = std::string(kCountries[city]);
    return person;
}

std::string TextBody(Random& random, std::int64_t now) {
    std::int64_t form = random.Below(1000);
    if (form < 550) {
        return Sentence(random);
    }
    if (form < 630) {
        // The apostrophe is written as an entity because the literal text is not passed through
        // EscapeMarkup.
        return "I&apos;m " + EscapeMarkup(Words(random, static_cast<int>(random.Between(1, 6))));
    }
    if (form < 710) {
        const Smiley& smiley = kSmileys[static_cast<std::size_t>(random.Below(kSmileys.size()))];
        return Sentence(random) + " <ss type=\"" + std::string(smiley.type) + "\">" + std::string(smiley.text) +
               "</ss>";
    }
    if (form < 770) {
        std::string url = "https://example.org/" + HexDigits(random, 8);
        return Sentence(random) + " <a href=\"" + url + "\">" + url + "</a>";
    }
    if (form < 810) {
        std::string word(Pick(random, kWords));
        return Sentence(random) + " <b raw_pre=\"*\" raw_post=\"*\">" + EscapeMarkup(word) + "</b>";
    }
    if (form < 850) {
        // The author takes the "user.<n>" form that MakePerson also produces, without checking
        // that such a person exists; the quoted time lies 60 seconds to one day before now.
        std::string author = "user." + std::to_string(random.Below(50));
        std::int64_t quoted = now - random.Between(60, 86400);
        return "<quote author=\"" + author + "\" authorname=\"" + author + "\" timestamp=\"" +
               std::to_string(quoted) + "\"><legacyquote>" + ClockText(quoted) + " " + author +
               ": </legacyquote>" + Sentence(random) + "<legacyquote>&lt;&lt;&lt; </legacyquote></quote>" +
               Sentence(random);
    }
    if (form < 880) {
        return "if a &lt; b &amp;&amp; c &gt; d then &quot;" + EscapeMarkup(Words(random, 3)) + "&quot;";
    }
    if (form < 920) {
        std::string text;
        int lines = static_cast<int>(random.Between(2, 12));
        for (int i = 0; i < lines; ++i) {
            // Lines are joined by newlines with no trailing newline.
            text += (i ? "\n" : "") + Sentence(random);
        }
        return text;
    }
    if (form < 990) {
        return Sentence(random) + " " + Sentence(random) + " " + Sentence(random);
    }
    // A long paste.
    std::string text;
    // Each sentence is followed by ". ", so the paste ends with a space.
    int sentences = static_cast<int>(random.Between(20, 80));
    for (int i = 0; i < sentences; ++i) {
        text += Sentence(random) + ". ";
    }
    return text;
}

std::string GroupTopic(Random& random) {
    static constexpr std::array<std::string_view, 8> kTopics = {
        "Project", "Birthday planning", "Flat share", "Book club", "Release", "Climbing", "Trip to", "Class of"};
    return std::string(Pick(random, kTopics)) + " " + std::to_string(random.Between(2, 2024));
}

std::pair<std::string, std::int64_t> MakeFile(Random& random) {
    std::string name = std::string(Pick(random, kFileStems)) + std::string(Pick(random, kFileExtensions));
    // Sizes range from 200 bytes to 50,000,000 bytes.
    return {name, random.Between(200, 50'000'000)};
}

// The index attribute is the file's position in the vector; the generator uses the same position
// as the transfer's chatmsgIndex. An empty vector gives an empty files element.
std::string FilesBody(const std::vector<std::pair<std::string, std::int64_t>>& files) {
    std::string body = "<files alt=\"\">";
    for (std::size_t i = 0; i < files.size(); ++i) {
        body += "<file size=\"" + std::to_string(files[i].second) + "\" index=\"" + std::to_string(i) + "\">" +
                EscapeMarkup(files[i].first) + "</file>";
    }
    return body + "</files>";
}

// type is inserted without escaping, so callers pass a literal. Every part gets the same duration,
// and a duration of 0 or less leaves the duration element out, as in a "started" body.
std::string PartlistBody(const char* type, const std::vector<CallPart>& parts, std::int64_t duration) {
    std::string body = std::string("<partlist type=\"") + type + "\" alt=\"\">";
    for (const CallPart& part : parts) {
        body += "<part identity=\"" + EscapeMarkup(part.identity) + "\"><name>" + EscapeMarkup(part.name) +
                "</name>";
        if (duration > 0) {
            body += "<duration>" + std::to_string(duration) + "</duration>";
        }
        body += "</part>";
    }
    return body + "</partlist>";
}

}  // namespace maindbgen
