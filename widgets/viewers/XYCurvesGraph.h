// The XY curves graph: a parametric curve, two model curves read side by side while a parameter t runs from
// 0 to 1, the first giving each point's horizontal place and the second its vertical one, drawn as a
// polyline or as square dots.
#pragma once

#include "core/Color.h"
#include "core/Command.h"
#include "datamodel/2DGraphics.h"
#include "gui/LightWidget.h"
#include "widgets/viewers/CurveViewer.h"

#include <vector>

namespace Tessik::DataModel::GUIWidgets {

class CXYCurvesGraphics : public Graphics::C2DGraphicsBase
{
public:
    enum EGraphStyle { kDots = 0, kCurve = 1 };

    // Both bindings must outlive the drawer.
    CXYCurvesGraphics(Controls::ICurveViewer& xBinding, Controls::ICurveViewer& yBinding);
    ~CXYCurvesGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return true; }

    // Each setter redraws only on a change.
    void SetColor(const Core::CColor& color);
    void SetPenStyle(int style);
    void SetGraphStyle(int style);
    void SetAntiAlias(bool antiAlias);
    // 4 fast, 6 best: the 2D library's numbers.
    void SetAntiAliasMode(int mode);
    // Also the side of a dot.
    void SetLineWidth(double width);
    // Points sampled per drawing.
    void SetPositionsCount(int count);

    const Core::CColor& GetColor() const { return m_color; }
    int GetPenStyle() const { return m_penStyle; }
    int GetGraphStyle() const { return m_graphStyle; }
    bool GetAntiAlias() const { return m_antiAlias; }
    int GetAntiAliasMode() const { return m_antiAliasMode; }
    double GetLineWidth() const { return m_lineWidth; }
    int GetPositionsCount() const { return m_positionsCount; }

    // The zoom of each binding's value axis, the one that maps to the screen coordinate.
    double GetXExtraPixels() const;
    double GetYExtraPixels() const;
    Core::IEventProvider& GetExtraPixelsChangedEvent() { return m_extraPixelsChanged; }

private:
    struct CPoint {
        float x;
        float y;
    };

    void OnExtraPixelsChanged() { m_extraPixelsChanged.Notify(); }

    Controls::ICurveViewer& m_xBinding;
    Controls::ICurveViewer& m_yBinding;
    Core::CColor m_color;
    int m_penStyle = 0;
    int m_graphStyle = kDots;
    Core::CEventProvider m_extraPixelsChanged;
    bool m_clamp = false;
    bool m_antiAlias = false;
    int m_antiAliasMode = 6;
    int m_positionsCount = 1024;
    double m_opacity = 1.0;
    double m_lineWidth = 1.0;
    Core::TCommand<CXYCurvesGraphics> m_notify{this, &CXYCurvesGraphics::OnExtraPixelsChanged};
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
