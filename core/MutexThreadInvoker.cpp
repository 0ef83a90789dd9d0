/*
 * Both entry points run the command to completion on the calling thread before returning.
 */
#include "core/MutexThreadInvoker.h"

#include "core/Lock.h"
#include "core/Ownership.h"

namespace Tessik::System {

bool CMutexThreadInvoker::Invoke(Core::ICommand* command, bool destroyAfter)
{
    if (command == nullptr)
        return true;
    // Outlives the guard's scope, so an owned command is deleted only after the lock is released.
    const std::unique_ptr<Core::ICommand> owned = Core::AdoptIfOwned(command, destroyAfter);
    {
        Core::CLockGuard guard(m_lock);
        command->Execute();
    }
    return true;
}

bool CMutexThreadInvoker::InvokeAsync(Core::ICommand* command, bool destroyAfter)
{
    return Invoke(command, destroyAfter);
}

} // namespace Tessik::System
