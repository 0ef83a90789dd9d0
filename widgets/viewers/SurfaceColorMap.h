// The surface colour map: a model surface z = f(x, y) as an image, every pixel the colour of the surface's
// value there, sampled on a grid through the binding's three axes on every paint and stretched over the area.
#pragma once

#include "core/Color.h"
#include "core/Command.h"
#include "datamodel/2DGraphics.h"
#include "graphics/Bitmap.h"
#include "gui/LightWidget.h"
#include "widgets/viewers/CurveViewer.h"
#include "widgets/viewers/PlotDrawers.h"

#include <memory>

namespace Tessik::DataModel::GUIWidgets {

class CGUISurfaceColorMapDrawer : public CColorMapGraphicsBase
{
public:
    // The binding must outlive the drawer.
    explicit CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& binding);
    ~CGUISurfaceColorMapDrawer() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }

    // 0: x left to right, y bottom to top; 1: x bottom to top, y left to right.
    void SetOrientation(int orientation);
    int GetOrientation() const { return m_orientation; }
    double GetXExtraPixels() const;
    double GetYExtraPixels() const;
    // The sampled picture; it only ever grows. Null before the first drawing.
    const Graphics::CDIBBitmap* GetImage() const { return m_image.get(); }

private:
    Controls::ISurfaceViewer& m_binding;
    std::unique_ptr<Graphics::CDIBBitmap> m_image;
    Core::TCommand<CGUISurfaceColorMapDrawer> m_invalidate{this, &CGUISurfaceColorMapDrawer::Invalidate};
    int m_orientation = 0;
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
