// The settings that the line plots (the curve graph, the XY curves graph) and the colour maps (surface,
// curve over time) each share, and the extra-pixels event through which a skin sizes their scroll bars.
#pragma once

#include "core/Color.h"
#include "core/Command.h"
#include "graphics/2DGraphicsBase.h"
#include "graphics/DrawSurface.h"
#include "widgets/viewers/HSVColorRange.h"

namespace Tessik::DataModel::GUIWidgets {

class CExtraPixelsGraphics : public Graphics::C2DGraphicsBase
{
public:
    // Fired when an axis's zoom or the drawing size changes.
    Core::IEventProvider& GetExtraPixelsChangedEvent() { return m_extraPixelsChanged; }
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return true; }

protected:
    // Relays to the extra-pixels event; listens to the own size from construction.
    CExtraPixelsGraphics();
    ~CExtraPixelsGraphics() override;

    Core::CEventProvider m_extraPixelsChanged;
    Core::TCommand<CExtraPixelsGraphics> m_notify{this, &CExtraPixelsGraphics::NotifyExtraPixels};
    double m_opacity = 1.0;

private:
    void NotifyExtraPixels() { m_extraPixelsChanged.Notify(); }
};

// Colour, pen, graph style, antialiasing and line width; each setter redraws only on a change.
class CLineGraphicsBase : public CExtraPixelsGraphics
{
public:
    void SetColor(const Core::CColor& color);
    // Kept; every line is drawn solid.
    void SetPenStyle(int style);
    void SetGraphStyle(int style);
    void SetAntiAlias(bool antiAlias);
    // 4 fast, 6 best: the 2D library's numbers.
    void SetAntiAliasMode(int mode);
    void SetLineWidth(double width);

    const Core::CColor& GetColor() const { return m_color; }
    int GetPenStyle() const { return m_penStyle; }
    int GetGraphStyle() const { return m_graphStyle; }
    bool GetAntiAlias() const { return m_antiAlias; }
    int GetAntiAliasMode() const { return m_antiAliasMode; }
    double GetLineWidth() const { return m_lineWidth; }

protected:
    // The colour at the opacity, the line width, and the antialiasing mode (1, none, when switched off).
    void SelectLineStyle(Graphics::IDrawSurface& surface) const;

    Core::CColor m_color;
    int m_penStyle = 0;
    int m_graphStyle = 0;
    bool m_antiAlias = false;
    int m_antiAliasMode = 6;
    double m_lineWidth = 1.0;
};

// Low and high colours interpolated in HSV, the sample rate and the recorded antialiasing flag. None of
// them redraws: a skin sets them before the first showing.
class CColorMapGraphicsBase : public CExtraPixelsGraphics
{
public:
    void SetLowColor(const Core::CColor& color);
    void SetHighColor(const Core::CColor& color);
    // Kept; the drawing does not use it.
    void SetAntiAlias(bool antiAlias) { m_antiAlias = antiAlias; }
    bool GetAntiAlias() const { return m_antiAlias; }
    // Samples per pixel along an axis without discrete positions; NaN is ignored.
    void SetSampleRate(float rate);
    float GetSampleRate() const { return m_sampleRate; }

protected:
    CColorMapGraphicsBase();

    Core::CColor m_low{0, 0, 0};
    Core::CColor m_high{255, 255, 255};
    Graphics::CHSVColorRange m_colors;
    float m_sampleRate = 1.0f;
    bool m_antiAlias = false;
};

} // namespace Tessik::DataModel::GUIWidgets
