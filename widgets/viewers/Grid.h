// The grid behind a plot: vertical lines at the positions of an X parameter scale, horizontal ones at those
// of a Y scale, subdivisions between them and an origin line per axis at the default value. The lines step
// away from the default value's position, so they stay aligned with it however the scale is zoomed.
#pragma once

#include "core/Color.h"
#include "core/Command.h"
#include "graphics/2DGraphicsBase.h"
#include "gui/LightWidget.h"
#include "widgets/ParamViewerConfig.h"

namespace Tessik::DataModel::GUIWidgets {

class CGridGraphics : public Graphics::C2DGraphicsBase
{
public:
    // Both axes must outlive the drawer.
    CGridGraphics(Controls::IParamViewerConfig& xAxis, Controls::IParamViewerConfig& yAxis);
    ~CGridGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return true; }

    // Each setter redraws only on a change. Pen styles are kept; every line is drawn solid.
    void SetColor(const Core::CColor& color);
    void SetOriginColor(const Core::CColor& color);
    void SetSubdivColor(const Core::CColor& color);
    void SetPenStyle(int style);
    void SetOriginPenStyle(int style);
    void SetSubdivPenStyle(int style);
    void SetLineWidth(double width);
    void SetOriginLineWidth(double width);
    void SetSubdivLineWidth(double width);
    void SetXSubdivCount(int count);
    void SetYSubdivCount(int count);
    void SetXLinesVisible(bool visible);
    void SetYLinesVisible(bool visible);

    int GetXSubdivCount() const { return m_xSubdivCount; }
    int GetYSubdivCount() const { return m_ySubdivCount; }
    bool GetXLinesVisible() const { return m_xVisible; }
    bool GetYLinesVisible() const { return m_yVisible; }
    double GetXExtraPixels() const;
    double GetYExtraPixels() const;
    // Fired when the drawing size or an axis's zoom changes.
    Core::IEventProvider& GetExtraPixelsChangedEvent() { return m_extraPixelsChanged; }

    struct CLineStyle
    {
        Core::CColor color;
        int penStyle = 0;
        double width = 1.0;
    };

private:
    void Select(Graphics::IDrawSurface& surface, const CLineStyle& style) const;
    void OnExtraPixelsChanged() { m_extraPixelsChanged.Notify(); }

    Controls::IParamViewerConfig& m_xAxis;
    Controls::IParamViewerConfig& m_yAxis;
    bool m_xVisible = true;
    bool m_yVisible = true;
    CLineStyle m_main;
    CLineStyle m_origin;
    CLineStyle m_subdiv;
    Core::CEventProvider m_extraPixelsChanged;
    int m_xSubdivCount = 0;
    int m_ySubdivCount = 0;
    Core::TCommand<CGridGraphics> m_notify{this, &CGridGraphics::OnExtraPixelsChanged};
    Core::TCommand<CGridGraphics> m_redraw{this, &CGridGraphics::Invalidate};
    double m_opacity = 1.0;
};

// The grid with scales of its own, each bound to a parameter's description.
class CGUIGrid : public GUI::CLightWidget
{
public:
    CGUIGrid();
    ~CGUIGrid() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }
    Controls::CParamViewerConfig& GetXAxisConfig() { return m_xAxis; }
    Controls::CParamViewerConfig& GetYAxisConfig() { return m_yAxis; }
    CGridGraphics& GetGridGraphics() { return m_drawer; }

private:
    Controls::CParamViewerConfig m_xAxis;
    Controls::CParamViewerConfig m_yAxis;
    CGridGraphics m_drawer;
};

} // namespace Tessik::DataModel::GUIWidgets
