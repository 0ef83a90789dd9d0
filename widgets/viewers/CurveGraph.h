// The curve graph: a model curve sampled along its X axis and drawn against its Y axis as a polyline, bars
// or a filled area, horizontally or vertically. It is the widget the analyser's spectra are drawn on, so a
// paint evaluates the curve only along the part of the X axis that the clip shows.
#pragma once

#include "core/Color.h"
#include "core/Command.h"
#include "datamodel/2DGraphics.h"
#include "gui/LightWidget.h"
#include "widgets/viewers/CurveViewer.h"

namespace Tessik::DataModel::GUIWidgets {

class CCurveGraphics : public Graphics::C2DGraphicsBase
{
public:
    enum EGraphStyle { kCurve = 0, kBarGraph = 1, kFilled = 2 };

    // The binding must outlive the drawer.
    explicit CCurveGraphics(Controls::ICurveViewer& binding);
    ~CCurveGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return true; }

    // Each setter redraws only on a change.
    void SetColor(const Core::CColor& color);
    void SetPenStyle(int style);
    void SetGraphStyle(int style);
    void SetAntiAlias(bool antiAlias);
    // 4 fast, 6 best: the 2D library's numbers.
    void SetAntiAliasMode(int mode);
    // Samples per pixel along a continuous X axis.
    void SetSampleRate(float rate);
    void SetLineWidth(double width);

    const Core::CColor& GetColor() const { return m_color; }
    int GetPenStyle() const { return m_penStyle; }
    int GetGraphStyle() const { return m_graphStyle; }
    bool GetAntiAlias() const { return m_antiAlias; }
    int GetAntiAliasMode() const { return m_antiAliasMode; }
    float GetSampleRate() const { return m_sampleRate; }
    double GetLineWidth() const { return m_lineWidth; }

    double GetXExtraPixels() const;
    double GetYExtraPixels() const;
    // Fired when an axis's zoom or the drawing size changes.
    Core::IEventProvider& GetExtraPixelsChangedEvent() { return m_extraPixelsChanged; }

private:
    // The samples along the X axis: their count and the distance in pixels from one to the next.
    struct CSampling {
        int count = 0;
        double step = 0;
        int length = 0;
        int breadth = 0;
    };

    bool GetSampling(CSampling& sampling) const;
    // The curve's height in pixels at a distance along the X axis.
    double HeightAt(double distance, const CSampling& sampling) const;
    double OriginHeight(const CSampling& sampling) const;
    void DrawCurve(Graphics::IDrawSurface& surface, const CSampling& sampling, double start, double end,
                   bool filled);
    void DrawBarGraph(Graphics::IDrawSurface& surface, const CSampling& sampling, double start, double end);
    void OnExtraPixelsChanged() { m_extraPixelsChanged.Notify(); }

    Controls::ICurveViewer& m_binding;
    Core::CColor m_color;
    int m_penStyle = 0;
    int m_graphStyle = kCurve;
    Core::CEventProvider m_extraPixelsChanged;
    float m_sampleRate = 1.0f;
    double m_opacity = 1.0;
    bool m_antiAlias = false;
    int m_antiAliasMode = 6;
    double m_lineWidth = 1.0;
    Core::TCommand<CCurveGraphics> m_notify{this, &CCurveGraphics::OnExtraPixelsChanged};
    Core::TCommand<CCurveGraphics> m_redraw{this, &CCurveGraphics::Invalidate};
};

class CGUICurveViewer : public GUI::CLightWidget
{
public:
    explicit CGUICurveViewer(const Objects::TIConstCaptureCurve* curve = nullptr);
    ~CGUICurveViewer() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }
    Controls::CCurveViewer& GetBinding() { return m_binding; }
    CCurveGraphics& GetCurveGraphics() { return m_drawer; }

private:
    Controls::CCurveViewer m_binding;
    CCurveGraphics m_drawer;
};

} // namespace Tessik::DataModel::GUIWidgets
