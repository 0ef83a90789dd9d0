#include "widgets/ActionControl.h"

namespace Tessik::DataModel::Controls {

CActionControl::CActionControl(Objects::IConstAction* action)
{
    Connect(action);
}

CActionControl::~CActionControl()
{
    Connect(nullptr);
}

void CActionControl::Connect(Objects::IConstAction* action)
{
    const bool wasEnabled = IsEnabled();
    if (m_action != nullptr) {
        m_action->GetEnableChangedEvent().RemoveListener(&m_enableCommand);
        m_action->GetInfo().GetInfoChangedEvent().RemoveListener(&m_infoCommand);
    }
    m_action = action;
    if (m_action == nullptr)
        return;
    m_action->GetEnableChangedEvent().AddListener(m_enableCommand);
    m_action->GetInfo().GetInfoChangedEvent().AddListener(m_infoCommand);
    m_actionChanged.Notify();
    if (IsEnabled() != wasEnabled)
        m_enableChanged.Notify();
    m_infoChanged.Notify();
}

} // namespace Tessik::DataModel::Controls
