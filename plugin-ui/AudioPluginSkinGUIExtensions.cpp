/*
 * Collects widget types, action types and variables as they are registered and replays them when a
 * skin needs them. Widget types go to the next vocabulary and then leave the list, while action
 * types and variables stay and are given to each model factory. The process-wide extension hooks
 * are optional, so both the table and the function in it are tested before use.
 */
#include "plugin-ui/AudioPluginSkinGUIExtensions.h"

#include "core/CStringUtils.h"
#include "plugin-ui/AudioPluginSkinGUIContext.h"
#include "plugin-ui/AudioPluginSkinGUIHelpers.h"
#include "plugin-ui/AudioPluginSkinGUIModified.h"
#include "plugin-ui/LoadPresetAction.h"
#include "plugin-ui/PluginGUIExtensions.h"
#include "plugin-ui/PluginModelObjects.h"
#include "skin/model/SkinModelFactory.h"

namespace Tessik::Audio::Plugin {

using SkinGUIDetail::TextOrEmpty;

// The hosting actions get the editor's own recursive mutex behind the ILock interface, so they
// exclude changes of the GUI state and can nest on a thread that already holds it.
CSkinGUIExtensions::CSkinGUIExtensions(CSkinGUIContext& context, CModifiedTracking& tracking, CPresetCommands& presets)
    : m_context(context), m_tracking(tracking), m_presets(presets), m_hostLock(context.GetLock())
{
}

void CSkinGUIExtensions::RegisterActionTypes(AppEngine::CSkinModelFactory& factory)
{
    DefinePluginConstants(m_context.GetConnections(), factory);
    if (m_context.GetConnections().GetPresetsManager() != nullptr)
        factory.AddBuiltInActionFactory("LoadPresetFile", new CLoadPresetActionFactory(&m_presets), true);
    const CPluginGUIExtensions* extensions = GetPluginGUIExtensions();
    if (extensions != nullptr && extensions->addHostActionTypes != nullptr)
        extensions->addHostActionTypes(factory, &m_hostLock, &m_tracking.GetHostChangeCommand());
    // Each model factory gets copies: it owns what it is given.
    for (const CCustomActionType& type : m_customActionTypes)
        factory.AddCustomActionFactory(type.name.c_str(), type.factory->Clone(), true);
    for (const auto& [name, value] : m_variables)
        factory.SetVariable(name.c_str(), value.c_str());
}

bool CSkinGUIExtensions::AddCustomActionFactory(const char* typeName, AppEngine::ICustomActionFactory* factory,
                                                bool owned)
{
    // Ownership is taken before the checks, so an owned factory is deleted on a refusal too.
    // Registering the same name twice with owned set returns false the second time and destroys
    // the second factory. One that is not owned must outlive the loads that clone it.
    std::unique_ptr<AppEngine::ICustomActionFactory> kept(owned ? factory : nullptr);
    if (factory == nullptr || Core::StrIsEmpty(typeName))
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_context.GetLock());
    for (const CCustomActionType& type : m_customActionTypes)
        if (type.name == typeName)
            return false;
    // The raw pointer is what the loads use; the owning one beside it is empty when the caller
    // keeps the factory.
    m_customActionTypes.push_back({typeName, std::move(kept), factory});
    return true;
}

void CSkinGUIExtensions::SetVariable(const char* name, const char* value)
{
    if (Core::StrIsEmpty(name))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_context.GetLock());
    // Names are not made unique: setting one to "1" and then to "2" stores both, and each load
    // passes them on in that order.
    m_variables.emplace_back(name, value != nullptr ? value : "");
}

bool CSkinGUIExtensions::AddCustomWidgetFactory(const char* elementName, const AppEngine::ICustomWidgetFactory* factory,
                                                bool owned)
{
    const CPluginGUIExtensions* extensions = GetPluginGUIExtensions();
    if (extensions == nullptr || extensions->addCustomWidgetFactory == nullptr || factory == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_context.GetLock());
    m_customWidgetTypes.push_back({TextOrEmpty(elementName), factory, owned});
    return true;
}

void CSkinGUIExtensions::AddWidgetTypes(AppEngine::CSkinUIVocabulary& vocabulary)
{
    const CPluginGUIExtensions* extensions = GetPluginGUIExtensions();
    if (extensions == nullptr || extensions->addCustomWidgetFactory == nullptr)
        return;
    for (const CCustomWidgetType& type : m_customWidgetTypes)
        extensions->addCustomWidgetFactory(vocabulary, type.name.c_str(), type.factory, type.owned);
    // Ownership went along with the entries, so handing them to a second vocabulary would give an
    // owned factory two owners.
    m_customWidgetTypes.clear();
}

} // namespace Tessik::Audio::Plugin
