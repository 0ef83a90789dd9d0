/*
 * Lets widgets written against ICustomWidget appear as elements of a skin. AddCustomWidgetFactory
 * registers an element name; a pre-parse then binds a short-lived widget just to learn which
 * objects it asks for, and the real parse creates the lasting widget, wraps it and places it in
 * the layout. Binding of that widget is queued as a link command. From then on the wrapper
 * forwards drawing, sizes and input to the custom widget, and input it does not take goes on to
 * the ordinary light-widget handling. Disconnect unbinds the widget, while the wrapper's
 * destructor deletes it.
 */
#include "scripting/CustomWidget.h"

#include "core/DynamicObject.h"
#include "graphics/DrawSurface.h"
#include "gui/Widget.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinModel.h"
#include "skin/ui/SkinUIElementFamily.h"
#include "skin/ui/SkinUIElementsHandler.h"

#include <cmath>
#include <memory>
#include <string>

namespace Tessik::AppEngine {

namespace {

// Key in the model's exposed objects under which a custom widget can find its host. The entry is
// there only while Bind runs.
constexpr char kCurrentWidgetId[] = "tessikUI.current_widget";
constexpr char kWidgetInterfaceId[] = "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}";

// The model as a custom widget sees it while binding: in the pre-pass every identifier asked for becomes a
// used name and nothing is found; at link time identifiers resolve through the factory's lookup.
class CGuiConnect : public virtual IAppGuiConnect
{
public:
    // The wrapper serves as the notifier handed to the widget. In the pre-pass it is a temporary
    // one, so a widget must not use it after Unbind.
    CGuiConnect(CSkinModelFactory& factory, CCustomWidgetWrapper* wrapper, bool prePass)
        : m_factory(factory), m_wrapper(wrapper), m_prePass(prePass)
    {
    }
    Runtime::IDynamicObject* GetObject(const char* identifier) override
    {
        if (identifier == nullptr)
            return nullptr;
        // Every lookup gives null in the pre-pass, so a widget's Bind has to cope with missing
        // objects. The names recorded here are what this pass is run for.
        if (m_prePass) {
            m_factory.GetUsedNames().ExposeObjects(identifier);
            return nullptr;
        }
        return m_factory.GetLookupDictionary().GetObject(identifier);
    }
    // Unlike objects, the thread invoker and the timer provider come from the model in both
    // passes. Whatever a widget starts with them during the pre-pass, it has to stop again in
    // Unbind.
    System::IThreadInvoker* GetThreadInvoker() override { return m_factory.GetModel()->GetThreadInvoker(); }
    System::ITimerProvider* GetTimerProvider() override { return m_factory.GetModel()->GetTimerProvider(); }
    IAppGuiNotifier* GetNotifier() override { return m_wrapper; }

private:
    CSkinModelFactory& m_factory;
    CCustomWidgetWrapper* m_wrapper;
    bool m_prePass;
};

// Binds the custom widget once every widget exists, with its host published while it binds.
class CCustomWidgetConnect : public virtual Core::TIReturnCommand<bool>
{
public:
    // Only references are kept, so the factory and the wrapper must both still exist when the link
    // commands run.
    CCustomWidgetConnect(CSkinModelFactory& factory, CCustomWidgetWrapper& wrapper)
        : m_factory(factory), m_wrapper(wrapper)
    {
    }
    bool Execute() override
    {
        ICustomWidget* widget = m_wrapper.GetCustomWidget();
        if (widget == nullptr)
            return false;
        // The cast gives null if the exposed objects do not support adding entries. The widget is
        // then bound without a published host.
        auto* objects = dynamic_cast<Runtime::IDynamicObjectsDictionary*>(&m_factory.GetModel()->GetExposedObjects());
        GUI::IWidget* root = m_wrapper.GetRootWidget();
        bool published = false;
        if (root != nullptr && objects != nullptr) {
            auto* object = new Runtime::CDynamicObject();
            // The false means the root widget is not owned by this entry, so removing the entry
            // later does not delete it.
            object->AddInterface(new Core::TOwnership<GUI::IWidget>(root, false), kWidgetInterfaceId);
            // The result is remembered so that only an entry added here is removed afterwards. If
            // the add is refused, whatever stands under that key is left alone.
            published = objects->AddObject(kCurrentWidgetId, object, true);
        }
        // The factory's log is lent to the widget for the time of Bind, and the previous one is
        // put back right after it.
        Core::IMessageLog* previous = widget->SetMessageLog(m_factory.GetMessageLog());
        // This object lives on the stack, so a widget may use it during Bind but must not keep the
        // pointer.
        CGuiConnect connect(m_factory, &m_wrapper, false);
        const bool bound = widget->Bind(&connect);
        widget->SetMessageLog(previous);
        // All custom widgets share one key, so it is freed before the next of them is bound.
        // Otherwise that widget could find the wrong host.
        if (published)
            objects->RemoveObject(kCurrentWidgetId);
        return bound;
    }

private:
    CSkinModelFactory& m_factory;
    CCustomWidgetWrapper& m_wrapper;
};

using Factory = Core::TOwnership<const ICustomWidgetFactory>;

class CCustomWidgetFamily : public ISkinUIElementFamily
{
public:
    // The element factory is shared with the registration and with other families made from it, so
    // it lives as long as the last of them.
    CCustomWidgetFamily(CSkinUIElementsHandler& handler, std::string name, std::shared_ptr<Factory> factory)
        : m_handler(handler), m_name(std::move(name)), m_factory(std::move(factory))
    {
    }

