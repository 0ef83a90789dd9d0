// A script text run as a command: handed to its user (an action, a trigger, a handler) before the skin's
// scripts are compiled, it does nothing until it receives its compiled script.
#pragma once

#include "core/Command.h"
#include "core/MessageLog.h"
#include "scripting/ASEngine.h"

namespace Tessik::AngelScriptEngine {

class CASCommand : public virtual Core::ICommand
{
public:
    CASCommand(IASScript* script = nullptr, bool owned = false, Core::IMessageLog* log = nullptr)
        : m_script(script), m_owned(owned), m_log(log)
    {
    }
    CASCommand(const CASCommand&) = delete;
    CASCommand& operator=(const CASCommand&) = delete;
    ~CASCommand() override { SetScript(nullptr, false); }

    // A script that the run budget ended does not run again until it is replaced (the skin reloads): a
    // runaway timer or handler would otherwise hold its thread for the whole budget at every call.
    void Execute() override
    {
        if (m_script == nullptr || m_spent)
            return;
        m_script->RunWithinBudget(m_log, "its action is disabled until the skin reloads", m_spent);
    }
    void SetScript(IASScript* script, bool owned)
    {
        if (m_owned && m_script != script)
            delete m_script;
        m_script = script;
        m_owned = owned;
        m_spent = false;
    }
    bool IsSpent() const { return m_spent; }
    bool HasScript() const { return m_script != nullptr; }

private:
    IASScript* m_script;
    bool m_owned;
    Core::IMessageLog* m_log;
    bool m_spent = false;
};

} // namespace Tessik::AngelScriptEngine
