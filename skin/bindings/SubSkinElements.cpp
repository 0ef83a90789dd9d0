/*
 * Turns TUIML_WIDGET and TUIML_WINDOW elements into sub-skin widgets in two passes. The pre-parse
 * pass builds a temporary widget only to learn which names the sub-skin uses and hands them to the
 * host's used names. The element pass then creates the real widget, gives it to the host skin,
 * queues its first load for after the build and publishes its objects when the element has an id.
 * Both passes configure the widget through Make, so the pre-pass and the load start from the same
 * import settings, action types and root path.
 */
#include "skin/bindings/SubSkinElements.h"

#include "datamodel/EnumToText.h"
#include "gui/LightWidget.h"
#include "skin/bindings/GUISkinData.h"
#include "skin/bindings/GUISubSkinWidget.h"
#include "skin/bindings/SubSkinPersistentWrapper.h"
#include "skin/model/SkinModelActionElements.h"
#include "skin/parser/SkinModelExposure.h"
#include "skin/parser/SkinParser.h"
#include "skin/ui/ContainerElements.h"
#include "skin/ui/SkinUIElementsHandler.h"
#include "skin/ui/WrapperFactories.h"

#include <memory>
#include <string>

namespace Tessik::AppEngine {

namespace {

using namespace DataModel::Objects;
using Attributes = Containers::IConstNamedAttributes;

// An empty attribute counts as absent, just like a missing one. With src="" and an innerTUIML
// text, the element is therefore an inline sub-skin, not a file one.
bool Present(const Attributes& attributes, const char* name)
{
    const char* text = attributes.GetValue(name);
    return text != nullptr && *text != '\0';
}

// The file and folder are cloned in every case; each other group is cloned unless its attribute is
// explicitly false, so leaving an attribute out imports. With only import_defines false, the
// result is CloneFileAndFolder, CloneVariables and CloneTemplates combined.
int ImportFlags(const Attributes& attributes)
{
    int flags = CPreprocessorState::CloneFileAndFolder;
    if (!attributes.IsFalse("import_variables"))
        flags |= CPreprocessorState::CloneVariables;
    if (!attributes.IsFalse("import_defines"))
        flags |= CPreprocessorState::CloneDefinitions;
    if (!attributes.IsFalse("import_templates"))
        flags |= CPreprocessorState::CloneTemplates;
    return flags;
}

// Defers the first load until the host skin has been built. It keeps a plain reference, so the
// widget must still exist when the command runs.
class CLoadAfterBuild : public virtual Core::TIReturnCommand<bool>
{
public:
    explicit CLoadAfterBuild(CGUISubSkinLightWidget& widget) : m_widget(widget) {}
    bool Execute() override { return m_widget.LoadAfterBuild(); }

private:
    CGUISubSkinLightWidget& m_widget;
};

// Holds the handler by reference, and its registered callbacks capture this object. Both must
// therefore outlive any parsing that calls them. The family keeps no state of its own between
// elements: what it needs comes from the handler and the attributes.
class CSubSkinFamily : public ISkinUIElementFamily
{
public:
    explicit CSubSkinFamily(CSkinUIElementsHandler& handler) : m_handler(handler) {}

    void RegisterPreParseHandlers(CSkinUIElementsHandler& handler) override
    {
        handler.RegisterPreParse("TUIML_WIDGET", [this](const Attributes& attributes) { return PreParse(attributes); });
        // A window is pre-parsed through the attributes of its content, so that from there it
        // follows the same path as TUIML_WIDGET.
        handler.RegisterPreParse("TUIML_WINDOW", [this](const Attributes& attributes) {
            return PreParse(MakeWindowContentAttributes(attributes));
        });
    }

