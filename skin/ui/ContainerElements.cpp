/*
 * Builds the skin elements that hold others, WIDGET and WINDOW, and the inline svg picture. A
 * start handler creates the drawing or window, applies the attributes, attaches the result to the
 * elements handler and exposes parts of it as model objects under ids derived from the element's
 * own. A window passes its remaining attributes on to a content widget made by the same code as
 * WIDGET. The svg element works the other way round: its start only begins a recording, and
 * everything is built at its end. Failures are mostly gathered into the returned bool while the
 * remaining steps still run.
 */
#include "skin/ui/ContainerElements.h"

#include "core/MemMessageLog.h"
#include "datamodel/EnumToText.h"
#include "datamodel/ParamValueToText.h"
#include "graphics/2DGraphicsBase.h"
#include "graphics/ColorDrawer.h"
#include "graphics/SVGGraphics.h"
#include "gui/LightWidget.h"
#include "gui/Window.h"
#include "skin/model/SkinModelFactoryColors.h"
#include "skin/parser/ParsedTemplate.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"
#include "skin/parser/SkinParserToXmlString.h"
#include "skin/ui/SkinUI.h"
#include "skin/ui/SkinUIElementsHandler.h"
#include "skin/ui/WindowController.h"
#include "skin/ui/WrapperFactories.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace Tessik::AppEngine {

namespace {

using namespace DataModel::Objects;
using Attributes = Containers::IConstNamedAttributes;

// An attribute that reads as neither true nor false keeps the default, since only the opposite
// value is tested for.
bool Flag(const Attributes& attributes, const char* name, bool defaultOn)
{
    return defaultOn ? !attributes.IsFalse(name) : attributes.IsTrue(name);
}

// The window's derived objects, in their order: each only while every earlier one succeeded (the vertical
// position also after a failed horizontal one).
class CWindowPublisher
{
public:
    CWindowPublisher(CSkinModelFactory& factory, const Attributes& attributes)
        : m_factory(factory), m_attributes(attributes)
    {
    }

    template <class Target, class GetT, class Getter, class Setter>
    bool Param(const char* suffix, const char* name, double max, int type, double defaultValue, bool fullSubInfo,
               Target* target, Getter getter, Setter setter, Core::IEventProvider* event)
    {
        // An empty id means there is nothing to expose under this suffix, which counts as success.
        const Core::CCharString id = m_factory.UsedDerivedId(m_attributes, nullptr, suffix);
        if (id.IsEmpty())
            return true;
        CParamInfo info;
        // Without a name of its own, the parameter is called by its derived id.
        info.SetName(name != nullptr ? name : id.GetCString());
        info.SetMin(0);
        info.SetMax(max);
        info.SetType(type);
        info.SetDefault(defaultValue);
        if (fullSubInfo)
            info.SetValueToText(new CParamValueToText("%.0f", false, "{value}"), true);
        // The description is read before exposing, because the info goes into the wrapper. If
        // reading it fails, the object is still exposed, and only the result turns false.
        const bool described = fullSubInfo ? m_factory.ParseSubParamInfo(info, m_attributes, suffix)
                                           : m_factory.ParseSubObjectInfo(info, m_attributes, suffix);
        return m_factory.GetModel()->ExposeParam(id.GetCString(),
                                                 Wrappers::MakeParam<Target, GetT>(target, info, getter, setter, event),
                                                 &m_factory.GetUsedNames(), 1) &&
               described;
    }

