#pragma once
#include <span>
#include <string>

namespace testsupport {

// The ways a database file turns unreadable behind a program that opened
// it before: cut to half its length, overwritten with zeros, replaced by
// text of the same length.
struct FileDamage {
    const char* name;
    std::string (*of)(const std::string& good);
};
std::span<const FileDamage> FileDamages();

// Rewrites the file in place as damage.of(its bytes).
void DamageFile(const std::wstring& path, const FileDamage& damage);

}  // namespace testsupport
