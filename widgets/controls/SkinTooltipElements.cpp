// TOOLTIP and PARAM_TOOLTIP.
#include "widgets/controls/SkinTooltipElements.h"

#include "datamodel/CaptureText.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/ui/SkinUI.h"
#include "skin/ui/SkinUIElementFamily.h"
#include "skin/ui/SkinUIElementsHandler.h"
#include "widgets/ParamTextViewer.h"
#include "widgets/SkinControlBindings.h"
#include "widgets/StringControl.h"
#include "widgets/controls/NativeTooltip.h"
#include "widgets/controls/SkinNativeTextAttributes.h"

namespace Tessik::AppEngine {

namespace {

using Attributes = Containers::IConstNamedAttributes;
using GUI::Widgets::CTooltipBase;
using GUI::Widgets::ITooltipText;

// Turns each element into a text source and hands it to Attach, which adds it to the current
// tooltip window or makes a new one. The handler's current tooltip is what links one element to
// the next.
class CTooltipElementsFamily : public ISkinUIElementFamily
{
public:
    explicit CTooltipElementsFamily(CSkinUIElementsHandler& handler) : m_handler(handler) {}

    void RegisterPreParseHandlers(CSkinUIElementsHandler& handler) override
    {
        handler.RegisterUsedNames("TOOLTIP", {"string_id"}, true);
        handler.RegisterUsedNames("PARAM_TOOLTIP", {"param_id"}, true);
    }

    void RegisterElementHandlers(CSkinUIElementsHandler& handler) override
    {
        handler.RegisterStart("TOOLTIP", [this](const Attributes& attributes) { return StartTooltip(attributes); });
        handler.RegisterStart("PARAM_TOOLTIP",
                              [this](const Attributes& attributes) { return StartParamTooltip(attributes); });
        for (const char* tag : {"TOOLTIP", "PARAM_TOOLTIP"})
            handler.RegisterEnd(tag, [&handler] { return handler.EndNothing(); });
    }

private:
    bool StartTooltip(const Attributes& attributes)
    {
        ITooltipText* text = nullptr;
        // string_id wins: a text attribute written beside it is not read.
        if (attributes.GetValue("string_id") != nullptr) {
            auto* viewer = new DataModel::Controls::CStringViewer();
            BindStringViewer(m_handler, "string_id", *viewer, attributes);
            text = viewer;
        } else {
            text = new DataModel::CCaptureText(attributes.GetValue("text"));
        }
        Attach(text, attributes);
        // No step above reports a failure, so the element always succeeds.
        return true;
    }

    bool StartParamTooltip(const Attributes& attributes)
    {
        auto* viewer = new DataModel::Controls::CParamTextViewer(nullptr);
        BindParamTextViewer(m_handler, "param_id", *viewer, attributes);
        // The outcome is held until after Attach, so a tip whose format attributes failed to parse
        // is still attached before the failure is returned.
        const bool formatted = m_handler.GetModelFactory().ParseParamDataToText(*viewer, attributes);
        Attach(viewer, attributes);
        return formatted;
    }

    // Takes the text. A container's first tip makes the window that its later tips join.
    void Attach(ITooltipText* text, const Attributes& attributes)
    {
        // The cast holds as long as every tooltip given to SetCurrentTooltip is a CTooltipBase, as
        // the one below is.
        auto* current = static_cast<CTooltipBase*>(m_handler.GetCurrentTooltip());
        GUI::ILightWidget* parent = m_handler.GetCurrentLightParent();
        // A tip that joins an existing window does not have its own tip_style, show_on_click or
        // font attributes read; those of the tip that made the window apply. With no current
        // tooltip, as for a first tip, the path below is taken.
        if (current != nullptr && parent != nullptr && !attributes.IsFalse("shared")) {
            current->AddTool(parent, text, true);
            return;
        }
        auto* tooltip = new CTooltipBase(text, attributes.IsValueEqual("tip_style", "balloon") ? 1 : 0, true);
        m_handler.GetSkinUI().AddWidget(tooltip);
        ApplyTooltipAttributes(m_handler, *tooltip, attributes);
        m_handler.AddOpenChildCommand(*tooltip);
        // A tip with "shared" false gets here too, so later tips that do share join this newest
        // window and not the earlier one.
        m_handler.SetCurrentTooltip(tooltip);
    }

    CSkinUIElementsHandler& m_handler;
};

} // namespace

void AddTooltipElementFamily(CSkinUIVocabulary& vocabulary)
{
    vocabulary.AddFamily(
        "tooltips", [](CSkinUIElementsHandler& handler) { return std::make_unique<CTooltipElementsFamily>(handler); });
}

} // namespace Tessik::AppEngine
