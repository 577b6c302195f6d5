#pragma once
#include <windows.h>

// A memory DC with a bitmap of the window's client size, remade on resize.
// Owns both; the DC's original bitmap is put back before they go.
class BackBuffer {
public:
    BackBuffer() = default;
    ~BackBuffer() { Release(); }
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    bool Resize(HWND window, int width, int height) {
        Release();
        HDC screen = GetDC(window);
        if (!screen) return false;
        m_dc = CreateCompatibleDC(screen);
        m_bitmap = CreateCompatibleBitmap(screen, width > 0 ? width : 1, height > 0 ? height : 1);
        ReleaseDC(window, screen);
        if (!m_dc || !m_bitmap) {
            Release();
            return false;
        }
        m_previous = SelectObject(m_dc, m_bitmap);
        return true;
    }
    HDC Dc() const { return m_dc; }

private:
    void Release() {
        if (m_dc && m_previous) SelectObject(m_dc, m_previous);
        if (m_bitmap) DeleteObject(m_bitmap);
        if (m_dc) DeleteDC(m_dc);
        m_dc = nullptr;
        m_bitmap = nullptr;
        m_previous = nullptr;
    }

    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
};
