// Images the widget tests draw themselves: solid blocks, and film strips whose frames each carry their own
// colour (frame k has red 20 × k) around a knob face with a pointer, so pixels tell frames apart.
#pragma once

#include "graphics/Bitmap.h"
#include "graphics/DrawFunctions.h"
#include "graphics/ImageResource.h"

#include <cmath>
#include <memory>

namespace WidgetTest {

using namespace Tessik;

inline Graphics::ISharedImageResource* SolidImage(int width, int height, Core::CColor colour)
{
    auto* bitmap = new Graphics::CDIBBitmap(Core::C2DSize(width, height));
    if (std::unique_ptr<Graphics::IDrawSurface> pen{bitmap->CreateDrawSurface()}) {
        Graphics::SelectSourceColor(*pen, colour);
        Graphics::FillRectangle(*pen, Core::C2DRectangle(0, 0, width, height));
    }
    return new Graphics::CSharedBitmapResource(bitmap, 1.0, false, nullptr, "solid");
}

// The colour in the frame's top-left corner.
inline Core::CColor FrameColour(int frame, int state)
{
    return Core::CColor(static_cast<unsigned char>(20 * frame), static_cast<unsigned char>(60 * state), 90);
}

// Frames of size × size stacked top to bottom.
inline Graphics::CDIBBitmap* KnobStripBitmap(int frames, int size, int state = 1)
{
    auto* bitmap = new Graphics::CDIBBitmap(Core::C2DSize(size, size * frames));
    if (std::unique_ptr<Graphics::IDrawSurface> pen{bitmap->CreateDrawSurface()}) {
        for (int k = 0; k < frames; ++k) {
            const double top = k * size;
            const double c = size / 2.0;
            Graphics::SelectSourceColor(*pen, FrameColour(k, state));
            Graphics::FillRectangle(*pen, Core::C2DRectangle(0, k * size, size, size));
            Graphics::SelectSourceColor(*pen, Core::CColor(200, 200, 210));
            pen->GetPath().Clear();
            pen->GetPath().Arc(c, top + c, size * 0.38, 0, 360); // degrees
            pen->FillPath();
            // The pointer sweeps 270 degrees from bottom left to bottom right.
            const double angle = (135 + 270.0 * k / (frames > 1 ? frames - 1 : 1)) * M_PI / 180;
            Graphics::SelectSourceColor(*pen, Core::CColor(30, 30, 40));
            pen->GetSettings().SetLineWidth(size * 0.08);
            pen->GetPath().Clear();
            pen->GetPath().MoveTo(c, top + c);
            pen->GetPath().LineTo(c + std::cos(angle) * size * 0.34, top + c + std::sin(angle) * size * 0.34);
            pen->StrokePath();
        }
    }
    return bitmap;
}

inline Graphics::ISharedImageResource* KnobStrip(int frames, int size, int state = 1)
{
    return new Graphics::CSharedBitmapResource(KnobStripBitmap(frames, size, state), 1.0, false, nullptr, "strip");
}

} // namespace WidgetTest
