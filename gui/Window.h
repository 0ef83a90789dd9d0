// Top-level windows: the window interfaces, the root that keeps a window's state in logical pixels
// (so a window is configured before it exists), the base that subclasses the native window and runs
// its messages through three stages (state, handling, notification), runs the modal loop and keeps the
// client size across DPI changes, and the creatable framework window with its window classes, key
// routing and Tab navigation.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "core/Ownership.h"
#include "gui/ChildCreate.h"
#include "gui/DefaultButtonManager.h"
#include "gui/NativeTargets.h"
#include "gui/WidgetBase.h"
#include "gui/Win32Events.h"
#include "gui/Win32WindowThreadInvoker.h"

#include <memory>

namespace Tessik::GUI {

class IWindow : public virtual Core::IEnable,
                public virtual Graphics::I2DSize,
                public virtual IObject,
                public virtual ISystemObject
{
public:
    virtual Win::HWND GetWindowHandle() const = 0;
    // Into the top-most band; nothing takes it out again.
    virtual void SetTopMost() = 0;
    // After a destruction the user asked for (close box, Escape).
    virtual Core::IEventProvider& GetClosedEvent() = 0;
    virtual Core::IEventProvider& GetMovedEvent() = 0;
    virtual void SetTitle(const char* title) = 0;
    virtual const char* GetTitle() = 0;
    virtual IWidget* GetContentWidget() const = 0;
    // The widget that fills the client area; the client area follows its size.
    virtual void SetContentWidget(IWidget* widget, bool owned) = 0;
    virtual CDefaultButtonManager& GetDefaultButtonManager() = 0;
    virtual void SetCloseOnEscape(bool close) = 0;
    virtual void SetOwner(Win::HWND owner) = 0;
    // Returns when EndModal ran or the window was destroyed.
    virtual void RunModal(bool disableOwner) = 0;
    virtual void EndModal() = 0;
    virtual void SetOwnerDisabled(bool disabled) = 0;
};

class ICreatableWindow : public virtual IWindow, public virtual IChildCreate
{
public:
    virtual bool Create(Win::HWND parent) = 0;
};

class CWindowRoot : public virtual IWindow, public virtual IWindowProc
{
public:
    CWindowRoot();
    ~CWindowRoot() override;
    CWindowRoot(const CWindowRoot&) = delete;
    CWindowRoot& operator=(const CWindowRoot&) = delete;

    virtual void SetHideOnClose(bool hide) { m_hideOnClose = hide; }
    virtual Core::IEventProvider& GetDestructionEvent() { return m_destructionEvent; }

    // IConstEnable, IEnable
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enableChangedEvent; }
    void Enable(bool enable) override;
    // IConst2DSize, I2DSize (the outer size)
    Core::C2DSize& GetSize(Core::C2DSize& out) const override;
    Core::IEventProvider& GetSizeChangedEvent() override { return m_sizeChangedEvent; }
    void SetSize(const Core::C2DSize& size) override;
    // IObject
    Win::HWND GetParent() const override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override { return m_visible; }
    bool IsShown() const override;
    Core::IEventProvider& GetVisibilityChangedEvent() override { return m_visibilityChangedEvent; }
    void SetPosition(const Core::C2DPoint& position) override;
    void Move(const Core::C2DPoint& offset) override;
    Core::C2DPoint& GetPosition(Core::C2DPoint& out) const override;
    void BringToFront() override;
    bool IsTransparent() const override;
    void SetFocus(bool focus) override;
    bool HasFocus() const override;
    Core::IEventProvider& GetFocusChangedEvent() override { return m_focusChangedEvent; }
    void SetOpacity(float opacity) override;
    float GetOpacity() const override { return m_opacity; }
    Core::IEventProvider& GetOpacityChangedEvent() override { return m_opacityChangedEvent; }
    Core::TIArgEventProvider<const IEvent&>& GetUserInputEvent() override { return m_nativeEventEvent; }
    // ISystemObjectDestroy, ISystemObject
    void Destroy() override;
    Core::IEventProvider& GetCreatedEvent() override { return m_createdEvent; }
    Core::IEventProvider& GetDestroyedEvent() override { return m_destroyedEvent; }
    bool IsCreated() const override { return m_window != nullptr; }
    Core::C2DSize& GetSystemPosition(Core::C2DSize& out) const override;
    Core::C2DRectangle& GetSystemRectangle(Core::C2DRectangle& out) const override;
    double GetScaleFactor() const override;
    void SendNativeEvent(INativeEvent& event) override;
    // IWindow
    Win::HWND GetWindowHandle() const override { return m_window; }
    void SetTopMost() override;
    Core::IEventProvider& GetClosedEvent() override { return m_closedEvent; }
    Core::IEventProvider& GetMovedEvent() override { return m_movedEvent; }
    void SetTitle(const char* title) override;
    const char* GetTitle() override;
    CDefaultButtonManager& GetDefaultButtonManager() override { return m_defaultButtons; }
    void SetCloseOnEscape(bool close) override { m_closeOnEscape = close; }

protected:
    // Makes the client area follow the content widget.
    virtual void FitClientToContent() = 0;

