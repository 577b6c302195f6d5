/*
 * Renders an icon into a 12 x 12 menu bitmap. MemoryDc owns a memory DC and Selection selects the
 * new bitmap into it for drawing. The inner block ends Selection first, so the bitmap is out of
 * the memory DC before MemoryDc deletes the DC at return. Either failing creation returns null.
 */
#include "MenuBitmap.h"

namespace {

constexpr int kMenuImageSize = 12;

// Owns a DC compatible with the given one; Get is null when creation failed. Copies are deleted so
// the DC is deleted once.
class MemoryDc {
public:
    explicit MemoryDc(HDC compatibleWith) : m_dc(CreateCompatibleDC(compatibleWith)) {}
    ~MemoryDc() {
        if (m_dc) DeleteDC(m_dc);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
};

// Selects an object into a DC and puts the previous one back on leaving.
class Selection {
public:
    // m_previous is null when SelectObject fails, and then nothing is put back.
    Selection(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    ~Selection() {
        if (m_previous) SelectObject(m_dc, m_previous);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

}  // namespace

HBITMAP IconToMenuBitmap(HICON icon, HDC deviceContext) {
    MemoryDc memory(deviceContext);
    if (!memory.Get()) return nullptr;
    HBITMAP bitmap = CreateCompatibleBitmap(deviceContext, kMenuImageSize, kMenuImageSize);
    if (!bitmap) return nullptr;
    {
        Selection selected(memory.Get(), bitmap);
        RECT area{0, 0, kMenuImageSize, kMenuImageSize};
        // White shows through wherever the icon's mask leaves pixels transparent.
        FillRect(memory.Get(), &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // Draws at 12 x 12 whatever the icon's own size.
        DrawIconEx(memory.Get(), 0, 0, icon, kMenuImageSize, kMenuImageSize, 0, nullptr, DI_NORMAL);
    }
    return bitmap;
}
