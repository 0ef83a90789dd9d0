// How a skinned control puts its user controls in front of its light widget's own targets: each user
// control passes what it does not consume on to those targets, which fire the widget's events for the skin.
#pragma once

#include "core/TimerProvider.h"
#include "gui/LightWidget.h"
#include "gui/NativeTargets.h"
#include "widgets/ActionControl.h"

namespace Tessik::DataModel::GUIWidgets {

// The widget's own targets, the next targets of its user controls.
GUI::IMouseTarget* NextMouseTarget(GUI::CLightWidget& widget);
GUI::IKeyboardTarget* NextKeyboardTarget(GUI::CLightWidget& widget);
// Makes the light widget's user targets call these controls; to undo, pass the controls' own next targets.
void ChainUserControls(GUI::CLightWidget& widget, GUI::IMouseTarget* mouse, GUI::IKeyboardTarget* keyboard);

// The skin's right-click action of a parameter control (its context menu). With an action bound the
// control leaves the right button to it, run at the release so that a menu opens on a finished click, in
// place of its own right-button reset to the default (Alt-click and 'D' still reset).
class CRightClickAction
{
public:
    Controls::CActionControl& GetBinding() { return m_binding; }
    // At the press: whether the control does its own right-button handling.
    bool Press();
    // At the release: runs the action, or answers whether the press began the control's own handling.
    bool Release();

private:
    Controls::CActionControl m_binding;
    bool m_own = false;
};

// One capture over a burst of wheel steps: begun by the first step, ended by the timer tick that finds no
// step since the tick before (between one and two delays after the last), or with each step when there is
// no delay or no timer service.
class CWheelCapture
{
public:
    static constexpr int kDefaultDelayMs = 200;

    CWheelCapture(Core::ICapture& capture, System::ITimerProvider* timers) : m_capture(capture), m_timers(timers) {}
    // Ends a pending gesture.
    ~CWheelCapture();
    CWheelCapture(const CWheelCapture&) = delete;
    CWheelCapture& operator=(const CWheelCapture&) = delete;

    void SetDelay(int milliseconds) { m_delay = milliseconds; }
    int GetDelay() const { return m_delay; }
    // Around each step's write.
    void BeginStep();
    void EndStep();

private:
    void OnTick();
    void StopTimer();

    Core::ICapture& m_capture;
    System::ITimerProvider* m_timers;
    int m_delay = kDefaultDelayMs;
    Core::ICommand* m_timer = nullptr;
    bool m_idle = false;
};

} // namespace Tessik::DataModel::GUIWidgets
