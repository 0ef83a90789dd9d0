// The skin object that the "load_save_" attributes of a plug-in menu action name: saved to a file from the
// menu, loaded from the "Select" menu of saved files (shared by every action of one folder), and carried
// with the plug-in through the clipboard.
#pragma once

#include "actions/CopyPasteActions.h"
#include "actions/DirectoryMenu.h"
#include "actions/ObjectFileActions.h"
#include "core/Command.h"
#include "datamodel/CaptureString.h"
#include "gui/Menu.h"
#include "skin/model/CustomAction.h"

#include <memory>
#include <string>

namespace Tessik::Audio::PluginHost {

class CPluginObjectFiles
{
public:
    // The "Select" menu of saved objects, shared by every action whose attributes give the same key.
    struct CSelectMenu
    {
        CSelectMenu() : menu("Select"), builder(&menu) {}
        GUI::CMenu menu;
        AppEngine::CDirectoryMenuBuilder builder;
    };

    explicit CPluginObjectFiles(const Containers::IConstNamedAttributes& attributes);
    CPluginObjectFiles(const CPluginObjectFiles&) = delete;
    CPluginObjectFiles& operator=(const CPluginObjectFiles&) = delete;
    ~CPluginObjectFiles();

    void SetMessageLog(Core::IMessageLog* log);
    // False when the save or load action does not bind; extraObjectId (may be empty) names the object the
    // clipboard carries.
    bool Bind(AppEngine::IAppModelConnect& model, const std::string& extraObjectId);
    void Unbind();

    // The menu's "Save As..." entry, when there is an object to save.
    void AddSaveEntry(GUI::IMenu& menu);
    // The "Select" sub-menu, rebuilt; chosen runs when the user picks a file, until CloseSelectMenu.
    void AddSelectMenu(GUI::IMenu& menu, Core::INotify& chosen);
    void CloseSelectMenu(Core::INotify& chosen);
    // Loads the file chosen in the "Select" menu; false without one to load.
    bool LoadSelected();

    // Null without "load_save_object_id".
    GUI::IMenu* GetSelectMenu() const { return m_selectMenu != nullptr ? &m_selectMenu->menu : nullptr; }
    const std::string& GetSelectMenuKey() const { return m_selectMenuKey; }
    // How many actions share the menu of that key; 0 once it is gone.
    static int GetSelectMenuUsers(const std::string& key);
    // Null without an extra object bound.
    AppEngine::CObjectDataProvider* GetExtraDataProvider() const { return m_extraDataProvider.get(); }
    AppEngine::GUIActions::CObjectDataReceiver* GetExtraDataReceiver() const { return m_extraDataReceiver.get(); }

private:
    static std::shared_ptr<CSelectMenu> SharedSelectMenu(const Containers::IConstNamedAttributes& attributes,
                                                         std::string& key);

    std::unique_ptr<AppEngine::ICustomAction> m_saveDialogAction;
    std::unique_ptr<AppEngine::GUIActions::CLoadObjectAction> m_loadAction;
    std::unique_ptr<AppEngine::CObjectDataProvider> m_extraDataProvider;
    std::unique_ptr<AppEngine::GUIActions::CObjectDataReceiver> m_extraDataReceiver;
    std::shared_ptr<CSelectMenu> m_selectMenu;
    std::string m_selectMenuKey;
    DataModel::Objects::CCaptureString m_selectedObjectPath;
};

} // namespace Tessik::Audio::PluginHost
