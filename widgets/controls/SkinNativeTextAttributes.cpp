// Native edit boxes and tooltips of skins.
#include "widgets/controls/SkinNativeTextAttributes.h"
#include "graphics/Font.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/model/SkinModelFactoryColors.h"
#include "skin/ui/SkinUIElementsHandler.h"
#include "widgets/SkinTextAttributes.h"
#include "widgets/controls/NativeEditBox.h"
#include "widgets/controls/NativeTooltip.h"

namespace Tessik::AppEngine {

using Attributes = Containers::IConstNamedAttributes;

// Each step is called ahead of its && result, so a failure is remembered without stopping the
// later steps: the box still gets its size, its place and its font objects, and the caller gets
// false at the end.
bool SetUpTextEditBox(CSkinUIElementsHandler& handler, GUI::Widgets::CTextEditBoxBase& box,
                      const Attributes& attributes)
{
    box.SetTextColor(handler.GetCurrentTextColor());
    // The box keeps its own colours where the skin names none.
    const char* background = attributes.GetValue("background_color");
    const char* editBackground = attributes.GetValue("background_edit_color");
    // An empty value counts as not named. With background_color given, the text background falls
    // back to that same colour; with only background_edit_color given, the box background is left
    // alone.
    if (background != nullptr && *background != '\0') {
        const Core::CColor color = attributes.GetColorValue("background_color", Core::CColor(255, 255, 255));
        box.SetBackgroundColor(color);
        box.SetTextBackgroundColor(attributes.GetColorValue("background_edit_color", color));
    } else if (editBackground != nullptr && *editBackground != '\0') {
        box.SetTextBackgroundColor(attributes.GetColorValue("background_edit_color", Core::CColor(255, 255, 255)));
    }
    // The edges stay on unless the attribute reads as false, while change_on_type below has to
    // read as true to take effect.
    box.SetClientEdge(!attributes.IsFalse("show_edges"));
    box.SetFont(Graphics::CFont(handler.GetCurrentFont().font));
    box.SetChangeOnType(attributes.IsTrue("change_on_type"));
    bool result = handler.ApplyNativeWidgetAttributes(box, attributes, true);
    result = handler.ApplyWidgetSize(box, attributes) && result;
    result = handler.AttachWidget(&box, attributes, false, true, true, true, true) && result;
    return handler.GetModelFactory().ExposeFont(handler.GetScaleFactor(), attributes.GetValue("id"), attributes,
                                                &box) &&
           result;
}

void ApplyTooltipAttributes(CSkinUIElementsHandler& handler, GUI::Widgets::CTooltipBase& tooltip,
                            const Attributes& attributes)
{
    tooltip.SetShowOnClick(attributes.IsTrue("show_on_click"));
    // The platform's message font stands for the system tooltip font.
    Graphics::CFontDescription font;
    // The default font has to be assigned first, because the element's attributes are laid over
    // it; the other way round they would be lost.
    font.Assign(Graphics::GetDefaultFont().GetFont());
    // A local copy, so ApplyFontAttributes cannot alter the size mode of the handler's current
    // font.
    int mode = handler.GetCurrentFont().fontSizeMode;
    ApplyFontAttributes(handler, font, mode, attributes);
    tooltip.SetFont(Graphics::CFont(font));
}

} // namespace Tessik::AppEngine