    bool Title(GUI::IWindow* window)
    {
        const Core::CCharString id = m_factory.UsedDerivedId(m_attributes, nullptr, "title");
        if (id.IsEmpty())
            return true;
        CStringInfo info;
        info.SetName(id.GetCString());
        // The window's present title becomes the default, so the title attribute has to be applied
        // before this runs. A null title becomes an empty string.
        const char* title = window->GetTitle();
        info.SetDefault(title != nullptr ? title : "");
        const bool described = m_factory.ParseSubObjectInfo(info, m_attributes, "title");
        return m_factory.GetModel()->ExposeString(
                   id.GetCString(),
                   Wrappers::MakeString(window, info, &GUI::IWindow::GetTitle, &GUI::IWindow::SetTitle),
                   &m_factory.GetUsedNames(), 1) &&
               described;
    }

private:
    CSkinModelFactory& m_factory;
    const Attributes& m_attributes;
};

// Opacity, visibility, modality and the positions take their defaults from the current state of
// the window and its controller, so call this only after the attributes have been applied.
bool PublishWindowObjects(CSkinModelFactory& factory, const Attributes& attributes, GUI::IWindow* window,
                          CWindowController* controller)
{
    CWindowPublisher publish(factory, attributes);
    GUI::IObject* object = window;
    if (!publish.Param<GUI::IObject, bool>("focus", nullptr, 1, 0, 0, false, object, &GUI::IObject::HasFocus,
                                           &GUI::IObject::SetFocus, &object->GetFocusChangedEvent()))
        return false;
    bool result = publish.Param<GUI::IObject, float>("opacity", nullptr, 1, 2, object->GetOpacity(), false, object,
                                                     &GUI::IObject::GetOpacity, &GUI::IObject::SetOpacity,
                                                     &object->GetOpacityChangedEvent());
    result = result && publish.Param<CWindowController, bool>("visible", nullptr, 1, 0, controller->IsVisible() ? 1 : 0,
                                                              false, controller, &CWindowController::IsVisible,
                                                              &CWindowController::SetVisible,
                                                              &controller->GetVisibilityChangedEvent());
    // No event is passed for modal, unlike the other parameters here.
    result = result && publish.Param<CWindowController, bool>("modal", nullptr, 1, 0, controller->IsModal() ? 1 : 0,
                                                              false, controller, &CWindowController::IsModal,
                                                              &CWindowController::SetModal, nullptr);
    if (!result)
        return false;
    result = publish.Title(window);
    result = result && publish.Param<CWindowController, double>(
                           "h_position", "H Position", 2147483647, 1, controller->GetHPosition(), true, controller,
                           &CWindowController::GetHPosition, &CWindowController::SetHPosition,
                           &controller->GetHPositionChangedEvent());
    // The call stands before "&& result", so the vertical position is published even when the
    // title or the horizontal position failed.
    return publish.Param<CWindowController, double>("v_position", "V Position", 2147483647, 1,
                                                    controller->GetVPosition(), true, controller,
                                                    &CWindowController::GetVPosition, &CWindowController::SetVPosition,
                                                    &controller->GetVPositionChangedEvent()) &&
           result;
}

class CContainerFamily : public ISkinUIElementFamily
{
public:
    explicit CContainerFamily(CSkinUIElementsHandler& handler) : m_handler(handler) {}

    void RegisterPreParseHandlers(CSkinUIElementsHandler& handler) override
    {
        for (const char* tag : {"WIDGET", "WINDOW", "svg"})
            handler.RegisterUsedNames(tag, {}, true);
    }

