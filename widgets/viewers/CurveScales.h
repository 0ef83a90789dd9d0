// The grid and the two scales that annotate a curve graph by following a model curve of their own binding:
// the grid's lines follow the curve's two axes, the scales label its X or its Y axis. To line up with a
// graph, each takes the same curve and the same axis settings as the graph.
#pragma once

#include "gui/LightWidget.h"
#include "widgets/viewers/CurveViewer.h"
#include "widgets/viewers/Grid.h"
#include "widgets/viewers/Ruler.h"

namespace Tessik::DataModel::GUIWidgets {

// X lines always vertical, Y lines always horizontal, whatever the binding's orientation.
class CGUICurveGridViewer : public GUI::CLightWidget
{
public:
    explicit CGUICurveGridViewer(const Objects::TIConstCaptureCurve* curve = nullptr);
    ~CGUICurveGridViewer() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }
    Controls::CCurveViewer& GetBinding() { return m_binding; }
    CGridGraphics& GetGridGraphics() { return m_drawer; }

private:
    Controls::CCurveViewer m_binding;
    CGridGraphics m_drawer;
};

// A ruler over one axis of a curve binding, its orientation fixed by the axis.
class CGUICurveRuler : public GUI::CLightWidget
{
public:
    ~CGUICurveRuler() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }
    Controls::CCurveViewer& GetBinding() { return m_binding; }
    CGUIRulerGraphics& GetRulerGraphics() { return m_drawer; }

protected:
    CGUICurveRuler(const Objects::TIConstCaptureCurve* curve, bool yAxis);

private:
    Controls::CCurveViewer m_binding;
    CGUIRulerGraphics m_drawer;
};

// Labels the curve's X axis horizontally.
class CGUIXCurveRuler : public CGUICurveRuler
{
public:
    explicit CGUIXCurveRuler(const Objects::TIConstCaptureCurve* curve = nullptr) : CGUICurveRuler(curve, false) {}
};

// Labels the curve's Y axis vertically.
class CGUIYCurveRuler : public CGUICurveRuler
{
public:
    explicit CGUIYCurveRuler(const Objects::TIConstCaptureCurve* curve = nullptr) : CGUICurveRuler(curve, true) {}
};

} // namespace Tessik::DataModel::GUIWidgets
