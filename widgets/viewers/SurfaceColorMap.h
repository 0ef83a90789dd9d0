// The surface colour map: a model surface z = f(x, y) as an image, every pixel the colour of the surface's
// value there, sampled on a grid through the binding's three axes on every paint and stretched over the area.
#pragma once

#include "core/Color.h"
#include "core/Command.h"
#include "datamodel/2DGraphics.h"
#include "graphics/Bitmap.h"
#include "gui/LightWidget.h"
#include "widgets/viewers/CurveViewer.h"
#include "widgets/viewers/HSVColorRange.h"

#include <memory>

namespace Tessik::DataModel::GUIWidgets {

class CGUISurfaceColorMapDrawer : public Graphics::C2DGraphicsBase
{
public:
    // The binding must outlive the drawer.
    explicit CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& binding);
    ~CGUISurfaceColorMapDrawer() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return true; }

    // The colours, rate and flag are set before the first showing: they do not redraw.
    void SetLowColor(const Core::CColor& color);
    void SetHighColor(const Core::CColor& color);
    // Kept; the drawing does not use it.
    void SetAntiAlias(bool antiAlias);
    bool GetAntiAlias() const { return m_antiAlias; }
    // Samples per pixel along an axis without discrete positions; NaN is ignored.
    void SetSampleRate(float rate);
    float GetSampleRate() const { return m_sampleRate; }
    // 0: x left to right, y bottom to top; 1: x bottom to top, y left to right.
    void SetOrientation(int orientation);
    int GetOrientation() const { return m_orientation; }
    double GetXExtraPixels() const;
    double GetYExtraPixels() const;
    Core::IEventProvider& GetExtraPixelsChangedEvent() { return m_extraPixelsChanged; }
    // The sampled picture; it only ever grows. Null before the first drawing.
    const Graphics::CDIBBitmap* GetImage() const { return m_image.get(); }

private:
    void OnExtraPixelsChanged() { m_extraPixelsChanged.Notify(); }

    Controls::ISurfaceViewer& m_binding;
    Core::CColor m_low{0, 0, 0};
    Core::CColor m_high{255, 255, 255};
    Core::CEventProvider m_extraPixelsChanged;
    float m_sampleRate = 1.0f;
    bool m_antiAlias = false;
    std::unique_ptr<Graphics::CDIBBitmap> m_image;
    Core::TCommand<CGUISurfaceColorMapDrawer> m_notify{this, &CGUISurfaceColorMapDrawer::OnExtraPixelsChanged};
    Core::TCommand<CGUISurfaceColorMapDrawer> m_invalidate{this, &CGUISurfaceColorMapDrawer::Invalidate};
    Graphics::CHSVColorRange m_colors;
    int m_orientation = 0;
    double m_opacity = 1.0;
};

class CGUISurfaceColorMap : public GUI::CLightWidget
{
public:
    explicit CGUISurfaceColorMap(const Objects::TIConstCaptureSurface* surface = nullptr);
    ~CGUISurfaceColorMap() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }
    Controls::CSurfaceViewer& GetBinding() { return m_binding; }
    CGUISurfaceColorMapDrawer& GetDrawer() { return m_drawer; }

private:
    Controls::CSurfaceViewer m_binding;
    CGUISurfaceColorMapDrawer m_drawer;
};

} // namespace Tessik::DataModel::GUIWidgets
