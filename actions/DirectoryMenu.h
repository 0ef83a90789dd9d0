// A menu that lists folders: each file an item, each sub-folder a sub-menu, one file current. Choosing an
// item writes its path, name and indices to model objects; writing a path or an index from elsewhere moves
// the current file. Items a skin declares for the menu are recorded in a fake menu and replayed around the
// folder entries at every rebuild.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "core/EventProvider.h"
#include "core/RootPaths.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/Connect.h"
#include "gui/Menu.h"
#include "widgets/controls/SkinMenuElements.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Tessik::Containers {
class IConstNamedAttributes;
}

namespace Tessik::AppEngine {

// Records what is added to it, for replaying into real menus any number of times.
class CFakeMenu : public virtual GUI::IMenu
{
public:
    CFakeMenu() = default;
    CFakeMenu(const CFakeMenu&) = delete;
    CFakeMenu& operator=(const CFakeMenu&) = delete;
    ~CFakeMenu() override { RemoveItem(true); }

    const char* GetName() const override { return ""; }
    int AddItemWithAccelerator(const char* text, const char* shortcut) override;
    int AddItem(DataModel::Objects::IConstAction* action, bool owned, const char* shortcut) override;
    int AddSeparator() override;
    int AddSubMenu(GUI::IMenu* subMenu, bool owned) override;
    void RemoveItem(bool clearSubMenus) override;
    void GetItemInfo(bool recursive) override;
    int GetItemCount() const override { return static_cast<int>(m_records.size()); }
    bool CheckItem(int position, bool checked) override;
    bool EnableItem(int position, bool enabled) override;
    // Never notified by the fake menu itself.
    Core::IEventProvider& GetItemChosenEvent() override { return m_itemChosen; }
    Win::HMENU GetHandle() const override { return nullptr; }

    // Adds every record to the menu (null: none) and remembers where each went.
    void ReplayInto(GUI::IMenu* menu);

private:
    enum class Kind
    {
        SubMenu,
        Separator,
        Item
    };
    struct Record
    {
        Kind kind = Kind::Item;
        bool ticked = false;
        bool enabled = true;
        GUI::IMenu* subMenu = nullptr;
        DataModel::Objects::IConstAction* action = nullptr;
        // Set when the menu was handed the item to keep.
        std::unique_ptr<GUI::IMenu> ownedSubMenu;
        std::unique_ptr<DataModel::Objects::IConstAction> ownedAction;
        std::string text;
        std::string shortcut;
        GUI::IMenu* target = nullptr;
        int targetPosition = -1;
    };
    int Append(Record record);

    std::vector<Record> m_records;
    Core::CEventProvider m_itemChosen;
};

class CDirectoryMenuBuilder : public virtual IFileMenuBuilder
{
public:
    // Folder walks stop this deep.
    static constexpr int kMaxDepth = 64;

    // The target is not owned; the items the builder adds to it are the target's.
    explicit CDirectoryMenuBuilder(GUI::IMenu* target);
    ~CDirectoryMenuBuilder() override;
    CDirectoryMenuBuilder(const CDirectoryMenuBuilder&) = delete;
    CDirectoryMenuBuilder& operator=(const CDirectoryMenuBuilder&) = delete;

    // "directories", "file_types" and "root_path".
    void Configure(const Containers::IConstNamedAttributes& attributes) override;
    void SetTickCurrent(bool tick) { m_tick = tick; }
    void SetSubItemsFirst(bool first) override { m_subItemsFirst = first; }
    CFakeMenu& GetFakeMenu() { return m_fakeMenu; }
    GUI::IMenu& GetSubItemsMenu() override { return m_fakeMenu; }

    void Rebuild() override;
    // Writes the entry to the bound objects and ticks it; an invalid index changes no object.
    void SelectEntry(int index);
    // The first entry with that path (and root, unless -1; failing that any root); -1 for none.
    int FindEntry(const char* path, int rootIndex) const;
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    int GetCurrentIndex() const { return m_current; }

    void SetPathString(DataModel::Objects::TICaptureString* string) override;
    void SetNameString(DataModel::Objects::TICaptureString* string) override { m_nameString = string; }
    void SetRootIndexParam(DataModel::Objects::TICaptureParam* param) override { m_rootIndexParam = param; }
    void SetIndexParam(DataModel::Objects::TICaptureParam* param) override;
    void Disconnect() override;

    // Equal keys for equal folder sets, file types and roots, so that users can share one menu.
    static std::string MakeCacheKey(const Containers::IConstNamedAttributes& attributes);

private:
    struct Entry
    {
        std::string path;
        std::string name;
        int position;
        GUI::IMenu* menu;
        int rootIndex;
    };

    void ScanFolder(const std::string& folder, GUI::IMenu& menu, int depth);
    void Tick(int index, bool ticked);
    int RootIndexValue() const;
    void OnIndexChanged();
    void OnPathChanged();

    GUI::IMenu* m_target;
    std::vector<std::string> m_folders;
    std::set<std::string> m_fileTypes;
    System::CRootPaths m_roots;
    std::vector<Entry> m_entries;
    bool m_tick = true;
    bool m_subItemsFirst = false;
    CFakeMenu m_fakeMenu;
    DataModel::Objects::TICaptureString* m_pathString = nullptr;
    DataModel::Objects::TICaptureString* m_nameString = nullptr;
    DataModel::Objects::TICaptureParam* m_indexParam = nullptr;
    DataModel::Objects::TICaptureParam* m_rootIndexParam = nullptr;
    int m_current = -1;
    bool m_writing = false;
    Core::TCommand<CDirectoryMenuBuilder> m_indexListener;
    Core::TCommand<CDirectoryMenuBuilder> m_pathListener;
};

} // namespace Tessik::AppEngine
