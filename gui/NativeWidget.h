// The native widget that is a child window of the framework: it registers its window classes, creates
// its window inside a parent widget or a windowless parent, routes the window's mouse and keyboard
// messages to replaceable targets (synthesising enter and click events and holding the capture while a
// button pressed in it is down), answers hit tests and dialog codes, and paints through a graphics
// object.
#pragma once

#include "gui/WidgetBase.h"

namespace Tessik::GUI {

class CWidget : public CWidgetBase
{
public:
    CWidget();
    ~CWidget() override;

    // The window inside the host of a windowless parent; false when it has no host.
    virtual bool CreateInWidget(IWidgetBase* logicalParent);
    virtual bool Create(IWidget* parent) = 0;
    // Null: the widget paints nothing of its own.
    virtual Graphics::I2DGraphics* GetGraphics() { return nullptr; }
    virtual IMouseTarget* GetMouseTarget() { return &m_defaultMouseTarget; }
    virtual IKeyboardTarget* GetKeyboardTarget() { return &m_defaultKeyboardTarget; }
    // Whether the mouse belongs to the widget at the logical client point.
    virtual bool HitTestPoint(const Core::C2DPoint& point);
    virtual void OnCaptureLost() {}

    bool IsTransparent() const override;
    void SetSize(const Core::C2DSize& size) override;
    void SetPaintOnErase(bool paintOnErase) override { m_paintOnErase = paintOnErase; }
    void SetBufferMode(int mode) override { m_bufferMode = mode; }
    bool ApplyGraphicsOpacity() override;
    void HandleNativeEvent(CWin32NativeEvent& event) override;

    // The framework's child window class procedure: attaches the widget of the creation parameters.
    static Win::LRESULT ChildWindowClassProc(Win::HWND window, Win::UINT message, Win::WPARAM wParam,
                                             Win::LPARAM lParam);

protected:
    bool CreateChildWindow(Win::HWND parent, bool clipChildren, bool doubleClicks, Win::UINT classStyle);
    bool CreateChildWindow(IWidget* parent, bool clipChildren, bool doubleClicks, Win::UINT classStyle);
    // A window of a system class ("Button", "Edit", ...) created by name and subclassed.
    bool CreateSystemWindow(Win::DWORD exStyle, const char* className, const char* title, Win::DWORD style,
                            IWidget* parent);
    bool HitTestOpaque(const Core::C2DPoint& point);

private:
    void ReadBackPlacement();
    void SynthesiseEnter(const IMouseEvent& event);
    void TakeFocusAndCapture();
    void ReleaseMouseCapture();
    void RouteKeyDown(CWin32NativeEvent& event);
    void RouteKeyUp(CWin32NativeEvent& event);
    void RouteMouseMove(CWin32NativeEvent& event);
    // The parent widget repaints where the widget was, the widget where it is now.
    void InvalidateAfterPlacement(bool invalidateOwnArea);
    void Paint();
    bool HasDefaultMouseTarget() { return GetMouseTarget() == &m_defaultMouseTarget; }

    int m_bufferMode = 0;
    bool m_releasingCapture = false;
    CNativeMouseTarget m_defaultMouseTarget;
    CNativeKeyboardTarget m_defaultKeyboardTarget;
    Core::C2DRectangle m_lastBounds;
    bool m_paintOnErase = false;
    bool m_rightDown = false;
    bool m_leftDown = false;
    bool m_middleDown = false;
};

} // namespace Tessik::GUI
