// A native widget that shows one content widget larger than itself and scrolls it with the window's
// own scroll bars, the arrow and page keys and the mouse wheel. The layer draws no window frames, so the
// bars are scroll-bar controls the pane keeps at its right and bottom edges, each shown while its style
// bit is set and the content overflows that way; the content is seen in the area the bars leave.
#pragma once

#include "core/Command.h"
#include "core/Ownership.h"
#include "gui/NativeTargets.h"
#include "gui/NativeWidget.h"

namespace Tessik::GUI::Widgets {

class CScrollablePane : public CWidget
{
public:
    CScrollablePane();
    ~CScrollablePane() override;

    // Null removes the content; an owned one is destroyed when replaced.
    void SetContent(IWidget* content, bool owned);
    IWidget* GetContent() const { return m_content.GetObject(); }
    // Units of one line (an arrow key or a scroll-bar arrow).
    void SetHorizontalStep(int step) { m_horizontalStep = step; }
    void SetVerticalStep(int step) { m_verticalStep = step; }
    void ShowHorizontalScrollBar(bool show);
    void ShowVerticalScrollBar(bool show);
    void ScrollHorizontally(int lines);
    void ScrollVertically(int lines);
    void OnContentSizeChanged();

    // The scroll-bar control of SB_HORZ or SB_VERT; null until the bar was first needed.
    Win::HWND GetScrollBarWindow(int bar) const;

    bool Create(IWidget* parent) override;
    void HandleNativeEvent(CWin32NativeEvent& event) override;
    bool DispatchMouseAndKeys(CWin32NativeEvent& event, Core::CEventProvider*& deferred) override;
    IMouseTarget* GetMouseTarget() override { return &m_mouseTarget; }
    IKeyboardTarget* GetKeyboardTarget() override { return &m_keyboardTarget; }

private:
    class CPaneMouseTarget : public CMouseTarget
    {
    public:
        CPaneMouseTarget(CScrollablePane& pane, IMouseTarget* inner) : CMouseTarget(inner), m_pane(pane) {}
        void OnMouseWheel(const IMouseWheelEvent& event) override;

    private:
        CScrollablePane& m_pane;
    };
    class CPaneKeyboardTarget : public CKeyboardTarget
    {
    public:
        CPaneKeyboardTarget(CScrollablePane& pane, IKeyboardTarget* inner) : CKeyboardTarget(inner), m_pane(pane) {}
        bool AcceptsKey(const IKeyEvent& event) override;
        void OnKeyDown(const IKeyEvent& event) override;

    private:
        CScrollablePane& m_pane;
    };

    void SetScrollBars();
    // Shows, hides and places the bar controls and gives them the pane's scroll information.
    void LayoutScrollBars(bool horizontal, bool vertical);
    Win::HWND MakeChild(const char* className, Win::DWORD style);
    // bar: SB_HORZ or SB_VERT; the new position before the system clamps it.
    void ScrollTo(int bar, int position);
    int GetPage(int bar) const;

    CPaneMouseTarget m_mouseTarget;
    CPaneKeyboardTarget m_keyboardTarget;
    Core::C2DSize m_contentSize;
    int m_horizontalStep = 1;
    int m_verticalStep = 1;
    Core::TOwnership<IWidget> m_content;
    Core::TCommand<CScrollablePane> m_contentSizeCommand;
    unsigned m_creationDpi = 0;
    // SB_HORZ, SB_VERT, and the box where both meet.
    Win::HWND m_bars[2] = {nullptr, nullptr};
    Win::HWND m_corner = nullptr;
};

} // namespace Tessik::GUI::Widgets
