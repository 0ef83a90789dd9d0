// What the light-widget tests share: a drawer that only keeps its size (and answers hit tests from a
// switch), a light widget around it whose user targets write every event into a log, and a host that
// creates its window inside any window.
#pragma once

#include "GuiTestSupport.h"

#include "gui/LightWidgetAdapter.h"

#include <string>
#include <vector>

namespace GuiTest {

// A drawer without content. The public members are its answers and its memory: a test sets hits or
// transparent before a call, and reads scale after one.
class CPlainGraphics : public virtual Graphics::I2DGraphics
{
public:
    void Draw(Graphics::IDrawSurface&) override {}
    bool HitTest(const Core::C2DPoint&) const override { return hits; }
    // The value is ignored. The caller learns from the switch whether the drawer claims to have
    // applied it.
    bool SetOpacity(double) override { return appliesOpacity; }
    Core::C2DSize& GetSize(Core::C2DSize& out) const override
    {
        out = m_size;
        return out;
    }
    Core::IEventProvider& GetSizeChangedEvent() override { return m_sizeChanged; }
    // The new size is stored before the event goes out, so a listener that calls GetSize already
    // gets it. Setting the same size again notifies nobody.
    void SetSize(const Core::C2DSize& size) override
    {
        if (size == m_size)
            return;
        m_size = size;
        m_sizeChanged.Notify();
    }
    // Listeners can register, but nothing in this class raises the event. Repaints seen by a test
    // come from the widgets.
    Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() override { return m_redraw; }
    bool IsTransparent() const override { return transparent; }
    void ExcludeOpaqueArea(Graphics::IDrawSurface&, const Core::C2DPoint&, const Core::C2DRectangle&) override {}
    void SetScaleFactor(double factor) override { scale = factor; }

    bool hits = true;
    bool appliesOpacity = false;
    bool transparent = true;
    double scale = 1.0;

private:
    Core::C2DSize m_size;
    Core::CEventProvider m_sizeChanged;
    Core::TArgEventProvider<const Core::C2DRectangle&> m_redraw;
};

// Each event as "<name>:<what>" (positions of mouse events in the widget's coordinates).
using Log = std::vector<std::string>;

// One object serves as mouse target and keyboard target, so presses, keys and focus changes end up
// in a single order. Several widgets can share a log, as each entry starts with the widget's name.
class CLoggingTargets : public virtual GUI::IMouseTarget, public virtual GUI::IKeyboardTarget
{
public:
    CLoggingTargets(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void OnLeftButtonDown(const GUI::IMouseEvent& e) override { Add("down", e); }
    void OnLeftButtonUp(const GUI::IMouseEvent& e) override { Add("up", e); }
    void OnLeftButtonClick(const GUI::IMouseEvent& e) override { Add("click", e); }
    void OnLeftButtonDoubleClick(const GUI::IMouseEvent& e) override { Add("double", e); }
    void OnRightButtonDown(const GUI::IMouseEvent& e) override { Add("rdown", e); }
    void OnRightButtonUp(const GUI::IMouseEvent& e) override { Add("rup", e); }
    void OnRightButtonClick(const GUI::IMouseEvent& e) override { Add("rclick", e); }
    void OnRightButtonDoubleClick(const GUI::IMouseEvent& e) override { Add("rdouble", e); }
    void OnMouseEnter(const GUI::IMouseEvent& e) override { Add("enter", e); }
    void OnMouseMove(const GUI::IMouseEvent& e) override { Add("move", e); }
    void OnMouseHover(const GUI::IMouseEvent& e) override { Add("hover", e); }
    // A leave comes as a plain event without a position, so it does not go through Add.
    void OnMouseLeave(const GUI::IEvent&) override { m_log.push_back(m_name + ":leave"); }
    bool OnMouseDrag(const GUI::IMouseEvent&) override
    {
        m_log.push_back(m_name + ":drag");
        return dragAnswer;
    }
    void OnMouseWheel(const GUI::IMouseWheelEvent&) override { m_log.push_back(m_name + ":wheel"); }
    void OnKeyDown(const GUI::IKeyEvent&) override { m_log.push_back(m_name + ":key"); }
    void OnKeyUp(const GUI::IKeyEvent&) override { m_log.push_back(m_name + ":keyup"); }
    void OnHotKey(const GUI::IHotKeyEvent&) override {}
    // False unless a test turns it on, so a widget wants no keys by default.
    bool AcceptsKey(const GUI::IKeyEvent&) override { return acceptsKeys; }
    void OnFocus(const GUI::IEvent&) override { m_log.push_back(m_name + ":focus"); }
    void OnLostFocus(const GUI::IEvent&) override { m_log.push_back(m_name + ":lost"); }

    bool dragAnswer = false;
    bool acceptsKeys = false;
    // Off by default, so that expected logs need no coordinates.
    bool positions = false;

private:
    // With positions on, a press at (20, 20) on widget a placed at (10, 10) reads "a:down@10,10";
    // with it off, just "a:down".
    void Add(const char* what, const GUI::IMouseEvent& e)
    {
        std::string entry = m_name + ":" + what;
        if (positions) {
            Core::C2DPoint p;
            e.GetPosition(p);
            entry += "@" + std::to_string(p.x) + "," + std::to_string(p.y);
        }
        m_log.push_back(entry);
    }
    Log& m_log;
    std::string m_name;
};

class CTestLightWidget : public GUI::LightWidgets::CGraphicsLightWidget
{
public:
    // The base takes over the drawer. The targets are constructed after the base, which is why
    // they are attached in the body and not passed to it.
    CTestLightWidget(Log& log, const std::string& name, const Core::C2DRectangle& area)
        : CGraphicsLightWidget(new CPlainGraphics, true), targets(log, name)
    {
        SetSize(Core::C2DSize(area.width, area.height));
        SetPosition(Core::C2DPoint(area.x, area.y));
        GetUserMouseTarget().SetDelegate(&targets);
        GetUserKeyboardTarget().SetDelegate(&targets);
    }
    ~CTestLightWidget() override
    {
        // The targets are a member and die before the base class part does. Detaching them first
        // keeps events raised during the base's destruction from reaching a dead object.
        GetUserMouseTarget().SetDelegate(nullptr);
        GetUserKeyboardTarget().SetDelegate(nullptr);
    }
    // The interface is a virtual base of the drawer, so a static_cast down to it is not possible.
    // The cast throws std::bad_cast if the content is some other drawer.
    CPlainGraphics& Graphics() { return dynamic_cast<CPlainGraphics&>(*GetContentGraphics()); }

    CLoggingTargets targets;
};

class CTestHost : public GUI::CLightWidgetAdapter
{
public:
    using CLightWidgetAdapter::CLightWidgetAdapter;
    // False means there is no window, and input tests must stop there.
    bool CreateIn(Win::HWND parent) { return CreateChildWindow(parent, true, true, 0); }
};

} // namespace GuiTest
