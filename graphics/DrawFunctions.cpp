/*
 * Helpers that turn byte colours, rectangles, lines, bitmaps and text into calls on a drawing
 * surface. The shapes are built in the surface's single current path, so each helper clears it
 * first and the caller's path is lost. The bitmap and text helpers work between SaveState and
 * RestoreState, which undoes their transform and clip. The clip helpers do not save anything:
 * their narrower clip stays until the caller restores an earlier state.
 */
#include "graphics/DrawFunctions.h"

#include "graphics/Bitmap.h"

#include <cmath>

namespace Tessik::Graphics {

namespace {

void AddRectangle(IDrawSurface& surface, const Core::C2DRectangle& r)
{
    IDrawPath& path = surface.GetPath();
    path.Clear();
    path.Rectangle(r.x, r.y, r.width, r.height);
}

} // namespace

void SelectSourceColor(IDrawSurface& surface, const Core::CColor& color, double opacity)
{
    // This is 1/255, so 255 becomes 1 and 51 becomes about 0.2.
    constexpr float kByteToUnit = 0.003921569f;
    const double r = static_cast<float>(color.r) * kByteToUnit;
    const double g = static_cast<float>(color.g) * kByteToUnit;
    const double b = static_cast<float>(color.b) * kByteToUnit;
    if (opacity >= 1.0)
        surface.GetSource().SetRGB(r, g, b);
    else
        surface.GetSource().SetRGBA(r, g, b, opacity);
}

void FillRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle)
{
    AddRectangle(surface, rectangle);
    surface.FillPath();
}

void ClipToRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle)
{
    AddRectangle(surface, rectangle);
    surface.ClipWithPath();
}

void StrokeRectangle(IDrawSurface& surface, const Core::C2DRectangle& r)
{
    // An empty rectangle would otherwise get a negative size from the subtraction below and still
    // leave a mark.
    if (r.width <= 0 || r.height <= 0)
        return;
    IDrawPath& path = surface.GetPath();
    path.Clear();
    // The half-pixel inset keeps a line of width 1 inside the rectangle and on whole pixels. For
    // 10, 20 with size 5 by 4, the path starts at 10.5, 20.5 with size 4 by 3, and the stroke
    // covers exactly 10 to 15 and 20 to 24.
    path.Rectangle(r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1);
    surface.StrokePath();
}

void DrawLine(IDrawSurface& surface, const Core::C2DVector& from, const Core::C2DVector& to)
{
    IDrawPath& path = surface.GetPath();
    path.Clear();
    path.MoveTo(from.x, from.y);
    path.LineTo(to.x, to.y);
    surface.StrokePath();
}

void DrawPixelLine(IDrawSurface& surface, const Core::C2DPoint& from, const Core::C2DPoint& to)
{
    IDrawPath& path = surface.GetPath();
    path.Clear();
    // Adding 0.5 to y runs the line through the middle of a pixel row, so width 1 fills one row
    // and not half of two. A horizontal line starts at the pixel's left edge: 2 to 6 on row 5 goes
    // from 2, 5.5 to 6.5, 5.5.
    if (from.y == to.y)
        path.MoveTo(from.x, from.y + 0.5);
    else
        path.MoveTo(from.x + 0.5, from.y + 0.5);
    path.LineTo(to.x + 0.5, to.y + 0.5);
    surface.StrokePath();
}

bool IsClipEmpty(IDrawSurface& surface)
{
    const CDoubleRectangle extents = surface.GetClipping().GetClipExtents();
    // One zero side is enough, since such a clip has no area.
    return extents.width == 0 || extents.height == 0;
}

void ExcludeRectangleFromClip(IDrawSurface& surface, const Core::C2DRectangle& r)
{
    // The cut-out below depends on the winding rule, which stays set for the caller afterwards.
    surface.GetSettings().SetFillRule(0);
    const CDoubleRectangle extents = surface.GetClipping().GetClipExtents();
    IDrawPath& path = surface.GetPath();
    path.Clear();
    path.Rectangle(extents.x, extents.y, extents.width, extents.height);
    // Starts at the right edge with a negative width, so it runs against the outer rectangle and
    // the windings cancel to 0 inside it. For 10, 10 with size 20 by 5 it starts at 30, 10 with
    // width -20. Parts of it outside the old clip add nothing, because clipping only ever narrows.
    path.Rectangle(r.x + r.width, r.y, -r.width, r.height);
    surface.ClipWithPath();
}

namespace {

void PaintBitmapPart(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& source,
                     const Core::C2DPoint& destination, const Core::C2DSize& size, double alpha)
{
    surface.SaveState();
    // Must come before SetBitmap: cairo ties a source to the transform in force when it is set.
    surface.GetTransform().Translate(destination.x, destination.y);
    surface.GetSource().SetBitmap(bitmap, source.x, source.y, kExtendNone, kFilterBilinear);
    AddRectangle(surface, Core::C2DRectangle(0, 0, size.width, size.height));
    // Paint fills the whole clip, so this is what limits the bitmap to the requested size.
    surface.ClipWithPath();
    if (alpha < 1.0)
        surface.PaintWithAlpha(alpha);
    else
        surface.Paint();
    surface.RestoreState();
}

} // namespace

