// Fonts and text drawers of skin elements.
#include "widgets/SkinTextAttributes.h"
#include "core/CStringUtils.h"
#include "graphics/Font.h"
#include "graphics/TextDrawer.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/model/SkinModelFactoryColors.h"
#include "skin/parser/SkinParser.h"
#include "skin/ui/SkinUI.h"
#include "skin/ui/SkinUIElementsHandler.h"
#include "skin/ui/WrapperFactories.h"

#include <cmath>
#include <cstring>
#include <string>

namespace Tessik::AppEngine {

namespace {

using Attributes = Containers::IConstNamedAttributes;

// An attribute written with empty text counts as absent, the same as one that is missing.
bool TextAttributePresent(const Attributes& attributes, const char* name)
{
    const char* text = attributes.GetValue(name);
    return text != nullptr && *text != '\0';
}

// The leading whole number of the text, signs allowed; false when it does not start with one.
bool LeadingNumber(const char* text, int& value)
{
    // The null test protects the conversion and also lets callers rely on a non-null text whenever
    // this returns true.
    return text != nullptr && Core::StrToInt(text, value, 10) > 0;
}

// Rounds to the nearest pixel, halves away from zero: 9 at scale 1.5 is 13.5 and gives 14, and -3
// gives -5.
int ScaledSize(double value, double scale)
{
    return static_cast<int>(std::lround(value * scale));
}

// The drawer's two colours under the getter and setter shape the colour objects take.
class CTextDrawerColors
{
public:
    // Keeps a reference to the drawer and no colours of its own, so the drawer must outlive this
    // object and a read shows its current colour.
    explicit CTextDrawerColors(Graphics::CTextDrawer& drawer) : m_drawer(drawer) {}
    // The local colour is only working space for the drawer's getter; the result is returned by
    // value, so nothing refers to it afterwards.
    Core::CColor GetText() const
    {
        Core::CColor color;
        return m_drawer.GetTextColor(color);
    }
    void SetText(const Core::CColor& color) { m_drawer.SetTextColor(color); }
    Core::CColor GetBackground() const
    {
        Core::CColor color;
        return m_drawer.GetBackgroundColor(color);
    }
    void SetBackground(const Core::CColor& color) { m_drawer.SetBackgroundColor(color); }

private:
    Graphics::CTextDrawer& m_drawer;
};

} // namespace

// The font arrives with the inherited values and only what the attributes name is changed. An
// unknown value, such as a font_weight other than "bold" or "normal", leaves the inherited setting
// in place.
void ApplyFontAttributes(CSkinUIElementsHandler& handler, Graphics::IFontDescription& font, int& mode,
                         const Attributes& attributes)
{
    if (TextAttributePresent(attributes, "font_face"))
        font.SetFaceName(attributes.GetValue("font_face"));
    // Kept apart from mode until the size is done, because the warning below compares the new mode
    // with the inherited one.
    int newMode = mode;
    if (attributes.IsValueEqual("font_size_mode", "character"))
        newMode = Graphics::kFontCharacterHeight;
    else if (attributes.IsValueEqual("font_size_mode", "cell"))
        newMode = Graphics::kFontCellHeight;

    int number = 0;
    const char* size = attributes.GetValue("font_size");
    // font_height is the fallback when font_size is missing or does not start with a number.
    if (!LeadingNumber(size, number))
        size = attributes.GetValue("font_height");
    if (LeadingNumber(size, number)) {
        const double scale = handler.GetScaleFactor();
        // A sign makes the size relative and takes precedence over a percent sign: "+2" adds 2
        // units, "150%" multiplies, and "12" is absolute. The searches are safe from null because
        // LeadingNumber has succeeded.
        const bool relative = std::strpbrk(size, "+-") != nullptr;
        const bool percent = !relative && std::strchr(size, '%') != nullptr;
        if (relative || percent) {
            int height = 0;
            if (relative) {
                // The inherited size is already in pixels, so only the difference is scaled. "-4"
                // at scale 1.5 on a size of 20 gives -6 + 20 = 14. A result below 1 becomes 0, as
                // with "-20" at scale 1 on a size of 12.
                height = ScaledSize(number, scale) + font.GetSize();
                if (height < 1)
                    height = 0;
            } else {
                // No scale here, since the inherited size already contains it. Integer division
                // drops the fraction: 150% of 15 is 2250 / 100 = 22.
                height = font.GetSize() * number / 100;
            }
            // Only relative and percent sizes can mix modes, because they build on a number
            // measured in the inherited mode. An absolute size replaces it and needs no warning.
            if (newMode != mode) {
                std::string warning = handler.GetParser().GetCurrentElementName();
                warning += " font_size=";
                warning += size;
                warning += ": mixing font size modes may result in unexpected font size";
                handler.GetModelFactory().Log(Core::IMessageLog::Warning, warning.c_str());
            }
            font.SetSize(height, newMode);
        } else {
            font.SetSize(ScaledSize(number, scale), newMode);
        }
    }
    // Updated even when no size is given, so later relative sizes are compared with the mode this
    // element chose.
    mode = newMode;

    if (attributes.IsValueEqual("font_weight", "bold"))
        font.SetWeight(700);
    else if (attributes.IsValueEqual("font_weight", "normal"))
        font.SetWeight(400);
    if (attributes.IsValueEqual("text_decoration", "underline"))
        font.SetUnderline(true);
    else if (attributes.IsValueEqual("text_decoration", "none"))
        font.SetUnderline(false);
    if (attributes.IsValueEqual("font_style", "italic"))
        font.SetItalic(true);
    else if (attributes.IsValueEqual("font_style", "normal"))
        font.SetItalic(false);
    const std::pair<const char*, int> qualities[] = {
        {"default", 0}, {"anti_alias", 1}, {"cleartype", 2}, {"no_anti_alias", 3}};
    for (const auto& [name, quality] : qualities)
        if (attributes.IsValueEqual("font_quality", name))
            font.SetQuality(quality);
}

void InstallFontAttributes(CSkinUIElementsHandler& handler)
{
    // The handler stores a function that refers back to the handler itself, so it must not be used
    // from a copy or after the handler is gone. Font and mode are passed by reference, which puts
    // the changes straight into the text attributes the handler supplies.
    handler.SetFontAttributesReader(
        [&handler](CSkinUIElementsHandler::CTextAttributes& text, const Attributes& attributes) {
            ApplyFontAttributes(handler, text.font, text.fontSizeMode, attributes);
        });
}

// Takes font, text colour and text angle from the handler's current state, so the element's own
// font attributes must have been applied to it before this call.
bool ApplyTextDrawerAttributes(CSkinUIElementsHandler& handler, Graphics::CTextDrawer& drawer,
                               const Attributes& attributes)
{
    CSkinModelFactory& factory = handler.GetModelFactory();
    // Automatic sizing stays off here; ApplyTextDrawerSize later turns it on for each side that
    // has no attribute.
    drawer.SetAutoSizeBoth(false);
    drawer.SetScaleFactor(handler.GetSkinUI().GetScaleFactor());
    drawer.SetFont(Graphics::CFont(handler.GetCurrentFont().font));
    drawer.SetTextColor(handler.GetCurrentTextColor());
    // Decides two things: whether the drawer paints a background at all, and whether a background
    // colour object is published at the end.
    const bool background = TextAttributePresent(attributes, "background_color");
    if (background)
        drawer.SetBackgroundColor(attributes.GetColorValue("background_color", Core::CColor(0, 0, 0)));
    drawer.SetTransparentBackground(!background);
    if (attributes.IsValueEqual("text_transform", "lowercase"))
        drawer.SetTextTransform(Graphics::kTextLowerCase);
    else if (attributes.IsValueEqual("text_transform", "uppercase"))
        drawer.SetTextTransform(Graphics::kTextUpperCase);
    const std::pair<const char*, int> fits[] = {{"truncate", Graphics::kFitTruncate},
                                                {"ellipsis", Graphics::kFitEllipsis},
                                                {"abbreviate", Graphics::kFitAbbreviate}};
    for (const auto& [name, fit] : fits)
        if (attributes.IsValueEqual("fit_text", name))
            drawer.SetFitMode(fit);

    Graphics::CTextLayout layout;
    // Cleared first because the flags are only ever added below. Without attributes the text is a
    // single line that does not break.
    layout.flags = 0;
    if (!attributes.IsTrue("multiline"))
        layout.flags |= Graphics::CTextLayout::kSingleLine;
    if (attributes.IsTrue("word_break"))
        layout.flags |= Graphics::CTextLayout::kWordBreak;
    // 0 is left and 2 is right; a missing or any other value gives 1, the centre. The vertical
    // alignment follows the same pattern with top and bottom.
    layout.horizontalAlignment = attributes.IsValueEqual("text_h_align", "left")    ? 0
                                 : attributes.IsValueEqual("text_h_align", "right") ? 2
                                                                                    : 1;
    layout.verticalAlignment = attributes.IsValueEqual("text_v_align", "top")      ? 0
                               : attributes.IsValueEqual("text_v_align", "bottom") ? 2
                                                                                   : 1;
    layout.angle = handler.GetCurrentFontEscapement();
    drawer.SetTextLayout(layout);

    const char* id = attributes.GetValue("id");
    // Runs before the id test, so the font attributes are handed on even for an element without an
    // id; id may be null here.
    bool result = factory.ExposeFont(handler.GetScaleFactor(), id, attributes, &drawer);
    if (id == nullptr || *id == '\0')
        return result;
    // Allocated on the heap because the colour objects call it long after this function has
    // returned. The model adopts it, so it must not be deleted here.
    auto* colors = new CTextDrawerColors(drawer);
    Wrappers::Adopt(*factory.GetModel(), colors);
    // The id "title" gives the objects "title.text_color" and "title.background_color".
    const std::string base = std::string(id) + ".";
    result = factory.ExposeColor((base + "text_color").c_str(), attributes, colors, &CTextDrawerColors::GetText,
                                 &CTextDrawerColors::SetText) &&
             result;
    if (background)
        result = factory.ExposeColor((base + "background_color").c_str(), attributes, colors,
                                     &CTextDrawerColors::GetBackground, &CTextDrawerColors::SetBackground) &&
                 result;
    return result;
}

// Call this after ApplyTextDrawerAttributes: the measurement below depends on the font and layout
// set there, and that function would switch automatic sizing off again.
void ApplyTextDrawerSize(CSkinUIElementsHandler& handler, Graphics::CTextDrawer& drawer, const Attributes& attributes,
                         bool& widthFixed, bool& heightFixed)
{
    const double scale = handler.GetScaleFactor();
    const double width = attributes.GetStrictDoubleValue("width", -1);
    const double height = attributes.GetStrictDoubleValue("height", -1);
    // Asks whether the attribute has text, while widthFixed asks for a value other than -1. The
    // two can differ: a width of "-1" counts as given but not as fixed.
    const bool widthGiven = TextAttributePresent(attributes, "width");
    if (!widthGiven) {
        // The layout is read back and only the word break flag is cleared, which keeps the
        // alignment, angle and other flags already set.
        Graphics::CTextLayout layout;
        drawer.GetTextLayout(layout);
        layout.flags &= static_cast<unsigned char>(~Graphics::CTextLayout::kWordBreak);
        drawer.SetTextLayout(layout);
    }
    drawer.SetAutoSize(!widthGiven, !TextAttributePresent(attributes, "height"));
    widthFixed = width != -1;
    heightFixed = height != -1;
    Core::C2DSize size;
    // A fixed width goes into the measurement because it can change the height of wrapped text; 0
    // is passed when there is none.
    drawer.ComputeTextSize(size, widthFixed ? ScaledSize(static_cast<int>(width), scale) : 0, nullptr);
    // Fixed sides replace the measured ones. The fraction is dropped before scaling, so a height
    // of 20.7 at scale 1.5 gives 30.
    if (heightFixed)
        size.height = ScaledSize(static_cast<int>(height), scale);
    if (widthFixed)
        size.width = ScaledSize(static_cast<int>(width), scale);
    drawer.SetSize(size);
}

} // namespace Tessik::AppEngine
