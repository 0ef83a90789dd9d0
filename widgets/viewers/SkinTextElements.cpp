// TEXT.
#include "widgets/viewers/SkinTextElements.h"
#include "graphics/LightWidgets.h"
#include "skin/ui/SkinUIElementFamily.h"
#include "skin/ui/SkinUIElementsHandler.h"
#include "widgets/SkinControlBindings.h"
#include "widgets/SkinTextAttributes.h"
#include "widgets/viewers/StringViewer.h"

namespace Tessik::AppEngine {

namespace {

using Attributes = Containers::IConstNamedAttributes;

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
    }

private:
    bool StartText(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        GUI::ILightWidget* widget = nullptr;
        Graphics::CTextDrawer* drawer = nullptr;
        const char* string = attributes.GetValue("string_id");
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
        const bool applied = ApplyTextDrawerAttributes(m_handler, *drawer, attributes);
        bool widthFixed = false, heightFixed = false;
        ApplyTextDrawerSize(m_handler, *drawer, attributes, widthFixed, heightFixed);
        return m_handler.AttachLightWidget(widget, attributes, false, false, true, true, true) && applied;
    }

    CSkinUIElementsHandler& m_handler;
};

} // namespace

void AddViewerElementFamilies(CSkinUIVocabulary& vocabulary)
{
    vocabulary.AddFamily("text viewers", [](CSkinUIElementsHandler& handler) {
        return std::make_unique<CTextElementsFamily>(handler);
    });
}

} // namespace Tessik::AppEngine
