/*
 * Appends text to a caller-owned string during a pugixml tree walk: non-elements are passed over,
 * each element adds its first child's plain or CDATA text, and returning true keeps walking.
 */
#include "SimpleWalker.h"

simple_walker::simple_walker(std::wstring& output, bool newlineAfterEach)
    : output_(output), newlineAfterEach_(newlineAfterEach) {}

bool simple_walker::for_each(pugi::xml_node& node) {
    if (node.type() != pugi::node_element) {
        return true;
    }
    const pugi::xml_node first = node.first_child();
    if (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata) {
        output_ += first.value();
    }
    if (newlineAfterEach_) {
        output_ += L'\n';
    }
    return true;
}
