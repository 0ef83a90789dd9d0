/*
 * Draws a bar from two images cut at a ratio and hosts it in a parameter meter. The drawer's
 * setters store a value and announce a repaint only when it differs; ratios pass through
 * ApplyRatio, and pixel lengths are worked out afresh from size, margins and ratio. Draw and
 * GetSelectedRectangle must agree on these lengths, because the graphics template derives its
 * repaint area from the rectangle. In the meter, the viewer's position sets the ratio and the
 * widget state picks the image slot.
 */
#include "widgets/controls/LinearMeter.h"

#include <cmath>

namespace Tessik::DataModel::GUIWidgets {

void CAreaRedrawGraphics::RedrawAll()
{
    Core::C2DSize size;
    GetSize(size);
    m_areas.Notify(Core::C2DRectangle(0, 0, size.width, size.height));
}

// ---- CMultiBitmapLinearDrawer ----

void CMultiBitmapLinearDrawer::SetHorizontal(bool horizontal)
{
    if (horizontal == m_horizontal)
        return;
    m_horizontal = horizontal;
    RedrawAll();
}

void CMultiBitmapLinearDrawer::SetStateIndex(int index)
{
    if (index == m_state)
        return;
    m_state = index;
    RedrawAll();
}

// The margin comes off the usable length, so the cut moves too: at width 100, ratio 0.5 and no end
// margin, a margin of 20 leaves 40 selected pixels after it, and the cut goes from 50 to 60.
void CMultiBitmapLinearDrawer::SetMarginBefore(int margin)
{
    if (margin == m_marginBefore)
        return;
    m_marginBefore = margin;
    RedrawAll();
}

void CMultiBitmapLinearDrawer::SetMarginAfter(int margin)
{
    if (margin == m_marginAfter)
        return;
    m_marginAfter = margin;
    RedrawAll();
}

// The ratio and the cut stay where they are; the two images change sides.
void CMultiBitmapLinearDrawer::SetReversed(bool reversed)
{
    if (reversed == m_reversed)
        return;
    m_reversed = reversed;
    RedrawAll();
}

void CMultiBitmapLinearDrawer::SetRatio(float ratio)
{
    // NaN is the one value that differs from itself, and it must not reach the conversion to int
    // in SelectedLength.
    if (ratio != ratio)
        return;
    m_requestedRatio = ratio;
    ApplyRatio();
}

void CMultiBitmapLinearDrawer::SetPositionsCount(int count)
{
    if (count == m_positions)
        return;
    m_positions = count;
    // Starts from the requested ratio, not the snapped one: 0.3 is drawn as 0 with 2 positions and
    // comes back as 0.3 when the count returns to -1.
    ApplyRatio();
}

void CMultiBitmapLinearDrawer::ApplyRatio()
{
    float ratio = m_requestedRatio;
    if (m_positions >= 2) {
        const float steps = static_cast<float>(m_positions - 1);
        // Rounds to the nearest step: 5 positions make 4 steps, so 0.6 gives floor(2.9) = 2 and is
        // drawn as 0.5. Without a positions count a ratio outside 0 to 1 is kept, and
        // SelectedLength limits the pixels.
        ratio = std::floor(std::clamp(ratio, 0.0f, 1.0f) * steps + 0.5f) / steps;
    }
    if (!(ratio < m_ratio || ratio > m_ratio))
        return;
    m_ratio = ratio;
    RedrawAll();
}

void CMultiBitmapLinearDrawer::FitToImages()
{
    Core::C2DSize largest;
    for (const Graphics::CImageCatalog* catalog :
         {static_cast<Graphics::CImageCatalog*>(&m_track), static_cast<Graphics::CImageCatalog*>(&m_selected)})
        for (int i = 0; i < catalog->GetCount(); ++i) {
            const Core::C2DSize size = catalog->GetImageSize(i);
            largest.width = std::max(largest.width, size.width);
            largest.height = std::max(largest.height, size.height);
        }
    SetSize(largest);
}

int CMultiBitmapLinearDrawer::UsableLength() const
{
    Core::C2DSize size;
    GetSize(size);
    // A track shorter than its margins has no usable length; the margins overlap.
    return std::max((m_horizontal ? size.width : size.height) - m_marginBefore - m_marginAfter, 0);
}

int CMultiBitmapLinearDrawer::SelectedLength() const
{
    const int length = UsableLength();
    return std::clamp(static_cast<int>(static_cast<float>(length) * m_ratio + 0.5f), 0, length);
}

Core::C2DRectangle CMultiBitmapLinearDrawer::GetSelectedRectangle() const
{
    Core::C2DSize size;
    GetSize(size);
    int w = SelectedLength();
    // The start margin joins as soon as the ratio leaves 0, the end margin only at exactly 1, as
    // in Draw. Width 100 with margins of 10: ratio 0.5 gives 40 + 10 = 50, ratio 1 gives 80 + 20 =
    // 100.
    if (m_ratio != 0)
        w += m_marginBefore;
    if (m_ratio == 1)
        w += m_marginAfter;
    if (!m_reversed)
        return m_horizontal ? Core::C2DRectangle(0, 0, w, size.height)
                            : Core::C2DRectangle(0, size.height - w, size.width, w);
    return m_horizontal ? Core::C2DRectangle(w, 0, size.width - w, size.height)
                        : Core::C2DRectangle(0, 0, size.width, size.height - w);
}

void CMultiBitmapLinearDrawer::Draw(Graphics::IDrawSurface& surface)
{
    Core::C2DSize size;
    GetSize(size);
    const int length = UsableLength();
    const int n = SelectedLength();
    const int W = size.width;
    const int H = size.height;
    struct Strip
    {
        int start;
        int extent;
        bool selected;
        bool moving;
    };
    // Along the axis: start margin, the selected n, the rest, the end margin.
    const bool startSelected = m_reversed ? m_ratio == 0 : m_ratio != 0;
    const bool endSelected = m_reversed ? m_ratio != 1 : m_ratio == 1;
    Strip strips[4];
    if (m_horizontal) {
        strips[0] = {0, m_marginBefore, startSelected, false};
        strips[1] = {m_marginBefore, n, !m_reversed, true};
        strips[2] = {m_marginBefore + n, length - n, m_reversed, false};
        strips[3] = {W - m_marginAfter, m_marginAfter, endSelected, false};
    } else {
        // The bar grows upwards while y grows downwards, so the strips run from the bottom. Height
        // 100, margins 10 before and 20 after, ratio 0.5: length is 70, n is 35, and the strips
        // start at 90, 55, 20 and 0.
        strips[0] = {H - m_marginBefore, m_marginBefore, startSelected, false};
        strips[1] = {m_marginAfter + length - n, n, !m_reversed, true};
        strips[2] = {m_marginAfter, length - n, m_reversed, false};
        strips[3] = {0, m_marginAfter, endSelected, false};
    }
    for (const Strip& strip : strips) {
        if (strip.extent <= 0)
            continue;
        const Graphics::CImageCatalog& catalog = strip.selected ? m_selected : m_track;
        if (!catalog.HasImage(m_state))
            continue;
        const Core::C2DRectangle area = m_horizontal ? Core::C2DRectangle(strip.start, 0, strip.extent, H)
                                                     : Core::C2DRectangle(0, strip.start, W, strip.extent);
        // Source and target share coordinates, so a moving cut uncovers more of a fixed picture
        // instead of stretching it.
        Core::C2DRectangle source = area;
        // A wider image keeps its right end at the moving edge.
        if (m_horizontal && strip.moving)
            source.x += std::max(catalog.GetImageSize(m_state).width - W, 0);
        catalog.DrawPart(m_state, surface, source, Core::C2DPoint(area.x, area.y));
    }
}

bool CMultiBitmapLinearDrawer::HitTest(const Core::C2DPoint& point) const
{
    const Core::C2DSize image = m_track.GetImageSize(m_state);
    const int t = static_cast<int>(static_cast<float>(m_horizontal ? image.width : image.height) * m_ratio + 0.5f);
    const bool selected = m_horizontal ? point.x < t : point.y >= image.height - t;
    return (selected ? m_selected : m_track).HitTest(m_state, point, Core::C2DPoint(0, 0));
}

bool CMultiBitmapLinearDrawer::SetOpacity(double opacity)
{
    // Both calls are made before the results are combined; written as one && expression, a failure
    // on the track would skip the selected image.
    const bool track = m_track.SetOpacity(m_state, opacity);
    const bool selected = m_selected.SetOpacity(m_state, opacity);
    return track && selected;
}

bool CMultiBitmapLinearDrawer::IsTransparent() const
{
    return m_track.IsTransparent(m_state) || m_selected.IsTransparent(m_state);
}

// ---- The meter ----

CGUIImageParamLinearMeterGraphics::CGUIImageParamLinearMeterGraphics(
    Controls::CBaseParamViewer& position, const Core::TIConstValue<GUI::ILightWidget::EWidgetState>& state)
    : TGUISkinParamLinearMeterGraphics(position, state)
{
    // The base constructor cannot do this: UpdateState needs StateToImageIndex, which is still
    // pure virtual there.
    UpdateState();
    UpdateValue();
}

CGUIImageParamLinearMeter::CGUIImageParamLinearMeter(Objects::TICaptureParam* param)
    : m_viewer(param), m_graphics(m_viewer, GetWidgetState())
{
    SetMouseSensitive(false);
    ConnectGraphics();
}

CGUIImageParamLinearMeter::~CGUIImageParamLinearMeter()
{
    // Runs while m_graphics still exists. The members go afterwards, the graphics before the
    // viewer whose events it must leave.
    DisconnectGraphics();
}

void CGUIImageParamLinearMeter::FitToImages()
{
    // The natural size needs both parts sized first. For a horizontal track of 100 and a centred
    // thumb of 20 without margins, the overhangs are 9 and 10, the widget becomes 119 wide, and
    // SetSize gives the track its 100 back.
    m_graphics.GetTrack().FitToImages();
    m_graphics.GetThumb().UpdateSize();
    m_graphics.SetSize(m_graphics.GetNaturalSize());
}

} // namespace Tessik::DataModel::GUIWidgets
