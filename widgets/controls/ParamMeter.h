// The image meter: a parameter shown read-only as one frame of a film strip, with a second strip while
// the widget is disabled. Also the read-only parameter binding and the two-valued state that follows the
// widget's enabled state, which the linear meter shares.
#pragma once

#include "gui/LightWidget.h"
#include "widgets/MultiImageDrawer.h"
#include "widgets/ParamControl.h"

namespace Tessik::DataModel::Controls {

// The read-only binding of the meters.
class CParamViewer : public CBaseParamViewer
{
public:
    explicit CParamViewer(Objects::TIConstCaptureParam* param) : CBaseParamViewer(param) {}
    // Binds another parameter (or none); read-only ones too.
    void Connect(Objects::TIConstCaptureParam* param) { SetParam(param); }
};

} // namespace Tessik::DataModel::Controls

namespace Tessik::DataModel::GUIWidgets {

namespace InactiveWidget {
// Doubles as the image slot.
enum EStateValue : std::int32_t
{
    kInactive = 0,
    kActive = 1
};
} // namespace InactiveWidget

class CInactiveWidgetState : public virtual Core::TIConstValue<InactiveWidget::EStateValue>
{
public:
    explicit CInactiveWidgetState(GUI::ILightWidget& widget);
    ~CInactiveWidgetState() override;
    CInactiveWidgetState(const CInactiveWidgetState&) = delete;
    CInactiveWidgetState& operator=(const CInactiveWidgetState&) = delete;

    InactiveWidget::EStateValue GetValue() const override { return m_state.GetValue(); }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_state.GetValueChangedEvent(); }
    void Update();

private:
    Core::TValue<InactiveWidget::EStateValue> m_state;
    Core::TCommand<CInactiveWidgetState> m_updateCommand{this, &CInactiveWidgetState::Update};
    GUI::ILightWidget& m_widget;
};

class CGUIImageParamMeterGraphics : public Graphics::C2DGraphicsBase
{
public:
    CGUIImageParamMeterGraphics(Controls::IParamViewer& position,
                                const Core::TIConstValue<InactiveWidget::EStateValue>& state);
    ~CGUIImageParamMeterGraphics() override;

    // Frames of the strip and positions of the viewer.
    void SetImagesCount(int count, Controls::IParamViewerConfig& config);
    bool SetImage(int slot, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask);
    void SetStripVertical(bool vertical) { m_filmStrip.SetVertical(vertical); }
    const Graphics::CMultiFilmStripDrawer& GetFilmStrip() const { return m_filmStrip; }
    // Takes the film strip's size.
    void UpdateSize();
    void SetSize(const Core::C2DSize& size) override;

    void Draw(Graphics::IDrawSurface& surface) override { m_filmStrip.Draw(surface); }
    bool HitTest(const Core::C2DPoint& point) const override { return m_filmStrip.HitTest(point); }
    bool SetOpacity(double opacity) override { return m_filmStrip.SetOpacity(opacity); }
    bool IsTransparent() const override { return m_filmStrip.IsTransparent(); }
    // The film strip's areas are this drawer's.
    Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() override
    {
        return m_filmStrip.GetRedrawEvent();
    }

private:
    void UpdateFrame();

    Controls::IParamViewer& m_position;
    const Core::TIConstValue<InactiveWidget::EStateValue>& m_state;
    Graphics::CMultiFilmStripDrawer m_filmStrip;
    int m_frames = 2;
    Core::TCommand<CGUIImageParamMeterGraphics> m_updateCommand{this, &CGUIImageParamMeterGraphics::UpdateFrame};
};

class CGUIImageParamMeter : public GUI::CLightWidget
{
public:
    explicit CGUIImageParamMeter(Objects::TICaptureParam* param);
    ~CGUIImageParamMeter() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    Controls::CParamViewer& GetViewer() { return m_viewer; }
    const CInactiveWidgetState& GetInactiveState() const { return m_inactive; }
    CGUIImageParamMeterGraphics& GetMeterGraphics() { return m_graphics; }
    void SetImagesCount(int count) { m_graphics.SetImagesCount(count, m_viewer); }

private:
    Controls::CParamViewer m_viewer;
    CInactiveWidgetState m_inactive;
    CGUIImageParamMeterGraphics m_graphics;
};

} // namespace Tessik::DataModel::GUIWidgets
