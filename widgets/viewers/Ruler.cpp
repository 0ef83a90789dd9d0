/*
 * Paints value texts along an axis by moving one text drawer from label to label. Draw works out
 * the step between labels, starts at the default value's position and runs outward both ways;
 * DrawLabel turns each position into a value, puts it in the label parameter and draws the text
 * viewer's result. A change of the scale invalidates the drawer.
 */
#include "widgets/viewers/Ruler.h"

#include "widgets/viewers/PlotGeometry.h"

#include <algorithm>
#include <cmath>

namespace Tessik::DataModel::GUIWidgets {

CGUIRulerGraphics::CGUIRulerGraphics(Controls::IParamViewerConfig& scale) : m_scale(scale)
{
    m_scale.GetChangedEvent().AddListener(m_invalidate);
    m_textDrawer.SetTransparentBackground(true);
}

CGUIRulerGraphics::~CGUIRulerGraphics()
{
    m_scale.GetChangedEvent().RemoveListener(&m_invalidate);
}

void CGUIRulerGraphics::SetOrientation(int orientation)
{
    ChangeAndRedraw(m_orientation, orientation, *this);
}
void CGUIRulerGraphics::SetMargin(int margin)
{
    ChangeAndRedraw(m_margin, margin, *this);
}
void CGUIRulerGraphics::SetCenterLabels(bool center)
{
    ChangeAndRedraw(m_centerLabels, center, *this);
}

void CGUIRulerGraphics::SetTextColor(const Core::CColor& color)
{
    Core::CColor current;
    if (m_textDrawer.GetTextColor(current) == color)
        return;
    m_textDrawer.SetTextColor(color);
    Invalidate();
}

void CGUIRulerGraphics::SetFont(const Graphics::IFont& font)
{
    m_textDrawer.SetFont(font);
    Invalidate();
}

void CGUIRulerGraphics::FitHeightToText()
{
    // Automatic sizing is on only while the text is measured; Draw sets the drawer's size itself.
    // An empty measurement leaves the ruler's height alone.
    m_textDrawer.SetAutoSizeBoth(true);
    Core::C2DSize label;
    m_textDrawer.GetSize(label);
    if (label.height != 0) {
        Core::C2DSize size;
        GetSize(size);
        SetSize(Core::C2DSize(size.width, label.height));
    }
    m_textDrawer.SetAutoSizeBoth(false);
}

void CGUIRulerGraphics::Draw(Graphics::IDrawSurface& surface)
{
    const Objects::IConstParamInfo* info = m_scale.GetParamInfo();
    if (info == nullptr)
        return;
    Core::C2DSize size;
    GetSize(size);
    const bool vertical = m_orientation != 0;
    const int length = vertical ? size.height : size.width;
    // A continuous scale has a label per pixel; more labels than pixels would only overlap.
    const double visible = m_scale.GetVisiblePositionsCount();
    const double n = std::min<double>(visible == -1 ? length : visible, length);
    const double first = m_scale.GetDefaultValuePosition(false);
    // At least two labels are needed, as the step divides by n - 1, and a default position that is
    // not finite would give the loops no usable start.
    if (!(n > 1) || !std::isfinite(first))
        return;
    m_label.GetWritableInfo().CopyFrom(*info);
    m_textDrawer.SetAutoSize(!vertical, vertical);
    m_textDrawer.SetSize(size);
    m_textDrawer.UpdateSize();
    const double t = 1.0 / (n - 1);
    // A length of 200 with a margin of 10 gives a span of 179, so position 1 lands on pixel 189,
    // the last one before the margin.
    const double span = length - 2.0 * m_margin - 1;
    int lift = 0;
    DrawLabel(surface, first, span, lift, true);
    // The runs step from the default value's position; where it lies far outside the view, the steps that
    // could only land far outside are taken in one jump. Half a step of tolerance admits the end labels.
    double p = first + t;
    // The jump is a whole number of steps, so labels stay aligned: from p = -4.75 with t = 0.25 it
    // takes 15 steps, to -1.
    if (p < -1.0)
        p += std::floor((-1.0 - p) / t) * t;
    for (; p <= 1.0 + t / 2; p += t)
        DrawLabel(surface, p, span, lift, false);
    p = first - t;
    if (p > 2.0)
        p -= std::floor((p - 2.0) / t) * t;
    for (; p >= -t / 2; p -= t)
        DrawLabel(surface, p, span, lift, false);
}

void CGUIRulerGraphics::DrawLabel(Graphics::IDrawSurface& surface, double position, double span, int& lift, bool first)
{
    m_label.SetValue(m_scale.PositionToValue(position));
    if (first)
        m_labelText.Update();
    Core::C2DSize box;
    m_textDrawer.GetSize(box);
    const int offset = TruncToInt(position * span + 0.5);
    Core::C2DPoint origin;
    if (m_orientation == 0) {
        origin.x = offset + m_margin - (m_centerLabels ? box.width / 2 : 0);
    } else {
        Core::C2DSize size;
        GetSize(size);
        // The whole column of labels moves up once, by half the first label's height.
        if (first && m_centerLabels)
            lift = box.height / 2;
        origin.y = size.height - offset - m_margin - lift;
    }
    // Each translation is undone after its label; otherwise the offsets would add up.
    surface.SaveState();
    surface.GetTransform().Translate(origin.x, origin.y);
    m_textDrawer.Draw(surface);
    surface.RestoreState();
}

CGUIRuler::CGUIRuler(const Objects::IConstParamInfo* info) : m_scale(info), m_graphics(m_scale)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIRuler::~CGUIRuler()
{
    DisconnectGraphics();
}

} // namespace Tessik::DataModel::GUIWidgets
