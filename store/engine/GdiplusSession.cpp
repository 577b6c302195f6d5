/*
 * Starts GDI+ for an object's lifetime; the destructor undoes only a successful startup, unhooking
 * before shutting down.
 */
#include "GdiplusSession.h"

GdiplusSession::GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    input.SuppressBackgroundThread = TRUE;
    if (Gdiplus::GdiplusStartup(&m_token, &input, &m_output) != Gdiplus::Ok) return;
    m_started = true;
    if (m_output.NotificationHook) m_output.NotificationHook(&m_hookToken);
}

GdiplusSession::~GdiplusSession() {
    if (!m_started) return;
    if (m_output.NotificationUnhook) m_output.NotificationUnhook(m_hookToken);
    Gdiplus::GdiplusShutdown(m_token);
}
