/*
 * Supplies three ways to spoil a file's bytes and rewrites a file with one of them. The write is
 * confirmed by reading the file back.
 */
#include "DamagedFile.h"

#include <stdexcept>

#include "TempDir.h"

namespace testsupport {

std::span<const FileDamage> FileDamages() {
    static const FileDamage damages[] = {
        {"half of itself", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
        {"zeros", [](const std::string& good) { return std::string(good.size(), '\0'); }},
        {"text",
         [](const std::string& good) {
             std::string text;
             while (text.size() < good.size()) text += "This is not a database, just a line of text.\r\n";
             return text.substr(0, good.size());
         }},
    };
    return damages;
}

void DamageFile(const std::wstring& path, const FileDamage& damage) {
    const std::string good = ReadFileBytes(path);
    // With zero bytes, every damage would leave the file as it was.
    if (good.empty()) throw std::runtime_error("nothing to damage");
    WriteFileBytes(path, damage.of(good));
    // Calls damage.of again; this works as a check because each damage depends only on the good
    // bytes.
    if (ReadFileBytes(path) != damage.of(good)) throw std::runtime_error("the damaged file was not written");
}

}  // namespace testsupport
