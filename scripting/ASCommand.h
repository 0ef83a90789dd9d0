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

    void Execute() override
    {
        if (m_script != nullptr)
            m_script->Run(m_log);
    }
    void SetScript(IASScript* script, bool owned)
    {
        if (m_owned && m_script != script)
            delete m_script;
        m_script = script;
        m_owned = owned;
    }
    bool HasScript() const { return m_script != nullptr; }

private:
    IASScript* m_script;
    bool m_owned;
    Core::IMessageLog* m_log;
};

} // namespace Tessik::AngelScriptEngine
