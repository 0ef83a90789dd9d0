/*
 * Recomputes the state from scratch whenever the light widget reports a change or the pushed flag
 * flips, so a value written through SetValue lasts only until the next Update.
 */
#include "widgets/PushableWidgetState.h"

namespace Tessik::DataModel::GUIWidgets {

using namespace PushableWidget;

CPushableWidgetState::CPushableWidgetState(GUI::ILightWidget& widget) : m_widget(widget)
{
    m_state.SetValue(kNormal);
    m_widget.GetWidgetState().GetValueChangedEvent().AddListener(m_updateCommand);
    Update();
}

CPushableWidgetState::~CPushableWidgetState()
{
    // The widget must outlive this object, which unsubscribes from it here.
    m_widget.GetWidgetState().GetValueChangedEvent().RemoveListener(&m_updateCommand);
}

bool CPushableWidgetState::Update()
{
    EStateValue state = kNormal;
    if (!m_widget.IsEnabled())
        state = kDisabled;
    else if (m_pushed)
        state = kPushed;
    else if (m_widget.IsMouseOver())
        state = kMouseOver;
    else if (m_widget.HasFocus())
        state = kFocused;
    m_state.SetValue(state);
    return true;
}

void CPushableWidgetState::SetPushed(bool pushed)
{
    if (pushed == m_pushed)
        return;
    m_pushed = pushed;
    Update();
    // Sent after Update, so listeners find the state already matching the flag.
    m_pushedChanged.Notify();
}

} // namespace Tessik::DataModel::GUIWidgets
