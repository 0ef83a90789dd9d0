// Runs commands on the thread that owns the invoker. With destroyAfter the invoker deletes a command it
// accepted once it has run (or released it); a command it refuses (result false) stays with the caller.
#pragma once

#include "core/Command.h"

namespace Tessik::System {

class IThreadInvoker
{
public:
    // Runs the command at once on the owner thread, otherwise waits until the owner thread has run it.
    virtual bool Invoke(Core::ICommand* command, bool destroyAfter) = 0;
    // Hands the command over and returns.
    virtual bool InvokeAsync(Core::ICommand* command, bool destroyAfter) = 0;
    virtual bool IsInvokerThread() const = 0;
    virtual ~IThreadInvoker() = default;
};

} // namespace Tessik::System
