// The font and text attributes of skin elements: the font every element inherits and changes ("font_face",
// "font_size" absolute, relative or in %, "font_size_mode", weight, style, underline, quality), and the set-up of
// the text drawer of text widgets (colours, background, case, fitting, alignment, wrapping, size).
#pragma once

#include "serialization/NamedAttributes.h"

namespace Tessik::Graphics {
class IFontDescription;
class CTextDrawer;
} // namespace Tessik::Graphics

namespace Tessik::AppEngine {

class CSkinUIElementsHandler;

// Sizes are in skin units times the handler's pixel scale factor; mode is 1 for character height, 0 for cell
// height, and becomes the element's mode. A relative size in another mode than the inherited one is applied
// after a warning.
void ApplyFontAttributes(CSkinUIElementsHandler& handler, Graphics::IFontDescription& font, int& mode,
                         const Containers::IConstNamedAttributes& attributes);
// Makes the handler apply the font attributes to the font every element inherits.
void InstallFontAttributes(CSkinUIElementsHandler& handler);

// The current element's font and text colour, background, case, fitting and layout; publishes the drawer's
// font objects and, with an "id", its text and background colour components.
bool ApplyTextDrawerAttributes(CSkinUIElementsHandler& handler, Graphics::CTextDrawer& drawer,
                               const Containers::IConstNamedAttributes& attributes);
// The size from "width" and "height" (scaled), the text's own size for what is not given; without a width the
// text never wraps. The flags tell whether the element fixed each side.
void ApplyTextDrawerSize(CSkinUIElementsHandler& handler, Graphics::CTextDrawer& drawer,
                         const Containers::IConstNamedAttributes& attributes, bool& widthFixed, bool& heightFixed);

} // namespace Tessik::AppEngine