    void RegisterElementHandlers(CSkinUIElementsHandler& handler) override
    {
        // The handlers registered here capture this family, so it must live as long as they can be
        // called.
        handler.RegisterStart(
            "WIDGET", [this](const Attributes& attributes) { return StartWidgetElement(m_handler, attributes); });
        handler.RegisterEnd("WIDGET", [this] { return m_handler.EndWidget(); });
        // The window start receives the content step as a callback and runs it with attributes
        // rewritten for the content, once the window is attached.
        handler.RegisterStart("WINDOW", [this](const Attributes& attributes) {
            return StartWindowElement(m_handler, attributes, [this](const Attributes& content) {
                return StartWidgetElement(m_handler, content);
            });
        });
        handler.RegisterEnd("WINDOW", [this] { return m_handler.EndWindow(); });
        handler.RegisterStart("svg", [this](const Attributes& attributes) {
            // From here the children are recorded instead of being built as skin elements. The
            // attributes are kept in a member because the end handler receives none.
            m_handler.GetParser().BeginRecording(this);
            m_svgAttributes = Containers::CNamedAttributes(attributes);
            return true;
        });
        handler.RegisterEnd("svg", [this] { return EndSvg(); });
    }

private:
    // The picture is the recorded content written back as XML text; the element's size is the widget's.
    bool EndSvg()
    {
        void* target = nullptr;
        std::unique_ptr<IParsedTemplate> recording(m_handler.GetParser().EndRecording(target));
        // Moved out and reset at once, so that nothing is left over for the next svg element, not
        // even when the function returns early.
        const Containers::CNamedAttributes kept = std::move(m_svgAttributes);
        m_svgAttributes = Containers::CNamedAttributes();
        if (recording == nullptr)
            return false;
        // The writer needs a log by reference, and the handler's may be null. This one stands in
        // for it and is declared first, so that it outlives the writer.
        CoreUtilities::CMemMessageLog quiet;
        Core::IMessageLog* log = m_handler.GetMessageLog();
        CSkinParserToXmlString writer(log != nullptr ? *log : quiet);
        writer.SetReportUnknownElements(false);
        // The recording is replayed with an empty parameter set, as inline pictures take none.
        static const Containers::CNamedAttributes none;
        std::unique_ptr<IParsedTemplateInstance> instance(recording->CreateInstance(none, writer));
        if (instance == nullptr)
            return false;
        instance->Continue();
        // The svg element's own attributes travel beside the text in this copy. The full set stays
        // in kept, which still supplies size, margins, colour and id below.
        Containers::CNamedAttributes document(kept);
        document.RemoveValue("width");
        document.RemoveValue("height");
        // The picture's colour keyword would be substituted inside this attribute's name too.
        document.RemoveValue("currentcolor");

        // Comes before the current text colour is read below as the fallback for currentcolor.
        m_handler.PushTextAttributes(kept, false);
        auto* svg = new Graphics::CSVGSourceGraphics();
        svg->SetRenderScale(m_handler.GetScaleFactor());
        svg->SetSource(writer.GetXmlText(), &document);
        svg->SetCurrentColor(kept.GetColorValue("currentcolor", m_handler.GetCurrentTextColor()));
        // The common margin is the default for both directions, and scaling comes last. With
        // margin 4, h_margin 10 and a scale factor of 2, the horizontal margin is 20 and the
        // vertical one 8.
        const double margin = kept.GetDoubleValue("margin", 0);
        svg->SetHMargin(kept.GetDoubleValue("h_margin", margin) * m_handler.GetScaleFactor());
        svg->SetVMargin(kept.GetDoubleValue("v_margin", margin) * m_handler.GetScaleFactor());
        svg->UpdateSize();
        auto* widget = new GUI::LightWidgets::CGraphicsLightWidget(svg, true);
        m_handler.ApplyWidgetSize(*svg, kept);
        bool result = m_handler.AttachLightWidget(widget, kept, false, false, true, true, true);
        // The widget is opened and closed right here, since the element's children have already
        // gone into the picture.
        m_handler.EndWidget();

        const char* id = kept.GetValue("id");
        // The objects below are named after the id, so without one there is nothing to expose.
        if (id == nullptr || *id == '\0')
            return result;
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        const Core::CCharString sourceId = factory.UsedDerivedId(kept, nullptr, "innerSVG");
        if (!sourceId.IsEmpty()) {
            CStringInfo info;
            info.SetName(sourceId.GetCString());
            result = factory.GetModel()->ExposeString(
                         sourceId.GetCString(),
                         Wrappers::MakeString(svg, info, &Graphics::CSVGSourceGraphics::GetSourceText,
                                              &Graphics::CSVGSourceGraphics::SetSourceText),
                         &factory.GetUsedNames(), 1) &&
                     result;
        }
        // An id of "logo" gives "logo.currentcolor". The colour is exposed even if an earlier step
        // failed, because result is joined in afterwards.
        return factory.ExposeColor((std::string(id) + ".currentcolor").c_str(), kept, svg,
                                   &Graphics::CSVGSourceGraphics::GetCurrentColor,
                                   &Graphics::CSVGSourceGraphics::SetCurrentColor) &&
               result;
    }

    CSkinUIElementsHandler& m_handler;
    Containers::CNamedAttributes m_svgAttributes;
};

} // namespace

