// An enabled state with its change event, read-only and writable.
#pragma once

#include "core/EventProvider.h"

namespace Tessik::Core {

class IConstEnable
{
public:
    virtual bool IsEnabled() const = 0;
    virtual IEventProvider& GetEnableChangedEvent() = 0;
    virtual ~IConstEnable() = default;
};

class IEnable : public virtual IConstEnable
{
public:
    // Does nothing when the state is unchanged; notifies the change event otherwise.
    virtual void Enable(bool enable) = 0;
};

} // namespace Tessik::Core
