#include "widgets/viewers/SurfaceColorMap.h"

#include "graphics/DrawFunctions.h"
#include "widgets/viewers/ColorMapPixels.h"
#include "widgets/viewers/PlotGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Tessik::DataModel::GUIWidgets {

CGUISurfaceColorMapDrawer::CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& binding) : m_binding(binding)
{
    m_binding.GetZoomChangedEvent().AddListener(m_notify);
    m_binding.GetChangedEvent().AddListener(m_invalidate);
}

CGUISurfaceColorMapDrawer::~CGUISurfaceColorMapDrawer()
{
    m_binding.GetChangedEvent().RemoveListener(&m_invalidate);
    m_binding.GetZoomChangedEvent().RemoveListener(&m_notify);
}

void CGUISurfaceColorMapDrawer::SetOrientation(int orientation)
{
    ChangeAndRedraw(m_orientation, orientation, *this);
}

double CGUISurfaceColorMapDrawer::GetXExtraPixels() const
{
    Core::C2DSize size;
    return ExtraPixels(m_binding.GetXAxisConfig(), GetSize(size).width);
}

double CGUISurfaceColorMapDrawer::GetYExtraPixels() const
{
    Core::C2DSize size;
    return ExtraPixels(m_binding.GetYAxisConfig(), GetSize(size).height);
}

namespace {

// Samples along an axis: its discrete positions, else the extent times the rate. Every sample is a surface
// evaluation at every paint, so they are held to a few per pixel (and to the bitmap limit).
int SampleCount(const Controls::IParamViewerConfig& axis, int extent, float rate)
{
    const double visible = axis.GetVisiblePositionsCount();
    const double count = visible != -1 ? std::trunc(visible + 0.5) : std::trunc(static_cast<float>(extent) * rate);
    return CapCount(count, 0, std::min(kMaxBitmapSide, kMaxBitmapSamplesPerPixel * extent));
}

} // namespace

void CGUISurfaceColorMapDrawer::Draw(Graphics::IDrawSurface& surface)
{
    Core::C2DSize size;
    GetSize(size);
    if (size.width < 1 || size.height < 1)
        return;
    int d = SampleCount(m_binding.GetXAxisConfig(), size.width, m_sampleRate);
    int e = SampleCount(m_binding.GetYAxisConfig(), size.height, m_sampleRate);
    // In orientation 1 the columns follow the Y axis and the rows the X axis.
    if (m_orientation == 1)
        std::swap(d, e);
    // The image grows to hold the grid and the area; it never shrinks, so resizing back and forth does
    // not reallocate.
    const Core::C2DSize wanted(std::min(std::max(d, size.width), kMaxBitmapSide),
                               std::min(std::max(e, size.height), kMaxBitmapSide));
    const Core::C2DSize held = m_image ? m_image->GetSize() : Core::C2DSize();
    if (held.width < wanted.width || held.height < wanted.height)
        m_image = MakeBitmap(wanted);
    CPixelWords pixels(m_image.get());
    if (pixels.IsEmpty())
        return;
    if (d > 1 && e > 1) {
        const std::uint32_t alpha = OpacityToAlpha(m_opacity);
        const double da = 1.0 / (d - 1);
        const double db = 1.0 / (e - 1);
        double a = 0;
        for (int i = 0; i < d; ++i, a += da) {
            double b = 0;
            for (int row = e - 1; row >= 0; --row, b += db) {
                const double z =
                    m_orientation == 1 ? m_binding.GetZPositionAt(b, a, true) : m_binding.GetZPositionAt(a, b, true);
                Core::CColor color;
                m_colors.GetColorAt(z, color);
                pixels.At(i, row) = PremultipliedPixel(color, alpha);
            }
        }
        // The image's unused rest would bleed into the last column and row through the filter: they go on.
        if (d < pixels.GetWidth())
            for (int row = 0; row < e; ++row)
                pixels.At(d, row) = pixels.At(d - 1, row);
        if (e < pixels.GetHeight())
            for (int i = 0; i < std::min(d + 1, pixels.GetWidth()); ++i)
                pixels.At(i, e) = pixels.At(i, e - 1);
    }
    surface.GetSettings().SetAntialias(4);
    // Padded, so that the grid's outer half sample, stretched, does not fade the picture's edges out.
    Graphics::DrawBitmapScaled(surface, *m_image, Core::C2DRectangle(0, 0, d, e),
                               Core::C2DRectangle(0, 0, size.width, size.height), Graphics::kExtendPad, 1.0, true);
}

CGUISurfaceColorMap::CGUISurfaceColorMap(const Objects::TIConstCaptureSurface* surface)
    : m_binding(surface), m_drawer(m_binding)
{
    SetMouseSensitive(false);
    ConnectGraphics();
}

CGUISurfaceColorMap::~CGUISurfaceColorMap()
{
    DisconnectGraphics();
}

} // namespace Tessik::DataModel::GUIWidgets
