// The fake menu's records and replay, and the folder listing behind a directory menu.
#include "actions/DirectoryMenu.h"

#include "actions/ActionTexts.h"
#include "core/FilePath.h"
#include "datamodel/Action.h"
#include "datamodel/ParamInfo.h"
#include "serialization/NamedAttributes.h"
#include "serialization/SortedDirectoryWalker.h"

#include <cmath>
#include <sys/stat.h>

namespace Tessik::AppEngine {

using DataModel::Objects::TICaptureParam;
using DataModel::Objects::TICaptureString;
using GUIActions::NormalizedPath;
using GUIActions::SetInCapture;
using GUIActions::TakeText;

namespace {

// A null text is read as an empty list, since a std::string must not be made from null.
std::vector<std::string> SplitList(const char* text)
{
    return GUIActions::SplitText(text != nullptr ? text : "", ';', false);
}

// "*.wav" -> ".wav".
std::string FileTypeOf(std::string part)
{
    // The search goes on behind the dot just put in. "*.*" becomes ".*", the form that Configure
    // and MakeCacheKey take for all files.
    for (size_t at = part.find("*."); at != std::string::npos; at = part.find("*.", at + 1))
        part.replace(at, 2, ".");
    return part;
}

// lstat describes a link itself and not what it points to, so a link to a folder gives false. So
// does a path that cannot be read.
bool IsRealFolder(const std::string& path)
{
    struct stat status
    {};
    // A link is never followed: a link loop would otherwise recurse without end.
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The command of one folder entry's menu item.
class CSelectEntryCommand : public virtual Core::ICommand
{
public:
    // Keeps the index and not the entry, as the entries move while the list grows. The index holds
    // until the next Rebuild, and the builder must outlive the menu item.
    CSelectEntryCommand(CDirectoryMenuBuilder& builder, int index) : m_builder(builder), m_index(index) {}
    void Execute() override { m_builder.SelectEntry(m_index); }

private:
    CDirectoryMenuBuilder& m_builder;
    int m_index;
};

} // namespace

// ---- CFakeMenu --------------------------------------------------------------------------------------------

int CFakeMenu::Append(Record record)
{
    // The returned position is the index into the records, which CheckItem and EnableItem take
    // later.
    m_records.push_back(std::move(record));
    return static_cast<int>(m_records.size()) - 1;
}

int CFakeMenu::AddItemWithAccelerator(const char* text, const char* shortcut)
{
    Record record;
    record.text = text != nullptr ? text : "";
    record.shortcut = shortcut != nullptr ? shortcut : "";
    return Append(std::move(record));
}

// The plain pointer is set in both cases and used for replaying; the owning one only decides who
// deletes the action. An action that is not owned must outlive the record.
int CFakeMenu::AddItem(DataModel::Objects::IConstAction* action, bool owned, const char* shortcut)
{
    Record record;
    record.action = action;
    if (owned)
        record.ownedAction.reset(action);
    record.shortcut = shortcut != nullptr ? shortcut : "";
    return Append(std::move(record));
}

int CFakeMenu::AddSeparator()
{
    Record record;
    record.kind = Kind::Separator;
    return Append(std::move(record));
}

int CFakeMenu::AddSubMenu(GUI::IMenu* subMenu, bool owned)
{
    Record record;
    record.kind = Kind::SubMenu;
    record.subMenu = subMenu;
    if (owned)
        record.ownedSubMenu.reset(subMenu);
    return Append(std::move(record));
}

// With clearSubMenus set, sub-menus that are not owned are emptied too, though not deleted.
void CFakeMenu::RemoveItem(bool clearSubMenus)
{
    std::vector<Record> records;
    // The records are moved out first, so the menu already counts as empty while sub-menus are
    // cleared and owned objects are deleted.
    records.swap(m_records);
    for (Record& record : records) {
        if (clearSubMenus && record.subMenu != nullptr)
            record.subMenu->RemoveItem(true);
        record.ownedSubMenu.reset();
        record.ownedAction.reset();
    }
}

void CFakeMenu::GetItemInfo(bool recursive)
{
    if (!recursive)
        return;
    for (Record& record : m_records)
        if (record.subMenu != nullptr)
            record.subMenu->GetItemInfo(true);
}

// The state is kept for later replays and also passed on to the menu of the last replay. The two
// positions can differ: the fake menu's item 0 is item 5 of the target when five folder entries
// come before it.
bool CFakeMenu::CheckItem(int position, bool checked)
{
    if (position < 0 || position >= GetItemCount())
        return false;
    Record& record = m_records[static_cast<size_t>(position)];
    record.ticked = checked;
    if (record.target != nullptr && record.targetPosition >= 0)
        record.target->CheckItem(record.targetPosition, checked);
    return true;
}

// Works like CheckItem: the state is stored for the next replay and sent on to the present target.
bool CFakeMenu::EnableItem(int position, bool enabled)
{
    if (position < 0 || position >= GetItemCount())
        return false;
    Record& record = m_records[static_cast<size_t>(position)];
    record.enabled = enabled;
    if (record.target != nullptr && record.targetPosition >= 0)
        record.target->EnableItem(record.targetPosition, enabled);
    return true;
}

// Can be called again and again, as the records stay. With null nothing is added and each record
// forgets its target, so a later CheckItem cannot reach a position that no longer exists.
void CFakeMenu::ReplayInto(GUI::IMenu* menu)
{
    for (Record& record : m_records) {
        int position = -1;
        if (menu != nullptr) {
            switch (record.kind) {
            case Kind::SubMenu:
                // Sub-menus and actions are always handed over as not owned. The record keeps them
                // for the next replay, and a target that deleted them would leave it with dangling
                // pointers.
                position = record.subMenu != nullptr ? menu->AddSubMenu(record.subMenu, false) : -1;
                break;
            case Kind::Separator:
                position = menu->AddSeparator();
                break;
            case Kind::Item:
                position = record.action != nullptr
                               ? menu->AddItem(record.action, false, record.shortcut.c_str())
                               : menu->AddItemWithAccelerator(record.text.c_str(), record.shortcut.c_str());
                break;
            }
            // Only states that differ from a new item's, ticked or disabled, are carried over, and
            // only if the item was really added.
            if (position >= 0 && record.ticked)
                menu->CheckItem(position, true);
            if (position >= 0 && !record.enabled)
                menu->EnableItem(position, false);
        }
        record.target = menu;
        record.targetPosition = menu != nullptr ? position : -1;
    }
}

// ---- CDirectoryMenuBuilder --------------------------------------------------------------------------------

CDirectoryMenuBuilder::CDirectoryMenuBuilder(GUI::IMenu* target)
    : m_target(target), m_indexListener(this, &CDirectoryMenuBuilder::OnIndexChanged),
      m_pathListener(this, &CDirectoryMenuBuilder::OnPathChanged)
{
}

// The events hold on to the listener members, so these must be removed before the members are
// destroyed.
CDirectoryMenuBuilder::~CDirectoryMenuBuilder()
{
    Disconnect();
}

void CDirectoryMenuBuilder::Configure(const Containers::IConstNamedAttributes& attributes)
{
    for (const std::string& folder : SplitList(attributes.GetValue("directories")))
        m_folders.push_back(NormalizedPath(folder));
    for (const std::string& part : SplitList(attributes.GetValue("file_types"))) {
        const std::string type = FileTypeOf(part);
        // An empty set lets every file through, so ".*" clears it. Leaving the loop keeps later
        // types from narrowing it again: "*.wav;*.*;*.aif" accepts all files.
        if (type == ".*") {
            m_fileTypes.clear();
            break;
        }
        m_fileTypes.insert(type);
    }
    m_roots.AddPaths(attributes.GetValue("root_path"), ';');
}

// Treats the lists as Configure does for folders and file types, so "*.*", "*.wav;*.*" and no
// types at all give the same "filetypes=[]". The order within a list is kept and makes a different
// key.
std::string CDirectoryMenuBuilder::MakeCacheKey(const Containers::IConstNamedAttributes& attributes)
{
    // The parts are joined with ";", so that "a;bc" and "ab;c" give different keys.
    auto join = [](const std::vector<std::string>& parts) {
        std::string text;
        for (const std::string& part : parts)
            text += (text.empty() ? "" : ";") + part;
        return text;
    };
    std::vector<std::string> folders;
    for (const std::string& folder : SplitList(attributes.GetValue("directories")))
        folders.push_back(NormalizedPath(folder));
    std::vector<std::string> types;
    for (const std::string& part : SplitList(attributes.GetValue("file_types"))) {
        types.push_back(FileTypeOf(part));
        if (types.back() == ".*") {
            types.clear();
            break;
        }
    }
    std::vector<std::string> roots;
    for (const std::string& root : SplitList(attributes.GetValue("root_path")))
        roots.push_back(NormalizedPath(root));
    return "directories=[" + join(folders) + "]-filetypes=[" + join(types) + "]-root_path=[" + join(roots) + "]";
}

// -1 stands for any root in FindEntry.
int CDirectoryMenuBuilder::RootIndexValue() const
{
    return m_rootIndexParam != nullptr ? static_cast<int>(std::trunc(m_rootIndexParam->GetValue())) : -1;
}

// Reads the folders anew and fills the target again, then finds the former selection by its path,
// since files that came or went shift the indices.
void CDirectoryMenuBuilder::Rebuild()
{
    std::string selected;
    if (m_current >= 0 && m_current < GetEntryCount())
        selected = m_entries[static_cast<size_t>(m_current)].path;
    else
        m_current = -1;
    // A bound path string has the last word over the entry that was current.
    if (m_pathString != nullptr)
        selected = NormalizedPath(m_pathString->GetValue());

    // With false the sub-menus are not to be emptied: those replayed from the fake menu must keep
    // their items for the next replay.
    if (m_target != nullptr)
        m_target->RemoveItem(false);
    // The remembered positions and the entries' menu pointers belong to the old items, so both are
    // dropped before anything new is added.
    m_fakeMenu.ReplayInto(nullptr);
    m_entries.clear();
    if (m_subItemsFirst)
        m_fakeMenu.ReplayInto(m_target);
    if (m_target != nullptr)
        for (const std::string& folder : m_folders)
            ScanFolder(folder, *m_target, 0);
    if (m_indexParam != nullptr) {
        // The description of a writable parameter is its own.
        auto* info = dynamic_cast<DataModel::Objects::IParamInfo*>(
            const_cast<DataModel::Objects::IConstParamInfo*>(&m_indexParam->GetInfo()));
        // Twelve entries give a maximum of 11. This is done before SelectEntry writes the index,
        // so that the new index fits the range.
        if (info != nullptr)
            info->SetMax(GetEntryCount() - 1);
    }

    const int found = FindEntry(selected.c_str(), RootIndexValue());
    const int old = m_current;
    // The old index means another file in the new list. Cleared here, it keeps SelectEntry from
    // unticking a wrong item or from returning early.
    m_current = -1;
    if (found != old) {
        SelectEntry(found);
    } else if (m_tick && found != -1) {
        // The index is the same as before, so no object is written; the new menu item only needs
        // its tick back.
        Tick(found, true);
        m_current = found;
    }
    if (!m_subItemsFirst)
        m_fakeMenu.ReplayInto(m_target);
}

// Adds sub-folders in a first pass and files in a second, so the folders stand above the files in
// each menu. Files inside sub-folders therefore get lower indices than the files beside those
// folders.
void CDirectoryMenuBuilder::ScanFolder(const std::string& folder, GUI::IMenu& menu, int depth)
{
    // The configured folders have depth 0, so depths 0 to 63 are listed. A folder at depth 64
    // still shows as a sub-menu, but an empty one.
    if (depth >= kMaxDepth)
        return;
    System::CSortedDirectoryWalker walker(folder.c_str(), System::CSortedDirectoryWalker::kSortByWholeName);
    for (walker.GoToFirst(); !walker.IsEnd(); walker.GoToNext()) {
        const std::string name = walker.GetValue();
        // Following "." or ".." would walk the same folders again.
        if (!walker.IsDirectory() || name == "." || name == "..")
            continue;
        System::CFilePath path(folder.c_str());
        path.Append(name.c_str());
        if (!IsRealFolder(path.GetPath()))
            continue;
        auto* subMenu = new GUI::CMenu(name.c_str());
        // The parent menu takes over the sub-menu here, before it is filled; the pointer stays
        // good for the recursion. A folder without matching files keeps its empty sub-menu.
        menu.AddSubMenu(subMenu, true);
        ScanFolder(path.GetPath(), *subMenu, depth + 1);
    }
    for (walker.GoToFirst(); !walker.IsEnd(); walker.GoToNext()) {
        if (walker.IsDirectory())
            continue;
        System::CFilePath file(folder.c_str());
        file.Append(walker.GetValue());
        // The stored types carry their dot, and the set compares the text exactly, upper and lower
        // case included.
        if (!m_fileTypes.empty() && m_fileTypes.count(TakeText(file.GetExtension())) == 0)
            continue;
        const std::string name = TakeText(file.GetFileNameWithoutExtension());
        if (name.empty())
            continue;
        Core::CCharString path(file.GetPath());
        // Shortens the path in place. Entries hold this form, which is also what SelectEntry
        // writes and FindEntry compares.
        const int rootIndex = m_roots.MakeRelative(path);
        // The index is taken before the entry is added, so it is the place the entry will get. The
        // command relies on that: one push_back must follow for each action.
        const int index = GetEntryCount();
        auto* action = new DataModel::Objects::CAction(new CSelectEntryCommand(*this, index), true);
        action->GetWritableInfo().SetName(name.c_str());
        const int position = menu.AddItem(action, true, nullptr);
        // The index runs through the whole tree, while the position counts within one menu, hence
        // the menu pointer. With a sub-folder of two files and one file beside it, that last file
        // has index 2 but position 1, if nothing else is in the menu.
        m_entries.push_back(Entry{path.GetCString(), name, position, &menu, rootIndex});
    }
}

// Indices out of range are ignored, so callers can pass -1 for no entry.
void CDirectoryMenuBuilder::Tick(int index, bool ticked)
{
    if (index < 0 || index >= GetEntryCount())
        return;
    const Entry& entry = m_entries[static_cast<size_t>(index)];
    if (entry.menu != nullptr && entry.position >= 0)
        entry.menu->CheckItem(entry.position, ticked);
}

void CDirectoryMenuBuilder::SelectEntry(int index)
{
    if (index >= 0 && index < GetEntryCount()) {
        const Entry& entry = m_entries[static_cast<size_t>(index)];
        // Our own writes are not changes from elsewhere.
        m_writing = true;
        // The root index goes first, so a listener on the path finds the root that the path is
        // relative to.
        if (m_rootIndexParam != nullptr)
            SetInCapture(*m_rootIndexParam, entry.rootIndex);
        if (m_pathString != nullptr) {
            m_pathString->BeginCapture();
            m_pathString->SetValue(entry.path.c_str());
            m_pathString->EndCapture();
        }
        if (m_nameString != nullptr) {
            m_nameString->BeginCapture();
            m_nameString->SetValue(entry.name.c_str());
            m_nameString->EndCapture();
        }
        if (m_indexParam != nullptr)
            SetInCapture(*m_indexParam, index);
        m_writing = false;
    }
    // The objects above are written even when the current entry is chosen again; only the ticks
    // need no change then.
    if (!m_tick || index == m_current)
        return;
    Tick(m_current, false);
    Tick(index, true);
    // An invalid index unticks the old entry and leaves none current.
    m_current = index >= 0 && index < GetEntryCount() ? index : -1;
}

// The first pass respects the root, the second takes any. Looking for "kick.wav" with root 1 when
// only root 0 has it succeeds in the second pass. With -1 one pass is enough, and among equal
// paths the lowest index wins.
int CDirectoryMenuBuilder::FindEntry(const char* path, int rootIndex) const
{
    const std::string wanted = path != nullptr ? path : "";
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].path == wanted && (rootIndex == -1 || m_entries[i].rootIndex == rootIndex))
                return static_cast<int>(i);
        if (rootIndex == -1)
            break;
        rootIndex = -1;
    }
    return -1;
}

