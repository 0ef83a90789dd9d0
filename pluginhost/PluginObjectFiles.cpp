/*
 * Gives a plug-in menu its save, load and select entries for one skin object, and the clipboard
 * helpers for an extra object. The constructor creates the file actions and the select menu only
 * when the attributes name an object; the methods check for their absence. AddSelectMenu points
 * the shared builder at this instance's path string and adds the listener, the user's pick fills
 * that string, and LoadSelected loads from it. CloseSelectMenu has to follow with the same
 * listener, since the menu is shared between instances.
 */
#include "pluginhost/PluginObjectFiles.h"

#include "datamodel/Action.h"
#include "serialization/NamedAttributes.h"

#include <unordered_map>

namespace Tessik::Audio::PluginHost {

namespace {

// The "Select" menus by their builders' keys; a menu goes when its last action does. UI thread only.
std::unordered_map<std::string, std::weak_ptr<CPluginObjectFiles::CSelectMenu>>& SelectMenus()
{
    static std::unordered_map<std::string, std::weak_ptr<CPluginObjectFiles::CSelectMenu>> menus;
    return menus;
}

} // namespace

std::shared_ptr<CPluginObjectFiles::CSelectMenu>
CPluginObjectFiles::SharedSelectMenu(const Containers::IConstNamedAttributes& attributes, std::string& key)
{
    key = AppEngine::CDirectoryMenuBuilder::MakeCacheKey(attributes);
    // operator[] adds an empty entry for a new key. Locking it gives null, just as for an expired
    // one, so both cases go on to create the menu.
    std::weak_ptr<CSelectMenu>& entry = SelectMenus()[key];
    if (std::shared_ptr<CSelectMenu> shared = entry.lock())
        return shared;
    auto created = std::make_shared<CSelectMenu>();
    created->builder.Configure(attributes);
    created->builder.SetTickCurrent(false);
    entry = created;
    return created;
}

int CPluginObjectFiles::GetSelectMenuUsers(const std::string& key)
{
    // Uses find so that asking about an unknown key adds no entry. The weak pointer's use count is
    // the number of owners: two actions on one key give 2.
    const auto found = SelectMenus().find(key);
    return found != SelectMenus().end() ? static_cast<int>(found->second.use_count()) : 0;
}

CPluginObjectFiles::CPluginObjectFiles(const Containers::IConstNamedAttributes& attributes)
{
    if (attributes.GetValue("load_save_object_id") == nullptr)
        return;
    // The save action, the load action and the menu all get this same subset, and the menu's cache
    // key is made from it.
    Containers::CNamedAttributes objectAttributes;
    attributes.CopyValuesWithPrefix(objectAttributes, "load_save_");
    m_saveDialogAction = std::make_unique<AppEngine::GUIActions::CLaunchObjectSaveDialogAction>(objectAttributes);
    m_loadAction = std::make_unique<AppEngine::GUIActions::CLoadObjectAction>(objectAttributes);
    m_selectMenu = SharedSelectMenu(objectAttributes, m_selectMenuKey);
}

CPluginObjectFiles::~CPluginObjectFiles()
{
    if (m_selectMenu == nullptr)
        return;
    // The own reference has to go first, or expired() could never be true. With two users, the
    // first to go leaves the entry and the second erases it.
    m_selectMenu.reset();
    const auto found = SelectMenus().find(m_selectMenuKey);
    if (found != SelectMenus().end() && found->second.expired())
        SelectMenus().erase(found);
}

void CPluginObjectFiles::SetMessageLog(Core::IMessageLog* log)
{
    if (m_saveDialogAction != nullptr)
        m_saveDialogAction->SetMessageLog(log);
    if (m_loadAction != nullptr)
        m_loadAction->SetMessageLog(log);
}

bool CPluginObjectFiles::Bind(AppEngine::IAppModelConnect& model, const std::string& extraObjectId)
{
    bool bound = true;
    // Bind stands before "&& bound" so that the load action is still bound when the save action
    // failed.
    if (m_saveDialogAction != nullptr)
        bound = m_saveDialogAction->Bind(model) && bound;
    if (m_loadAction != nullptr)
        bound = m_loadAction->Bind(model) && bound;
    // An extra object that the model does not have is no failure: the helpers stay null and the
    // result is unaffected.
    if (!extraObjectId.empty())
        if (Runtime::IDynamicObject* extra = model.GetObject(extraObjectId.c_str())) {
            // Provider and receiver share one name and one object; a change to the name has to be
            // made in both.
            m_extraDataProvider = std::make_unique<AppEngine::CObjectDataProvider>("AudioPluginExtraData", "");
            m_extraDataProvider->SetObject(extra);
            m_extraDataReceiver =
                std::make_unique<AppEngine::GUIActions::CObjectDataReceiver>("AudioPluginExtraData", "");
            m_extraDataReceiver->SetObject(extra);
        }
    return bound;
}

void CPluginObjectFiles::Unbind()
{
    if (m_saveDialogAction != nullptr)
        m_saveDialogAction->Unbind();
    if (m_loadAction != nullptr)
        m_loadAction->Unbind();
    // Both helpers were given an object of the model, so they go with the binding and are made
    // anew by the next Bind.
    m_extraDataProvider.reset();
    m_extraDataReceiver.reset();
}

void CPluginObjectFiles::AddSaveEntry(GUI::IMenu& menu)
{
    if (m_saveDialogAction == nullptr)
        return;
    // The action is ours; the entry only runs it.
    auto* saveAs = new DataModel::Objects::CAction(m_saveDialogAction.get(), false);
    saveAs->GetWritableInfo().SetName("Save As...");
    menu.AddItem(saveAs, true, nullptr);
}

void CPluginObjectFiles::AddSelectMenu(GUI::IMenu& menu, Core::INotify& chosen)
{
    if (m_selectMenu == nullptr)
        return;
    AppEngine::CDirectoryMenuBuilder& builder = m_selectMenu->builder;
    GUI::IMenu& select = m_selectMenu->menu;
    // The builder may last have served another action, so contents and path string are set each
    // time. The sub-menu belongs to the shared CSelectMenu, not to the menu it is added to. With
    // no saved files the entry shows disabled.
    builder.Rebuild();
    const int at = menu.AddSubMenu(&select, false);
    builder.SetPathString(&m_selectedObjectPath);
    select.GetItemChosenEvent().AddListener(chosen);
    if (select.GetItemCount() == 0)
        menu.EnableItem(at, false);
}

void CPluginObjectFiles::CloseSelectMenu(Core::INotify& chosen)
{
    if (m_selectMenu == nullptr)
        return;
    // A listener left behind would also run when another action's user picks from the shared menu.
    m_selectMenu->menu.GetItemChosenEvent().RemoveListener(&chosen);
    m_selectMenu->builder.Disconnect();
}

bool CPluginObjectFiles::LoadSelected()
{
    if (m_selectMenu == nullptr || m_loadAction == nullptr)
        return false;
    const char* path = m_selectedObjectPath.GetValue();
    // The path has to be set before Execute. True means that the load was run, not that it
    // succeeded.
    m_loadAction->SetFilePath(path != nullptr ? path : "");
    m_loadAction->Execute();
    return true;
}

} // namespace Tessik::Audio::PluginHost
