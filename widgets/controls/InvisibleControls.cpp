/*
 * Builds controls that work by mouse and keyboard but draw nothing, by joining the existing
 * bindings and user controls to an empty drawer. Each class connects its drawer in its constructor
 * and disconnects it in its destructor, while that member is alive. The knob and the slider share
 * one class, and a constructor flag picks the mouse control; the slider also listens to the
 * drawer's size to set its drag range.
 */
#include "widgets/controls/InvisibleControls.h"

namespace Tessik::DataModel::GUIWidgets {

CGUIInvisibleParamButton::CGUIInvisibleParamButton(Objects::TICaptureParam* param) : TParamButtonBase(param)
{
    ConnectGraphics();
}

CGUIInvisibleParamButton::~CGUIInvisibleParamButton()
{
    DisconnectGraphics();
}

CGUIInvisibleParamToggleSwitch::CGUIInvisibleParamToggleSwitch(Objects::TICaptureParam* param) : TParamButtonBase(param)
{
    ConnectGraphics();
    // A toggle has just two positions, whatever the parameter offers.
    GetBinding().SetPositionsCount(2);
}

CGUIInvisibleParamToggleSwitch::~CGUIInvisibleParamToggleSwitch()
{
    DisconnectGraphics();
}

CGUIInvisibleActionButton::CGUIInvisibleActionButton(Objects::IConstAction* left, Objects::IConstAction* right)
    : CActionButtonBase(left, right)
{
    ConnectGraphics();
}

CGUIInvisibleActionButton::~CGUIInvisibleActionButton()
{
    DisconnectGraphics();
}

CGUIInvisibleParamKnob::CGUIInvisibleParamKnob(Objects::TICaptureParam* param, System::ITimerProvider* timers)
    : CGUIInvisibleParamKnob(param, timers, false)
{
}

CGUIInvisibleParamKnob::CGUIInvisibleParamKnob(Objects::TICaptureParam* param, System::ITimerProvider* timers,
                                               bool slider)
    : m_binding(param), m_state(*this),
      m_mouse(slider ? std::make_unique<CParamSliderMouseTarget>(NextMouseTarget(*this), *this, m_binding, m_state,
                                                                 nullptr, timers, &m_fineEdit)
                     : std::make_unique<CParamKnobMouseControl>(NextMouseTarget(*this), *this, m_state, m_binding,
                                                                timers, &m_fineEdit)),
      m_keyboard(NextKeyboardTarget(*this), *this, m_binding, &m_fineEdit)
{
    ChainUserControls(*this, m_mouse.get(), &m_keyboard);
    ConnectGraphics();
    SetAutoFocus(true);
    m_mouse->SetHorizontal(true);
}

CGUIInvisibleParamKnob::~CGUIInvisibleParamKnob()
{
    DisconnectGraphics();
    // Takes the controls out of the chain before they are destroyed as members.
    ChainUserControls(*this, m_mouse->GetDelegate(), m_keyboard.GetDelegate());
}

void CGUIInvisibleParamKnob::SetPixelRange(int pixels)
{
    // Mouse and keyboard get the same range, so they are kept on one scale.
    m_mouse->SetPixelRange(pixels);
    m_keyboard.SetPixelRange(pixels);
}

CGUIInvisibleParamLinearSlider::CGUIInvisibleParamLinearSlider(Objects::TICaptureParam* param,
                                                               System::ITimerProvider* timers)
    : CGUIInvisibleParamKnob(param, timers, true)
{
    GetDrawer().GetSizeChangedEvent().AddListener(m_sizeCommand);
}

CGUIInvisibleParamLinearSlider::~CGUIInvisibleParamLinearSlider()
{
    // Must happen here: the drawer belongs to the base and outlives m_sizeCommand.
    GetDrawer().GetSizeChangedEvent().RemoveListener(&m_sizeCommand);
}

void CGUIInvisibleParamLinearSlider::OnSizeChanged()
{
    Core::C2DSize size;
    GetDrawer().GetSize(size);
    // A 200 by 20 widget gets a range of 200 when horizontal and 20 when vertical.
    SetPixelRange(GetMouseControl().IsHorizontal() ? size.width : size.height);
}

} // namespace Tessik::DataModel::GUIWidgets
