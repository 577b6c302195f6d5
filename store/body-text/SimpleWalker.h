#pragma once

#include <string>

#include <pugixml.hpp>

// Appends, for every element of a document in document order, the text of
// its first child (nothing when that child is not text). With
// `newlineAfterEach` set, a newline follows each element's contribution.
class simple_walker : public pugi::xml_tree_walker {
public:
    explicit simple_walker(std::wstring& output, bool newlineAfterEach = false);

    bool for_each(pugi::xml_node& node) override;

private:
    std::wstring& output_;
    bool newlineAfterEach_;
};