// The listener leaves the old string before the new one is stored, so it is never registered with
// two strings.
void CDirectoryMenuBuilder::SetPathString(TICaptureString* string)
{
    if (m_pathString != nullptr)
        m_pathString->GetValueChangedEvent().RemoveListener(&m_pathListener);
    m_pathString = string;
    if (m_pathString != nullptr) {
        m_pathString->GetValueChangedEvent().AddListener(m_pathListener);
        // The present value is taken up at once. A match writes to the name and index objects
        // bound so far; those bound later wait for the next selection.
        OnPathChanged();
    }
}

// Unlike SetPathString, this does not act on the present value; the index is followed from its
// next change on.
void CDirectoryMenuBuilder::SetIndexParam(TICaptureParam* param)
{
    if (m_indexParam != nullptr)
        m_indexParam->GetValueChangedEvent().RemoveListener(&m_indexListener);
    m_indexParam = param;
    if (m_indexParam != nullptr)
        m_indexParam->GetValueChangedEvent().AddListener(m_indexListener);
}

void CDirectoryMenuBuilder::Disconnect()
{
    // Going through the setters with null removes the listeners as well. The menu and its entries
    // stay.
    SetPathString(nullptr);
    SetIndexParam(nullptr);
    m_nameString = nullptr;
    m_rootIndexParam = nullptr;
}

