/*
 * Puts user controls ahead of a light widget's own targets and gives them two helpers, for the
 * right button and for wheel steps. A control has to fetch its next targets before chaining,
 * because chaining replaces the delegates they are read from. Press decides what Release does, and
 * BeginStep decides whether EndStep or a later tick ends the capture, so each pair must run in
 * that order.
 */
#include "widgets/controls/UserControls.h"

namespace Tessik::DataModel::GUIWidgets {

GUI::IMouseTarget* NextMouseTarget(GUI::CLightWidget& widget)
{
    // The qualified call bypasses any override in a derived control.
    return widget.GUI::CLightWidget::GetUserMouseTarget().GetDelegate();
}

GUI::IKeyboardTarget* NextKeyboardTarget(GUI::CLightWidget& widget)
{
    return widget.GUI::CLightWidget::GetUserKeyboardTarget().GetDelegate();
}

void ChainUserControls(GUI::CLightWidget& widget, GUI::IMouseTarget* mouse, GUI::IKeyboardTarget* keyboard)
{
    widget.GUI::CLightWidget::GetUserMouseTarget().SetDelegate(mouse);
    widget.GUI::CLightWidget::GetUserKeyboardTarget().SetDelegate(keyboard);
}

bool CRightClickAction::Press()
{
    // Decided once here, so a binding changed before the release does not split the gesture.
    m_own = m_binding.GetAction() == nullptr;
    return m_own;
}

bool CRightClickAction::Release()
{
    const bool own = m_own;
    m_own = false;
    if (!own)
        m_binding.Execute();
    return own;
}

CWheelCapture::~CWheelCapture()
{
    if (m_timer != nullptr) {
        StopTimer();
        m_capture.EndCapture();
    }
}

void CWheelCapture::BeginStep()
{
    m_capture.BeginCapture();
    if (m_delay != 0 && m_timers != nullptr && m_timer == nullptr) {
        auto timer = std::make_unique<Core::TCommand<CWheelCapture>>(this, &CWheelCapture::OnTick);
        // A started timer is the provider's to destroy when it stops.
        if (m_timers->StartTimer(m_delay, timer.get()))
            m_timer = timer.release();
        m_idle = true;
    } else {
        m_idle = false;
    }
}

void CWheelCapture::EndStep()
{
    if (m_timer == nullptr)
        m_capture.EndCapture();
}

void CWheelCapture::StopTimer()
{
    // Without a provider no timer was ever started.
    if (m_timers != nullptr)
        m_timers->StopTimer(m_timer, true);
    m_timer = nullptr;
}

void CWheelCapture::OnTick()
{
    if (m_idle && m_timer != nullptr) {
        StopTimer();
        m_capture.EndCapture();
    }
    // A step before the next tick clears this again and so prolongs the capture.
    m_idle = true;
}

} // namespace Tessik::DataModel::GUIWidgets
