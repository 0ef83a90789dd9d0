// The binding of a button-like widget to a model action: the widget's enabled state follows the action's,
// the widget learns when the action or its description changes, and its pressed state is a capture of its
// own that never reaches the action.
#pragma once

#include "core/Command.h"
#include "core/Enable.h"
#include "datamodel/Action.h"
#include "datamodel/Capture.h"
#include "datamodel/Connect.h"

namespace Tessik::DataModel::Controls {

class CActionControl : public Core::CCapture,
                       public virtual Core::TIConnect<Objects::IConstAction>,
                       public virtual Core::IConstEnable,
                       public virtual Core::IDisconnect
{
public:
    explicit CActionControl(Objects::IConstAction* action = nullptr);
    ~CActionControl() override;

    // Fires action changed, enable changed when the enabled state differs from before, then info changed;
    // connecting nothing to a control without an action fires nothing.
    void Connect(Objects::IConstAction* action) override;
    void Disconnect() override { Connect(nullptr); }
    Objects::IConstAction* GetAction() const { return m_action; }
    // Runs the action; nothing without one.
    void Execute()
    {
        if (m_action != nullptr)
            m_action->Execute();
    }

    // False without an action.
    bool IsEnabled() const override { return m_action != nullptr && m_action->IsEnabled(); }
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enableChanged; }
    Core::IEventProvider& GetActionChangedEvent() { return m_actionChanged; }
    Core::IEventProvider& GetInfoChangedEvent() { return m_infoChanged; }

private:
    // Leaves the action without notifying: the destructor's part of a disconnection.
    void Release();
    void OnEnableChanged() { m_enableChanged.Notify(); }
    void OnInfoChanged() { m_infoChanged.Notify(); }

    Core::TCommand<CActionControl> m_enableCommand{this, &CActionControl::OnEnableChanged};
    Core::TCommand<CActionControl> m_infoCommand{this, &CActionControl::OnInfoChanged};
    Objects::IConstAction* m_action = nullptr;
    Core::CEventProvider m_actionChanged;
    Core::CEventProvider m_enableChanged;
    Core::CEventProvider m_infoChanged;
};

} // namespace Tessik::DataModel::Controls
