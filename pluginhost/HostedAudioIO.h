// The audio I/O window over a copy of the hosted plug-in value's channel map; a changed map is stored as a
// reloaded value, one undo step.
#pragma once

#include "pluginhost/AudioPluginIOWindow.h"
#include "pluginhost/PluginActionObjects.h"
#include "pluginhost/PluginValueEdits.h"

#include <functional>
#include <utility>

namespace Tessik::Audio::PluginHost {

class CHostedAudioIO
{
public:
    // bound and values outlive the window's command.
    CHostedAudioIO(const CPluginActionObjects& bound, CPluginValueEdits& values) : m_bound(bound), m_values(values) {}

    // Does nothing without a hosted-plug-in value.
    void ShowAudioIOWindow();
    // Instead of the window's own loop, for tests: edits the map and answers as the user's OK or Cancel.
    void SetIOWindowRunForTests(std::function<bool(CAudioPluginIOWindow&, const char* title)> run)
    {
        m_ioWindowRun = std::move(run);
    }

private:
    const CPluginActionObjects& m_bound;
    CPluginValueEdits& m_values;
    std::function<bool(CAudioPluginIOWindow&, const char*)> m_ioWindowRun;
};

} // namespace Tessik::Audio::PluginHost
