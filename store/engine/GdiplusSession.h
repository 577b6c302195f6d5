#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

// GDI+ for one scope, its background thread suppressed and its notification
// hook run on this thread. Objects made through it must go before it does.
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    bool Started() const { return m_started; }

private:
    bool m_started = false;
    ULONG_PTR m_token = 0;
    ULONG_PTR m_hookToken = 0;
    Gdiplus::GdiplusStartupOutput m_output{};
};
