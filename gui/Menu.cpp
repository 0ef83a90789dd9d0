/*
 * Builds Win32 menus whose items, separators aside, carry a pointer to an item data object,
 * through which a choice finds its action and its menu. Items are appended at the end and removed
 * all together, which keeps the position stored in the item data right. Item data listen to their
 * action, to grey the native item, and to their sub-menu, to relay its chosen event upward.
 * CPopupMenu::Show runs the menu, takes the choice from the message queue, executes the action and
 * notifies.
 */
#include "gui/Menu.h"

#include "datamodel/Action.h"
#include "datamodel/Capture.h"
#include "gui/NativeTargets.h"
#include "gui/Widget.h"
#include "gui/Win32Helpers.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageQueue.h"

#include <cctype>
#include <string>
#include <unordered_set>

namespace Tessik::GUI {

namespace {

// UI thread only, as menus are.
std::unordered_set<std::uintptr_t>& LiveItemData()
{
    // Holds addresses as plain numbers, so a pointer read from a native menu can be looked up
    // without touching the memory behind it.
    static std::unordered_set<std::uintptr_t> items;
    return items;
}

std::string Escaped(const char* text)
{
    std::string out;
    // "A&B" becomes "A&&B"; null gives an empty text.
    for (const char* c = text ? text : ""; *c; ++c) {
        out += *c;
        if (*c == '&')
            out += '&';
    }
    return out;
}

} // namespace

Core::CCharString EscapeMenuText(const char* text)
{
    return Core::CCharString(Escaped(text).c_str());
}

// ---- CItemData ----

CMenuBase::CItemData::CItemData(CMenuBase* owner, int itemPosition, DataModel::Objects::IConstAction* itemAction,
                                bool ownsAction, IMenu* itemSubMenu, bool ownsSubMenu)
    : action(itemAction, ownsAction), subMenu(itemSubMenu, ownsSubMenu),
      enableCommand(this, &CItemData::OnEnableChanged), position(itemPosition), menu(owner)
{
    if (itemAction)
        itemAction->GetEnableChangedEvent().AddListener(&enableCommand);
    // The sub-menu's event runs the owner's relay command, which notifies the owner's own chosen
    // event. In nested menus a choice so climbs level by level to the top.
    if (itemSubMenu)
        itemSubMenu->GetItemChosenEvent().AddListener(&owner->m_relayCommand);
    connected = true;
    LiveItemData().insert(reinterpret_cast<std::uintptr_t>(this));
}

CMenuBase::CItemData::~CItemData()
{
    // The address leaves the live set first, so lookups no longer find this item. Listeners and
    // the accelerator are taken off before the Resets, which may delete the action and the
    // sub-menu they refer to.
    LiveItemData().erase(reinterpret_cast<std::uintptr_t>(this));
    Disconnect();
    if (acceleratorId != -1)
        if (CAcceleratorRegistry* registry = CAcceleratorRegistry::GetInstance())
            registry->RemoveAccelerator(static_cast<Win::WORD>(acceleratorId));
    subMenu.Reset();
    action.Reset();
}

void CMenuBase::CItemData::Disconnect()
{
    // GetItemInfo may have disconnected the item before its destructor does; the flag makes the
    // second call do nothing.
    if (!connected)
        return;
    if (action.GetObject())
        action.GetObject()->GetEnableChangedEvent().RemoveListener(&enableCommand);
    if (subMenu.GetObject())
        subMenu.GetObject()->GetItemChosenEvent().RemoveListener(&menu->m_relayCommand);
    connected = false;
}

void CMenuBase::CItemData::OnEnableChanged()
{
    menu->EnableItem(position, action.GetObject()->IsEnabled());
}

bool CMenuBase::CItemData::IsItemData(std::uintptr_t data)
{
    return data != 0 && LiveItemData().count(data) != 0;
}

// ---- CMenuBase ----

CMenuBase::CMenuBase(const char* name)
    : m_name(name ? name : ""), m_relayCommand(&m_itemChosenEvent, &Core::CEventProvider::Notify)
{
}

CMenuBase::~CMenuBase()
{
    // Items are detached before DestroyMenu, which would also destroy the handles of sub-menus
    // still attached, and those belong to their own menu objects.
    DestroyItems();
    if (m_handle)
        Win::DestroyMenu(m_handle);
    m_handle = nullptr;
}

void CMenuBase::SetNotifyByPosition()
{
    Win::MENUINFO info;
    info.fMask = Win::MIM_STYLE;
    // With this style Windows reports a choice as WM_MENUCOMMAND, with the item's position and
    // menu handle, instead of WM_COMMAND with an identifier. Show relies on it.
    info.dwStyle = Win::MNS_NOTIFYBYPOS;
    Win::SetMenuInfo(m_handle, &info);
}

CMenuBase::CItemData* CMenuBase::GetItemData(Win::HMENU menu, int position)
{
    Win::MENUITEMINFOA info;
    info.fMask = Win::MIIM_DATA;
    if (!Win::GetMenuItemInfoA(menu, static_cast<Win::UINT>(position), Win::TRUE, &info))
        return nullptr;
    // Only a pointer this process made is read; the tag then tells ours from a stale one.
    if (!CItemData::IsItemData(info.dwItemData))
        return nullptr;
    auto* data = reinterpret_cast<CItemData*>(info.dwItemData);
    return data->tag == kItemTag ? data : nullptr;
}

int CMenuBase::Insert(const char* text, Win::UINT type, std::unique_ptr<CItemData> data, Win::HMENU subMenu)
{
    const int position = GetItemCount();
    Win::MENUITEMINFOA info;
    info.fType = type;
    // Moving the unique_ptr leaves the object where it is, so the address given to the native item
    // stays valid as m_items grows. A separator has no data and stores 0, for which GetItemData
    // returns null.
    info.dwItemData = reinterpret_cast<Win::ULONG_PTR>(data.get());
    if (data)
        m_items.push_back(std::move(data));
    if (type == Win::MFT_SEPARATOR) {
        info.fMask = Win::MIIM_FTYPE | Win::MIIM_DATA;
    } else {
        info.fMask = Win::MIIM_ID | Win::MIIM_DATA | Win::MIIM_STRING | Win::MIIM_BITMAP | Win::MIIM_FTYPE;
        info.wID = static_cast<Win::UINT>(position + 1);
        info.dwTypeData = const_cast<char*>(text);
        if (subMenu) {
            info.fMask |= Win::MIIM_SUBMENU;
            info.hSubMenu = subMenu;
        }
    }
    Win::InsertMenuItemA(m_handle, static_cast<Win::UINT>(position), Win::TRUE, &info);
    return position;
}

int CMenuBase::AddItemWithAccelerator(const char* text, const char* shortcut)
{
    std::string label;
    if (text || shortcut) {
        // Text "Open" with shortcut "O" gives "Open\tCtrl+O". Nothing is registered for it, and
        // the item has no action.
        label = Escaped(text);
        if (shortcut && *shortcut)
            label += std::string("\tCtrl+") + shortcut;
    }
    const int position = GetItemCount();
    return Insert(label.c_str(), Win::MFT_STRING,
                  std::make_unique<CItemData>(this, position, nullptr, false, nullptr, false), nullptr);
}

int CMenuBase::AddItem(DataModel::Objects::IConstAction* action, bool owned, const char* shortcut)
{
    if (!action)
        return -1;
    std::string label = Escaped(action->GetInfo().GetName());
    int acceleratorId = -1;
    CAcceleratorRegistry* registry = CAcceleratorRegistry::GetInstance();
    if (registry && shortcut && *shortcut) {
        // Only the first character counts, and its case decides on Shift: "s" is shown as Ctrl+S,
        // "S" as Ctrl+Shift+S. Without a registry, or when it refuses, the label shows no
        // shortcut.
        const char key = shortcut[0];
        const Win::WORD id = registry->AddAccelerator(key, action);
        // The registry answers 0 when it refuses; its identifiers start at 16200.
        if (id != 0) {
            acceleratorId = id;
            label += "\tCtrl+";
            if (std::isupper(static_cast<unsigned char>(key)))
                label += "Shift+";
            label += static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
        }
    }
    const int position = GetItemCount();
    auto data = std::make_unique<CItemData>(this, position, action, owned, nullptr, false);
    data->acceleratorId = acceleratorId;
    Insert(label.c_str(), Win::MFT_STRING, std::move(data), nullptr);
    // The listener hears only changes, so the starting state is set here, once the native item
    // exists.
    EnableItem(position, action->IsEnabled());
    return position;
}

int CMenuBase::AddSeparator()
{
    return Insert(nullptr, Win::MFT_SEPARATOR, nullptr, nullptr);
}

int CMenuBase::AddSubMenu(IMenu* subMenu, bool owned)
{
    if (!subMenu)
        return -1;
    const int position = GetItemCount();
    return Insert(Escaped(subMenu->GetName()).c_str(), Win::MFT_STRING,
                  std::make_unique<CItemData>(this, position, nullptr, false, subMenu, owned), subMenu->GetHandle());
}

void CMenuBase::DestroyItems()
{
    if (!m_handle)
        return;
    // Going backwards keeps the positions of the remaining items unchanged. RemoveMenu, unlike
    // DeleteMenu, detaches a sub-menu without destroying its handle.
    for (int position = GetItemCount() - 1; position >= 0; --position) {
        FreeItemData(GetItemData(m_handle, position));
        Win::RemoveMenu(m_handle, static_cast<Win::UINT>(position), Win::MF_BYPOSITION);
    }
}

void CMenuBase::RemoveItem(bool clearSubMenus)
{
    if (!m_handle)
        return;
    for (int position = GetItemCount() - 1; position >= 0; --position) {
        if (CItemData* data = GetItemData(m_handle, position)) {
            // The sub-menu is emptied before its item data is freed, because freeing deletes a
            // sub-menu that is owned. One that is not owned lives on, empty.
            if (clearSubMenus && data->subMenu.GetObject())
                data->subMenu.GetObject()->RemoveItem(true);
            FreeItemData(data);
        }
        Win::RemoveMenu(m_handle, static_cast<Win::UINT>(position), Win::MF_BYPOSITION);
    }
}

void CMenuBase::FreeItemData(const CItemData* data)
{
    if (data == nullptr)
        return;
    // Items go from the last one: search from the end.
    for (auto it = m_items.end(); it != m_items.begin();)
        if ((--it)->get() == data) {
            m_items.erase(it);
            return;
        }
}

// Only the listeners go: the items and their data stay, and Show can still run their actions.
// Changes of the enabled state no longer reach the menu, and sub-menu choices are no longer
// relayed.
void CMenuBase::GetItemInfo(bool recursive)
{
    for (int position = GetItemCount() - 1; position >= 0; --position) {
        CItemData* data = GetItemData(m_handle, position);
        if (!data)
            continue;
        if (recursive && data->subMenu.GetObject())
            data->subMenu.GetObject()->GetItemInfo(true);
        data->Disconnect();
    }
}

int CMenuBase::GetItemCount() const
{
    return m_handle ? Win::GetMenuItemCount(m_handle) : 0;
}

bool CMenuBase::CheckItem(int position, bool checked)
{
    Win::MENUITEMINFOA info;
    // The state is read first so that only the check mark changes and a greyed item stays grey.
    info.fMask = Win::MIIM_STATE;
    if (!Win::GetMenuItemInfoA(m_handle, static_cast<Win::UINT>(position), Win::TRUE, &info))
        return false;
    info.fState = checked ? (info.fState | Win::MFS_CHECKED) : (info.fState & ~Win::MFS_CHECKED);
    return Win::SetMenuItemInfoA(m_handle, static_cast<Win::UINT>(position), Win::TRUE, &info) != Win::FALSE;
}

bool CMenuBase::EnableItem(int position, bool enabled)
{
    Win::MENUITEMINFOA info;
    info.fMask = Win::MIIM_STATE;
    if (!Win::GetMenuItemInfoA(m_handle, static_cast<Win::UINT>(position), Win::TRUE, &info))
        return false;
    info.fState = enabled ? (info.fState & ~Win::MFS_GRAYED) : (info.fState | Win::MFS_GRAYED);
    return Win::SetMenuItemInfoA(m_handle, static_cast<Win::UINT>(position), Win::TRUE, &info) != Win::FALSE;
}

// ---- CMenu, CPopupMenu ----

CMenu::CMenu(const char* name) : CMenuBase(name)
{
    m_handle = Win::CreateMenu();
    SetNotifyByPosition();
}

CPopupMenu::CPopupMenu() : CMenuBase(nullptr)
{
    m_handle = Win::CreatePopupMenu();
    SetNotifyByPosition();
}

int CPopupMenu::Show(Win::HWND owner, const Core::C2DPoint& screenPoint)
{
    const Core::C2DPoint device = ProbeDeviceScreenPosition(screenPoint);
    Win::TrackPopupMenu(m_handle, Win::TPM_RIGHTBUTTON, device.x, device.y, 0, owner, nullptr);
    Win::MSG message;
    // TrackPopupMenu returns once the menu has closed, and a choice then waits in the queue as
    // WM_MENUCOMMAND. No such message means that nothing was chosen.
    if (!Win::PeekMessageW(&message, owner, Win::WM_MENUCOMMAND, Win::WM_MENUCOMMAND, Win::PM_REMOVE))
        return -1;
    // The window filter of PeekMessage also lets through messages for child windows of the owner;
    // such a message is passed on and not taken as this menu's choice.
    if (message.hwnd != owner) {
        Win::DispatchMessageW(&message);
        return -1;
    }
    const int position = static_cast<int>(message.wParam);
    // lParam names the menu that holds the item: the third item of a sub-menu arrives as that
    // sub-menu's handle and position 2.
    CItemData* data = GetItemData(reinterpret_cast<Win::HMENU>(message.lParam), position);
    if (!data)
        return -1;
    // Copied to a local because the action may delete this popup; after Execute no member of it is
    // read here.
    Core::ICapture* capture = m_choiceCapture;
    if (capture != nullptr)
        capture->BeginCapture();
    if (DataModel::Objects::IConstAction* action = data->action.GetObject())
        action->Execute();
    // The action may have rebuilt or deleted the menus: only a surviving item's menu notifies.
    if (CItemData::IsItemData(reinterpret_cast<std::uintptr_t>(data)))
        data->menu->NotifyItemChosen();
    if (capture != nullptr)
        capture->EndCapture();
    return position;
}

int CPopupMenu::ShowAt(const IWidget& widget, const Core::C2DPoint& screenPoint)
{
    return Show(widget.GetWindowHandle(), screenPoint);
}

} // namespace Tessik::GUI