    void RegisterElementHandlers(CSkinUIElementsHandler& handler) override
    {
        handler.RegisterStart("TUIML_WIDGET", [this](const Attributes& attributes) { return Start(attributes); });
        handler.RegisterEnd("TUIML_WIDGET", [this] { return m_handler.EndWidget(); });
        handler.RegisterStart("TUIML_WINDOW", [this](const Attributes& attributes) {
            // StartWindowElement receives Start as a callback for the window's content, so the
            // sub-skin inside a window is created by the same code as one inside a widget.
            return StartWindowElement(m_handler, attributes,
                                      [this](const Attributes& content) { return Start(content); });
        });
        handler.RegisterEnd("TUIML_WINDOW", [this] { return m_handler.EndWindow(); });
    }

private:
    // The root skin UI is preferred as the sub-skin's parent; the handler's current skin UI serves
    // only when there is no root. Start still adds the widget to the current skin UI, which may be
    // another object than this parent.
    ISkinUI& HostSkin() const
    {
        return m_handler.GetRootSkinUI() != nullptr ? *m_handler.GetRootSkinUI() : m_handler.GetSkinUI();
    }

    // A sub-skin widget with the element's settings; no source yet.
    std::unique_ptr<CGUISubSkinLightWidget> Make(const Attributes& attributes)
    {
        CSkinParser& parser = m_handler.GetParser();
        // The state passed here is the handler's at the time of the call: in Start that is after
        // StartWidgetElement has run. The cloned preprocessor state becomes the widget's own.
        auto widget = std::make_unique<CGUISubSkinLightWidget>(
            HostSkin(), m_handler.GetResourcesManager(), m_handler.GetCurrentState(),
            parser.ClonePreprocessorState(ImportFlags(attributes)), m_handler.GetVocabulary());
        // The sub-skin gets its own copies of the custom action types, so it can create the host's
        // actions without sharing the factories.
        CloneActionFactories(widget->GetActionTypes(), m_handler.GetModelFactory().GetActions().GetCustomActionTypes());
        widget->SetRootPath(attributes.GetValue("root_path"));
        return widget;
    }

    // The names the sub-skin uses become the host's, so that the host publishes what the sub-skin looks up.
    bool PreParse(const Attributes& attributes)
    {
        m_handler.UseCommonNames(attributes);
        // A persistent sub-skin's state is saved whether or not the skin reads it.
        if (attributes.IsTrue("persistent") && Present(attributes, "id"))
            m_handler.GetModelFactory().AddNamesFromList(
                (std::string(attributes.GetValue("id")) + ".persistent_data").c_str());
        // A file takes precedence: innerTUIML is looked at only when src is absent. With neither
        // there is nothing to scan, and the element is still valid.
        const bool file = Present(attributes, "src");
        if (!file && attributes.GetValue("innerTUIML") == nullptr)
            return true;
        // This widget exists for the pre-pass alone and is destroyed on return, so the names have
        // to be transferred before then.
        const std::unique_ptr<CGUISubSkinLightWidget> widget = Make(attributes);
        Core::IMessageLog* log = m_handler.GetMessageLog();
        // PrePass takes a log by reference, so this local one receives the messages when the
        // handler has none.
        CoreUtilities::CMemMessageLog none;
        const bool result = file ? widget->PrePass(attributes.GetValue("src"), CGUISubSkinLightWidget::kFile,
                                                   log != nullptr ? *log : none)
                                 : widget->PrePass(attributes.GetValue("innerTUIML"),
                                                   CGUISubSkinLightWidget::kInnerText, log != nullptr ? *log : none);
        if (result) {
            // The prefix is the host model's name with a dot: a model named "main" gives "main.".
            // An unnamed model passes null instead of an empty prefix. Nothing is transferred when
            // the pre-pass failed.
            const char* hostName = m_handler.GetSkinUI().GetModel().GetName();
            const std::string prefix = hostName != nullptr && *hostName != '\0' ? std::string(hostName) + "." : "";
            widget->GetSkinData().GetModel().GetUsedIdentifiers().TransferExposures(
                m_handler.GetModelFactory().GetUsedNames(), prefix.empty() ? nullptr : prefix.c_str(), nullptr);
        }
        return result;
    }

