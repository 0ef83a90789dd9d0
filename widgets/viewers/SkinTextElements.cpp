// TEXT and LOAD_FONT.
#include "widgets/viewers/SkinTextElements.h"
#include "core/WideStringBuffer.h"
#include "graphics/LightWidgets.h"
#include "platform/win/FontResources.h"
#include "skin/parser/SkinParser.h"
#include "skin/ui/SkinUIElementFamily.h"
#include "skin/ui/SkinUIElementsHandler.h"
#include "widgets/SkinControlBindings.h"
#include "widgets/SkinTextAttributes.h"
#include "widgets/viewers/StringViewer.h"

#include <memory>
#include <string>

namespace Tessik::AppEngine {

namespace {

using Attributes = Containers::IConstNamedAttributes;

// Builds the widget for a TEXT element and registers fonts for LOAD_FONT. The constructor installs
// the font attributes on the handler, and the register methods then hook the two elements to
// StartText and LoadFont through lambdas that capture this, so the family must live as long as
// those handlers can run. StartText picks one of two widgets, but both paths meet in the same text
// drawer setup and the same attach call.
class CTextElementsFamily : public ISkinUIElementFamily
{
public:
    explicit CTextElementsFamily(CSkinUIElementsHandler& handler) : m_handler(handler)
    {
        InstallFontAttributes(handler);
    }

    void RegisterPreParseHandlers(CSkinUIElementsHandler& handler) override
    {
        handler.RegisterUsedNames("TEXT", {"string_id"}, true);
    }

    void RegisterElementHandlers(CSkinUIElementsHandler& handler) override
    {
        handler.RegisterStart("TEXT", [this](const Attributes& attributes) { return StartText(attributes); });
        handler.RegisterEnd("TEXT", [&handler] { return handler.EndWidget(); });
        handler.RegisterStart("LOAD_FONT", [this](const Attributes& attributes) { return LoadFont(attributes); });
        handler.RegisterEnd("LOAD_FONT", [&handler] { return handler.EndNothing(); });
    }

private:
    bool StartText(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        GUI::ILightWidget* widget = nullptr;
        Graphics::CTextDrawer* drawer = nullptr;
        const char* string = attributes.GetValue("string_id");
        // An empty "string_id" counts as absent: with string_id="" and value="Gain" the fixed text
        // Gain is shown. With a non-empty "string_id", "value" is not read here.
        if (string != nullptr && *string != '\0') {
            auto* viewer = new DataModel::GUIWidgets::CGUIStringViewer(nullptr, true, false);
            BindStringViewer(m_handler, "string_id", viewer->GetBinding(), attributes);
            widget = viewer;
            drawer = &viewer->GetTextDrawer();
        } else {
            auto* text = new GUI::LightWidgets::CTextLightWidget(true, false);
            const char* value = attributes.GetValue("value");
            text->text.SetValue(value != nullptr ? value : "");
            widget = text;
            drawer = &text->textDrawer;
        }
        // The result is kept rather than returned at once, so that a bad text attribute still
        // leaves the element with a widget.
        const bool applied = ApplyTextDrawerAttributes(m_handler, *drawer, attributes);
        bool widthFixed = false, heightFixed = false;
        ApplyTextDrawerSize(m_handler, *drawer, attributes, widthFixed, heightFixed);
        // The attach call stands left of &&, so it runs even when applied is false; the other
        // order would skip it and leave the new widget unattached.
        return m_handler.AttachLightWidget(widget, attributes, false, false, true, true, true) && applied;
    }

    // A font file for this process's own use; loading it again replaces the earlier registration.
    bool LoadFont(const Attributes& attributes)
    {
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        const std::unique_ptr<char[]> path(m_handler.GetParser().GetFilePathAttribute(attributes, "file"));
        if (path == nullptr) {
            factory.Log(Core::IMessageLog::Error, "Cannot load font. \"file\" attribute missing.");
            return false;
        }
        System::CWideStringBuffer wide;
        const char16_t* file = wide.ToWide(path.get());
        // The result is ignored because on a first load there is nothing to remove. The flags must
        // match those of the add call below, or Windows does not find the registration.
        Win::RemoveFontResourceExW(file, Win::FR_PRIVATE, nullptr);
        // The call returns the number of fonts added, so 0 means failure.
        const bool loaded = Win::AddFontResourceExW(file, Win::FR_PRIVATE, nullptr) > 0;
        if (loaded)
            m_handler.GetSkinUI().AddFontFile(path.get());
        // "ignore_missing" forgives only a failed load: the element then succeeds without a log
        // entry and without AddFontFile. A missing "file" attribute has already failed above.
        if (loaded || attributes.IsValueEqual("ignore_missing", "true"))
            return true;
        factory.Log(Core::IMessageLog::Error, (std::string("Could not load font ") + path.get()).c_str());
        return false;
    }

    CSkinUIElementsHandler& m_handler;
};

} // namespace

void AddViewerElementFamilies(CSkinUIVocabulary& vocabulary)
{
    vocabulary.AddFamily(
        "text viewers", [](CSkinUIElementsHandler& handler) { return std::make_unique<CTextElementsFamily>(handler); });
}

} // namespace Tessik::AppEngine
