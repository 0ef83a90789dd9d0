// A hosted plug-in put in place of the held one, as one undo step: loaded from a module file the user
// chooses, loaded from the "Select" menu's object file, or none at all. What the former plug-in leaves in the
// skin (its mappings, custom name and colour) is reset, and the new plug-in's editor is shown.
#pragma once

#include "core/Command.h"
#include "math/DynamicPropertyValue.h"

#include <memory>

namespace Tessik::Audio::PluginHost {

class CHostedEditor;
class CHostedParameterMapping;
class CPluginModuleFiles;
class CPluginNameAndColor;
class CPluginObjectFiles;
class CPluginValueEdits;
struct CPluginActionObjects;

class CPluginReplacement
{
public:
    // Every argument outlives the part.
    CPluginReplacement(const CPluginActionObjects& bound, CPluginValueEdits& values, CPluginModuleFiles& modules,
                       CPluginObjectFiles& objectFiles, CHostedParameterMapping& mapping, CHostedEditor& editor,
                       CPluginNameAndColor& names);
    CPluginReplacement(const CPluginReplacement&) = delete;
    CPluginReplacement& operator=(const CPluginReplacement&) = delete;

    // Each does nothing when the plug-in property is not bound or the user cancels.
    void RemovePlugin();
    void LoadVSTPluginFile();
    void LoadVST3PluginFile();
    void LoadSelectedObjectFile();
    // After a new value is stored: shows the editor unless its window is there.
    void FinishValueStore();
    // Runs LoadSelectedObjectFile: for the "Select" menu to notify when the user picks a file.
    Core::INotify& GetSelectedFileChosen() { return m_loadSelectedObjectFile; }

private:
    // A value made from a module file, when there is one, as a new plug-in of the skin.
    void StoreLoadedValue(std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value);
    // What a plug-in that goes leaves behind: its mappings, the custom name and the colour.
    void ResetPluginSkinObjects();

    const CPluginActionObjects& m_bound;
    CPluginValueEdits& m_values;
    CPluginModuleFiles& m_modules;
    CPluginObjectFiles& m_objectFiles;
    CHostedParameterMapping& m_mapping;
    CHostedEditor& m_editor;
    CPluginNameAndColor& m_names;
    Core::TCommand<CPluginReplacement> m_loadSelectedObjectFile{this, &CPluginReplacement::LoadSelectedObjectFile};
};

} // namespace Tessik::Audio::PluginHost
