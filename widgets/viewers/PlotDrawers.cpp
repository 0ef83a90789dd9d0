/*
 * Implements the state shared by line plots and colour maps. Line setters go through
 * ChangeAndRedraw, and SelectLineStyle hands the stored values to the surface when a plot paints.
 * Colour map setters keep each end colour twice, as RGB for comparison and in the HSV range for
 * lookups, so both copies must change together.
 */
#include "widgets/viewers/PlotDrawers.h"

#include "graphics/DrawFunctions.h"
#include "widgets/viewers/PlotGeometry.h"

#include <cmath>

namespace Tessik::DataModel::GUIWidgets {

CExtraPixelsGraphics::CExtraPixelsGraphics()
{
    GetSizeChangedEvent().AddListener(m_notify);
}

CExtraPixelsGraphics::~CExtraPixelsGraphics()
{
    // The size event holds a pointer to m_notify, so it has to be removed before that member is
    // destroyed.
    GetSizeChangedEvent().RemoveListener(&m_notify);
}

bool CExtraPixelsGraphics::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

void CLineGraphicsBase::SetColor(const Core::CColor& color)
{
    ChangeAndRedraw(m_color, color, *this);
}
void CLineGraphicsBase::SetPenStyle(int style)
{
    ChangeAndRedraw(m_penStyle, style, *this);
}
void CLineGraphicsBase::SetGraphStyle(int style)
{
    ChangeAndRedraw(m_graphStyle, style, *this);
}
void CLineGraphicsBase::SetAntiAlias(bool antiAlias)
{
    ChangeAndRedraw(m_antiAlias, antiAlias, *this);
}
void CLineGraphicsBase::SetAntiAliasMode(int mode)
{
    ChangeAndRedraw(m_antiAliasMode, mode, *this);
}
void CLineGraphicsBase::SetLineWidth(double width)
{
    ChangeAndRedraw(m_lineWidth, width, *this);
}

void CLineGraphicsBase::SelectLineStyle(Graphics::IDrawSurface& surface) const
{
    Graphics::SelectSourceColor(surface, m_color, m_opacity);
    surface.GetSettings().SetLineWidth(m_lineWidth);
    surface.GetSettings().SetAntialias(m_antiAlias ? m_antiAliasMode : 1);
}

CColorMapGraphicsBase::CColorMapGraphicsBase()
{
    // The setters skip a colour equal to the stored one, so the range has to match the stored pair
    // from the start.
    m_colors.SetHighColor(m_high);
    m_colors.SetLowColor(m_low);
}

void CColorMapGraphicsBase::SetLowColor(const Core::CColor& color)
{
    if (color == m_low)
        return;
    m_low = color;
    m_colors.SetLowColor(color);
}

void CColorMapGraphicsBase::SetHighColor(const Core::CColor& color)
{
    if (color == m_high)
        return;
    m_high = color;
    m_colors.SetHighColor(color);
}

void CColorMapGraphicsBase::SetSampleRate(float rate)
{
    if (!std::isnan(rate))
        m_sampleRate = rate;
}

} // namespace Tessik::DataModel::GUIWidgets
