// The counted holder through which a hosted plug-in is shared by a property value, its copies, the audio
// thread and the editor. The last release deletes the plug-in, after switching its processing off: plug-in
// formats forbid closing a plug-in that still processes.
#pragma once

#include "core/RefCountItem.h"
#include "plugin/AudioPlugin.h"

#include <memory>

namespace Tessik::Audio::PluginHost {

class CHostedPlugin
{
public:
    // Takes ownership; null allowed.
    explicit CHostedPlugin(Plugin::IAudioPlugin* plugin) : m_plugin(plugin) {}
    CHostedPlugin(const CHostedPlugin&) = delete;
    CHostedPlugin& operator=(const CHostedPlugin&) = delete;
    ~CHostedPlugin()
    {
        if (m_plugin != nullptr)
            if (Plugin::IAudioProcessor* processor = m_plugin->GetAudioProcessor())
                processor->StopProcessing();
    }

    Plugin::IAudioPlugin* Get() const { return m_plugin.get(); }

private:
    std::unique_ptr<Plugin::IAudioPlugin> m_plugin;
};

} // namespace Tessik::Audio::PluginHost

template <>
struct Tessik::Core::TRefCountItemAccess<Tessik::Audio::Plugin::IAudioPlugin*, Tessik::Audio::PluginHost::CHostedPlugin>
{
    static Tessik::Audio::Plugin::IAudioPlugin* Get(Tessik::Audio::PluginHost::CHostedPlugin& hosted)
    {
        return hosted.Get();
    }
};

namespace Tessik::Audio::PluginHost {

using IPluginRef = Core::IRefCountItem<Plugin::IAudioPlugin*>;

// Starts with one reference, held by its creator.
class CPluginHolder : public Core::MTRefCountItem<Plugin::IAudioPlugin*, CHostedPlugin>
{
public:
    explicit CPluginHolder(Plugin::IAudioPlugin* plugin) : MTRefCountItem(new CHostedPlugin(plugin)) {}

    Plugin::IAudioPlugin* GetPlugin() const { return GetObject()->Get(); }
};

} // namespace Tessik::Audio::PluginHost
