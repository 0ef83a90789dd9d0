// What the skin model needs of a skin collection beyond the data-model collection interfaces: the event
// by which a change of its number of items reaches the model's saved state.
#pragma once

#include "core/EventProvider.h"

namespace Tessik::AppEngine {

class ICollectionChangedEventProvider
{
public:
    // Fired after every change of the number of items.
    virtual Core::IEventProvider& GetChangedEvent() const = 0;
    virtual ~ICollectionChangedEventProvider() = default;
};

} // namespace Tessik::AppEngine
