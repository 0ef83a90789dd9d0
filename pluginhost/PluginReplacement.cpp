/*
 * Replaces or removes the hosted plug-in value. The two module loaders go through one private path
 * that clears what the old plug-in left, stores the new value and shows the editor. Removal clears
 * and stores an empty value without opening an editor, while an object file is loaded by its own
 * helper and only finished here.
 */
#include "pluginhost/PluginReplacement.h"

#include "math/EmptyDynamicPropertyValue.h"
#include "pluginhost/HostedEditor.h"
#include "pluginhost/HostedParameterMapping.h"
#include "pluginhost/PluginModuleFiles.h"
#include "pluginhost/PluginNameAndColor.h"
#include "pluginhost/PluginObjectFiles.h"
#include "pluginhost/PluginValueEdits.h"

#include <utility>

namespace Tessik::Audio::PluginHost {

CPluginReplacement::CPluginReplacement(const CPluginActionObjects& bound, CPluginValueEdits& values,
                                       CPluginModuleFiles& modules, CPluginObjectFiles& objectFiles,
                                       CHostedParameterMapping& mapping, CHostedEditor& editor,
                                       CPluginNameAndColor& names)
    : m_bound(bound), m_values(values), m_modules(modules), m_objectFiles(objectFiles), m_mapping(mapping),
      m_editor(editor), m_names(names)
{
}

void CPluginReplacement::RemovePlugin()
{
    if (m_bound.pluginProperty == nullptr)
        return;
    ResetPluginSkinObjects();
    m_values.StoreValue(DataModel::Objects::CEmptyDynamicPropertyValue());
}

// A null result from the module chooser ends in StoreLoadedValue, so nothing is reset or stored.
void CPluginReplacement::LoadVSTPluginFile()
{
    StoreLoadedValue(m_modules.ChooseVSTModule());
}

void CPluginReplacement::LoadVST3PluginFile()
{
    StoreLoadedValue(m_modules.ChooseVST3Module());
}

void CPluginReplacement::LoadSelectedObjectFile()
{
    if (!m_objectFiles.LoadSelected())
        return;
    // Only the mapping is cleared here, and only after a successful load; the custom name and
    // colour stay.
    m_mapping.ApplyPluginParameterMapping(-1);
    FinishValueStore();
}

void CPluginReplacement::FinishValueStore()
{
    if (!m_editor.IsWindowCreated())
        m_editor.ShowEditor(true, true);
}

void CPluginReplacement::StoreLoadedValue(std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value)
{
    // This check comes before the reset, so a cancelled choice keeps the present plug-in's
    // mappings and name.
    if (value == nullptr)
        return;
    ResetPluginSkinObjects();
    m_values.StoreValue(*value);
    FinishValueStore();
}

void CPluginReplacement::ResetPluginSkinObjects()
{
    m_mapping.ApplyPluginParameterMapping(-1);
    m_names.Reset();
}

} // namespace Tessik::Audio::PluginHost
