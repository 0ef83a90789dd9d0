/*
 * Keeps an ordered list of things still to be opened, each a command it owns or a child list it
 * only points to, and runs them on demand. A flag on each entry records success, so a repeated
 * Execute touches only what is new or has failed. The commands at the end create the native object
 * and, for widgets, restore the stacking order.
 */
#include "skin/ui/WidgetOpenList.h"

#include "gui/ChildCreate.h"
#include "gui/LightWidget.h"
#include "gui/Widget.h"
#include "gui/Window.h"

#include <algorithm>

namespace Tessik::AppEngine {

CWidgetOpenList::~CWidgetOpenList() = default;

void CWidgetOpenList::AddCommand(Core::TIReturnCommand<bool>* command)
{
    // Only recorded, even when the list is enabled; it runs at the next Execute. It must not be
    // null, since an entry without a list is run through its command.
    CEntry entry;
    entry.command.reset(command);
    m_entries.push_back(std::move(entry));
}

void CWidgetOpenList::AddList(ISkinWidgetOpenList* list)
{
    if (list == nullptr)
        return;
    CEntry entry;
    entry.list = list;
    entry.opened = m_enabled && list->Execute();
    m_entries.push_back(std::move(entry));
}

void CWidgetOpenList::RemoveList(ISkinWidgetOpenList* list)
{
    // Command entries have a null list, so without the null test a null argument would erase the
    // first command.
    auto found = std::find_if(m_entries.begin(), m_entries.end(),
                              [list](const CEntry& entry) { return entry.list == list && list != nullptr; });
    if (found != m_entries.end())
        m_entries.erase(found);
}

void CWidgetOpenList::Close()
{
    for (CEntry& entry : m_entries) {
        entry.opened = false;
        if (entry.list != nullptr)
            entry.list->Close();
    }
}

void CWidgetOpenList::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    for (CEntry& entry : m_entries)
        if (entry.list != nullptr)
            entry.list->SetEnabled(enabled);
}

bool CWidgetOpenList::Execute()
{
    if (!m_enabled)
        return false;
    bool all = true;
    // By index: opening a widget may add entries to this list (a nested skin joining it).
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].opened)
            continue;
        bool opened = m_entries[i].list != nullptr ? m_entries[i].list->Execute() : m_entries[i].command->Execute();
        // The entry is looked up again by index, because the call may have grown the vector and
        // moved its entries. A failure does not stop the later ones.
        m_entries[i].opened = opened;
        all = all && opened;
    }
    return all;
}

bool CWidgetOpenList::ExecuteFirst()
{
    if (!m_enabled)
        return false;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (!m_entries[i].opened) {
            const bool opened =
                m_entries[i].list != nullptr ? m_entries[i].list->Execute() : m_entries[i].command->Execute();
            m_entries[i].opened = opened;
            return opened;
        }
    return false;
}

namespace {

bool CreateIn(GUI::IChildCreate& create, GUI::ILightWidget* parent)
{
    return create.CreateChild(parent);
}
bool CreateIn(GUI::IChildCreate& create, GUI::IWidget* parent)
{
    return create.CreateChild(parent);
}
bool CreateIn(GUI::IChildCreate& create, GUI::IWindow* parent)
{
    return create.CreateChild(parent);
}

} // namespace

template <class Parent>
bool TOpenWidgetCommand<Parent>::Execute()
{
    bool created = CreateIn(m_create, m_parent);
    // With A and C already open, a late B is placed above A and so ends up below C.
    if (m_previous != nullptr)
        m_widget.PlaceAbove(m_previous);
    else
        m_widget.SendToBack();
    return created;
}

template <class Owner>
bool TOpenWindowCommand<Owner>::Execute()
{
    return CreateIn(m_create, m_owner);
}

// The template bodies are visible only here, so a new parent type needs a line here and in the
// header.
template class TOpenWidgetCommand<GUI::ILightWidget>;
template class TOpenWidgetCommand<GUI::IWidget>;
template class TOpenWidgetCommand<GUI::IWindow>;
template class TOpenWindowCommand<GUI::ILightWidget>;
template class TOpenWindowCommand<GUI::IWidget>;
template class TOpenWindowCommand<GUI::IWindow>;

} // namespace Tessik::AppEngine
