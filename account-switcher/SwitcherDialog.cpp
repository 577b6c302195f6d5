/*
 * Runs the switcher's modal dialog. A message map routes init, paint, list selection changes, OK
 * and Cancel to handlers, and every decision is left to the SwitcherChoice the dialog owns. The
 * list view has an image column for the favourite marker and a text column for the row names.
 * RefillList rebuilds the list from Rows() after init and after each OK. The bitmap and the image
 * list are freed in the destructor.
 */
#include "SwitcherDialog.h"

#include "ModulePath.h"
#include "SwitcherResources.h"

SwitcherDialog::SwitcherDialog(SwitcherChoice choice) : m_choice(std::move(choice)) {
    m_map.On(WM_INITDIALOG, [this](winui::Message& m) { return OnInitDialog(m); })
        .On(WM_PAINT, [this](winui::Message& m) { return OnPaint(m); })
        .On(WM_QUERYDRAGICON, [this](winui::Message&) { return reinterpret_cast<LRESULT>(m_bigIcon.Get()); })
        .OnNotify(LVN_ITEMCHANGED, [this](winui::Message& m) { return OnItemChanged(m); }, IDC_ACCOUNTS)
        .OnCommand(IDOK, [this](winui::Message& m) { return OnOk(m); })
        .OnCommand(IDCANCEL, [this](winui::Message&) -> LRESULT {
            // Cancel ends the dialog without calling into the choice, so nothing is written.
            End(IDCANCEL);
            return 0;
        });
}

SwitcherDialog::~SwitcherDialog() {
    // Each is freed only if it was created. The picture control shows m_picture, but the dialog
    // keeps ownership of it.
    if (m_images) ImageList_Destroy(m_images);
    if (m_picture) DeleteObject(m_picture);
}

INT_PTR SwitcherDialog::Run(HWND owner) { return RunModal(owner, IDD_SWITCHER, ThisModule()); }

LRESULT SwitcherDialog::OnInitDialog(winui::Message& message) {
    const HINSTANCE module = ThisModule();
    m_bigIcon = winui::LoadIconResource(module, IDI_SWITCHER, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    m_smallIcon =
        winui::LoadIconResource(module, IDI_SWITCHER, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    SendMessageW(message.window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon.Get()));
    SendMessageW(message.window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon.Get()));

    m_picture = static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(IDB_SWITCHER), IMAGE_BITMAP, 0, 0, 0));
    SendDlgItemMessageW(message.window, IDC_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_picture));

    // The marker at 16 x 16: a default-size icon would be cut into two images.
    m_images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
    winui::IconHandle marker = winui::LoadIconResource(module, IDI_FAVORITE, 16, 16);
    // The marker becomes image 0, which RefillList uses for the favourite row.
    ImageList_AddIcon(m_images, marker.Get());
    const HWND list = List();
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_images));
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    LVCOLUMNW column = {};
    column.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM;
    // Column 0 has no header text and only carries the marker image; the names go into sub-item
    // column 1.
    column.fmt = LVCFMT_LEFT | LVCFMT_IMAGE;
    column.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    column.fmt = LVCFMT_LEFT;
    column.pszText = const_cast<wchar_t*>(L"Favorite Profile");
    column.iSubItem = 1;
    SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    RefillList();
    return TRUE;
}

LRESULT SwitcherDialog::OnPaint(winui::Message& message) {
    if (!IsIconic(message.window)) {
        // When not minimised, the message is marked unhandled and goes to the default dialog
        // handling.
        message.handled = false;
        return 0;
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(message.window, &paint);
    RECT client;
    GetClientRect(message.window, &client);
    // Centres the big icon in the minimised client area: with a 32-pixel-wide area and a 32-pixel
    // icon, x = (32 - 32 + 1) / 2 = 0.
    const int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, m_bigIcon.Get());
    EndPaint(message.window, &paint);
    return 0;
}

LRESULT SwitcherDialog::OnItemChanged(winui::Message& message) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(message.lParam);
    // Only notifications in which a row becomes selected set OK; a row losing its selection leaves
    // OK as it was.
    if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED))
        EnableWindow(GetDlgItem(m_window, IDOK), m_choice.OkEnabledFor(change->iItem));
    return 0;
}

LRESULT SwitcherDialog::OnOk(winui::Message&) {
    // Searching from -1 returns the first selected row, or -1 when none is selected, which Confirm
    // handles as no change.
    const int row = static_cast<int>(SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    const SwitcherChoice::Outcome outcome = m_choice.Confirm(row, m_window);
    // The list is refilled before the dialog may end, so on StayOpen the marker shows the state
    // Confirm left behind.
    RefillList();
    if (outcome == SwitcherChoice::Outcome::Close) End(IDOK);
    return 0;
}

void SwitcherDialog::RefillList() {
    const HWND list = List();
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    const std::vector<SwitcherChoice::Row> rows = m_choice.Rows();
    for (std::size_t index = 0; index < rows.size(); ++index) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = static_cast<int>(index);
        item.pszText = const_cast<wchar_t*>(L"");
        // I_IMAGENONE leaves the marker column blank for every row that is not the favourite.
        item.iImage = rows[index].favourite ? 0 : I_IMAGENONE;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        item.mask = LVIF_TEXT;
        // The same item struct is reused for sub-item 1 to set that row's name after the row has
        // been inserted.
        item.iSubItem = 1;
        item.pszText = const_cast<wchar_t*>(rows[index].text.c_str());
        SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // Column 0 fits its contents, which is the marker, while column 1 fits the wider of its header
    // and its names.
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE_USEHEADER);
    InvalidateRect(list, nullptr, TRUE);
}
