#include "plugin-ui/AudioPluginSkinGUIExtensions.h"

#include "core/CStringUtils.h"
#include "plugin-ui/AudioPluginSkinGUIHelpers.h"
#include "plugin-ui/AudioPluginSkinGUIModified.h"
#include "plugin-ui/LoadPresetAction.h"
#include "plugin-ui/PluginGUIExtensions.h"
#include "plugin-ui/PluginModelObjects.h"
#include "skin/model/SkinModelFactory.h"

namespace Tessik::Audio::Plugin {

using SkinGUIDetail::TextOrEmpty;

void CAudioPluginSkinGUI::CExtensions::RegisterActionTypes(AppEngine::CSkinModelFactory& factory)
{
    DefinePluginConstants(m_gui.m_connections, factory);
    if (m_gui.m_connections.GetPresetsManager() != nullptr)
        factory.AddBuiltInActionFactory("LoadPresetFile", new CLoadPresetActionFactory(&m_gui), true);
    const CPluginGUIExtensions* extensions = GetPluginGUIExtensions();
    if (extensions != nullptr && extensions->addHostActionTypes != nullptr)
        extensions->addHostActionTypes(factory, &m_hostLock, &m_gui.m_tracking->GetHostChangeCommand());
    // Each model factory gets copies: it owns what it is given.
    for (const CCustomActionType& type : m_customActionTypes)
        factory.AddCustomActionFactory(type.name.c_str(), type.factory->Clone(), true);
    for (const auto& [name, value] : m_variables)
        factory.SetVariable(name.c_str(), value.c_str());
}

bool CAudioPluginSkinGUI::CExtensions::AddCustomActionFactory(const char* typeName,
                                                              AppEngine::ICustomActionFactory* factory, bool owned)
{
    std::unique_ptr<AppEngine::ICustomActionFactory> kept(owned ? factory : nullptr);
    if (factory == nullptr || Core::StrIsEmpty(typeName))
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_gui.m_lock);
    for (const CCustomActionType& type : m_customActionTypes)
        if (type.name == typeName)
            return false;
    m_customActionTypes.push_back({typeName, std::move(kept), factory});
    return true;
}

void CAudioPluginSkinGUI::CExtensions::SetVariable(const char* name, const char* value)
{
    if (Core::StrIsEmpty(name))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_gui.m_lock);
    m_variables.emplace_back(name, value != nullptr ? value : "");
}

bool CAudioPluginSkinGUI::CExtensions::AddCustomWidgetFactory(const char* elementName,
                                                              const AppEngine::ICustomWidgetFactory* factory,
                                                              bool owned)
{
    const CPluginGUIExtensions* extensions = GetPluginGUIExtensions();
    if (extensions == nullptr || extensions->addCustomWidgetFactory == nullptr || factory == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_gui.m_lock);
    m_customWidgetTypes.push_back({TextOrEmpty(elementName), factory, owned});
    return true;
}

void CAudioPluginSkinGUI::CExtensions::AddWidgetTypes(AppEngine::CSkinUIVocabulary& vocabulary)
{
    const CPluginGUIExtensions* extensions = GetPluginGUIExtensions();
    if (extensions == nullptr || extensions->addCustomWidgetFactory == nullptr)
        return;
    for (const CCustomWidgetType& type : m_customWidgetTypes)
        extensions->addCustomWidgetFactory(vocabulary, type.name.c_str(), type.factory, type.owned);
    m_customWidgetTypes.clear();
}

} // namespace Tessik::Audio::Plugin
