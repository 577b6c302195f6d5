#pragma once
#include <map>

#include "IFocusClient.h"

// Moves the focus to the next visible pane on each Tab key. Clients are not
// owned; one client per order.
class FocusCycler {
public:
    void Register(IFocusClient* client);
    void Unregister(IFocusClient* client);

    // Steps to the next order (wrapping after 7) and focuses its client when
    // visible; hidden clients are skipped. An order nobody holds stops the
    // walk without moving the focus, as do eight steps without a visible one.
    void Next();

    int CurrentOrder() const { return m_current; }

private:
    std::map<int, IFocusClient*> m_clients;
    int m_current = 0;
};
