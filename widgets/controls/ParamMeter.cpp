/*
 * Maps a parameter's position and the widget's enabled state to one picture of a two-strip film
 * drawer. Changes arrive by events: the widget state updates the two-valued state, and that state
 * or the viewer's position then triggers a fresh choice of frame and strip. The widget owns all
 * three parts and builds them in that order, since the graphics keep references to the other two.
 */
#include "widgets/controls/ParamMeter.h"

namespace Tessik::DataModel::GUIWidgets {

CInactiveWidgetState::CInactiveWidgetState(GUI::ILightWidget& widget) : m_widget(widget)
{
    m_state.SetValue(InactiveWidget::kActive);
    m_widget.GetWidgetState().GetValueChangedEvent().AddListener(m_updateCommand);
    Update();
}

CInactiveWidgetState::~CInactiveWidgetState()
{
    m_widget.GetWidgetState().GetValueChangedEvent().RemoveListener(&m_updateCommand);
}

void CInactiveWidgetState::Update()
{
    m_state.SetValue(m_widget.IsEnabled() ? InactiveWidget::kActive : InactiveWidget::kInactive);
}

CGUIImageParamMeterGraphics::CGUIImageParamMeterGraphics(Controls::IParamViewer& position,
                                                         const Core::TIConstValue<InactiveWidget::EStateValue>& state)
    : m_position(position), m_state(state)
{
    m_filmStrip.SetCount(2);
    m_position.GetPositionChangedEvent().AddListener(m_updateCommand);
    m_state.GetValueChangedEvent().AddListener(m_updateCommand);
    UpdateFrame();
}

CGUIImageParamMeterGraphics::~CGUIImageParamMeterGraphics()
{
    m_state.GetValueChangedEvent().RemoveListener(&m_updateCommand);
    m_position.GetPositionChangedEvent().RemoveListener(&m_updateCommand);
}

void CGUIImageParamMeterGraphics::SetImagesCount(int count, Controls::IParamViewerConfig& config)
{
    // At least one frame is kept, so the factor in UpdateFrame is never negative; with one frame
    // it is zero and frame 0 shows at every position.
    m_frames = count < 1 ? 1 : count;
    m_filmStrip.SetFramesCount(m_frames);
    config.SetPositionsCount(count);
    UpdateFrame();
}

bool CGUIImageParamMeterGraphics::SetImage(int slot, Graphics::ISharedImageResource* image,
                                           Graphics::ISharedImageResource* mask)
{
    const bool stored = m_filmStrip.SetImage(slot, image, mask);
    // The strip must measure its images before UpdateSize copies that size to this drawer.
    m_filmStrip.UpdateSize();
    UpdateSize();
    m_filmStrip.Invalidate();
    return stored;
}

void CGUIImageParamMeterGraphics::UpdateSize()
{
    Core::C2DSize size;
    SetSize(m_filmStrip.GetSize(size));
}

void CGUIImageParamMeterGraphics::SetSize(const Core::C2DSize& size)
{
    C2DGraphicsBase::SetSize(size);
    m_filmStrip.SetSize(size);
}

void CGUIImageParamMeterGraphics::UpdateFrame()
{
    // Rounds to the nearest frame: with 5 frames, position 0.7 gives 2.8 + 0.5 and so frame 3,
    // while 0.6 gives 2.9 and so frame 2.
    m_filmStrip.SetFrameIndex(static_cast<int>(m_position.GetPosition() * (m_frames - 1) + 0.5));
    m_filmStrip.SetImageIndex(m_state.GetValue());
}

CGUIImageParamMeter::CGUIImageParamMeter(Objects::TICaptureParam* param)
    : m_viewer(param), m_inactive(*this), m_graphics(m_viewer, m_inactive)
{
    ConnectGraphics();
    SetMouseSensitive(false);
    SetImagesCount(2);
}

CGUIImageParamMeter::~CGUIImageParamMeter()
{
    DisconnectGraphics();
}

} // namespace Tessik::DataModel::GUIWidgets
