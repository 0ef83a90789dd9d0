/*
 * Gates a command behind an enabled flag and counts direct and background runs together, notifying
 * listeners when the count rises to one or falls back to zero.
 */
#include "datamodel/Action.h"

namespace Tessik::DataModel::Objects {

CActionInfo::CActionInfo(const char* name, const char* comment, const Graphics::I2DGraphics* graphics, bool owned)
    : CObjectInfo(name, comment, nullptr), m_graphics(graphics, owned)
{
}

CAction::CAction(Core::ICommand* command, bool owned) : m_command(command, owned)
{
}

// Members go in reverse order: the enable event, the owned command, the executing event, the description.
CAction::~CAction() = default;

void CAction::Execute()
{
    Core::ICommand* command = m_command.GetObject();
    if (!m_enabled || command == nullptr)
        return;
    if (++m_depth == 1)
        m_executingChangedEvent.Notify();
    command->Execute();
    // A background run begun inside the command outlasts this call: the count goes 0, 1, then 2 at
    // its begin, 1 here without an event, and 0 at its end.
    if (--m_depth == 0)
        m_executingChangedEvent.Notify();
}

void CAction::BeginBackgroundRun()
{
    if (++m_depth == 1)
        m_executingChangedEvent.Notify();
}

void CAction::EndBackgroundRun()
{
    // At zero the test stops before the decrement, so a surplus end fires no event.
    if (m_depth > 0 && --m_depth == 0)
        m_executingChangedEvent.Notify();
}

void CAction::Enable(bool enable)
{
    if (enable == m_enabled)
        return;
    // Stored before the event, so a listener calling IsEnabled reads the new state.
    m_enabled = enable;
    m_enableChangedEvent.Notify();
}

void CAction::Disconnect()
{
    m_command.Reset();
}

void CAction::SetCommand(Core::ICommand* command, bool owned)
{
    m_command.Set(command, owned);
}

} // namespace Tessik::DataModel::Objects
