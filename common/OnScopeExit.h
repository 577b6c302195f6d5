#pragma once
#include <utility>

// Runs `undo` when the scope ends, on every way out: a flag reset, an event
// set, a saved value put back.
template <class Undo>
class OnScopeExit {
public:
    explicit OnScopeExit(Undo undo) : m_undo(std::move(undo)) {}
    ~OnScopeExit() { m_undo(); }
    OnScopeExit(const OnScopeExit&) = delete;
    OnScopeExit& operator=(const OnScopeExit&) = delete;

private:
    Undo m_undo;
};
