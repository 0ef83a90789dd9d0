// Text before there is a surface to draw it on: measuring (on a caller's surface or the one shared
// measuring surface), the box a rotated text needs, abbreviation to a byte budget, and case mapping.
#pragma once

#include "core/CharString.h"
#include "core/Geometry.h"
#include "graphics/DrawSurface.h"

namespace Tessik::Graphics {

class IFont;

// Without a surface, the process's measuring surface is used under its lock, from any thread. The box is
// that of the typographic line: all texts of one font get the same height.
CDoubleRectangle MeasureText(const char* text, IFont* font, IDrawSurface* surface, double scale);
// A 3-pixel margin around (width, height), then the bounding box of it rotated by the angle in degrees.
Core::C2DSize GetTextBoxSize(double width, double height, double angle);
// Shortens to at most maximum bytes in readable stages: spaces, punctuation, vowels, doubled letters,
// other lower-case letters, and only then a cut.
Core::CCharString AbbreviateText(const char* text, int maximum);
// New UTF-8 texts (delete[]); null for a null text.
char* ToLowerCase(const char* text);
char* ToUpperCase(const char* text);

} // namespace Tessik::Graphics