    void RegisterPreParseHandlers(CSkinUIElementsHandler& handler) override
    {
        // The callbacks capture this, so the family must outlive its use by the handler.
        handler.RegisterPreParse(m_name.c_str(), [this](const auto& attributes) { return PreParse(attributes); });
    }
    void RegisterElementHandlers(CSkinUIElementsHandler& handler) override
    {
        handler.RegisterStart(m_name.c_str(), [this](const auto& attributes) { return Parse(attributes); });
        handler.RegisterEnd(m_name.c_str(), [&handler] { return handler.EndWidget(); });
    }

private:
    using Attributes = Containers::IConstNamedAttributes;

    bool PreParse(const Attributes& attributes)
    {
        m_handler.UseCommonNames(attributes);
        // This widget exists only to be asked for its names. The parse creates another one from
        // the same attributes.
        ICustomWidget* widget = m_factory->GetObject()->CreateWidget(attributes);
        if (widget == nullptr)
            return false;
        // The wrapper takes ownership, so the trial widget is deleted on leaving this function.
        CCustomWidgetWrapper wrapper(widget);
        // No object can be found in this pass, so the log is taken away to keep the widget from
        // reporting that as errors.
        Core::IMessageLog* previous = widget->SetMessageLog(nullptr);
        CGuiConnect connect(m_handler.GetModelFactory(), &wrapper, true);
        // The result is ignored on purpose: a widget may well fail to bind when every lookup gives
        // null, yet the names it asked for have been recorded.
        widget->Bind(&connect);
        // Has to come before the end of the function, while the connection and the wrapper that
        // Bind handed out still exist.
        widget->Unbind();
        widget->SetMessageLog(previous);
        return true;
    }

    static int ReadSize(const Attributes& attributes, const char* name)
    {
        // The value -1 stands for "not given". Infinity and NaN also become -1, since casting them
        // to int is undefined. Fractions are cut towards zero: 120.7 gives 120 and -0.5 gives 0.
        const double value = attributes.GetStrictDoubleValue(name, -1.0);
        return std::isfinite(value) ? static_cast<int>(std::trunc(value)) : -1;
    }

