// The hosted plug-in's module files: a module the user chooses made into a value by the loader its extension
// names, and a missing module looked for in another file until one fits or the user cancels.
#pragma once

#include "pluginhost/PluginActionObjects.h"
#include "pluginhost/PluginValueEdits.h"

#include <memory>
#include <string>

namespace Tessik::Audio::PluginHost {

class CPluginModuleFiles
{
public:
    // bound and values outlive the module files.
    CPluginModuleFiles(const CPluginActionObjects& bound, CPluginValueEdits& values) : m_bound(bound), m_values(values)
    {
    }

    // The value made from a module chosen in the open dialog; null when cancelled, when nothing loads it, or
    // when it is the value the property holds.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue>
    ChooseModule(const char* initialFolder, const char* pattern, const char* kind) const;
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> ChooseVSTModule() const;
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> ChooseVST3Module() const;
    // Each does nothing unless the property holds a value of that format.
    void RelocateVSTPlugin();
    void RelocateVST3Plugin();

private:
    void Relocate(const char* classId, const char* initialFolder, const char* description, const char* pattern);
    // The first folder of the VST path string, or of the default folders without one.
    std::string FirstVSTFolder() const;

    const CPluginActionObjects& m_bound;
    CPluginValueEdits& m_values;
};

} // namespace Tessik::Audio::PluginHost
