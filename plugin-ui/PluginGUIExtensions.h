// What layers above the plug-in's user interface add to every editor: the hosting action types, which need
// the editor's lock and change command, and the registration of custom widget types. The deliverables install
// them; without them the editor goes without.
#pragma once

#include "plugin/PluginGUI.h"

namespace Tessik::Core {
class ICommand;
class ILock;
} // namespace Tessik::Core

namespace Tessik::AppEngine {
class CSkinModelFactory;
class CSkinUIVocabulary;
class ICustomWidgetFactory;
} // namespace Tessik::AppEngine

namespace Tessik::Audio::Plugin {

// An editor to which a plug-in built on the framework adds its own widget types.
class ICustomPluginGUI : public virtual IPluginGUI
{
public:
    // An owned factory goes with the editor; false (the factory staying with the caller) when this process
    // cannot make custom widgets.
    virtual bool AddCustomWidgetFactory(const char* elementName, const AppEngine::ICustomWidgetFactory* factory,
                                        bool owned) = 0;
};

struct CPluginGUIExtensions
{
    // Adds the hosting action types to a skin's model factory; the hosted plug-ins' changes run the command
    // under the lock.
    void (*addHostActionTypes)(AppEngine::CSkinModelFactory& factory, Core::ILock* hostLock,
                               Core::ICommand* hostChangeCommand) = nullptr;
    void (*addCustomWidgetFactory)(AppEngine::CSkinUIVocabulary& vocabulary, const char* elementName,
                                   const AppEngine::ICustomWidgetFactory* factory, bool owned) = nullptr;
    // Opened by "Check for Updates"; nothing when empty.
    const char* productWebPage = nullptr;
    // Shown in the about message.
    const char* frameworkWebPage = nullptr;
    // The maker's page of skins, opened by CSkinGUIHelp::OpenSkinsWebPage; nothing when empty.
    const char* skinsWebPage = nullptr;
};

// The extensions must outlive every editor; null removes them.
void SetPluginGUIExtensions(const CPluginGUIExtensions* extensions);
const CPluginGUIExtensions* GetPluginGUIExtensions();

} // namespace Tessik::Audio::Plugin
