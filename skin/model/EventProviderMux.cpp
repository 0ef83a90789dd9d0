/*
 * Subscribes one relay command to both source events and turns each of their notifications into
 * one of its own until destruction unsubscribes it.
 */
#include "skin/model/EventProviderMux.h"

namespace Tessik::CoreUtilities {

CEventProviderMux::CEventProviderMux(Core::IEventProvider& first, Core::IEventProvider& second)
    : m_relay(this, &CEventProviderMux::Relay), m_first(first), m_second(second)
{
    m_first.AddListener(m_relay);
    m_second.AddListener(m_relay);
}

CEventProviderMux::~CEventProviderMux()
{
    m_first.RemoveListener(&m_relay);
    m_second.RemoveListener(&m_relay);
}

} // namespace Tessik::CoreUtilities
