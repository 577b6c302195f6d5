#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Random.h"

// The texts of a generated main.db: names of people and the message bodies,
// drawn from the markup forms real bodies use.
namespace maindbgen {

struct Person {
    std::string skypename;
    std::string fullname;
    std::string city;
    std::string country;
};

// A person with a skypename unique for the index.
Person MakePerson(Random& random, std::int64_t index);

// Body of an ordinary text message: plain words, entities, smileys, links,
// bold text, quotes, several lines, text outside ASCII.
std::string TextBody(Random& random, std::int64_t now);

// Body of a file message: one or more <file> elements.
std::string FilesBody(const std::vector<std::pair<std::string, std::int64_t>>& files);

// A file name and a size for a file message.
std::pair<std::string, std::int64_t> MakeFile(Random& random);

struct CallPart {
    std::string identity;
    std::string name;
};
// Body of a call message: <partlist type="started"> or "ended" with each
// participant's duration.
std::string PartlistBody(const char* type, const std::vector<CallPart>& parts, std::int64_t duration);

// The topic of a group conversation.
std::string GroupTopic(Random& random);

// Lower-case hexadecimal digits.
std::string HexDigits(Random& random, int count);

// Escapes text for element content and attribute values.
std::string EscapeMarkup(const std::string& text);

}  // namespace maindbgen