void DrawBitmap(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& source,
                const Core::C2DPoint& destination, const Core::C2DSize& size)
{
    PaintBitmapPart(surface, bitmap, source, destination, size, 1.0);
}

void DrawBitmapWithAlpha(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& source,
                         const Core::C2DPoint& destination, const Core::C2DSize& size, unsigned char alpha)
{
    PaintBitmapPart(surface, bitmap, source, destination, size, alpha / 255.0);
}

void DrawBitmapScaled(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DRectangle& source,
                      const Core::C2DRectangle& destination, int extend, double opacity, bool smooth)
{
    // Both sides are divisors in the scale below.
    if (source.width == 0 || source.height == 0)
        return;
    surface.SaveState();
    surface.GetTransform().Translate(destination.x, destination.y);
    // Scaling after the move leaves the destination position unscaled. From here on units are
    // source pixels: a source 10 wide and a destination 30 wide give a factor of 3, and the clip
    // of width 10 covers all 30.
    surface.GetTransform().Scale(static_cast<double>(destination.width) / source.width,
                                 static_cast<double>(destination.height) / source.height);
    surface.GetSource().SetBitmap(bitmap, source.x, source.y, extend, smooth ? kFilterBilinear : kFilterNearest);
    AddRectangle(surface, Core::C2DRectangle(0, 0, source.width, source.height));
    surface.ClipWithPath();
    if (opacity != 1.0)
        surface.PaintWithAlpha(opacity);
    else
        surface.Paint();
    surface.RestoreState();
}

void DrawTextInRectangle(IDrawSurface& surface, const char* text, const Core::C2DRectangle& rectangle,
                         const CTextPlacement& placement, const CDoubleRectangle* extents)
{
    constexpr double kDegreesToRadians = 0.017453292519943295;
    surface.SaveState();
    surface.GetTransform().Translate(rectangle.x, rectangle.y);
    const double w = rectangle.width;
    const double h = rectangle.height;
    double boxWidth = w;
    double boxHeight = h;
    const double a = placement.angle;
    if (a != 0) {
        const double c = std::fabs(std::cos(a * kDegreesToRadians));
        const double s = std::fabs(std::sin(a * kDegreesToRadians));
        if (std::fabs(c - s) >= 1e-6) {
            // Finds the unrotated box whose turned outline fits the rectangle, by solving w = c *
            // boxWidth + s * boxHeight and h = s * boxWidth + c * boxHeight. At 90 degrees, a 100
            // by 20 rectangle gives a box 20 wide and 100 high.
            boxHeight = (c * h - s * w) / (c * c - s * s);
            boxWidth = (c * w - s * h) / (c * c - s * s);
        } else {
            // Near 45 degrees the divisor above approaches 0 and the equations have no single
            // solution, so the text's own height is taken and the width follows from h.
            boxHeight = surface.GetFont().GetTextExtents(text, kTextAsTypographicLine).height;
            boxWidth = h / c - boxHeight;
        }
        // Brings angles from -360 up into 0 to 360, so -90 picks the case for 270.
        const double b = std::fmod(a + 360.0, 360.0);
        double dx = 0;
        double dy = 0;
        if (b <= 90)
            dy = s * boxWidth;
        else if (b <= 180) {
            dx = c * boxWidth;
            dy = h;
        } else if (b <= 270) {
            dx = w;
            dy = h - s * boxWidth;
        } else
            dx = w - c * boxWidth;
        // Moves the origin to where the box's top left corner belongs, then turns around it. At 90
        // degrees in a 100 by 20 rectangle that is 0, 20, and the text runs upwards.
        surface.GetTransform().Translate(dx, dy);
        surface.GetTransform().Rotate(-a);
    }
    // Extents passed in save a measurement; they must belong to this text in the current font.
    const CDoubleRectangle box =
        extents != nullptr ? *extents : surface.GetFont().GetTextExtents(text, kTextAsTypographicLine);
    double x = 0;
    if (placement.horizontal == 1)
        x = (boxWidth - box.width) / 2;
    else if (placement.horizontal == 2)
        x = boxWidth - box.width;
    // Centred unless vertical is 0 (top) or 2 (bottom). Text larger than the box gets a negative
    // offset and sticks out on both sides, as nothing clips it here.
    double y = (boxHeight - box.height) / 2;
    if (placement.vertical == 0)
        y = 0;
    else if (placement.vertical == 2)
        y = boxHeight - box.height;
    surface.GetPath().Clear();
    // The extents are relative to the text origin, so their offset is taken off: with y = 4 and
    // box.y = -12 the text origin goes to 16 and the top of the box to 4.
    surface.GetPath().MoveTo(x - box.x, y - box.y);
    surface.WriteText(text);
    surface.RestoreState();
}

} // namespace Tessik::Graphics