    Win::HWND m_window = nullptr;
    Core::CEventProvider m_createdEvent;
    Core::CEventProvider m_destroyedEvent;
    Core::CEventProvider m_destructionEvent;
    Core::CEventProvider m_sizeChangedEvent;
    Core::CEventProvider m_focusChangedEvent;
    Core::CEventProvider m_opacityChangedEvent;
    Core::CEventProvider m_enableChangedEvent;
    Core::CEventProvider m_visibilityChangedEvent;
    Core::CEventProvider m_closedEvent;
    Core::CEventProvider m_movedEvent;
    Core::TArgEventProvider<const IEvent&> m_nativeEventEvent;
    Core::CCharString m_title;
    bool m_enabled = true;
    mutable Core::C2DSize m_size;
    bool m_visible = true;
    mutable Core::C2DPoint m_position;
    float m_opacity = 1.0f;
    Core::TOwnership<IWidget> m_content;
    Core::TCommand<CWindowRoot> m_resizeCommand;
    CDefaultButtonManager m_defaultButtons;
    bool m_closeOnEscape = false;
    bool m_closedByUser = false;
    bool m_hideOnClose = false;
};

class CWindowBase : public CWindowRoot
{
public:
    CWindowBase();
    ~CWindowBase() override;

    virtual void ProcessMessage(CWin32NativeEvent& event);
    virtual void HandleNativeEvent(CWin32NativeEvent& event);

    void Enable(bool enable) override;
    void SetVisible(bool visible) override;
    System::ITimerProvider& GetTimerProvider() override { return m_timers; }
    System::IThreadInvoker& GetThreadInvoker() override { return m_threadInvoker; }
    IWidget* GetContentWidget() const override { return m_content.GetObject(); }
    void SetContentWidget(IWidget* widget, bool owned) override;
    void SetOwner(Win::HWND owner) override;
    void RunModal(bool disableOwner) override;
    void EndModal() override { m_modal = false; }
    void SetOwnerDisabled(bool disabled) override;
    Win::LRESULT WindowProc(INativeEvent& event) override;

    // Subclasses the window and binds the object to it (the class procedure runs it on WM_CREATE).
    void Attach(Win::HWND window);
    void Detach();
    bool IsModal() const { return m_modal; }
    static Win::LRESULT WindowProcedure(Win::HWND window, Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam);
    void FitClientToContent() override;

private:
    // Stage 1: false when the message stops there; may name an event to notify after stage 2.
    bool PreProcessMessage(CWin32NativeEvent& event, Core::CEventProvider*& pending);
    void PostProcessMessage(CWin32NativeEvent& event, Core::CEventProvider* pending);
    void StopFollowingContent();
    void HandleDpiChanged(CWin32NativeEvent& event);
    void HandleGetDpiScaledSize(CWin32NativeEvent& event);
    void ApplyEnable(bool enable);
    void ApplyVisible(bool visible);

