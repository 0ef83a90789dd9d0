// The bypass of a hosted plug-in kept in step with the skin's bypass parameter both ways: the parameter
// sets the plug-in's bypass, and the plug-in's own changes reach the parameter on the model thread, or
// through a poll for plug-ins that do not report them.
#pragma once

#include "core/Command.h"
#include "plugin/AudioPlugin.h"
#include "pluginhost/ModelEdits.h"
#include "pluginhost/PluginActionObjects.h"

namespace Tessik::Audio::PluginHost {

class CHostedBypass
{
public:
    // bound outlives the bypass.
    explicit CHostedBypass(const CPluginActionObjects& bound) : m_bound(bound) {}
    CHostedBypass(const CHostedBypass&) = delete;
    CHostedBypass& operator=(const CHostedBypass&) = delete;
    ~CHostedBypass() { StopBypassPoll(); }

    // Follows the bound bypass parameter.
    void Listen();
    void StopListening();
    // A plug-in came (processor may be null): the parameter takes its bypass state and follows it.
    void OnPluginConnected(Plugin::IAudioProcessor* processor);
    void OnPluginGoing(Plugin::IAudioProcessor* processor);
    // Without a plug-in nothing is bypassed.
    void OnNoPlugin();
    void ToggleBypass();
    bool IsBypassPolling() const { return m_bypassPoll != nullptr; }
    // Queued hand-overs do nothing from now on.
    void Forget() { m_poster.Forget(); }

private:
    void OnBypassParamChanged();
    void OnProcessorBypassChanged();
    void ApplyProcessorBypass();
    void PollProcessorBypass();
    void StartBypassPoll();
    void StopBypassPoll();

    const CPluginActionObjects& m_bound;
    // Copies the plug-in's own bypass state into the bypass parameter while its processor reports no change.
    Core::ICommand* m_bypassPoll = nullptr;
    Core::TCommand<CHostedBypass> m_onBypassParamChanged{this, &CHostedBypass::OnBypassParamChanged};
    Core::TCommand<CHostedBypass> m_onProcessorBypassChanged{this, &CHostedBypass::OnProcessorBypassChanged};
    TModelThreadPoster<CHostedBypass> m_poster{this};
};

} // namespace Tessik::Audio::PluginHost