void CDirectoryMenuBuilder::OnIndexChanged()
{
    if (m_writing || m_indexParam == nullptr)
        return;
    // As in the dialog actions, the range is tested before the cast. An index out of range leaves
    // the current entry as it is.
    const double value = std::trunc(m_indexParam->GetValue());
    if (value < 0 || value >= GetEntryCount())
        return;
    SelectEntry(static_cast<int>(value));
    // A new index counts as choosing the item, so the menu's listeners are told too, provided its
    // event is one that can be notified from here.
    if (m_target != nullptr)
        if (auto* event = dynamic_cast<Core::CEventProvider*>(&m_target->GetItemChosenEvent()))
            event->Notify();
}

void CDirectoryMenuBuilder::OnPathChanged()
{
    if (m_writing || m_pathString == nullptr)
        return;
    const std::string path = NormalizedPath(m_pathString->GetValue());
    // Nothing to do when the current entry already has this path. This also keeps the current one
    // among entries with equal paths under different roots.
    if (m_current >= 0 && m_current < GetEntryCount() && m_entries[static_cast<size_t>(m_current)].path == path)
        return;
    // A path that is not listed gives -1: the tick goes away and the bound objects keep their
    // values. Unlike an index change, this does not notify the menu's event.
    SelectEntry(FindEntry(path.c_str(), RootIndexValue()));
}

} // namespace Tessik::AppEngine