// Splits one element's attributes between the window and the widget inside it. An id of "main"
// becomes "main.content", so the two do not claim the same name. Attributes not removed here, such
// as background_color, reach the content widget, which then exposes its colour as
// "main.content.background_color".
Containers::CNamedAttributes MakeWindowContentAttributes(const Attributes& attributes)
{
    Containers::CNamedAttributes content(attributes);
    const char* id = attributes.GetValue("id");
    if (id != nullptr && *id != '\0')
        content.SetValue("id", (std::string(id) + ".content").c_str());
    // These are the window's business. An opacity of 0.5, for instance, would otherwise be applied
    // to the window and again to its content.
    for (const char* name : {"display", "visible", "opacity", "h_position", "v_position"})
        content.RemoveValue(name);
    // Set last, so it overrides whatever the element itself says.
    content.SetValue("mouse_sensitive", "true");
    return content;
}

// Also builds the content of a WINDOW, so changes here affect both elements.
bool StartWidgetElement(CSkinUIElementsHandler& handler, const Attributes& attributes)
{
    handler.PushTextAttributes(attributes, false);
    bool exposed = true;
    Graphics::I2DGraphics* drawing = nullptr;
    // Without a background colour the widget still needs a drawing to carry its size, so it gets
    // an empty one.
    if (attributes.GetValue("background_color") == nullptr) {
        drawing = new Graphics::C2DEmptyGraphics(true, true);
    } else {
        auto* color = new Graphics::CColorDrawer(attributes.GetColorValue("background_color", Core::CColor()), false);
        drawing = color;
        const char* id = attributes.GetValue("id");
        // The colour can be changed through the model only if the element has an id: "panel" gives
        // "panel.background_color".
        if (id != nullptr && *id != '\0')
            exposed = handler.GetModelFactory().ExposeColor((std::string(id) + ".background_color").c_str(), attributes,
                                                            color, &Graphics::CColorDrawer::GetColor,
                                                            &Graphics::CColorDrawer::SetColor);
    }
    auto* widget = new GUI::LightWidgets::CGraphicsLightWidget(drawing, true);
    handler.ApplyWidgetSize(*drawing, attributes);
    // The widget is attached even if exposing the colour failed; the failure only shows in the
    // result.
    return handler.AttachLightWidget(widget, attributes, false, true, true, true, true) && exposed;
}

bool StartWindowElement(CSkinUIElementsHandler& handler, const Attributes& attributes,
                        const std::function<bool(const Attributes&)>& startContent)
{
    handler.PushTextAttributes(attributes, true);
    auto* window = new GUI::CGenericWindow();
    // Closing only hides the window, so it can be shown again later.
    window->SetHideOnClose(true);
    // Has to precede AttachWindow, because the styles are passed as creation flags.
    handler.ApplyWindowStyleAttributes(*window, attributes);
    if (!handler.AttachWindow(window, attributes))
        return false;
    const Containers::CNamedAttributes content = MakeWindowContentAttributes(attributes);
    // The content becomes the window's own when it is created inside it, and the window then takes and follows
    // its size. Named earlier, it would be given the client size of the window as first created, before that
    // window knows what it holds.
    return startContent(content);
}

void AddContainerFamily(CSkinUIVocabulary& vocabulary)
{
    // Every elements handler gets a family of its own, which keeps the stored svg attributes of
    // one handler apart from those of another.
    vocabulary.AddFamily("containers",
                         [](CSkinUIElementsHandler& handler) { return std::make_unique<CContainerFamily>(handler); });
}

// ---- the handler's window operations ----------------------------------------------------------------------

bool CSkinUIElementsHandler::ApplyWindowStyleAttributes(GUI::CGenericWindow& window, const Attributes& attributes)
{
    struct Bit
    {
        const char* name;
        bool defaultOn;
        unsigned bit;
    };
    // Each row gives the attribute, its state when not specified, and the flag it sets. With none
    // of them specified, the close, minimize, maximize, system menu and titlebar flags are set,
    // while borderless, floating and resize are not. The rows are independent: borderless="true"
    // adds its flag without clearing the titlebar's.
    static constexpr Bit kBits[] = {{"enable_close", true, GUI::CWindow::kEnableClose},
                                    {"enable_minimize", true, GUI::CWindow::kEnableMinimize},
                                    {"enable_maximize", true, GUI::CWindow::kEnableMaximize},
                                    {"borderless", false, GUI::CWindow::kBorderless},
                                    {"enable_sys_menu", true, GUI::CWindow::kEnableSysMenu},
                                    {"enable_titlebar", true, GUI::CWindow::kEnableTitlebar},
                                    {"floating", false, GUI::CWindow::kFloating},
                                    {"enable_resize", false, GUI::CWindow::kEnableResize}};
    unsigned flags = 0;
    for (const Bit& bit : kBits)
        if (Flag(attributes, bit.name, bit.defaultOn))
            flags |= bit.bit;
    window.SetCreationFlags(flags);
    return true;
}

