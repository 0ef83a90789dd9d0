// Common shapes drawn on a drawing surface: colour source, filled, outlined and clipping rectangles,
// lines, bitmaps and a line of text in a rectangle. Each is a fixed sequence of surface operations.
#pragma once

#include "core/Color.h"
#include "core/Geometry.h"
#include "graphics/DrawSurface.h"

namespace Tessik::Graphics {

class IBitmap;

struct CTextPlacement
{
    double angle = 0;   // degrees
    int horizontal = 0; // 0 left, 1 centre, 2 right
    int vertical = 1;   // 0 top, 2 bottom, anything else centred
};

// Opacity 1 or more selects an opaque colour.
void SelectSourceColor(IDrawSurface& surface, const Core::CColor& color, double opacity = 1.0);
void FillRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle);
void ClipToRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle);
// A 1-pixel outline covers exactly the border pixels; nothing for an empty rectangle.
void StrokeRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle);
void DrawLine(IDrawSurface& surface, const Core::C2DVector& from, const Core::C2DVector& to);
// Through pixel centres, so a 1-pixel line covers whole pixels.
void DrawPixelLine(IDrawSurface& surface, const Core::C2DPoint& from, const Core::C2DPoint& to);
bool IsClipEmpty(IDrawSurface& surface);
// Leaves the fill rule at winding.
void ExcludeRectangleFromClip(IDrawSurface& surface, const Core::C2DRectangle& rectangle);
void DrawBitmap(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& source,
                const Core::C2DPoint& destination, const Core::C2DSize& size);
void DrawBitmapWithAlpha(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& source,
                         const Core::C2DPoint& destination, const Core::C2DSize& size, unsigned char alpha);
// Nothing for an empty source rectangle; smooth samples bilinearly, else the nearest pixel.
void DrawBitmapScaled(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DRectangle& source,
                      const Core::C2DRectangle& destination, int extend, double opacity, bool smooth);
// extents, when given, are the text's box as GetTextExtents gives it (bearing as x and y).
void DrawTextInRectangle(IDrawSurface& surface, const char* text, const Core::C2DRectangle& rectangle,
                         const CTextPlacement& placement, const CDoubleRectangle* extents = nullptr);

} // namespace Tessik::Graphics
