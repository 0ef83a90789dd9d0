/*
 * Turns pointer events over an invisible widget into positions written to two parameter bindings.
 * The mouse control sits in front of the widget's earlier mouse target and passes each event on
 * before acting on it. It remembers the last point and whether the pointer is over the widget, so
 * a change in either binding can write the same point again.
 */
#include "widgets/viewers/MouseCoordinates.h"

namespace Tessik::DataModel::GUIWidgets {

GUI::IMouseTarget* OwnMouseTarget(GUI::CLightWidget& widget)
{
    // The qualified call avoids the override, which would return m_mouse while the constructor is
    // still building it.
    return widget.GUI::CLightWidget::GetUserMouseTarget().GetDelegate();
}

CMouseCoordinatesMouseControl::CMouseCoordinatesMouseControl(GUI::IMouseTarget* next,
                                                             const Graphics::IConst2DSize& size,
                                                             Controls::IParamControl& x, Controls::IParamControl& y)
    : CMouseTarget(next), m_size(size), m_x(x), m_y(y)
{
    m_x.GetChangedEvent().AddListener(m_viewChanged);
    m_y.GetChangedEvent().AddListener(m_viewChanged);
}

CMouseCoordinatesMouseControl::~CMouseCoordinatesMouseControl()
{
    m_x.GetChangedEvent().RemoveListener(&m_viewChanged);
    m_y.GetChangedEvent().RemoveListener(&m_viewChanged);
}

void CMouseCoordinatesMouseControl::OnMouseMove(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnMouseMove(event);
    WritePosition(event);
}

void CMouseCoordinatesMouseControl::OnMouseEnter(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnMouseEnter(event);
    WritePosition(event);
}

void CMouseCoordinatesMouseControl::OnMouseLeave(const GUI::IEvent& event)
{
    CMouseTarget::OnMouseLeave(event);
    m_over = false;
}

void CMouseCoordinatesMouseControl::WritePosition(const GUI::IMouseEvent& event)
{
    event.GetPosition(m_pointer);
    m_over = true;
    WritePointer();
}

void CMouseCoordinatesMouseControl::WritePointer()
{
    if (!m_over)
        return;
    Core::C2DSize size;
    m_size.GetSize(size);
    const Core::C2DPoint& p = m_pointer;
    if (p.x < 0 || p.y < 0 || p.x >= size.width || p.y >= size.height)
        return;
    // A width of 101 puts x = 50 at 50 / 100 = 0.5; a single pixel has no span to divide by.
    if (size.width > 1)
        m_x.SetPosition(static_cast<double>(p.x) / (size.width - 1));
    if (size.height > 1)
        m_y.SetPosition(static_cast<double>(size.height - 1 - p.y) / (size.height - 1));
}

CGUIParamMouseCoordinates::CGUIParamMouseCoordinates(Objects::TICaptureParam* x, Objects::TICaptureParam* y)
    : m_x(x), m_y(y), m_mouse(OwnMouseTarget(*this), m_drawer, m_x, m_y)
{
    GUI::CLightWidget::GetUserMouseTarget().SetDelegate(&m_mouse);
    ConnectGraphics();
}

CGUIParamMouseCoordinates::~CGUIParamMouseCoordinates()
{
    DisconnectGraphics();
    // Takes m_mouse out of the chain before it is destroyed.
    GUI::CLightWidget::GetUserMouseTarget().SetDelegate(m_mouse.GetDelegate());
}

} // namespace Tessik::DataModel::GUIWidgets
