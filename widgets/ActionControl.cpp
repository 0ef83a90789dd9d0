/*
 * Moves a control's two listeners from one action to another and tells the widget what changed.
 * Connect does its notifying after the switch, so a listener that queries the control sees the new
 * action; the destructor only unsubscribes.
 */
#include "widgets/ActionControl.h"

namespace Tessik::DataModel::Controls {

CActionControl::CActionControl(Objects::IConstAction* action)
{
    Connect(action);
}

CActionControl::~CActionControl()
{
    Release();
}

void CActionControl::Release()
{
    if (m_action != nullptr) {
        m_action->GetEnableChangedEvent().RemoveListener(&m_enableCommand);
        m_action->GetInfo().GetInfoChangedEvent().RemoveListener(&m_infoCommand);
    }
    m_action = nullptr;
}

void CActionControl::Connect(Objects::IConstAction* action)
{
    // Both are read before Release clears m_action, which would make them false whatever the old
    // action was.
    const bool wasEnabled = IsEnabled();
    const bool hadAction = m_action != nullptr;
    Release();
    m_action = action;
    if (m_action != nullptr) {
        m_action->GetEnableChangedEvent().AddListener(m_enableCommand);
        m_action->GetInfo().GetInfoChangedEvent().AddListener(m_infoCommand);
    } else if (!hadAction) {
        return;
    }
    // A widget learns of a disconnection too: its button would otherwise stay enabled for an action gone.
    m_actionChanged.Notify();
    if (IsEnabled() != wasEnabled)
        m_enableChanged.Notify();
    m_infoChanged.Notify();
}

} // namespace Tessik::DataModel::Controls
