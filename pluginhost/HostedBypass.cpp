/*
 * Keeps a bypass parameter and the hosted processor's own bypass state in step, in both
 * directions. A changed parameter goes straight to the processor; a change in the processor comes
 * back through its event or, if it offers none, through a timer. OnPluginGoing has to get the same
 * processor as OnPluginConnected, so that the listener leaves the event it was added to.
 */
#include "pluginhost/HostedBypass.h"

#include "core/TimerProvider.h"
#include "pluginhost/PluginPresetActions.h"

#include <memory>
#include <utility>

namespace Tessik::Audio::PluginHost {

namespace {

constexpr int kBypassPollMs = 100;

} // namespace

void CHostedBypass::Listen()
{
    if (m_bound.bypassParam != nullptr)
        m_bound.bypassParam->GetValueChangedEvent().AddListener(m_onBypassParamChanged);
}

void CHostedBypass::StopListening()
{
    if (m_bound.bypassParam != nullptr)
        m_bound.bypassParam->GetValueChangedEvent().RemoveListener(&m_onBypassParamChanged);
}

void CHostedBypass::OnPluginConnected(Plugin::IAudioProcessor* processor)
{
    // On connection the processor wins: the parameter takes over its state, not the other way
    // round.
    if (m_bound.bypassParam != nullptr && m_bound.IsAlive() && processor != nullptr)
        SetWithinCapture(*m_bound.bypassParam, processor->IsBypassed() ? 1 : 0);
    if (processor != nullptr && processor->GetBypassChangedEvent() != nullptr)
        processor->GetBypassChangedEvent()->AddListener(m_onProcessorBypassChanged);
    else
        StartBypassPoll();
}

void CHostedBypass::OnPluginGoing(Plugin::IAudioProcessor* processor)
{
    if (processor != nullptr && processor->GetBypassChangedEvent() != nullptr)
        processor->GetBypassChangedEvent()->RemoveListener(&m_onProcessorBypassChanged);
    StopBypassPoll();
}

void CHostedBypass::OnNoPlugin()
{
    // A parameter already at 0 is not written again.
    if (m_bound.bypassParam != nullptr && m_bound.IsAlive() && m_bound.bypassParam->GetValue() != 0)
        SetWithinCapture(*m_bound.bypassParam, 0);
}

void CHostedBypass::OnBypassParamChanged()
{
    Plugin::IAudioPlugin* plugin = m_bound.HostedPlugin();
    if (m_bound.bypassParam != nullptr && plugin != nullptr && plugin->GetAudioProcessor() != nullptr)
        plugin->GetAudioProcessor()->SetBypass(m_bound.bypassParam->GetValue() != 0);
}

void CHostedBypass::OnProcessorBypassChanged()
{
    // No value travels with the call: ApplyProcessorBypass asks the processor when it runs and
    // checks the plug-in again, so a late run writes the current state or nothing.
    m_poster.Run(m_bound.invoker, [](CHostedBypass& bypass) { bypass.ApplyProcessorBypass(); });
}

void CHostedBypass::ApplyProcessorBypass()
{
    Plugin::IAudioPlugin* plugin = m_bound.HostedPlugin();
    if (m_bound.bypassParam != nullptr && m_bound.IsAlive() && plugin != nullptr &&
        plugin->GetAudioProcessor() != nullptr)
        SetWithinCapture(*m_bound.bypassParam, plugin->GetAudioProcessor()->IsBypassed() ? 1 : 0);
}

void CHostedBypass::ToggleBypass()
{
    Plugin::IAudioPlugin* plugin = LoadedPlugin(m_bound.constPluginProperty);
    Plugin::IAudioProcessor* processor = plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
    if (processor == nullptr)
        return;
    // The processor's state decides, not the parameter's. It is switched first, so the parameter's
    // listener then only repeats the value it already has.
    const bool bypassed = !processor->IsBypassed();
    processor->SetBypass(bypassed);
    if (m_bound.bypassParam != nullptr)
        m_bound.bypassParam->SetValue(bypassed ? 1.0 : 0.0);
}

void CHostedBypass::StartBypassPoll()
{
    // Without a parameter there is nothing to update, and a poll already running must not be
    // joined by a second one.
    if (m_bound.parentWidget == nullptr || m_bound.bypassParam == nullptr || m_bypassPoll != nullptr)
        return;
    auto poll = std::make_unique<Core::TCommand<CHostedBypass>>(this, &CHostedBypass::PollProcessorBypass);
    // The timer owns the command it starts with.
    if (m_bound.parentWidget->GetTimerProvider().StartTimer(kBypassPollMs, poll.get()))
        m_bypassPoll = poll.release();
}

void CHostedBypass::StopBypassPoll()
{
    // The member is cleared as the command is handed over, so no pointer to a stopped poll remains
    // and a new one can start.
    if (m_bypassPoll != nullptr && m_bound.parentWidget != nullptr)
        m_bound.parentWidget->GetTimerProvider().StopTimer(std::exchange(m_bypassPoll, nullptr), true);
}

void CHostedBypass::PollProcessorBypass()
{
    Plugin::IAudioPlugin* plugin = m_bound.HostedPlugin();
    Plugin::IAudioProcessor* processor = plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
    if (m_bound.bypassParam != nullptr && processor != nullptr)
        m_bound.bypassParam->SetValue(processor->IsBypassed() ? 1.0 : 0.0);
}

} // namespace Tessik::Audio::PluginHost