    // Creates the live widget. The order matters: the WIDGET element is opened first so that the
    // current state is the one inside it, the settings and source are set before the first load,
    // and that load is only queued here.
    bool Start(const Attributes& attributes)
    {
        if (!StartWidgetElement(m_handler, attributes))
            return false;
        std::unique_ptr<CGUISubSkinLightWidget> made = Make(attributes);
        // The plain pointer stays in use after release hands the widget to the skin UI below.
        CGUISubSkinLightWidget* widget = made.get();
        widget->SetShowInfo(attributes.IsTrue("show_info"));
        widget->SetShowWarnings(!attributes.IsFalse("show_warnings"));
        widget->SetShowMessages(!attributes.IsFalse("show_messages"));
        widget->SetLogFilePath(attributes.GetValue("log_file_path"));
        widget->SetFallbackToDefault(attributes.IsTrue("fallback_to_default"));

        ISkinModel& model = m_handler.GetSkinUI().GetModel();
        // Each load attaches the sub-skin's root, this widget, inside the WIDGET at the size its SKIN gives.
        widget->SetInheritedState(m_handler.GetCurrentState());
        m_handler.GetSkinUI().AddLightWidget(made.release());

        const bool file = Present(attributes, "src");
        const bool inner = !file && attributes.GetValue("innerTUIML") != nullptr;
        if (file) {
            widget->SetSource(attributes.GetValue("src"), CGUISubSkinLightWidget::kFile);
            // The declared file is also the default source, which stays in place when a later
            // reload names another one. Inline text sets no default.
            widget->SetDefaultSource(attributes.GetValue("src"));
        } else if (inner) {
            widget->SetSource(attributes.GetValue("innerTUIML"), CGUISubSkinLightWidget::kInnerText);
        }
        // Set before the queued load runs: with load_enabled false, LoadAfterBuild holds the
        // request until loading is enabled.
        widget->SetLoadEnabled(!attributes.IsFalse("load_enabled"));
        if (file || inner)
            m_handler.AddPostOpenCommand(new CLoadAfterBuild(*widget));
        // Registered even without a source, because a source written later through a published
        // object can still queue reloads.
        model.AddDisconnectable(widget, 0);
        return Publish(attributes, *widget);
    }

    // Without an id there is no name to publish under, which is not an error. The calls stand to
    // the left of "&& result", so one failure does not stop the remaining objects from being
    // published but still makes the whole return false.
    bool Publish(const Attributes& attributes, CGUISubSkinLightWidget& widget)
    {
        if (!Present(attributes, "id"))
            return true;
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        ISkinModel& model = *factory.GetModel();
        const char* src = attributes.GetValue("src");
        bool result = true;
        const std::pair<const char*, bool> strings[] = {{"src", true}, {"innerTUIML", false}};
        for (const auto& [suffix, isFile] : strings) {
            // An empty id means that this object is not wanted, so it is skipped without failing.
            // The same test guards load_enabled and loaded.
            const Core::CCharString id = factory.UsedDerivedId(attributes, nullptr, suffix);
            if (id.IsEmpty())
                continue;
            CStringInfo info;
            info.SetName(id.GetCString());
            info.SetDefault(src != nullptr ? src : "");
            result = factory.ParseSubObjectInfo(info, attributes, suffix) && result;
            // Each string reads null while the sub-skin is of the other kind, and writing it
            // switches the kind. After a write to the innerTUIML string, for example, the src
            // string reads null once the inline text is the current source.
            auto* object =
                isFile
                    ? Wrappers::MakeString(&widget, info, &CGUISubSkinLightWidget::GetFileSource,
                                           &CGUISubSkinLightWidget::SetFileSource, &widget.GetSourceChangedEvent())
                    : Wrappers::MakeString(&widget, info, &CGUISubSkinLightWidget::GetInnerSource,
                                           &CGUISubSkinLightWidget::SetInnerSource, &widget.GetInnerTextChangedEvent());
            result = model.ExposeString(id.GetCString(), object, &factory.GetUsedNames(), 1) && result;
        }
        if (const Core::CCharString id = factory.UsedDerivedId(attributes, nullptr, "load_enabled"); !id.IsEmpty()) {
            CParamInfo info;
            result = factory.DescribeDerivedParam(info, id, attributes, "load_enabled", 0, 1, 0, 0) && result;
            info.SetName("Load Enabled");
            info.SetValueToText(new CEnumToText("Disabled;Enabled", 0), true);
            result = model.ExposeParam(id.GetCString(),
                                       Wrappers::MakeParam<CGUISubSkinLightWidget, bool>(
                                           &widget, info, &CGUISubSkinLightWidget::IsLoadEnabled,
                                           &CGUISubSkinLightWidget::SetLoadEnabled),
                                       &factory.GetUsedNames(), 1) &&
                     result;
        }
        if (const Core::CCharString id = factory.UsedDerivedId(attributes, nullptr, "loaded"); !id.IsEmpty()) {
            CParamInfo info;
            result = factory.DescribeDerivedParam(info, id, attributes, "loaded", 0, 1, 0, 0) && result;
            info.SetName("Loaded");
            info.SetValueToText(new CEnumToText("Not loaded;Loaded", 0), true);
            // IsLoaded and its event are taken through the ISkinWidget interface. They follow
            // whether the sub-skin's data is open, not the widget's separate IsSourceLoaded flag.
            // The parameter is exposed as constant, so a skin can watch it but not set it.
            ISkinWidget& skin = widget;
            result = model.ExposeConstParam(id.GetCString(),
                                            Wrappers::MakeConstParam<ISkinWidget, bool>(
                                                &skin, info, &ISkinWidget::IsLoaded, &skin.GetLoadedChangedEvent()),
                                            &factory.GetUsedNames(), 1) &&
                     result;
        }
        if (attributes.IsTrue("persistent"))
            result = PublishPersistentData(attributes, widget) && result;
        return result;
    }

