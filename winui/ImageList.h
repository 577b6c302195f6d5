#pragma once
#include <windows.h>
#include <commctrl.h>

// An image list owned by its holder (destroyed with it unless handed over
// to a control that owns it).
namespace winui {

class ImageList {
public:
    ImageList() = default;
    ImageList(int width, int height, UINT flags, int initial = 0, int grow = 1)
        : m_images(ImageList_Create(width, height, flags, initial, grow)) {}
    ~ImageList() { Reset(); }
    ImageList(ImageList&& other) noexcept : m_images(other.Release()) {}
    ImageList& operator=(ImageList&& other) noexcept {
        if (this != &other) {
            Reset();
            m_images = other.Release();
        }
        return *this;
    }
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;

    HIMAGELIST Get() const { return m_images; }
    explicit operator bool() const { return m_images != nullptr; }
    // Appends the icon (copied); answers its index, -1 on failure.
    int AddIcon(HICON icon) const { return m_images ? ImageList_ReplaceIcon(m_images, -1, icon) : -1; }
    int Count() const { return m_images ? ImageList_GetImageCount(m_images) : 0; }
    HIMAGELIST Release() {
        HIMAGELIST images = m_images;
        m_images = nullptr;
        return images;
    }
    void Reset() {
        if (m_images) ImageList_Destroy(m_images);
        m_images = nullptr;
    }

private:
    HIMAGELIST m_images = nullptr;
};

}  // namespace winui
