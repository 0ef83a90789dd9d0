// The plug-in action's module commands: a plug-in loaded from a module file the user chooses, and an object
// file chosen in the "Select" menu.
#include "pluginhost/LoadAudioPluginAction.h"

namespace Tessik::Audio::PluginHost {

void CLoadAudioPluginAction::LoadVSTPluginFile()
{
    StoreLoadedValue(m_modules.ChooseVSTModule());
}

void CLoadAudioPluginAction::LoadVST3PluginFile()
{
    StoreLoadedValue(m_modules.ChooseVST3Module());
}

void CLoadAudioPluginAction::StoreLoadedValue(std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value)
{
    if (value == nullptr)
        return;
    ResetPluginSkinObjects();
    m_values.StoreValue(*value);
    FinishValueStore();
}

void CLoadAudioPluginAction::LoadSelectedObjectFile()
{
    if (!m_objectFiles.LoadSelected())
        return;
    m_mapping.ApplyPluginParameterMapping(-1);
    if (!m_editor.IsWindowCreated())
        ShowEditor(true, true);
}

} // namespace Tessik::Audio::PluginHost
