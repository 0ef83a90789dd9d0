// Periodic timers identified by their command pointer: a command has at most one timer, started again
// with a new period; stopping honours destroyCommand also for a command without a timer.
#pragma once

#include "core/Command.h"

namespace Tessik::System {

class ITimerProvider
{
public:
    virtual bool StartTimer(int periodMs, Core::ICommand* command) = 0;
    virtual void StopTimer(Core::ICommand* command, bool destroyCommand) = 0;
    virtual ~ITimerProvider() = default;
};

} // namespace Tessik::System
