/*
 * Runs the settings dialog. OnInit creates one page per kPages row through CreateSettingsPage,
 * lists it in the tree with the page pointer as item data, and loads every page. Tree selection
 * changes then swap which page is visible. OnOk first lets the Options page refuse a bad folder
 * and then saves each page. WM_DESTROY destroys the pages whichever button ended the dialog.
 */
#include "MainDialogSettings.h"

#include "FontColourDialog.h"
#include "IniFile.h"
#include "OptionsPage.h"
#include "OptionsResources.h"
#include "Seams.h"
#include "SecurityPage.h"

namespace {

struct PageRow {
    const wchar_t* text;
    int type;
};
// The type numbers are those CreateSettingsPage switches on; pages are listed, loaded and saved in
// this order.
constexpr PageRow kPages[] = {{L"Grid settings", 1}, {L"Options", 2}, {L"Security", 3}};

}  // namespace

INT_PTR MainDialogSettings::Run(HWND owner) { return RunModal(owner, IDD_OPTIONS); }

bool MainDialogSettings::ProcessMessage(winui::Message& message) {
    switch (message.message) {
        case WM_INITDIALOG:
            OnInit();
            message.result = TRUE;
            return true;
        case WM_NOTIFY:
            if (message.Notify()->idFrom == IDC_PAGE_TREE && message.Notify()->code == TVN_SELCHANGEDW) {
                // The new item's data is the page pointer stored in OnInit.
                OnSelectionChanged(*reinterpret_cast<const NMTREEVIEWW*>(message.lParam));
                return true;
            }
            return false;
        case WM_COMMAND:
            if (message.CommandId() == IDOK) {
                OnOk();
                return true;
            }
            if (message.CommandId() == IDCANCEL) {
                End(2);
                return true;
            }
            return false;
        case WM_DESTROY:
            DestroyPages();
            // Returning false lets WM_DESTROY reach the default handling too.
            return false;
        default:
            return false;
    }
}

void MainDialogSettings::OnInit() {
    RECT area{};
    GetWindowRect(GetDlgItem(m_window, IDC_PAGE_AREA), &area);
    // The placeholder's screen rectangle is mapped into dialog client coordinates, and its size is
    // taken before the 5 and 10 pixel shift, so pages keep the placeholder's full size.
    MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&area), 2);
    const int width = area.right - area.left, height = area.bottom - area.top;
    area.left += 5;
    area.top += 10;
    HWND tree = GetDlgItem(m_window, IDC_PAGE_TREE);
    for (const PageRow& row : kPages) {
        TVINSERTSTRUCTW insert{};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = const_cast<wchar_t*>(row.text);
        std::unique_ptr<IPage> page = CreateSettingsPage(row.type, m_styles);
        // A type with no page still gets a tree item, with item data 0; selecting it hides the
        // shown page and shows nothing.
        if (page) {
            if (auto* options = dynamic_cast<Options*>(page.get())) {
                options->SetSkypeInfo(m_info);
                m_options = options;
            }
            if (auto* security = dynamic_cast<SecurityDialog*>(page.get())) security->SetSkypeInfo(m_info);
            page->Create(m_window, area.left, area.top, width, height);
            insert.item.lParam = reinterpret_cast<LPARAM>(page.get());
        }
        HTREEITEM item = TreeView_InsertItem(tree, &insert);
        if (!page) continue;
        // The Options item is kept so that OnOk can bring that page forward.
        if (row.type == 2) m_optionsItem = item;
        m_pages.push_back(std::move(page));
        // The first page made is shown at once, before the next one is made.
        if (!m_shown) TreeView_SelectItem(tree, item);
    }
    for (auto& page : m_pages) {
        // Each page loads from its own freshly opened settings file.
        IniFile file(IniFile::ApplicationSettings, L"");
        page->Load(file);
    }
}

void MainDialogSettings::OnSelectionChanged(const NMTREEVIEWW& change) {
    if (m_shown) m_shown->Show(SW_HIDE);
    if (auto* page = reinterpret_cast<IPage*>(change.itemNew.lParam)) {
        m_shown = page;
        page->Show(SW_SHOW);
    }
}

void MainDialogSettings::OnOk() {
    if (m_options) {
        const std::wstring problem = m_options->CheckFolder();
        if (!problem.empty()) {
            // Selecting the Options item shows its page before the box appears; returning keeps
            // the dialog open with nothing saved.
            TreeView_SelectItem(GetDlgItem(m_window, IDC_PAGE_TREE), m_optionsItem);
            seams::ShowMessageBox(m_window, problem, L"Kelvarin", MB_OK | MB_ICONWARNING);
            m_options->CheckFolder();  // puts the focus back on the edit
            return;
        }
    }
    for (auto& page : m_pages) {
        IniFile file(IniFile::ApplicationSettings, L"");
        page->Save(file);
    }
    End(1);
}

void MainDialogSettings::DestroyPages() {
    // The raw pointers are cleared before the pages they point into are destroyed and released.
    m_shown = nullptr;
    m_options = nullptr;
    for (auto& page : m_pages) page->Destroy();
    m_pages.clear();
}

std::unique_ptr<IPage> CreateSettingsPage(int type, ColorAttributes* styles) {
    switch (type) {
        case 1: return std::make_unique<FontColourDialog>(styles);
        case 2: return std::make_unique<Options>();
        case 3: return std::make_unique<SecurityDialog>();
        default: return nullptr;
    }
}
