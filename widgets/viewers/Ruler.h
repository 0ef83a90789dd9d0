// The ruler: a parameter's value texts at evenly spaced display positions along a horizontal or vertical
// axis, through the same value-to-position mapping as the plot it labels. Text only: no ticks, no line.
#pragma once

#include "core/Color.h"
#include "core/Command.h"
#include "datamodel/CaptureParam.h"
#include "graphics/TextDrawer.h"
#include "gui/LightWidget.h"
#include "widgets/ParamTextViewer.h"
#include "widgets/ParamViewerConfig.h"

namespace Tessik::DataModel::GUIWidgets {

class CGUIRulerGraphics : public Graphics::C2DGraphicsBase
{
public:
    // The scale must outlive the drawer.
    explicit CGUIRulerGraphics(Controls::IParamViewerConfig& scale);
    ~CGUIRulerGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool IsTransparent() const override { return true; }

    // 0 horizontal (labels along x), 1 vertical (labels along y, position 0 at the bottom).
    void SetOrientation(int orientation);
    int GetOrientation() const { return m_orientation; }
    // Pixels kept free at both ends of the axis.
    void SetMargin(int margin);
    int GetMargin() const { return m_margin; }
    // True centres each label on its position; false starts it there (left or top edge).
    void SetCenterLabels(bool center);
    bool GetCenterLabels() const { return m_centerLabels; }
    void SetTextColor(const Core::CColor& color);
    // Always redraws.
    void SetFont(const Graphics::IFont& font);
    const Graphics::IFont& GetFont() const { return m_textDrawer.GetFont(); }
    // Makes the drawer as tall as one label.
    void FitHeightToText();

    // The skin's text template and value format go to the viewer, its text layout to the drawer.
    Controls::CParamTextViewer& GetLabelTextViewer() { return m_labelText; }
    Graphics::CTextDrawer& GetTextDrawer() { return m_textDrawer; }

private:
    void DrawLabel(Graphics::IDrawSurface& surface, double position, double span, int& lift, bool first);

    int m_orientation = 0;
    Controls::IParamViewerConfig& m_scale;
    Objects::CCaptureParam m_label;
    int m_margin = 0;
    bool m_centerLabels = true;
    Controls::CParamTextViewer m_labelText{&m_label};
    Graphics::CTextDrawer m_textDrawer{m_labelText, false};
    Core::TCommand<CGUIRulerGraphics> m_invalidate{this, &CGUIRulerGraphics::Invalidate};
};

// The ruler with a scale of its own.
class CGUIRuler : public GUI::CLightWidget
{
public:
    explicit CGUIRuler(const Objects::IConstParamInfo* info = nullptr);
    ~CGUIRuler() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    Controls::CParamViewerConfig& GetScale() { return m_scale; }
    CGUIRulerGraphics& GetRulerGraphics() { return m_graphics; }

private:
    Controls::CParamViewerConfig m_scale;
    CGUIRulerGraphics m_graphics;
};

} // namespace Tessik::DataModel::GUIWidgets
