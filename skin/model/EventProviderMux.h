// An event that fires whenever either of two source events fires, in the order they fire.
#pragma once

#include "core/Command.h"
#include "core/EventProvider.h"

namespace Tessik::CoreUtilities {

class CEventProviderMux : public Core::CEventProvider
{
public:
    // Neither source is owned; both must outlive the mux.
    CEventProviderMux(Core::IEventProvider& first, Core::IEventProvider& second);
    CEventProviderMux(const CEventProviderMux&) = delete;
    CEventProviderMux& operator=(const CEventProviderMux&) = delete;
    // Leaves both sources.
    ~CEventProviderMux() override;

private:
    void Relay() { Notify(); }

    Core::TCommand<CEventProviderMux> m_relay;
    Core::IEventProvider& m_first;
    Core::IEventProvider& m_second;
};

} // namespace Tessik::CoreUtilities
