/*
 * Shows a plug-in GUI as an editor, and fills a generic skin from what a hosted plug-in offers.
 * The constructor marks the skin as generic and sets its scale before ConnectPlugin gives it a
 * plug-in. The stored plug-in pointer serves only to recognise a repeated call.
 */
#include "pluginhost/GenericPluginEditor.h"

#include "dsp/IOConfiguration.h"
#include "plugin-ui/AudioPluginSkinGUISkinChoice.h"
#include "plugin/GUIConnections.h"

namespace Tessik::Audio::Plugin {

bool CPluginEditor::Open(Win::HWND parent)
{
    const bool opened = m_gui.Open(parent);
    m_gui.Show(true);
    return opened;
}

bool CPluginEditor::SetScaleFactor(double scale)
{
    // The skin lays itself out again at the new scale.
    return m_gui.SetScaleFactor(scale);
}

} // namespace Tessik::Audio::Plugin

namespace Tessik::Audio::PluginHost {

CGenericPluginEditor::CGenericPluginEditor(Plugin::IAudioPlugin* plugin, double scale) : m_editor(m_gui)
{
    m_gui.GetSkinChoice().SetGenericEditor(true);
    m_gui.SetScaleFactor(scale);
    ConnectPlugin(plugin);
}

CGenericPluginEditor::~CGenericPluginEditor()
{
    m_gui.Connect(nullptr);
}

void CGenericPluginEditor::SetSkinPath(const char* path)
{
    m_gui.GetSkinChoice().SetSkinForPreset(path);
}

void CGenericPluginEditor::ConnectPlugin(Plugin::IAudioPlugin* plugin)
{
    if (plugin == m_plugin)
        return;
    m_plugin = plugin;
    if (plugin == nullptr) {
        m_gui.Connect(nullptr);
        return;
    }
    // The skin takes what it needs during the call.
    Plugin::CGUIConnections connections;
    connections.productInfo = plugin->GetProductInfo();
    // Without a processor both fields keep their defaults and the skin gets the product
    // information alone. The cast likewise yields null for a configuration that is not an
    // IProcessInfo.
    if (Plugin::IAudioProcessor* processor = plugin->GetAudioProcessor()) {
        connections.ioConfigurations = dynamic_cast<const DSP::IProcessInfo*>(processor->GetDefaultIOConfiguration());
        connections.inputParams = processor->GetParameters();
    }
    m_gui.Connect(&connections);
}

} // namespace Tessik::Audio::PluginHost
