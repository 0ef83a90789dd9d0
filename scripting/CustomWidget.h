// Widget types a product adds to the skin language: a factory registered under an element name makes, for
// every such element, a custom widget that draws on a device context, sizes, hit-tests, takes mouse and
// keyboard input before the widget's own handling, and binds to the skin's model objects (once in the
// pre-pass, to name what it uses, and again when every widget exists, with its host published as
// "tessikUI.current_widget").
#pragma once

#include "core/Ownership.h"
#include "graphics/2DGraphicsBase.h"
#include "gui/InputTargets.h"
#include "gui/LightWidget.h"
#include "platform/win/Gdi.h"
#include "skin/model/CustomAction.h"

#include <memory>

namespace Tessik::Containers {
class IConstNamedAttributes;
}

namespace Tessik::AppEngine {

class CSkinUIVocabulary;

class IAppGuiNotifier
{
public:
    virtual void Invalidate(int x, int y, int width, int height) = 0;
    virtual void UpdateSize() = 0;
    virtual ~IAppGuiNotifier() = default;
};

class IAppGuiConnect : public virtual IAppModelConnect
{
public:
    // Null when the connect holds no widget.
    virtual IAppGuiNotifier* GetNotifier() = 0;
};

class ICustomWidgetGraphics
{
public:
    // -1: no preferred size.
    virtual int GetDefaultWidth() = 0;
    virtual int GetDefaultHeight() = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual void Draw(Win::HDC dc, double scaleX, double scaleY) = 0;
    virtual bool IsTransparent() = 0;
    virtual bool HitTest(int x, int y) = 0;
    virtual ~ICustomWidgetGraphics() = default;
};

class ICustomWidgetKeyboardTarget
{
public:
    virtual bool AcceptsKey(const GUI::IKeyEvent& event) = 0;
    // True: handled, the widget's own handling is skipped.
    virtual bool OnKeyDown(const GUI::IKeyEvent& event) = 0;
    virtual bool OnKeyUp(const GUI::IKeyEvent& event) = 0;
    virtual void OnFocus(const GUI::IEvent& event) = 0;
    virtual void OnLostFocus(const GUI::IEvent& event) = 0;
    virtual ~ICustomWidgetKeyboardTarget() = default;
};

// The mouse operations of the widget layer, each answering whether it handled the event: true skips the
// widget's own handling (its mouse events).
class ICustomWidgetMouseTarget
{
public:
    virtual bool OnLeftButtonDown(const GUI::IMouseEvent& event) = 0;
    virtual bool OnLeftButtonUp(const GUI::IMouseEvent& event) = 0;
    virtual bool OnLeftButtonClick(const GUI::IMouseEvent& event) = 0;
    virtual bool OnLeftButtonDoubleClick(const GUI::IMouseEvent& event) = 0;
    virtual bool OnRightButtonDown(const GUI::IMouseEvent& event) = 0;
    virtual bool OnRightButtonUp(const GUI::IMouseEvent& event) = 0;
    virtual bool OnRightButtonClick(const GUI::IMouseEvent& event) = 0;
    virtual bool OnRightButtonDoubleClick(const GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseEnter(const GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseMove(const GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseHover(const GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseLeave(const GUI::IEvent& event) = 0;
    virtual bool OnMouseDrag(const GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseWheel(const GUI::IMouseWheelEvent& event) = 0;
    virtual ~ICustomWidgetMouseTarget() = default;
};

class ICustomWidget
{
public:
    // Returns the previous log; null allowed.
    virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
    virtual bool Bind(IAppGuiConnect* connect) = 0;
    virtual void Unbind() = 0;
    virtual ICustomWidgetGraphics* GetGraphics() = 0;
    virtual ICustomWidgetKeyboardTarget* GetKeyboardTarget() = 0;
    virtual ICustomWidgetMouseTarget* GetMouseTarget() = 0;
    virtual ~ICustomWidget() = default;
};

class ICustomWidgetFactory
{
public:
    // Unused by the skin loader.
    virtual void Reserved() const {}
    // A new widget owned by the caller, or null.
    virtual ICustomWidget* CreateWidget(const Containers::IConstNamedAttributes& attributes) const = 0;
    virtual ~ICustomWidgetFactory() = default;
};

// The widget around a custom widget, which it owns.
class CCustomWidgetWrapper : public GUI::CLightWidget, public virtual IAppGuiNotifier, public virtual Core::IDisconnect
{
public:
    explicit CCustomWidgetWrapper(ICustomWidget* widget);
    ~CCustomWidgetWrapper() override;

    ICustomWidget* GetCustomWidget() const { return m_widget.get(); }

    GUI::IKeyboardTarget* GetKeyboardTarget() override { return &m_keyboard; }
    GUI::IMouseTarget* GetMouseTarget() override { return &m_mouse; }
    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }

    using GUI::CLightWidget::Invalidate;
    void Invalidate(int x, int y, int width, int height) override;
    void UpdateSize() override;
    void Disconnect() override;

private:
    class CGraphics : public Graphics::C2DGraphicsBase
    {
    public:
        explicit CGraphics(ICustomWidget* widget) : m_widget(widget) {}
        void Draw(Graphics::IDrawSurface& surface) override;
        bool HitTest(const Core::C2DPoint& point) const override;
        bool SetOpacity(double opacity) override;
        bool IsTransparent() const override;
        void SetSize(const Core::C2DSize& size) override;

    private:
        ICustomWidgetGraphics* Custom() const { return m_widget != nullptr ? m_widget->GetGraphics() : nullptr; }
        ICustomWidget* m_widget;
    };

    class CMouseHandler : public virtual GUI::IMouseTarget
    {
    public:
        CMouseHandler(CCustomWidgetWrapper& owner) : m_owner(owner) {}
        void OnLeftButtonDown(const GUI::IMouseEvent& e) override;
        void OnLeftButtonUp(const GUI::IMouseEvent& e) override;
        void OnLeftButtonClick(const GUI::IMouseEvent& e) override;
        void OnLeftButtonDoubleClick(const GUI::IMouseEvent& e) override;
        void OnRightButtonDown(const GUI::IMouseEvent& e) override;
        void OnRightButtonUp(const GUI::IMouseEvent& e) override;
        void OnRightButtonClick(const GUI::IMouseEvent& e) override;
        void OnRightButtonDoubleClick(const GUI::IMouseEvent& e) override;
        void OnMouseEnter(const GUI::IMouseEvent& e) override;
        void OnMouseMove(const GUI::IMouseEvent& e) override;
        void OnMouseHover(const GUI::IMouseEvent& e) override;
        void OnMouseLeave(const GUI::IEvent& e) override;
        bool OnMouseDrag(const GUI::IMouseEvent& e) override;
        void OnMouseWheel(const GUI::IMouseWheelEvent& e) override;

    private:
        // The custom target first; the widget's own when it did not handle the event.
        template <class E>
        bool Route(bool (ICustomWidgetMouseTarget::*custom)(const E&), void (GUI::IMouseTarget::*own)(const E&),
                   const E& event);
        CCustomWidgetWrapper& m_owner;
    };

    class CKeyboardHandler : public virtual GUI::IKeyboardTarget
    {
    public:
        CKeyboardHandler(CCustomWidgetWrapper& owner) : m_owner(owner) {}
        void OnKeyDown(const GUI::IKeyEvent& e) override;
        void OnKeyUp(const GUI::IKeyEvent& e) override;
        void OnHotKey(const GUI::IHotKeyEvent& e) override;
        bool AcceptsKey(const GUI::IKeyEvent& e) override;
        void OnFocus(const GUI::IEvent& e) override;
        void OnLostFocus(const GUI::IEvent& e) override;

    private:
        ICustomWidgetKeyboardTarget* Custom() const;
        GUI::IKeyboardTarget& Next() const { return *m_owner.CLightWidget::GetKeyboardTarget(); }
        CCustomWidgetWrapper& m_owner;
    };

    std::unique_ptr<ICustomWidget> m_widget;
    CGraphics m_graphics;
    CMouseHandler m_mouse{*this};
    CKeyboardHandler m_keyboard{*this};
};

// Registers the element name with a factory for every later skin load; an owned factory goes with the
// vocabulary's families.
void AddCustomWidgetFactory(CSkinUIVocabulary& vocabulary, const char* elementName, const ICustomWidgetFactory* factory,
                            bool owned);

} // namespace Tessik::AppEngine