// Creates the window's controller and applies the attributes through it or directly to the window.
// Publishing comes last, since the exposed objects take their defaults from the state set here.
bool CSkinUIElementsHandler::ApplyWindowAttributes(GUI::IWindow& window, const Attributes& attributes)
{
    auto* controller = new CWindowController(&window);
    m_skinUI.GetModel().AddDisconnectable(controller, 1);
    // Without the attribute the visibility is left alone. With it, any text that does not read as
    // false shows the window.
    if (attributes.GetValue("visible") != nullptr)
        controller->SetVisible(!attributes.IsFalse("visible"));
    if (attributes.GetValue("modal") != nullptr) {
        // A modal window always starts hidden; an open command or "<id>.visible" shows it.
        if (attributes.IsTrue("modal")) {
            if (window.IsCreated())
                window.SetOwnerDisabled(false);
            // Runs after the visible attribute, so a window with both visible="true" and
            // modal="true" ends up hidden.
            window.SetVisible(false);
        }
        controller->SetModal(attributes.IsTrue("modal"));
    }
    m_modelFactory.ParseEnabledAttribute(window, attributes);
    const char* opacity = attributes.GetValue("opacity");
    if (opacity != nullptr && *opacity != '\0') {
        // A percent sign selects the scale: "50%" gives 50 * 0.01 = 0.5, the same as "0.5". The
        // clamp handles the rest, so "150%" becomes 1, and so does a plain "50".
        const float value = std::strchr(opacity, '%') != nullptr ? attributes.GetFloatValue("opacity", 100) * 0.01f
                                                                 : attributes.GetFloatValue("opacity", 1);
        window.SetOpacity(std::clamp(value, 0.0f, 1.0f));
    }
    window.SetTitle(attributes.GetValue("title"));
    // The open command must be added before the controller's own list is pushed below, so that it
    // lands in the enclosing list. Template items get neither the command nor a list of their own.
    if (ISkinWidgetOpenList* list = GetCurrentOpenList(); list != nullptr && !IsTemplateItem())
        list->AddCommand(new Core::TReturnCommand<CWindowController, bool>(controller, &CWindowController::Open));
    // A missing position is passed as kUnset instead of 0, which is a valid position.
    controller->SetHPosition(attributes.GetDoubleValue("h_position", CWindowController::kUnset));
    controller->SetVPosition(attributes.GetDoubleValue("v_position", CWindowController::kUnset));
    controller->SetResetPositionOnClose(attributes.IsTrue("reset_position_on_close"));
    if (!IsTemplateItem()) {
        // The controller's list joins the enclosing one: it opens on the skin's behalf once shown.
        PushOpenList(&controller->GetOpenList());
        controller->GetOpenList().SetEnabled(false);
    }
    return PublishWindowObjects(m_modelFactory, attributes, &window, controller);
}

// Every step runs even when applying the attributes failed: the window still becomes the host for
// its children, and the failure is only returned.
bool CSkinUIElementsHandler::AttachWindow(GUI::IWindow* window, const Attributes& attributes)
{
    const bool applied = ApplyWindowAttributes(*window, attributes);
    // The cell is added without a widget, as a window is not a light widget of the enclosing
    // layout.
    AddCell(nullptr, attributes);
    // Only a window without a parent is handed to the skin UI and given a command to open it.
    if (window->GetParent() == nullptr) {
        AddOpenWindowCommand(*window);
        m_skinUI.AddWindow(window);
    }
    // From here on the window is the host, so the content widget started next is placed inside it.
    PushHost({window, nullptr, nullptr, nullptr}, CInsertionRecord());
    return applied;
}

} // namespace Tessik::AppEngine
