// A script text run as a command: handed to its user (an action, a trigger, a handler) before the skin's
// scripts are compiled, it does nothing until it receives its compiled script.
#pragma once

#include "core/Command.h"
#include "core/MessageLog.h"
#include "scripting/ASEngine.h"

#include <memory>

namespace Tessik::AngelScriptEngine {

class CASCommand : public virtual Core::ICommand
{
public:
    // The script the command runs. Whoever fills it later (the skin's compilation) holds it weakly, so a
    // command its owner frees first is simply left out.
    class CSlot
    {
    public:
        CSlot(const CSlot&) = delete;
        CSlot& operator=(const CSlot&) = delete;
        CSlot() = default;
        ~CSlot() = default;
        // Setting the script the slot keeps again, not owned, hands it back to the caller.
        void Set(IASScript* script, bool owned)
        {
            if (m_owned.get() != script)
                m_owned.reset(owned ? script : nullptr);
            else if (!owned)
                static_cast<void>(m_owned.release());
            m_script = script;
            spent = false;
        }
        IASScript* Get() const { return m_script; }
        // Set when the run budget ended the script; a new script clears it.
        bool spent = false;

    private:
        IASScript* m_script = nullptr;
        std::unique_ptr<IASScript> m_owned;
    };

    CASCommand(IASScript* script = nullptr, bool owned = false, Core::IMessageLog* log = nullptr)
        : m_slot(std::make_shared<CSlot>()), m_log(log)
    {
        m_slot->Set(script, owned);
    }
    CASCommand(const CASCommand&) = delete;
    CASCommand& operator=(const CASCommand&) = delete;

    // A script that the run budget ended does not run again until it is replaced (the skin reloads): a
    // runaway timer or handler would otherwise hold its thread for the whole budget at every call.
    void Execute() override
    {
        IASScript* script = m_slot->Get();
        if (script == nullptr || m_slot->spent)
            return;
        script->RunWithinBudget(m_log, "its action is disabled until the skin reloads", m_slot->spent);
    }
    void SetScript(IASScript* script, bool owned) { m_slot->Set(script, owned); }
    bool IsSpent() const { return m_slot->spent; }
    bool HasScript() const { return m_slot->Get() != nullptr; }
    std::weak_ptr<CSlot> GetSlot() const { return m_slot; }

private:
    std::shared_ptr<CSlot> m_slot;
    Core::IMessageLog* m_log;
};

} // namespace Tessik::AngelScriptEngine
