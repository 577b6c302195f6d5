/*
 * Runs the About dialog. On init it loads the picture bitmap from the module, attaches the web and
 * mail links and sets the version text. On paint it copies the picture onto the client area
 * through a temporary memory DC. The dialog owns the bitmap and frees it on init, on destroy and
 * in the destructor.
 */
#include "AboutDialog.h"

#include <string>

#include "ModulePath.h"
#include "ProductLinks.h"
#include "ProductVersion.h"
#include "ViewerWindowResources.h"

namespace {

// A memory DC with one bitmap selected for the object's life.
class SelectedBitmap {
public:
    // If CreateCompatibleDC fails, nothing is selected and Get returns null, so the caller skips
    // the copy.
    SelectedBitmap(HDC compatible, HBITMAP bitmap) : m_dc(CreateCompatibleDC(compatible)) {
        if (m_dc) m_previous = SelectObject(m_dc, bitmap);
    }
    // The DC's previous object is selected back before deleting it, so the bitmap is not left
    // selected in a deleted DC and can still be freed.
    ~SelectedBitmap() {
        if (!m_dc) return;
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
    }
    SelectedBitmap(const SelectedBitmap&) = delete;
    SelectedBitmap& operator=(const SelectedBitmap&) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_previous = nullptr;
};

}  // namespace

AboutDialog::~AboutDialog() { ReleasePicture(); }

INT_PTR AboutDialog::Run(HWND owner) { return RunModal(owner, IDD_ABOUT); }

void AboutDialog::ReleasePicture() {
    // Nulling the handle makes the repeated calls from init, destroy and the destructor free the
    // bitmap only once.
    if (m_picture) DeleteObject(m_picture);
    m_picture = nullptr;
}

bool AboutDialog::ProcessMessage(winui::Message& message) {
    switch (message.message) {
    case WM_INITDIALOG: {
        ReleasePicture();
        m_picture = static_cast<HBITMAP>(
            LoadImageW(ThisModule(), MAKEINTRESOURCEW(IDB_ABOUT_PICTURE), IMAGE_BITMAP, 0, 0, 0));
        m_web.Attach(GetDlgItem(m_window, IDC_ABOUT_WEB), product_links::kWebsite, product_links::kWebsite,
                     product_links::Open);
        const std::wstring mail = product_links::kSupportMail;
        m_mail.Attach(GetDlgItem(m_window, IDC_ABOUT_MAIL), L"E-mail: " + mail, L"mailto:" + mail,
                      product_links::Open);
        const std::wstring version = std::wstring(L"version ") + kProductVersionText;
        SetDlgItemTextW(m_window, IDC_ABOUT_VERSION, version.c_str());
        // TRUE lets the dialog manager set the default focus.
        message.result = TRUE;
        return true;
    }
    case WM_PAINT:
        PaintPicture();
        message.result = 0;
        return true;
    case WM_COMMAND:
        if (message.CommandId() == IDOK || message.CommandId() == IDCANCEL) {
            End(message.CommandId());
            return true;
        }
        return false;
    case WM_DESTROY:
        ReleasePicture();
        return false;
    default:
        return false;
    }
}

void AboutDialog::PaintPicture() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_window, &paint);
    if (!dc) return;
    BITMAP size{};
    // GetObjectW supplies the bitmap's size; a failed load or query draws nothing, and EndPaint
    // still runs.
    if (m_picture && GetObjectW(m_picture, sizeof(size), &size)) {
        SelectedBitmap source(dc, m_picture);
        if (source.Get()) BitBlt(dc, 10, 10, size.bmWidth, size.bmHeight, source.Get(), 0, 0, SRCCOPY);
    }
    EndPaint(m_window, &paint);
}
