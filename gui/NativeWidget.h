// The native widget that is a child window of the framework: it registers its window classes, creates
// its window inside a parent widget or a windowless parent, routes the window's mouse and keyboard
// messages to replaceable targets (synthesising enter and click events and holding the capture while a
// button pressed in it is down), answers hit tests and dialog codes, and paints through a graphics
// object.
#pragma once

#include "gui/ChildCreate.h"
#include "gui/WidgetBase.h"
#include "platform/win/Gdi.h"

namespace Tessik::GUI {

class CWidget : public CWidgetBase, public virtual IChildCreate
{
public:
    CWidget();
    ~CWidget() override;

    // The window inside the host of a windowless parent; false when it has no host.
    virtual bool CreateInWidget(IWidgetBase* logicalParent);
    virtual bool Create(IWidget* parent) = 0;
    // The window inside the window's client area; the widget becomes its content either way.
    virtual bool CreateInWindow(IWindow* window);
    bool CreateChild(IWindow* parent) override { return CreateInWindow(parent); }
    bool CreateChild(IWidget* parent) override { return Create(parent); }
    bool CreateChild(IWidgetBase* parent) override { return CreateInWidget(parent); }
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
    // 0 paints directly (and frees the buffer at once), 1 and 2 keep a whole-client bitmap in which only
    // the invalidated areas are drawn again.
    void SetBufferMode(int mode) override;
    void InvalidateRectangle(const Core::C2DRectangle& rectangle, bool includeOpaqueChildren) override;
    bool ApplyGraphicsOpacity() override;
    void SendPrintMessage(Win::HDC dc) override;
    void HandleNativeEvent(CWin32NativeEvent& event) override;
    // Paints what lies behind a transparent child (its parent and the siblings below it), then the
    // widget itself.
    void PaintWithBackground(Win::HDC dc);
    bool HasBuffers() const { return m_bitmap != nullptr; }
    bool HasPendingRegion() const { return m_pending != nullptr; }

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
    // Whether a press of a button there gives the window the focus.
    virtual bool TakesFocusOnPress(const IMouseEvent& press);

private:
    void ReadBackPlacement();
    void SynthesiseEnter(const IMouseEvent& event);
    void TakeFocusAndCapture(const IMouseEvent& press);
    void ReleaseMouseCapture();
    using MouseHandler = void (IMouseTarget::*)(const IMouseEvent&);
    // The middle button has no target handlers (null).
    void PressButton(CWin32NativeEvent& event, bool& down, MouseHandler handler);
    void ReleaseButton(CWin32NativeEvent& event, bool& down, MouseHandler release, MouseHandler click);
    // Whether a message group took the message, left it to the default handling, or does not know it.
    enum class EEventOutcome
    {
        kNotMine,
        kHandled,
        kDefault
    };
    EEventOutcome HandleLifecycleEvent(CWin32NativeEvent& event);
    EEventOutcome HandlePaintEvent(CWin32NativeEvent& event);
    EEventOutcome HandleKeyboardEvent(CWin32NativeEvent& event);
    EEventOutcome HandleMouseEvent(CWin32NativeEvent& event);
    void RouteKeyDown(CWin32NativeEvent& event);
    void RouteKeyUp(CWin32NativeEvent& event);
    void RouteMouseMove(CWin32NativeEvent& event);
    // The parent widget repaints where the widget was, the widget where it is now.
    void InvalidateAfterPlacement(bool invalidateOwnArea);
    void Paint();
    // The widget alone: clipped to its size, when visible.
    void DrawWidget(Win::HDC dc);
    static void PaintTree(IWidget& widget, Win::HDC dc);
    void UpdateBuffers(const Core::C2DSize& clientSize);
    void FreeBuffers();
    void ReplacePending(Win::HRGN region);
    static void ReplaceRegion(Win::HRGN& kept, Win::HRGN region);
    bool HasDefaultMouseTarget() { return GetMouseTarget() == &m_defaultMouseTarget; }

    int m_bufferMode = 0;
    Win::HBITMAP m_bitmap = nullptr;
    Core::C2DSize m_bitmapSize;
    Win::HRGN m_pending = nullptr;
    // Where the buffer is older than the window's pixels (drawn straight into the window), and what the last
    // paint drew again.
    Win::HRGN m_stale = nullptr;
    Win::HRGN m_lastRedrawn = nullptr;
    // The regions a paint works with, kept for the next one: a paint creates and deletes none. A paint takes
    // them out while it works, so that one nested in it makes its own.
    enum EPaintRegion
    {
        kUpdateRegion,
        kPaintedRegion,
        kRedrawRegion,
        kOldRegion,
        kDirectRegion,
        kBufferedRegion,
        kCopiedRegion,
        kPaintRegions
    };
    Win::HRGN TakePaintRegion(EPaintRegion which, const Win::RECT& rect);
    Win::HRGN m_paintRegions[kPaintRegions] = {};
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
