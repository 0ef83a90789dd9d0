// A plug-in GUI shown as a hosted plug-in's editor, and the generic editor built on it: a skin connected
// to a hosted plug-in's description, I/O configuration and parameters, for plug-ins without an editor.
#pragma once

#include "plugin-ui/AudioPluginSkinGUI.h"
#include "plugin/AudioPlugin.h"
#include "plugin/PluginGUI.h"
#include "pluginhost/PluginEditor.h"

namespace Tessik::Audio::Plugin {

class CPluginEditor : public virtual IPluginEditor
{
public:
    // Not owned.
    explicit CPluginEditor(IPluginGUI& gui) : m_gui(gui) {}

    bool Open(Win::HWND parent) override;
    void Close() override { m_gui.Close(); }
    bool SetScaleFactor(double scale) override;
    void Idle() override {}
    void GetSize(Core::C2DSize& size) const override { size = m_gui.GetSize(); }
    Core::IEventProvider* GetSizeChangedEvent() override { return m_gui.GetSizeChangedEvent(); }

private:
    IPluginGUI& m_gui;
};

} // namespace Tessik::Audio::Plugin

namespace Tessik::Audio::PluginHost {

class CGenericPluginEditor
{
public:
    CGenericPluginEditor(Plugin::IAudioPlugin* plugin, double scale);
    CGenericPluginEditor(const CGenericPluginEditor&) = delete;
    CGenericPluginEditor& operator=(const CGenericPluginEditor&) = delete;
    ~CGenericPluginEditor();

    // The same plug-in again changes nothing; null disconnects.
    void ConnectPlugin(Plugin::IAudioPlugin* plugin);
    Plugin::IPluginEditor& GetEditor() { return m_editor; }
    void SetSkinPath(const char* path);
    Plugin::CAudioPluginSkinGUI& GetSkinGUI() { return m_gui; }

private:
    Plugin::CAudioPluginSkinGUI m_gui;
    Plugin::CPluginEditor m_editor;
    Plugin::IAudioPlugin* m_plugin = nullptr;
};

} // namespace Tessik::Audio::PluginHost
