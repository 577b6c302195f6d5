#include "NoticeBoxes.h"

#include <windows.h>

#include <algorithm>

#include "Seams.h"

void NoticeBoxes::Show(const std::wstring& text) {
    if ((m_busy && text == m_showing) || std::find(m_waiting.begin(), m_waiting.end(), text) != m_waiting.end())
        return;
    m_waiting.push_back(text);
    if (m_busy) return;  // the box up now shows it once it closes
    m_busy = true;
    while (!m_waiting.empty()) {
        m_showing = std::move(m_waiting.front());
        m_waiting.pop_front();
        seams::ShowMessageBox(nullptr, m_showing, L"Kelvarin", MB_OK | MB_ICONWARNING);
    }
    m_showing.clear();
    m_busy = false;
}
