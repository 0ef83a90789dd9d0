/*
 * Runs a system tab control and swaps page widgets as its selection moves. The control holds the
 * current index; m_selection is a copy, re-read through RefreshSelection. Pages sit in m_pages in
 * tab order, so a tab index is also a page index. A user's click arrives as two reflected
 * notifications, the first hiding the old page and the second showing the new one; SetSelection
 * does both steps itself.
 */
#include "gui/TabWidget.h"

#include "core/WideStringBuffer.h"
#include "platform/win/Controls.h"
#include "platform/win/Gdi.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

namespace Tessik::GUI::Widgets {

CTabWidget::CTabWidget()
{
    SetSize(Core::C2DSize(200, 200));
}

CTabWidget::~CTabWidget()
{
    // Done here, before the base destructor destroys the control, which is the parent of the
    // pages' windows.
    RemoveAllTabs();
}

bool CTabWidget::Create(IWidget* parent)
{
    // Registers the tab control's window class, which must exist before CreateSystemWindow asks
    // for it.
    Win::InitCommonControls();
    // The pages are the control's children: its own paint stays off them.
    const bool created = CreateSystemWindow(0, "SysTabControl32", nullptr,
                                            Win::WS_CHILD | Win::WS_TABSTOP | Win::WS_CLIPCHILDREN, parent);
    if (created) {
        ApplyFont();
        SetSelection(m_selection);
    }
    return created;
}

void CTabWidget::ApplyFont()
{
    if (m_window)
        Win::SendMessageW(m_window, Win::WM_SETFONT,
                          reinterpret_cast<Win::WPARAM>(Win::GetStockObject(Win::DEFAULT_GUI_FONT)), Win::TRUE);
}

void CTabWidget::RefreshSelection()
{
    if (m_window)
        m_selection = static_cast<int>(Win::SendMessageW(m_window, Win::TCM_GETCURSEL, 0, 0));
}

void CTabWidget::AddTab(CWidget* page, const char* title, bool owned, Win::HBITMAP bitmap)
{
    int image = -1;
    if (bitmap) {
        if (!m_imageList)
            m_imageList = Win::ImageList_Create(16, 16, Win::ILC_COLORDDB, 5, 4);
        if (m_imageList)
            image = Win::ImageList_Add(m_imageList, bitmap, nullptr);
    }
    System::CWideStringBuffer text;
    Win::TCITEMW item;
    item.mask = Win::TCIF_TEXT | Win::TCIF_IMAGE;
    item.pszText = const_cast<Win::WCHAR*>(text.ToWide(title ? title : ""));
    item.iImage = image;
    Win::SendMessageW(m_window, Win::TCM_INSERTITEMW, static_cast<Win::WPARAM>(m_tabCount),
                      reinterpret_cast<Win::LPARAM>(&item));
    // Stored before ShowCurrentPage below, which finds the page by index.
    m_pages.push_back({page, std::unique_ptr<CWidget>(owned ? page : nullptr)});
    RefreshSelection();
    // m_tabCount is still the new tab's index here, so it is raised last. With the control
    // reporting 0, the first tab (0 == 0) is shown and the second (0 != 1) is hidden.
    if (m_selection == m_tabCount)
        ShowCurrentPage();
    else if (page)
        page->SetVisible(false);
    ++m_tabCount;
}

void CTabWidget::ShowCurrentPage()
{
    RefreshSelection();
    if (m_selection < 0 || m_selection >= static_cast<int>(m_pages.size()))
        return;
    CWidget* page = m_pages[static_cast<std::size_t>(m_selection)].widget;
    if (!page)
        return;
    if (!page->IsCreated())
        page->Create(this);
    page->SetVisible(true);
}

void CTabWidget::HidePage(int index)
{
    if (index >= 0 && index < static_cast<int>(m_pages.size()))
        if (CWidget* page = m_pages[static_cast<std::size_t>(index)].widget)
            page->SetVisible(false);
}

void CTabWidget::SetSelection(int index)
{
    m_selection = index;
    if (m_window) {
        // TCM_SETCURSEL sends no TCN_SELCHANGING or TCN_SELCHANGE, so the pages are swapped by
        // hand. Hiding comes first: when the index is already selected, its page is hidden and
        // then shown again.
        const int previous =
            static_cast<int>(Win::SendMessageW(m_window, Win::TCM_SETCURSEL, static_cast<Win::WPARAM>(index), 0));
        if (previous != -1)
            HidePage(previous);
    }
    ShowCurrentPage();
}

int CTabWidget::GetSelection()
{
    RefreshSelection();
    return m_selection;
}

void CTabWidget::RemoveAllTabs()
{
    if (m_window)
        Win::SendMessageW(m_window, Win::TCM_DELETEALLITEMS, 0, 0);
    m_tabCount = 0;
    if (m_imageList)
        Win::ImageList_Destroy(m_imageList);
    // Null makes AddTab build a new list for the next bitmap.
    m_imageList = nullptr;
    // Emptied first: a page's destructor finds no page list.
    std::vector<CPage> pages;
    pages.swap(m_pages);
    pages.clear();
}

void CTabWidget::HandleNativeEvent(CWin32NativeEvent& event)
{
    switch (event.GetMessage()) {
    case Win::WM_DPICHANGED:
    case Win::WM_DPICHANGED_AFTERPARENT:
        ApplyFont();
        break;
    case kReflectionBase + Win::WM_NOTIFY: {
        const auto* header = reinterpret_cast<const Win::NMHDR*>(event.GetLParam());
        // The control still reports the old index at this point; the result 0 lets the change go
        // on.
        if (header && header->code == Win::TCN_SELCHANGING) {
            RefreshSelection();
            HidePage(m_selection);
            event.SetResult(0);
            return;
        }
        if (header && header->code == Win::TCN_SELCHANGE) {
            ShowCurrentPage();
            event.SetResult(0);
            return;
        }
        break;
    }
    default:
        break;
    }
    CWidget::HandleNativeEvent(event);
}

} // namespace Tessik::GUI::Widgets
