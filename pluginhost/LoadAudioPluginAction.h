// The skin action that stands for one hosted audio plug-in: it binds the model objects that hold and
// describe the plug-in (the hosted-plug-in property, its name, bypass, loaded and error parameters, the
// parameter mapping and MIDI routing properties, undo tracking), shows the plug-in menu and keeps the objects
// in step with the plug-in the property holds. Gestures on the hosted plug-in's own parameters reach the host
// through the host change command; hosted parameters map onto skin controls and can be learned. The action is
// a facade over one part for each of these jobs (the held instance, editor window, bypass, undo tracking,
// parameter mapping, MIDI routing, value edits, replacing the plug-in, the clipboard, name and colour, module,
// preset and object files, the audio I/O window), which it binds, unbinds and releases together.
#pragma once

#include "actions/CopyPasteActions.h"
#include "actions/DirectoryMenu.h"
#include "actions/ObjectFileActions.h"
#include "core/CharString.h"
#include "core/Clipboard.h"
#include "core/Command.h"
#include "core/CriticalSection.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/NamedObjectsFactory.h"
#include "gui/Menu.h"
#include "gui/Widget.h"
#include "plugin/CustomPropertyConnection.h"
#include "plugin/PluginHolder.h"
#include "pluginhost/AudioPluginIOWindow.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/GenericPluginEditor.h"
#include "pluginhost/HostedAudioIO.h"
#include "pluginhost/HostedBypass.h"
#include "pluginhost/HostedChangeTracker.h"
#include "pluginhost/HostedEditor.h"
#include "pluginhost/HostedMIDIRouting.h"
#include "pluginhost/HostedParameterMapping.h"
#include "pluginhost/HostedPresetFiles.h"
#include "pluginhost/ImpulseCaptureAction.h"
#include "pluginhost/ParameterListener.h"
#include "pluginhost/ParamsMappingTable.h"
#include "pluginhost/PluginActionObjects.h"
#include "pluginhost/PluginActionSettings.h"
#include "pluginhost/PluginEditorWindow.h"
#include "pluginhost/PluginModuleFiles.h"
#include "pluginhost/PluginObjectFiles.h"
#include "pluginhost/PluginValueEdits.h"
#include "skin/model/CustomAction.h"
#include "widgets/FineEditDialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::AppEngine {
class CSkinModelFactory;
}

namespace Tessik::Audio::PluginHost {

class CHostedInstance;
class CHostedPluginClipboard;
class CPluginMenu;
class CPluginNameAndColor;
class CPluginReplacement;

class CLoadAudioPluginAction : public virtual AppEngine::ICustomAction
{
public:
    // "no position": a position parameter holding it stores none.
    static constexpr int kNoPosition = CHostedEditor::kNoPosition;

    // hostLock and hostChangeCommand are not owned; either may be null.
    CLoadAudioPluginAction(const Containers::IConstNamedAttributes& attributes, Core::ILock* hostLock,
                           Core::ICommand* hostChangeCommand);
    CLoadAudioPluginAction(const CLoadAudioPluginAction&) = delete;
    CLoadAudioPluginAction& operator=(const CLoadAudioPluginAction&) = delete;
    ~CLoadAudioPluginAction() override;

    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
    bool Bind(AppEngine::IAppModelConnect& model) override;
    void Unbind() override;
    Core::ICapture* GetUndoCapture() override { return nullptr; }
    // Shows the plug-in menu at the mouse; the chosen entry's command runs before it returns.
    void Execute() override;
    // Instead of the popup's own loop, for tests: called with the built menu under the host lock.
    void SetMenuShowForTests(std::function<void(GUI::CPopupMenu&)> show) { m_menuShow = std::move(show); }

    // Disconnects the action from the hosted plug-in.
    void ReleasePlugin();

    // Commands of the plug-in menu. Each does nothing when what it needs is not bound; a change to a property
    // is a new value stored inside one capture, one undo step.
    using MIDIInSpec = CHostedMIDIRouting::MIDIInSpec;
    void RemovePlugin();
    // The plug-in value, its custom name and its mapped parameter indices through the clipboard.
    void CopyPlugin();
    void PastePlugin();
    void PastePluginWithMap();
    // The clipboard the commands use; null: the system clipboard.
    void SetClipboard(System::IClipboard* clipboard);
    // The system colour chooser over the three colour parameters; a cancel writes the former colour back.
    void SelectPluginColor();
    // A module file chosen in the open dialog, made into a value by the loader its extension names.
    void LoadVSTPluginFile();
    void LoadVST3PluginFile();