    // Needs a non-empty id, which Publish has checked before calling. Unlike the other objects,
    // this one is exposed without asking whether the name is used, since PreParse has already
    // added it to the used names.
    bool PublishPersistentData(const Attributes& attributes, CGUISubSkinLightWidget& widget)
    {
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        const std::string id = std::string(attributes.GetValue("id")) + ".persistent_data";
        // What a restored value may name: the sources the element declares, files in the skin's folder and
        // in the sub-skin's root folder.
        std::vector<std::string> trusted;
        for (const char* name : {"src", "innerTUIML"})
            if (const char* source = attributes.GetValue(name))
                trusted.emplace_back(source);
        const char* folder = m_handler.GetParser().GetCurrentFolder();
        // The skin's folder must come first, because the wrapper resolves relative paths against
        // the front entry. A null folder is kept as an empty string so that the root folder cannot
        // move into that place.
        std::vector<std::string> folders{folder != nullptr ? folder : ""};
        if (Present(attributes, "root_path"))
            folders.emplace_back(CGUISubSkinLightWidget::NormalisePath(attributes.GetValue("root_path")));
        auto* wrapper =
            new CSubSkinPersistentWrapper(widget, std::move(trusted), std::move(folders), m_handler.GetMessageLog());
        bool result = factory.ParseObjectInfo(wrapper->GetWritableInfo(), attributes);
        ISkinModel& model = *factory.GetModel();
        result = model.ExposeCustomProperty(id.c_str(), static_cast<CCustomPropertyForms::Object*>(wrapper),
                                            &factory.GetUsedNames(), 1) &&
                 result;
        // Disconnecting makes the wrapper remove its listeners and drop its widget pointer; after
        // that it answers from its cached value.
        model.AddDisconnectable(wrapper, 0);
        factory.AddPersistentName(id.c_str());
        return result;
    }

    CSkinUIElementsHandler& m_handler;
};

} // namespace

// The vocabulary stores a creator, not a family, so each call of it makes a new family bound to
// the handler it is given.
void AddSubSkinFamily(CSkinUIVocabulary& vocabulary)
{
    vocabulary.AddFamily("sub-skins",
                         [](CSkinUIElementsHandler& handler) { return std::make_unique<CSubSkinFamily>(handler); });
}

} // namespace Tessik::AppEngine
