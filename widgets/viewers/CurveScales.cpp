/*
 * Ties drawers to axis configurations held by the widget's own binding. The binding is declared
 * first, so it exists before the drawer is given references into it, and the destructors
 * disconnect the graphics while both members are still alive.
 */
#include "widgets/viewers/CurveScales.h"

namespace Tessik::DataModel::GUIWidgets {

CGUICurveGridViewer::CGUICurveGridViewer(const Objects::TIConstCaptureCurve* curve)
    : m_binding(curve), m_drawer(m_binding.GetXAxisConfig(), m_binding.GetYAxisConfig())
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUICurveGridViewer::~CGUICurveGridViewer()
{
    DisconnectGraphics();
}

CGUICurveRuler::CGUICurveRuler(const Objects::TIConstCaptureCurve* curve, bool yAxis)
    : m_binding(curve), m_drawer(yAxis ? m_binding.GetYAxisConfig() : m_binding.GetXAxisConfig())
{
    m_drawer.SetOrientation(yAxis ? 1 : 0);
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUICurveRuler::~CGUICurveRuler()
{
    DisconnectGraphics();
}

} // namespace Tessik::DataModel::GUIWidgets
