// A native widget around the system tab control: one page (itself a native widget) per tab. The page
// of the selected tab is shown and the others hidden; a page's window is created only when its tab is
// first shown.
#pragma once

#include "gui/NativeWidget.h"
#include "platform/win/ImageList.h"

#include <memory>
#include <vector>

namespace Tessik::GUI::Widgets {

class CTabWidget : public CWidget
{
public:
    CTabWidget();
    ~CTabWidget() override;

    // Appends a tab; the bitmap (may be null) is its image.
    void AddTab(CWidget* page, const char* title, bool owned, Win::HBITMAP bitmap = nullptr);
    // Owned pages are destroyed.
    void RemoveAllTabs();
    // -1 for none.
    int GetSelection();
    // Stored and applied when the control is created.
    void SetSelection(int index);
    int GetTabCount() const { return m_tabCount; }
    Win::HIMAGELIST GetImageList() const { return m_imageList; }

    bool Create(IWidget* parent) override;
    void HandleNativeEvent(CWin32NativeEvent& event) override;

private:
    struct CPage
    {
        CWidget* widget;
        // Set when the tab widget keeps the page.
        std::unique_ptr<CWidget> owned;
    };
    void ShowCurrentPage();
    void HidePage(int index);
    void ApplyFont();
    void RefreshSelection();

    int m_tabCount = 0;
    Win::HIMAGELIST m_imageList = nullptr;
    std::vector<CPage> m_pages;
    int m_selection = -1;
};

} // namespace Tessik::GUI::Widgets