    bool Parse(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        ICustomWidget* widget = m_factory->GetObject()->CreateWidget(attributes);
        if (widget == nullptr)
            return false;
        auto* wrapper = new CCustomWidgetWrapper(widget);
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        // This only queues the binding, because objects the widget asks for may belong to elements
        // not parsed yet. The wrapper must live until the command has run.
        factory.AddLinkCommand(new CCustomWidgetConnect(factory, *wrapper));

        const int attributeWidth = ReadSize(attributes, "width");
        const int attributeHeight = ReadSize(attributes, "height");
        // A widget without graphics keeps the default 0 by 0. As that is not -1, it counts as a
        // known size and is written into the copied attributes below.
        int defaultWidth = 0, defaultHeight = 0;
        if (ICustomWidgetGraphics* graphics = widget->GetGraphics()) {
            defaultWidth = graphics->GetDefaultWidth();
            defaultHeight = graphics->GetDefaultHeight();
        }
        // The attribute wins over the widget's default. With a default of 120, width 200 gives 200
        // and no width gives 120. If both are -1, the result is -1, which becomes 0 in SetSize
        // below.
        const int width = attributeWidth != -1 ? attributeWidth : defaultWidth;
        const int height = attributeHeight != -1 ? attributeHeight : defaultHeight;
        // The incoming attributes are read-only, so the defaults are filled into a copy for the
        // layout.
        Containers::CNamedAttributes copy;
        copy.CopyFrom(attributes);
        // This tests for the attribute's presence, not its parsed number, so a width that was
        // written is passed on unchanged. A default of -1 is not filled in, and the layout is told
        // of it by a flag instead.
        if (attributes.GetValue("width") == nullptr && defaultWidth != -1)
            copy.SetValue("width", std::to_string(defaultWidth).c_str());
        if (attributes.GetValue("height") == nullptr && defaultHeight != -1)
            copy.SetValue("height", std::to_string(defaultHeight).c_str());
        wrapper->SetSize(Core::C2DSize(width < 0 ? 0 : width, height < 0 ? 0 : height));
        // The cell takes its size from the copied "width" and "height", else from the widget.
        const bool attached = m_handler.AttachLightWidget(wrapper, copy, widget->GetMouseTarget() != nullptr, false,
                                                          defaultWidth == -1, defaultHeight == -1, true);
        // This is how the widget gets unbound when the model disconnects. It is done even if
        // attaching failed, since the queued link command refers to the wrapper in either case.
        factory.GetModel()->AddDisconnectable(wrapper, 0);
        return attached;
    }