    Win::WNDPROC m_previousProcedure = nullptr;
    TGUIWin32TimerProvider<CWindowBase> m_timers;
    CWin32WindowThreadInvoker m_threadInvoker;
    bool m_followingContent = false;
    bool m_modal = false;
    bool m_ownerDisabled = false;
    int m_dpiChangeDepth = 0;
    // Cleared when the object dies: a modal loop pumping host messages may outlive it.
    std::shared_ptr<bool> m_alive;
};

class CWindow : public CWindowBase, public virtual ICreatableWindow
{
public:
    // Creation flags of the generic window.
    static constexpr unsigned kEnableClose = 0x01;
    static constexpr unsigned kEnableMinimize = 0x02;
    static constexpr unsigned kEnableMaximize = 0x04;
    static constexpr unsigned kBorderless = 0x08;
    static constexpr unsigned kEnableSysMenu = 0x10;
    static constexpr unsigned kEnableTitlebar = 0x20;
    static constexpr unsigned kFloating = 0x40;
    static constexpr unsigned kEnableResize = 0x80;

    CWindow();
    ~CWindow() override;

    void ProcessMessage(CWin32NativeEvent& event) override;
    virtual bool CreateChildInWidgetBase(IWidgetBase* parent);
    virtual bool CreateChildInWindow(IWindow* parent);
    virtual bool CreateChildInWidget(IWidget* parent);
    bool Create(Win::HWND parent) override = 0;
    virtual IWidgetEventsTarget* GetWidgetEventsTarget() { return &m_eventsTarget; }
    virtual IKeyboardTarget* GetKeyboardTarget() { return &m_keyboardTarget; }

    // IChildCreate
    bool CreateChild(IWindow* parent) override { return CreateChildInWindow(parent); }
    bool CreateChild(IWidget* parent) override { return CreateChildInWidget(parent); }
    bool CreateChild(IWidgetBase* parent) override { return CreateChildInWidgetBase(parent); }

    // The class window procedure: binds the object of the creation parameters on WM_CREATE.
    static Win::LRESULT ClassWindowProcedure(Win::HWND window, Win::UINT message, Win::WPARAM wParam,
                                             Win::LPARAM lParam);
    // Styles of the generic window for the creation flags.
    static Win::DWORD GenericWindowStyle(unsigned flags);
    static Win::DWORD GenericWindowExStyle(unsigned flags);

protected:
    bool CreateDialogWindow(Win::HWND parent, Win::DWORD style);
    bool CreateFrameWindow(Win::HWND parent, Win::DWORD style, Win::DWORD exStyle);
    bool CreateToolFrameWindow(Win::HWND parent);
    bool CreateGenericWindow(Win::HWND parent, unsigned flags);

private:
    enum class EClass
    {
        Dialog,
        Frame,
        Generic,
        GenericNoClose
    };
    bool CreateNativeWindow(Win::HWND parent, EClass windowClass, Win::DWORD style, Win::DWORD exStyle);
    void HandleKey(CWin32NativeEvent& event);
    void NavigateTab();
    void BaseProcess(CWin32NativeEvent& event) { CWindowBase::ProcessMessage(event); }

    CNativeWidgetEventsHandler m_eventsTarget;
    CNativeKeyboardTarget m_keyboardTarget;
};

class CFrameWindow : public CWindow
{
public:
    bool Create(Win::HWND parent) override { return CreateFrameWindow(parent, 0, 0); }
};

class CGenericWindow : public CWindow
{
public:
    explicit CGenericWindow(unsigned flags = kEnableClose | kEnableMinimize | kEnableMaximize | kEnableSysMenu |
                                             kEnableTitlebar)
        : m_flags(flags)
    {
    }
    bool Create(Win::HWND parent) override { return CreateGenericWindow(parent, m_flags); }
    void SetCreationFlags(unsigned flags) { m_flags = flags; }
    unsigned GetCreationFlags() const { return m_flags; }

private:
    unsigned m_flags;
};

// The window class names, for tests and for code that looks windows up by class.
const char* GetWindowClassName(int kind);

} // namespace Tessik::GUI