    // What the attributes and the bind gave, for the menu and for tests.
    int GetMappingIndex() const { return m_bound.mappingIndex; }
    const std::string& GetNoPluginText() const { return m_settings.noPluginString; }
    bool IsCopyPasteEnabled() const { return m_settings.enableCopyPaste; }
    const std::vector<std::string>& GetMappingControlIds() const { return m_settings.mappingParametersIds; }
    Plugin::IAudioPlugin* GetHostedPlugin() const { return m_bound.HostedPlugin(); }
    CCapturePluginAsImpulseAction& GetImpulseCapture() { return m_impulseCapture; }
    // The mapping of hosted parameters onto the skin's mapping controls, and learning.
    CHostedParameterMapping& GetParameterMapping() { return m_mapping; }
    // The hosted plug-in's editor window.
    CHostedEditor& GetHostedEditor() { return m_editor; }
    CHostedBypass& GetBypass() { return m_bypass; }
    CHostedMIDIRouting& GetMIDIRouting() { return m_midi; }
    // The skin object saved, loaded from the "Select" menu and carried through the clipboard.
    CPluginObjectFiles& GetObjectFiles() { return m_objectFiles; }
    // The commands that store an edited plug-in value.
    CPluginValueEdits& GetValueEdits() { return m_values; }
    // The hosted plug-in's own preset files.
    CHostedPresetFiles& GetPresetFiles() { return m_presetFiles; }
    // The audio I/O window over the value's channel map.
    CHostedAudioIO& GetAudioIO() { return m_audioIO; }
    // The module files: chosen, and looked for when missing.
    CPluginModuleFiles& GetModuleFiles() { return m_modules; }

private:
    // The menu of each run reads the parts and runs their commands.
    friend class CPluginMenu;

    CPluginActionSettings m_settings;
    CPluginActionObjects m_bound;
    Core::IMessageLog* m_log = nullptr;
    Core::ILock* m_hostLock;
    // Where the menu opened; the rename dialog opens there too.
    Core::C2DPoint m_menuPosition;
    std::function<void(GUI::CPopupMenu&)> m_menuShow;
    CPluginObjectFiles m_objectFiles;
    CCapturePluginAsImpulseAction m_impulseCapture;
    CHostedChangeTracker m_changes;
    CHostedParameterMapping m_mapping;
    CHostedEditor m_editor;
    CHostedBypass m_bypass{m_bound};
    CHostedMIDIRouting m_midi{m_bound, m_settings};
    CPluginValueEdits m_values{m_bound};
    CHostedPresetFiles m_presetFiles{m_bound};
    CHostedAudioIO m_audioIO{m_bound, m_values};
    CPluginModuleFiles m_modules{m_bound, m_values};
    std::unique_ptr<CPluginNameAndColor> m_names;
    std::unique_ptr<CPluginReplacement> m_replacement;
    std::unique_ptr<CHostedPluginClipboard> m_clipboard;
    std::unique_ptr<CHostedInstance> m_instance;
};

class CLoadAudioPluginActionFactory : public AppEngine::CBaseCustomActionFactory
{
public:
    CLoadAudioPluginActionFactory(Core::ILock* hostLock, Core::ICommand* hostChangeCommand)
        : m_hostLock(hostLock), m_hostChangeCommand(hostChangeCommand)
    {
    }
    AppEngine::ICustomActionFactory* Clone() const override
    {
        return new CLoadAudioPluginActionFactory(m_hostLock, m_hostChangeCommand);
    }
    AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;

private:
    Core::ILock* m_hostLock;
    Core::ICommand* m_hostChangeCommand;
};

// Registers every hosting action type as built-in types of the factory: the plug-in action under its two
// names, the preset and parameter-text actions, and the learn and assign toggles.
void RegisterPluginHostActionTypes(AppEngine::CSkinModelFactory& factory, Core::ILock* hostLock,
                                   Core::ICommand* hostChangeCommand);

} // namespace Tessik::Audio::PluginHost