    CSkinUIElementsHandler& m_handler;
    std::string m_name;
    std::shared_ptr<Factory> m_factory;
};

} // namespace

// ---- wrapper -----------------------------------------------------------------------------------------------

CCustomWidgetWrapper::CCustomWidgetWrapper(ICustomWidget* widget) : m_widget(widget), m_graphics(widget)
{
}

CCustomWidgetWrapper::~CCustomWidgetWrapper()
{
    // While the drawer and the light widget it may call back into still stand.
    m_widget.reset();
}

// The base's version is named outright, so that the call goes to the one taking a rectangle and
// not back to this one.
void CCustomWidgetWrapper::Invalidate(int x, int y, int width, int height)
{
    CLightWidget::Invalidate(Core::C2DRectangle(x, y, width, height));
}

void CCustomWidgetWrapper::UpdateSize()
{
    ICustomWidgetGraphics* graphics = m_widget != nullptr ? m_widget->GetGraphics() : nullptr;
    if (graphics == nullptr)
        return;
    // The current size stands in for a dimension the widget gives no default for. From 100 by 40,
    // defaults of 150 and -1 lead to 150 by 40.
    Core::C2DSize current;
    m_graphics.GetSize(current);
    const int width = graphics->GetDefaultWidth();
    const int height = graphics->GetDefaultHeight();
    m_graphics.SetSize(Core::C2DSize(width < 0 ? current.width : width, height < 0 ? current.height : height));
}

void CCustomWidgetWrapper::Disconnect()
{
    // The widget is unbound whether or not Bind succeeded, so it must accept Unbind in both cases.
    // It is not deleted here and can still be called by the wrapper.
    if (m_widget != nullptr)
        m_widget->Unbind();
}

// ---- drawing -----------------------------------------------------------------------------------------------

void CCustomWidgetWrapper::CGraphics::Draw(Graphics::IDrawSurface& surface)
{
    ICustomWidgetGraphics* graphics = Custom();
    if (graphics == nullptr)
        return;
    // A custom widget draws on a Win32 device context and never sees the surface, so the device
    // scale is passed beside it as two factors.
    Graphics::DrawThroughDC(surface, [&](Win::HDC dc) {
        const Core::C2DVector scale = surface.GetDeviceScale();
        graphics->Draw(dc, scale.x, scale.y);
    });
}

bool CCustomWidgetWrapper::CGraphics::HitTest(const Core::C2DPoint& point) const
{
    ICustomWidgetGraphics* graphics = Custom();
    return graphics != nullptr && graphics->HitTest(point.x, point.y);
}

bool CCustomWidgetWrapper::CGraphics::SetOpacity(double opacity)
{
    (void)opacity;
    // The custom widget is not told of the opacity and nothing is stored.
    return false;
}

bool CCustomWidgetWrapper::CGraphics::IsTransparent() const
{
    ICustomWidgetGraphics* graphics = Custom();
    // Without graphics nothing is drawn, so the area counts as transparent.
    return graphics == nullptr || graphics->IsTransparent();
}

void CCustomWidgetWrapper::CGraphics::SetSize(const Core::C2DSize& size)
{
    if (ICustomWidgetGraphics* graphics = Custom()) {
        // Width and height arrive in two calls, so between them the widget has its new width with
        // its old height. Negative values reach it as 0.
        graphics->SetWidth(size.width < 0 ? 0 : size.width);
        graphics->SetHeight(size.height < 0 ? 0 : size.height);
    }
    C2DGraphicsBase::SetSize(size);
}

// ---- input -------------------------------------------------------------------------------------------------

template <class E>
bool CCustomWidgetWrapper::CMouseHandler::Route(bool (ICustomWidgetMouseTarget::*custom)(const E&),
                                                void (GUI::IMouseTarget::*own)(const E&), const E& event)
{
    // The custom widget is asked first. If it returns true the event ends there; otherwise the
    // light widget's own handler runs and false is returned.
    ICustomWidgetMouseTarget* target = m_owner.m_widget != nullptr ? m_owner.m_widget->GetMouseTarget() : nullptr;
    if (target != nullptr && (target->*custom)(event))
        return true;
    // A null handler means the caller does the fallback itself. The qualified call takes the light
    // widget's own target and bypasses an override in the wrapper, which could lead back here.
    if (own != nullptr)
        (m_owner.CLightWidget::GetMouseTarget()->*own)(event);
    return false;
}

// Each use defines one handler that ignores Route's result, as these events return nothing. Both
// target interfaces need a method of the given name, and naming the event type explicitly settles
// the types of the two method pointers.
#define TESSIK_ROUTE_MOUSE(Name, Event)                                                                                \
    void CCustomWidgetWrapper::CMouseHandler::Name(const GUI::Event& e)                                                \
    {                                                                                                                  \
        Route<GUI::Event>(&ICustomWidgetMouseTarget::Name, &GUI::IMouseTarget::Name, e);                               \
    }
TESSIK_ROUTE_MOUSE(OnLeftButtonDown, IMouseEvent)
TESSIK_ROUTE_MOUSE(OnLeftButtonUp, IMouseEvent)
TESSIK_ROUTE_MOUSE(OnLeftButtonClick, IMouseEvent)
TESSIK_ROUTE_MOUSE(OnLeftButtonDoubleClick, IMouseEvent)
TESSIK_ROUTE_MOUSE(OnRightButtonDown, IMouseEvent)
TESSIK_ROUTE_MOUSE(OnRightButtonUp, IMouseEvent)
TESSIK_ROUTE_MOUSE(OnRightButtonClick, IMouseEvent)
TESSIK_ROUTE_MOUSE(OnRightButtonDoubleClick, IMouseEvent)
TESSIK_ROUTE_MOUSE(OnMouseEnter, IMouseEvent)
TESSIK_ROUTE_MOUSE(OnMouseMove, IMouseEvent)
TESSIK_ROUTE_MOUSE(OnMouseHover, IMouseEvent)
TESSIK_ROUTE_MOUSE(OnMouseLeave, IEvent)
TESSIK_ROUTE_MOUSE(OnMouseWheel, IMouseWheelEvent)
#undef TESSIK_ROUTE_MOUSE

bool CCustomWidgetWrapper::CMouseHandler::OnMouseDrag(const GUI::IMouseEvent& e)
{
    // The base's drag handler returns a bool, so it does not fit Route's pointer to a void method.
    // It is called separately to pass its answer on.
    if (Route<GUI::IMouseEvent>(&ICustomWidgetMouseTarget::OnMouseDrag, nullptr, e))
        return true;
    return m_owner.CLightWidget::GetMouseTarget()->OnMouseDrag(e);
}

ICustomWidgetKeyboardTarget* CCustomWidgetWrapper::CKeyboardHandler::Custom() const
{
    return m_owner.m_widget != nullptr ? m_owner.m_widget->GetKeyboardTarget() : nullptr;
}

void CCustomWidgetWrapper::CKeyboardHandler::OnKeyDown(const GUI::IKeyEvent& e)
{
    ICustomWidgetKeyboardTarget* target = Custom();
    // The key goes on only if the custom widget has no keyboard target or declines it. Key down
    // and key up are decided separately, so a widget should treat both alike, or the next handler
    // sees half a key press.
    if (target == nullptr || !target->OnKeyDown(e))
        Next().OnKeyDown(e);
}

void CCustomWidgetWrapper::CKeyboardHandler::OnKeyUp(const GUI::IKeyEvent& e)
{
    ICustomWidgetKeyboardTarget* target = Custom();
    if (target == nullptr || !target->OnKeyUp(e))
        Next().OnKeyUp(e);
}

void CCustomWidgetWrapper::CKeyboardHandler::OnHotKey(const GUI::IHotKeyEvent& e)
{
    // Hot keys bypass the custom widget entirely.
    Next().OnHotKey(e);
}

bool CCustomWidgetWrapper::CKeyboardHandler::AcceptsKey(const GUI::IKeyEvent& e)
{
    ICustomWidgetKeyboardTarget* target = Custom();
    // Here a custom target decides alone: its "no" is final and is not passed on, unlike a key it
    // declines in OnKeyDown.
    return target != nullptr ? target->AcceptsKey(e) : Next().AcceptsKey(e);
}

void CCustomWidgetWrapper::CKeyboardHandler::OnFocus(const GUI::IEvent& e)
{
    // Focus changes cannot be consumed. The custom widget hears of them first and the next handler
    // is told in every case.
    if (ICustomWidgetKeyboardTarget* target = Custom())
        target->OnFocus(e);
    Next().OnFocus(e);
}

void CCustomWidgetWrapper::CKeyboardHandler::OnLostFocus(const GUI::IEvent& e)
{
    if (ICustomWidgetKeyboardTarget* target = Custom())
        target->OnLostFocus(e);
    Next().OnLostFocus(e);
}

// ---- registration ------------------------------------------------------------------------------------------

void AddCustomWidgetFactory(CSkinUIVocabulary& vocabulary, const char* elementName, const ICustomWidgetFactory* factory,
                            bool owned)
{
    // With owned false the caller keeps the factory and must hold it alive as long as the
    // vocabulary or its families may use it.
    auto shared = std::make_shared<Factory>(factory, owned);
    std::string name = elementName != nullptr ? elementName : "";
    // Each registration is a family of its own, so that a second one of a name keeps the first in place.
    static int s_registrations = 0;
    // The counter makes the family names differ even for equal elements: registering "knob" twice
    // gives "custom widget 1 knob" and "custom widget 2 knob".
    const std::string family = "custom widget " + std::to_string(++s_registrations) + " " + name;
    // The name and the shared factory are captured by value, because this runs later, when the
    // arguments of this call may be gone.
    vocabulary.AddFamily(family.c_str(), [name, shared](CSkinUIElementsHandler& handler) {
        return std::make_unique<CCustomWidgetFamily>(handler, name, shared);
    });
}

} // namespace Tessik::AppEngine
