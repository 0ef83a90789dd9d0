// The colour scale: the legend of the colour maps, a strip of the low-to-high colour range along a
// parameter's display scale, one colour per position, stretched over the drawer's area.
#pragma once

#include "core/Color.h"
#include "core/Command.h"
#include "graphics/2DGraphicsBase.h"
#include "graphics/Bitmap.h"
#include "gui/LightWidget.h"
#include "widgets/ParamViewerConfig.h"
#include "widgets/viewers/HSVColorRange.h"

#include <memory>

namespace Tessik::DataModel::GUIWidgets {

class CColorScaleGraphics : public Graphics::C2DGraphicsBase
{
public:
    // The scale must outlive the drawer.
    explicit CColorScaleGraphics(Controls::IParamViewerConfig& scale);
    ~CColorScaleGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return true; }

    // Both always redraw.
    void SetLowColor(const Core::CColor& color);
    void SetHighColor(const Core::CColor& color);
    // 0 horizontal (position 0 on the left), anything else vertical (position 0 at the bottom).
    void SetOrientation(int orientation);
    int GetOrientation() const { return m_orientation; }
    // The strip's pixels; it only ever grows. Null before the first drawing.
    const Graphics::CDIBBitmap* GetStrip() const { return m_strip.get(); }

private:
    Core::TCommand<CColorScaleGraphics> m_invalidate{this, &CColorScaleGraphics::Invalidate};
    int m_orientation = 0;
    Controls::IParamViewerConfig& m_scale;
    Graphics::CHSVColorRange m_colors;
    std::unique_ptr<Graphics::CDIBBitmap> m_strip;
    double m_opacity = 1.0;
};

class CGUIColorScaleViewer : public GUI::CLightWidget
{
public:
    explicit CGUIColorScaleViewer(const Objects::IConstParamInfo* info = nullptr);
    ~CGUIColorScaleViewer() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    Controls::CParamViewerConfig& GetScale() { return m_scale; }
    CColorScaleGraphics& GetColorScaleGraphics() { return m_graphics; }

private:
    Controls::CParamViewerConfig m_scale;
    CColorScaleGraphics m_graphics;
};

} // namespace Tessik::DataModel::GUIWidgets
