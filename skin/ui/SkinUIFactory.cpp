/*
 * Loads a skin document into a skin widget in two passes over the same source. The pre-pass
 * registers handlers that record what the document uses; the main pass resets the parser,
 * registers the creating handlers and parses again. In the main pass the SKIN start tag applies
 * the settings, background and size, attaches the target widgets to the elements handler and
 * publishes the window objects; the end tag pops those levels and builds. The elements handler's
 * base state decides whether a skin is top level or sits in an enclosing layout. Flags set at the
 * start tag tell the end tag how many levels to pop, so the two handlers must change together.
 */
#include "skin/ui/SkinUIFactory.h"

#include "core/DynamicObject.h"
#include "core/LoadScope.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/EnumToText.h"
#include "datamodel/ParamInfo.h"
#include "graphics/ImageGraphics.h"
#include "graphics/ResourcesManager.h"
#include "gui/LightWidget.h"
#include "gui/Widget.h"
#include "gui/layout/LayoutCell.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"
#include "skin/ui/Drawers.h"
#include "skin/ui/SkinUI.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Tessik::AppEngine {

namespace {

// The interface under which the skin widget publishes the native widget hosting the skin.
constexpr const char* kHostingWidgetInterface = "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}";
// Reported to the skin widget for each skin started, whatever its attributes say; the document's
// own language version is passed separately.
constexpr const char* kEngineVersion = "2.7.4";

// Adapts a member function of the factory to the parser's start command interface, so one class
// serves both the pre-pass and the main-pass handler. It holds a reference, so the factory must
// live as long as the parser may run the command.
class CSkinStartCommand : public virtual ElementStartCommand
{
public:
    CSkinStartCommand(CSkinUIFactory& factory,
                      bool (CSkinUIFactory::*handler)(const Containers::IConstNamedAttributes&))
        : m_factory(factory), m_handler(handler)
    {
    }
    bool Execute(const Containers::IConstNamedAttributes& attributes) override
    {
        return (m_factory.*m_handler)(attributes);
    }

private:
    CSkinUIFactory& m_factory;
    bool (CSkinUIFactory::*m_handler)(const Containers::IConstNamedAttributes&);
};

// Needs no member pointer, unlike the start command, because the end tag is handled in the main
// pass alone.
class CSkinEndCommand : public virtual ElementEndCommand
{
public:
    explicit CSkinEndCommand(CSkinUIFactory& factory) : m_factory(factory) {}
    bool Execute() override { return m_factory.EndSkin(); }

private:
    CSkinUIFactory& m_factory;
};

// Clears the skin widget's right-click action when the skin goes, so that no action of the model outlives it.
class CClearRightClickCommand : public virtual Core::ICommand
{
public:
    explicit CClearRightClickCommand(ISkinWidget& widget) : m_widget(widget) {}
    void Execute() override { m_widget.ConnectRightClickAction(nullptr); }

private:
    ISkinWidget& m_widget;
};

// Not the opposite of IsFalseOrZero: a value such as "yes" fails both tests. Use this one where an
// unrecognised value must leave a feature off.
bool IsTrueOrOne(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    return attributes.IsValueEqual(name, "true") || attributes.IsValueEqual(name, "1");
}

// Used negated for settings that stay on unless refused: "yes" is not a refusal, so it counts as
// on.
bool IsFalseOrZero(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    return attributes.IsValueEqual(name, "false") || attributes.IsValueEqual(name, "0");
}

// Halves go away from zero whatever the current rounding mode: 2.5 gives 3 and -2.5 gives -3. Both
// directions of the pixel and skin unit conversion use it.
int RoundHalfAway(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

// Keeps references to the skin widget and hands its skin UI to the elements handler, so the widget
// must outlive the factory.
CSkinUIFactory::CSkinUIFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinWidget& skinWidget,
                               GUI::IResourcesManager* resources, ISkinUI* rootSkinUI,
                               const CSkinUIVocabulary& vocabulary)
    : m_log(log), m_parser(parser), m_skinWidget(skinWidget),
      m_handler(log, parser, skinWidget.GetSkinUI(), resources, rootSkinUI, vocabulary)
{
    Reset();
    RegisterSkinHandlers(false);
    m_handler.RegisterElementHandlers();
    // Set once here rather than per pass; each pass calls ExportVariables after its parser reset.
    m_handler.GetModelFactory().SetVariable("_blend_mode_requires_buffering_", "false");
}

CSkinUIFactory::~CSkinUIFactory()
{
    Reset();
}

// The blank base state has no enclosing cell, and that is what StartSkin tests to treat a skin as
// top level. To load into an existing layout, the base state has to be set after this call and
// before parsing.
void CSkinUIFactory::Reset()
{
    m_handler.SetBaseState(CSkinUIElementsHandler::CHandlerState());
    m_handler.Reset();
}

// The pre-pass registers no end handler, since it pushes no levels that would need popping and
// builds nothing.
void CSkinUIFactory::RegisterSkinHandlers(bool prePass)
{
    if (prePass) {
        m_parser->RegisterElementHandler("SKIN", new CSkinStartCommand(*this, &CSkinUIFactory::PreParseSkin));
        return;
    }
    m_parser->RegisterElementHandler("SKIN", new CSkinStartCommand(*this, &CSkinUIFactory::StartSkin));
    m_parser->RegisterElementEndHandler("SKIN", new CSkinEndCommand(*this));
}

bool CSkinUIFactory::ParseSkinFile(const char* path, CModelState* state)
{
    return MainPass(true, path, state);
}

bool CSkinUIFactory::ParseSkinString(const char* text, CModelState* state)
{
    return MainPass(false, text, state);
}

bool CSkinUIFactory::PreParseSkinFile(const char* path)
{
    return PrePass(true, path);
}

bool CSkinUIFactory::PreParseSkinString(const char* text)
{
    return PrePass(false, text);
}

// Runs the pre-pass first unless a successful one is pending, so calling a PreParse method and
// then the matching Parse method reads the source twice, not three times. The pending flag does
// not remember which source it belongs to: the caller must pass the same one to both calls.
bool CSkinUIFactory::MainPass(bool file, const char* source, CModelState* state)
{
    const Core::CLoadScope load;
    bool result = m_prePassDone || PrePass(file, source);
    if (result) {
        // Called between the passes: the pre-pass has succeeded, but no element has been created
        // yet.
        m_skinWidget.OnSkinPrepared(m_handler.GetSkinUI().GetModel());
        m_log->LogMessage(Core::IMessageLog::Information, file ? "Parsing the skin..." : "Parsing the string...", 0);
        // The pre-pass left its own handlers and root name in the parser, so everything is set up
        // afresh before the source is parsed again.
        m_parser->Reset();
        m_parser->SetRootElementName("SKIN");
        RegisterSkinHandlers(false);
        m_handler.RegisterElementHandlers();
        CSkinModelFactory& model = m_handler.GetModelFactory();
        model.ExportVariables();
        // The state is lent for the duration of the parse and withdrawn right after it, whether
        // parsing succeeded or not, so the model factory does not keep the caller's pointer.
        model.SetModelState(state);
        result = file ? m_parser->ParseFile(source) : m_parser->ParseString(source);
        model.SetModelState(nullptr);
    }
    if (!result)
        m_log->LogMessage(Core::IMessageLog::Error, "Fatal error: skin loading failed", 0);
    // Cleared on success and failure alike, so the next load starts with its own pre-pass.
    m_prePassDone = false;
    return result;
}

// Collects names without creating elements. The main pass depends on the result:
// PublishWindowObjects, for one, exposes an object only if its name was recorded as used.
bool CSkinUIFactory::PrePass(bool file, const char* source)
{
    const Core::CLoadScope load;
    if (file)
        m_prePassDone = true;
    m_parser->Reset();
    m_parser->SetRootElementName("SKIN");
    m_log->LogMessage(Core::IMessageLog::Information, file ? "Pre-Parsing the model..." : "Pre-Parsing the skin...", 0);
    RegisterSkinHandlers(true);
    m_handler.RegisterPreParseHandlers();
    m_handler.GetModelFactory().ExportVariables();
    // The outcome doubles as the pending flag: after a failure it is false, and a later main pass
    // tries the pre-pass again.
    m_prePassDone = file ? m_parser->ParseFile(source) : m_parser->ParseString(source);
    return m_prePassDone;
}

bool CSkinUIFactory::PreParseSkin(const Attributes& attributes)
{
    // Set at the root tag, before the parser reaches the elements inside it.
    m_parser->SetVariable("PIXEL_SCALE_FACTOR",
                          CSkinUIElementsHandler::FormatScale(m_handler.GetScaleFactor()).c_str());
    // The right-click action is looked up at link time: the model must keep it.
    m_handler.GetModelFactory().AddUsedAttribute(attributes, "right_click_action");
    return m_handler.GetModelFactory().PreStartModel(attributes);
}

// The order matters: the scope opens before the scale factor is used, the background supplies a
// natural size that explicit dimensions may replace, and the size is settled before the widgets
// are attached. The base state is copied first, because a top-level skin replaces it further down.
bool CSkinUIFactory::StartSkin(const Attributes& attributes)
{
    const CSkinUIElementsHandler::CHandlerState base = m_handler.GetBaseState();
    const bool topLevel = base.cell == nullptr;
    m_handler.SetTopLevel(topLevel);

    // The native widget hosting the skin, as the skin widget published it.
    ISkinModel& model = m_handler.GetSkinUI().GetModel();
    if (Runtime::IDynamicObject* host = model.GetExposedObjects().GetObject("tessikUI.widget"))
        m_handler.SetHostingWidget(static_cast<GUI::IWidget*>(host->GetInterface(kHostingWidgetInterface)));
    bool result = m_handler.BeginSkinScope(attributes, false);
    m_handler.PushTextAttributes(attributes, topLevel);

    ApplySettings(attributes);
    const bool mouseSensitive = ApplyRightClickAction(attributes);

    bool autoSize = true;
    Core::C2DSize naturalSize;
    ApplyBackground(attributes, autoSize, naturalSize);

    // The size: the target's present size in skin units, with "width" and "height" replacing their part.
    GUI::ILightWidget* light = m_skinWidget.GetLightWidget();
    GUI::IWidget* native = m_skinWidget.GetWidget();
    // -1 stands for a missing dimension, so a literal "-1" is treated as not given. Fractions are
    // cut off: "100.7" gives 100.
    const int width = static_cast<int>(attributes.GetStrictDoubleValue("width", -1));
    const int height = static_cast<int>(attributes.GetStrictDoubleValue("height", -1));
    if ((light != nullptr || native != nullptr) && (width != -1 || height != -1)) {
        Core::C2DSize current;
        if (light != nullptr)
            light->GetSize(current);
        else
            native->GetSize(current);
        const double scale = m_handler.GetScaleFactor();
        // Converted to skin units because the given dimensions are in those units. A 300 by 200
        // pixel target at scale 1.5 becomes 200 by 133; with width="100" the natural size is 100
        // by 133, which AttachSkinWidgets turns back into 150 by 200 pixels. A scale of zero or
        // less yields 0 by 0 instead of a division by it.
        naturalSize = scale > 0
                          ? Core::C2DSize(RoundHalfAway(current.width / scale), RoundHalfAway(current.height / scale))
                          : Core::C2DSize(0, 0);
        if (width != -1)
            naturalSize.width = width;
        if (height != -1)
            naturalSize.height = height;
    }

    // A skin loaded into an enclosing layout keeps it still while it loads.
    if (base.cell != nullptr)
        base.cell->SetAutoLayout(false, false);

    CSkinUIElementsHandler::CHandlerState fresh;
    fresh.lightMode = !IsFalseOrZero(attributes, "light_mode");
    // The depth before attaching is also the index of the first cell the skin pushes, which is how
    // the root cell is found below.
    const size_t cellsBefore = m_handler.GetCellDepth();
    // The call stands on the left of the && so that the widgets are attached even when opening the
    // scope failed; the failure is still reported.
    result = AttachSkinWidgets(attributes, autoSize, naturalSize, mouseSensitive) && result;

    // The root cell of a top-level skin becomes the new base, so content built after the stacks
    // have emptied still lands inside the skin. The depth test covers the paths that push no cell,
    // and the null test covers empty entries on the stack.
    if (topLevel && m_handler.GetCellDepth() > cellsBefore) {
        Layout::IGroupLayoutCell* root = m_handler.GetCellAt(cellsBefore);
        if (root != nullptr) {
            root->SetAutoLayout(false, false);
            fresh.cell = root;
            m_handler.SetBaseState(fresh);
        }
    }
    // ApplyOpacity runs first as the argument, so the published parameter starts from the same
    // clamped value the widget received.
    PublishWindowObjects(attributes, ApplyOpacity(attributes));
    return result;
}

// The display switches, log path and refresh priority leave the widget's present setting alone
// when absent. The name, author, comment and language version are passed on even when missing, so
// values from an earlier skin do not linger.
bool CSkinUIFactory::ApplySettings(const Attributes& attributes)
{
    // Information is opt-in, as only "true" or "1" turns it on; warnings and messages below are
    // opt-out, as anything but "false" or "0" turns them on.
    if (attributes.GetValue("show_info") != nullptr)
        m_skinWidget.SetShowInfo(IsTrueOrOne(attributes, "show_info"));
    if (attributes.GetValue("show_warnings") != nullptr)
        m_skinWidget.SetShowWarnings(!IsFalseOrZero(attributes, "show_warnings"));
    if (attributes.GetValue("show_messages") != nullptr)
        m_skinWidget.SetShowMessages(!IsFalseOrZero(attributes, "show_messages"));
    if (const char* path = attributes.GetValue("log_file_path"))
        m_skinWidget.SetLogFilePath(path);
    m_skinWidget.SetName(attributes.GetValue("name"));
    m_skinWidget.SetAuthor(attributes.GetValue("author"));
    m_skinWidget.SetComment(attributes.GetValue("comment"));
    m_skinWidget.SetEngineVersion(kEngineVersion);
    m_skinWidget.SetLanguageVersion(attributes.GetValue("language_version"));
    if (const char* priority = attributes.GetValue("refresh_priority")) {
        // "normal" gives 1 and "high" gives 2; any other text, including a misspelling, falls to
        // 0.
        int value = 0;
        if (std::strcmp(priority, "normal") == 0)
            value = 1;
        else if (std::strcmp(priority, "high") == 0)
            value = 2;
        m_skinWidget.SetRefreshPriority(value);
    }
    return true;
}

bool CSkinUIFactory::ApplyRightClickAction(const Attributes& attributes)
{
    bool mouseSensitive = m_skinWidget.GetRightClickAction() != nullptr;
    const char* id = attributes.GetValue("right_click_action");
    if (id == nullptr) {
        m_skinWidget.SetRightClickAction(nullptr, false);
        return mouseSensitive;
    }
    if (*id == '\0') {
        // Present but empty: an action that does nothing.
        m_skinWidget.SetRightClickAction(new DataModel::Objects::CAction(), true);
    } else {
        CSkinModelFactory& model = m_handler.GetModelFactory();
        // The name can't be resolved yet, because the action may be defined further on in the
        // document; the link command looks it up in the dictionary later and connects it.
        model.AddLinkCommand(new TConnectCommand<ISkinWidget, DataModel::Objects::IConstAction>(
            model.GetLookupDictionary(), &m_skinWidget, &ISkinWidget::ConnectRightClickAction, id, true));
        // The action is linked only once the model is built: the widget must hear the right button already.
        mouseSensitive = true;
    }
    m_handler.GetSkinUI().AddCommand(new CClearRightClickCommand(m_skinWidget));
    return mouseSensitive;
}

// Returns null both when no image is asked for and when loading fails; in either case
// ApplyBackground goes on to the background colour. Only the failure logs a warning.
std::unique_ptr<Graphics::CImageGraphics> CSkinUIFactory::LoadBackgroundImage(const Attributes& attributes)
{
    const char* path = attributes.GetValue("background_image");
    GUI::IResourcesManager* resources = m_handler.GetResourcesManager();
    if (path == nullptr || *path == '\0' || resources == nullptr)
        return nullptr;
    // A relative path is the skin file's neighbour.
    std::string resolved = path;
    const char* folder = m_parser->GetCurrentFolder();
    // With the folder "skins/blue", "back.png" becomes "skins/blue/back.png"; the separator is
    // added only if the folder lacks one. A path starting with a slash, or a parser without a
    // current folder, leaves the path as written.
    if (path[0] != '/' && folder != nullptr && *folder != '\0') {
        resolved = folder;
        if (resolved.back() != '/')
            resolved += '/';
        resolved += path;
    }
    Graphics::ISharedImageResource* image =
        resources->GetGraphicResourcesManager().CreateImageResource(resolved.c_str(), m_handler.GetScaleFactor());
    if (image == nullptr) {
        m_log->LogMessage(Core::IMessageLog::Warning, ("Cannot load the background image " + resolved).c_str(), 0);
        return nullptr;
    }
    auto drawer = std::make_unique<Graphics::CImageGraphics>();
    drawer->SetImage(image, true);
    return drawer;
}

// Reports through its reference parameters how the skin should be sized. The natural size is
// written only when an image is loaded, so with a plain colour the caller's value stands.
bool CSkinUIFactory::ApplyBackground(const Attributes& attributes, bool& autoSize, Core::C2DSize& naturalSize)
{
    autoSize = true;
    if (std::unique_ptr<Graphics::CImageGraphics> image = LoadBackgroundImage(attributes)) {
        const bool repeat = IsTrueOrOne(attributes, "repeat");
        const bool stretch = IsTrueOrOne(attributes, "stretch");
        // Stretching wins when both attributes are set, but the natural size below is still zero
        // because of the repeat.
        if (stretch)
            image->SetDrawMode(Graphics::kImageStretched);
        else if (repeat)
            image->SetDrawMode(Graphics::kImageTiled);
        const double scale = m_handler.GetScaleFactor();
        const Core::C2DSize size = image->GetImageSize();
        // A tiled image has no size of its own to impose. Otherwise pixels become skin units: a
        // 300 by 150 image at scale 1.5 gives 200 by 100.
        naturalSize = repeat || scale <= 0
                          ? Core::C2DSize(0, 0)
                          : Core::C2DSize(RoundHalfAway(size.width / scale), RoundHalfAway(size.height / scale));
        autoSize = repeat || stretch;
        m_skinWidget.SetBackground(image.release());
        return true;
    }
    const char* color = attributes.GetValue("background_color");
    const bool noColor = color == nullptr || *color == '\0';
    Graphics::I2DGraphics* background = nullptr;
    // Without a colour, a nested skin lets its surroundings show through, while a top-level one
    // gets the default colour unless it asks to be transparent. A given colour takes precedence
    // over the transparent attribute.
    if (noColor && (!m_handler.IsTopLevel() || attributes.IsValueEqual("transparent", "true")))
        background = new Graphics::C2DEmptyGraphics(true, true);
    else
        background = new Graphics::CColorDrawer(attributes.GetColorValue("background_color", Core::CColor()), false);
    m_skinWidget.SetBackground(background);
    return true;
}

// Chooses the attachment from the targets the skin widget offers: native alone, light alone, both,
// or neither, in which case nothing is attached and the call succeeds. Sizes are set before
// attaching because the width and height flags make the cell take the widget's present size as its
// minimum.
bool CSkinUIFactory::AttachSkinWidgets(const Attributes& attributes, bool autoSize, const Core::C2DSize& naturalSize,
                                       bool mouseSensitive)
{
    static const Containers::CNamedAttributes none;
    GUI::ILightWidget* light = m_skinWidget.GetLightWidget();
    GUI::IWidget* native = m_skinWidget.GetWidget();
    // The natural size is in skin units; the widgets are sized in pixels, like every element inside them.
    const double scale = m_handler.GetScaleFactor();
    const Core::C2DSize size =
        scale > 0 ? Core::C2DSize(RoundHalfAway(naturalSize.width * scale), RoundHalfAway(naturalSize.height * scale))
                  : naturalSize;
    const bool lightMode = !IsFalseOrZero(attributes, "light_mode");
    // Light mode on a purely native target needs a light root to hold light elements;
    // "system_widget" opts out and attaches the native widget directly.
    if (lightMode && !IsTrueOrOne(attributes, "system_widget") && light == nullptr && native != nullptr) {
        // Two host levels: the native widget, and a light root of the skin's own inside it.
        m_ownHostLevel = m_ownCellScope = true;
        // Attached with no attributes, so the skin's attributes apply once, to the light root
        // inside.
        bool result = m_handler.AttachWidget(native, none, true, true, true, false, false);
        auto* root = new GUI::LightWidgets::CGraphicsLightWidget(new Graphics::C2DEmptyGraphics(true, false), true);
        root->SetSize(size);
        result = m_handler.AttachLightWidget(root, attributes, false, autoSize, true, true, true) && result;
        return result;
    }
    // Reset explicitly, since the factory can load several skins and an earlier one may have used
    // two levels.
    m_ownHostLevel = m_ownCellScope = false;
    // Both faces of one target share a single level: the native widget is sized and given its
    // attributes, then attached as the adapter around its light widget.
    if (light != nullptr && native != nullptr) {
        native->SetSize(size);
        const bool applied = m_handler.ApplyNativeWidgetAttributes(*native, attributes, mouseSensitive);
        return m_handler.AttachAdapterWidget(native, light, attributes, autoSize, true, true, false, false) && applied;
    }
    if (light != nullptr) {
        // A root that is already the place of the content keeps that place and its size, unless the skin sets one.
        if (m_handler.GetCurrentLightParent() == light) {
            if (attributes.GetValue("width") != nullptr || attributes.GetValue("height") != nullptr)
                light->SetSize(size);
            return true;
        }
        light->SetSize(size);
        return m_handler.AttachLightWidget(light, attributes, mouseSensitive, autoSize, true, true, false);
    }
    if (native != nullptr) {
        native->SetSize(size);
        const bool applied = m_handler.ApplyNativeWidgetAttributes(*native, attributes, mouseSensitive);
        return m_handler.AttachWidget(native, attributes, autoSize, true, true, false, false) && applied;
    }
    return true;
}

// Returns the opacity in use, from 0 to 1. Without the attribute it returns 1 and leaves the
// widget's own opacity untouched.
double CSkinUIFactory::ApplyOpacity(const Attributes& attributes)
{
    const char* text = attributes.GetValue("window.opacity");
    if (text == nullptr || *text == '\0')
        return 1.0;
    // A percent sign anywhere in the text selects the divided form: a value read as 50 gives 0.5,
    // and 150 gives 1.5, which is clamped to 1. Without the sign the number is taken as a
    // fraction.
    const double opacity = std::strchr(text, '%') != nullptr ? attributes.GetDoubleValue("window.opacity", 100) / 100.0
                                                             : attributes.GetDoubleValue("window.opacity", 1);
    m_skinWidget.SetWindowOpacity(std::clamp(opacity, 0.0, 1.0));
    return std::clamp(opacity, 0.0, 1.0);
}

void CSkinUIFactory::PublishWindowObjects(const Attributes& attributes, double opacity)
{
    // A skin nested in another one shares its window.
    if (m_handler.GetRootSkinUI() != nullptr)
        return;
    using namespace DataModel::Objects;
    CSkinModelFactory& factory = m_handler.GetModelFactory();
    ISkinModel& model = m_handler.GetSkinUI().GetModel();
    // Created only if the pre-pass saw the name in use, and not if the model already exposes an
    // object under it.
    if (factory.IsUsed("window.opacity") && model.GetExposedObjects().GetObject("window.opacity") == nullptr) {
        CParamInfo info(2, 0, 1, opacity, "Window Opacity", nullptr, nullptr,
                        new CParamValueToText("%.2f", false, "{value}"));
        factory.ParseSubParamInfo(info, attributes, "window.opacity");
        // The parameter reads and writes through the skin widget's accessors and holds a pointer
        // to it, so the widget must outlive the model objects.
        auto* param = new DataModel::TCaptureValueWrapper<ISkinWidget, IConstParamInfo, CParamInfo, double>(
            &m_skinWidget, &ISkinWidget::GetWindowOpacity, &ISkinWidget::SetWindowOpacity);
        param->GetWritableInfo().CopyFrom(info);
        model.ExposeParam("window.opacity", static_cast<CParamForms::Object*>(param), &factory.GetUsedNames(), 1);
    }
    if (factory.IsUsed("window.loaded")) {
        CParamInfo info(0, 0, 1, 0, "Window Loaded");
        info.SetValueToText(new CEnumToText("Not loaded;Loaded", 0), true);
        // Exposed as a constant parameter: a skin can follow the loaded state through the change
        // event but cannot set it.
        auto* loaded = new DataModel::TConstCaptureValueWrapper<ISkinWidget, IConstParamInfo, CParamInfo, bool>(
            &m_skinWidget, &ISkinWidget::IsLoaded, &m_skinWidget.GetLoadedChangedEvent());
        loaded->GetWritableInfo().CopyFrom(info);
        model.ExposeConstParam("window.loaded", static_cast<CParamForms::ConstObject*>(loaded), &factory.GetUsedNames(),
                               1);
    }
}

// Undoes the levels of AttachSkinWidgets, hosts first and then cells, with one more of each when
// the skin had its own light root. Build comes last, after the skin's levels are closed, and its
// result decides whether the end tag succeeds.
bool CSkinUIFactory::EndSkin()
{
    m_handler.PopWidgetHost();
    if (m_ownHostLevel)
        m_handler.PopWidgetHost();
    if (m_ownCellScope)
        m_handler.PopCellScope();
    m_handler.PopCellScope();
    return m_handler.Build();
}

} // namespace Tessik::AppEngine
