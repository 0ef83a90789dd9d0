/*
 * Turns a tree of menu entries into a popup menu and tells which entry was picked. Fill adds the
 * entries recursively and gives each item an action that writes the entry's address into one
 * pointer shared by all levels. ShowMenuEntries reads that pointer as soon as Show returns, so the
 * choice has to be made by then.
 */
#include "plugin-ui/PluginMenuPopup.h"

#include "datamodel/Action.h"
#include "gui/Menu.h"

#include <memory>

namespace Tessik::Audio::Plugin {

namespace {

// Notes which entry was chosen.
class CChooseEntry : public virtual Core::ICommand
{
public:
    CChooseEntry(const CMenuEntry& entry, const CMenuEntry*& chosen) : m_entry(entry), m_chosen(chosen) {}
    void Execute() override { m_chosen = &m_entry; }

private:
    // Refers into the caller's tree, as does the pointer finally returned, so the entries must
    // stay in place while either is used.
    const CMenuEntry& m_entry;
    const CMenuEntry*& m_chosen;
};

void Fill(GUI::IMenu& menu, const CMenuEntries& entries, const CMenuEntry*& chosen)
{
    for (const CMenuEntry& entry : entries) {
        switch (entry.kind) {
        case CMenuEntry::EKind::kSeparator:
            menu.AddSeparator();
            break;
        case CMenuEntry::EKind::kSubMenu: {
            auto sub = std::make_unique<GUI::CMenu>(entry.text.c_str());
            Fill(*sub, entry.children, chosen);
            menu.AddSubMenu(sub.release(), true);
            break;
        }
        case CMenuEntry::EKind::kItem: {
            auto action = std::make_unique<DataModel::Objects::CAction>(new CChooseEntry(entry, chosen), true);
            action->GetWritableInfo().SetName(entry.text.c_str());
            action->Enable(entry.enabled);
            const int position = menu.AddItem(action.release(), true, nullptr);
            // The tick needs the position that AddItem returned.
            if (entry.checked)
                menu.CheckItem(position, true);
            break;
        }
        }
    }
}

} // namespace

const CMenuEntry* ShowMenuEntries(const CMenuEntries& entries, Win::HWND owner, const Core::C2DPoint& screenPoint)
{
    const CMenuEntry* chosen = nullptr;
    GUI::CPopupMenu popup;
    Fill(popup, entries, chosen);
    popup.Show(owner, screenPoint);
    return chosen;
}

} // namespace Tessik::Audio::Plugin
