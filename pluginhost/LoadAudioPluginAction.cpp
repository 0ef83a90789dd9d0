/*
 * Ties the parts of the plug-in action together and controls when they attach and detach. The
 * parts hold references to one shared m_bound: Bind fills it and then lets them listen, while
 * Unbind stops them, closes the windows, releases the plug-in and clears it last. The menu
 * commands are forwarded to the part that does the work. The factory and the registration function
 * at the end make the action available to skins by name.
 */
#include "pluginhost/LoadAudioPluginAction.h"

#include "pluginhost/HostedInstance.h"
#include "pluginhost/HostedPluginClipboard.h"
#include "pluginhost/PluginNameAndColor.h"
#include "pluginhost/PluginParamLearnActions.h"
#include "pluginhost/PluginPresetActions.h"
#include "pluginhost/PluginReplacement.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/SkinModelFactory.h"

#include <memory>

namespace Tessik::Audio::PluginHost {

// Members are built in the order the class declares them, not the order written here. The four
// parts behind unique_ptr are declared last because they take references to the others, and they
// are destroyed first for the same reason. Keep that order when adding a part.
CLoadAudioPluginAction::CLoadAudioPluginAction(const Containers::IConstNamedAttributes& attributes,
                                               Core::ILock* hostLock, Core::ICommand* hostChangeCommand)
    : m_settings(attributes), m_hostLock(hostLock), m_objectFiles(attributes),
      m_changes(m_bound, hostLock, hostChangeCommand), m_mapping(m_bound, m_settings, hostLock),
      m_editor(m_bound, m_settings, hostLock),
      m_names(std::make_unique<CPluginNameAndColor>(m_bound, m_settings, m_editor, m_menuPosition)),
      m_replacement(std::make_unique<CPluginReplacement>(m_bound, m_values, m_modules, m_objectFiles, m_mapping,
                                                         m_editor, *m_names)),
      m_clipboard(
          std::make_unique<CHostedPluginClipboard>(m_bound, m_objectFiles, m_values, m_mapping, *m_replacement)),
      m_instance(
          std::make_unique<CHostedInstance>(m_bound, m_changes, m_mapping, m_editor, m_bypass, m_presetFiles, *m_names))
{
    // Lets GetMappingIndex answer the configured index before the first Bind.
    m_bound.mappingIndex = m_settings.configuredMappingIndex;
}

// Defined here, where the types the header only forward-declares are complete, as their unique_ptr
// members require.
CLoadAudioPluginAction::~CLoadAudioPluginAction()
{
    m_bypass.Forget();
    m_changes.Forget();
    // What a missing Unbind left is still given back; nothing of it can reach the action again.
    m_bound.invoker = nullptr;
    m_editor.DeleteEditorWindow();
    ReleasePlugin();
}

// Bind passes the log to its lookups, so it should be set before binding. The former log is
// returned for the caller to restore.
Core::IMessageLog* CLoadAudioPluginAction::SetMessageLog(Core::IMessageLog* log)
{
    Core::IMessageLog* previous = m_log;
    m_log = log;
    m_objectFiles.SetMessageLog(log);
    return previous;
}

bool CLoadAudioPluginAction::Bind(AppEngine::IAppModelConnect& model)
{
    // Detaches from the former model first, so binding twice does not leave listeners on the old
    // objects.
    Unbind();
    m_bound.Find(model, m_settings, m_log);

    m_instance->Listen();
    m_mapping.Listen();
    m_names->Listen();
    m_changes.ListenToTrackUndoParam();
    m_bypass.Listen();
    m_editor.Listen();

    // Kept in a variable so that a failure here does not skip the capture action's bind below.
    const bool helpersBound = m_objectFiles.Bind(model, m_settings.copyPasteExtraObjectId);

    m_impulseCapture.SetIdentifiers(m_settings.pluginPropertyId.c_str(), m_settings.sampleRateParamId.c_str(),
                                    m_settings.maxBlockSizeParamId.c_str());
    const bool captureBound = m_impulseCapture.Bind(model);
    // False does not undo anything: whatever was bound stays bound and listening until Unbind.
    return m_bound.constPluginProperty != nullptr && m_bound.sampleRate != nullptr && m_bound.alive != nullptr &&
           captureBound && helpersBound;
}

// Also runs at the start of Bind, so it has to work when nothing is bound yet. The rename dialog
// and the editor window close while the plug-in is still held.
void CLoadAudioPluginAction::Unbind()
{
    m_editor.StopListeningToParent();
    m_objectFiles.Unbind();
    m_impulseCapture.Unbind();
    m_instance->StopListening();
    m_mapping.StopListening();
    m_names->StopListening();
    m_changes.StopListeningToTrackUndoParam();
    m_bypass.StopListening();
    m_editor.StopListeningToParams();
    m_names->CloseRenameDialog();
    m_editor.DeleteEditorWindow();

    // The listeners go through the invoker, behind what they posted, before the invoker is forgotten.
    ReleasePlugin();
    m_bound.Clear();
}

// Reached from both Unbind and the destructor, so the instance may be asked to release when it
// holds nothing any more.
void CLoadAudioPluginAction::ReleasePlugin()
{
    m_instance->Release();
}

void CLoadAudioPluginAction::RemovePlugin()
{
    m_replacement->RemovePlugin();
}

void CLoadAudioPluginAction::CopyPlugin()
{
    m_clipboard->CopyPlugin();
}

void CLoadAudioPluginAction::PastePlugin()
{
    m_clipboard->PastePlugin();
}

void CLoadAudioPluginAction::PastePluginWithMap()
{
    m_clipboard->PastePluginWithMap();
}

void CLoadAudioPluginAction::SetClipboard(System::IClipboard* clipboard)
{
    m_clipboard->SetClipboard(clipboard);
}

void CLoadAudioPluginAction::SelectPluginColor()
{
    m_names->SelectPluginColor();
}

void CLoadAudioPluginAction::LoadVSTPluginFile()
{
    m_replacement->LoadVSTPluginFile();
}

void CLoadAudioPluginAction::LoadVST3PluginFile()
{
    m_replacement->LoadVST3PluginFile();
}

// ---- factory

AppEngine::ICustomAction*
CLoadAudioPluginActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
    return new CLoadAudioPluginAction(attributes, m_hostLock, m_hostChangeCommand);
}

// Both action names create the same class, each through a factory object of its own. The lock and
// the command are passed on as plain pointers and must outlive the actions created with them.
void RegisterPluginHostActionTypes(AppEngine::CSkinModelFactory& factory, Core::ILock* hostLock,
                                   Core::ICommand* hostChangeCommand)
{
    factory.AddBuiltInActionFactory("load_plugin_action",
                                    new CLoadAudioPluginActionFactory(hostLock, hostChangeCommand), true);
    factory.AddBuiltInActionFactory("PluginHost::ShowPluginMenu",
                                    new CLoadAudioPluginActionFactory(hostLock, hostChangeCommand), true);
    RegisterPluginPresetActionTypes(factory);
    RegisterPluginParamLearnActionTypes(factory);
}

} // namespace Tessik::Audio::PluginHost
