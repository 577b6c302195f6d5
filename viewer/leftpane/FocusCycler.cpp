/*
 * Keeps clients in a map keyed by focus order (a later client replaces an earlier one with the
 * same order) and walks the orders modulo kNoFocusOrder.
 */
#include "FocusCycler.h"

void FocusCycler::Register(IFocusClient* client) {
    if (client) m_clients[client->GetFocusOrder()] = client;
}

void FocusCycler::Unregister(IFocusClient* client) {
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        if (it->second == client) {
            m_clients.erase(it);
            return;
        }
    }
}

void FocusCycler::Next() {
    if (m_clients.empty()) return;
    for (int step = 0; step < IFocusClient::kNoFocusOrder; ++step) {
        m_current = (m_current + 1) % IFocusClient::kNoFocusOrder;
        auto it = m_clients.find(m_current);
        // The order has already advanced, so the next Tab resumes past the gap.
        if (it == m_clients.end()) return;
        if (it->second->IsVisible()) {
            it->second->SetFocus();
            return;
        }
    }
}
