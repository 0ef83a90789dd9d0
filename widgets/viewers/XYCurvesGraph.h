// The XY curves graph: a parametric curve, two model curves read side by side while a parameter t runs from
// 0 to 1, the first giving each point's horizontal place and the second its vertical one, drawn as a
// polyline or as square dots.
#pragma once

#include "gui/LightWidget.h"
#include "widgets/viewers/CurveViewer.h"
#include "widgets/viewers/PlotDrawers.h"

#include <vector>

namespace Tessik::DataModel::GUIWidgets {

class CXYCurvesGraphics : public CLineGraphicsBase
{
public:
    enum EGraphStyle
    {
        kDots = 0,
        kCurve = 1
    };

    // Both bindings must outlive the drawer.
    CXYCurvesGraphics(Controls::ICurveViewer& xBinding, Controls::ICurveViewer& yBinding);
    ~CXYCurvesGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }

    // Points sampled per drawing; redraws on a change. The line width is also the side of a dot.
    void SetPositionsCount(int count);
    int GetPositionsCount() const { return m_positionsCount; }

    // The zoom of each binding's value axis, the one that maps to the screen coordinate.
    double GetXExtraPixels() const;
    double GetYExtraPixels() const;

private:
    struct CPoint
    {
        float x;
        float y;
    };

    Controls::ICurveViewer& m_xBinding;
    Controls::ICurveViewer& m_yBinding;
    bool m_clamp = false;
    int m_positionsCount = 1024;
    Core::TCommand<CXYCurvesGraphics> m_redraw{this, &CXYCurvesGraphics::Invalidate};
    // Kept between drawings so that a paint allocates nothing once it has grown.
    std::vector<CPoint> m_points;
};

class CXYCurvesViewer : public GUI::CLightWidget
{
public:
    CXYCurvesViewer(const Objects::TIConstCaptureCurve* xCurve = nullptr,
                    const Objects::TIConstCaptureCurve* yCurve = nullptr);
    ~CXYCurvesViewer() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }
    Controls::CCurveViewer& GetXBinding() { return m_xBinding; }
    Controls::CCurveViewer& GetYBinding() { return m_yBinding; }
    CXYCurvesGraphics& GetXYCurvesGraphics() { return m_drawer; }

private:
    Controls::CCurveViewer m_xBinding;
    Controls::CCurveViewer m_yBinding;
    CXYCurvesGraphics m_drawer;
};

} // namespace Tessik::DataModel::GUIWidgets
