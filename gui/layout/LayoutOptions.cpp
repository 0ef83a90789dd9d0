#include "gui/layout/LayoutOptions.h"

namespace Tessik::Layout {

CLayoutOptions::CLayoutOptions(const CLayoutOptions& other)
    : ILayoutOptions(), m_hAlign(other.m_hAlign), m_vAlign(other.m_vAlign), m_hPosition(other.m_hPosition),
      m_vPosition(other.m_vPosition), m_hasHPosition(other.m_hasHPosition), m_hasVPosition(other.m_hasVPosition),
      m_relativeWidth(other.m_relativeWidth), m_relativeHeight(other.m_relativeHeight), m_flex(other.m_flex)
{
}

void CLayoutOptions::SetVAlign(Core::Align::EVAlign align)
{
    if (m_vAlign == align)
        return;
    m_vAlign = align;
    m_changed.Notify();
}

void CLayoutOptions::SetHAlign(Core::Align::EHAlign align)
{
    if (m_hAlign == align)
        return;
    m_hAlign = align;
    m_changed.Notify();
}

void CLayoutOptions::SetHPosition(int position)
{
    // Giving the position it already had still places the child there: that is a change too.
    if (m_hasHPosition && m_hPosition == position)
        return;
    m_hasHPosition = true;
    m_hPosition = position;
    m_changed.Notify();
}

void CLayoutOptions::SetVPosition(int position)
{
    // Giving the position it already had still places the child there: that is a change too.
    if (m_hasVPosition && m_vPosition == position)
        return;
    m_hasVPosition = true;
    m_vPosition = position;
    m_changed.Notify();
}

void CLayoutOptions::SetValue(double& field, float value)
{
    const double widened = value;
    if (field == widened)
        return;
    field = widened;
    m_changed.Notify();
}

void CLayoutOptions::SetRelativeWidth(float fraction)
{
    SetValue(m_relativeWidth, fraction);
}

void CLayoutOptions::SetRelativeHeight(float fraction)
{
    SetValue(m_relativeHeight, fraction);
}

void CLayoutOptions::SetFlex(float flex)
{
    SetValue(m_flex, flex);
}

} // namespace Tessik::Layout
