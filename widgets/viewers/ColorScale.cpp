/*
 * Paints a legend by filling a strip one pixel thick with colours and stretching it over the whole
 * area. Each drawing recomputes the colours from the scale, the colour range and the opacity, so
 * setters only store state and, except for the opacity, ask for a redraw. The strip bitmap is kept
 * between drawings and replaced only when too short.
 */
#include "widgets/viewers/ColorScale.h"

#include "graphics/DrawFunctions.h"
#include "widgets/viewers/ColorMapPixels.h"
#include "widgets/viewers/PlotGeometry.h"

#include <algorithm>
#include <cmath>

namespace Tessik::DataModel::GUIWidgets {

CColorScaleGraphics::CColorScaleGraphics(Controls::IParamViewerConfig& scale) : m_scale(scale)
{
    m_colors.SetLowColor(Core::CColor(0, 0, 0));
    m_colors.SetHighColor(Core::CColor(255, 255, 255));
    m_scale.GetChangedEvent().AddListener(m_invalidate);
}

CColorScaleGraphics::~CColorScaleGraphics()
{
    m_scale.GetChangedEvent().RemoveListener(&m_invalidate);
}

bool CColorScaleGraphics::SetOpacity(double opacity)
{
    // Only stored: the next Draw works it into the pixels as their alpha.
    m_opacity = opacity;
    return true;
}

void CColorScaleGraphics::SetLowColor(const Core::CColor& color)
{
    m_colors.SetLowColor(color);
    Invalidate();
}

void CColorScaleGraphics::SetHighColor(const Core::CColor& color)
{
    m_colors.SetHighColor(color);
    Invalidate();
}

void CColorScaleGraphics::SetOrientation(int orientation)
{
    ChangeAndRedraw(m_orientation, orientation, *this);
}

void CColorScaleGraphics::Draw(Graphics::IDrawSurface& surface)
{
    const Objects::IConstParamInfo* info = m_scale.GetParamInfo();
    if (info == nullptr)
        return;
    Core::C2DSize size;
    GetSize(size);
    const bool vertical = m_orientation != 0;
    const int extent = vertical ? size.height : size.width;
    if (size.width < 1 || size.height < 1)
        return;
    // One band per discrete position, else one per pixel.
    const double visible = m_scale.GetVisiblePositionsCount();
    // A count of -1 means a continuous scale: an area 300 pixels long then takes 300 samples,
    // while 12 positions give 12 bands.
    const int n =
        visible != -1 ? CapCount(std::trunc(visible + 0.5), 0, kMaxBitmapSide) : std::min(extent, kMaxBitmapSide);
    if (n > 1) {
        const int length = std::min(std::max(n, extent), kMaxBitmapSide);
        const Core::C2DSize held = m_strip ? m_strip->GetSize() : Core::C2DSize();
        // After a change of orientation the old strip measures 1 along the new axis, less than any
        // length here, so it is replaced too.
        if ((vertical ? held.height : held.width) < length)
            m_strip = MakeBitmap(vertical ? Core::C2DSize(1, length) : Core::C2DSize(length, 1));
        CPixelWords pixels(m_strip.get());
        // Also covers a failed allocation, which leaves the strip null.
        if (pixels.IsEmpty())
            return;
        const std::uint32_t alpha = OpacityToAlpha(m_opacity);
        const double min = info->GetMin();
        const double max = info->GetMax();
        const double t = 1.0 / (n - 1);
        // The colour follows the value linearly between the range's ends, whatever the scale's mapping.
        const auto pixel = [&](double position) {
            const double v = m_scale.PositionToValue(position);
            Core::CColor color;
            // A range with equal ends would divide by zero, so the plain difference is used.
            m_colors.GetColorAt(max == min ? v - min : (v - min) / (max - min), color);
            return PremultipliedPixel(color, alpha);
        };
        // Row 0 is the top, so a vertical strip starts at position 1: five bands take 1, 0.75,
        // 0.5, 0.25 and 0.
        double p = vertical ? 1.0 : 0.0;
        for (int i = 0; i < n; ++i, p += vertical ? -t : t) {
            if (vertical)
                pixels.At(0, i) = pixel(p);
            else
                pixels.At(i, 0) = pixel(p);
        }
        // The strip's unused rest would bleed into the last band through the filter: the band goes on.
        if (n < length)
            (vertical ? pixels.At(0, n) : pixels.At(n, 0)) = vertical ? pixels.At(0, n - 1) : pixels.At(n - 1, 0);
    }
    if (!m_strip || n < 1)
        return;
    // Padded: without it the strip's outer half pixel, stretched, would fade the legend's edges out.
    const Core::C2DRectangle source = vertical ? Core::C2DRectangle(0, 0, 1, n) : Core::C2DRectangle(0, 0, n, 1);
    Graphics::DrawBitmapScaled(surface, *m_strip, source, Core::C2DRectangle(0, 0, size.width, size.height),
                               Graphics::kExtendPad, 1.0, true);
}

// The scale is declared before the drawer, so it is built first and destroyed last, and the drawer
// can still remove its listener.
CGUIColorScaleViewer::CGUIColorScaleViewer(const Objects::IConstParamInfo* info) : m_scale(info), m_graphics(m_scale)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIColorScaleViewer::~CGUIColorScaleViewer()
{
    // Done here while the drawer still exists, as members are destroyed after this body.
    DisconnectGraphics();
}

} // namespace Tessik::DataModel::GUIWidgets
