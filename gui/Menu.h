// Menus built item by item (texts, items that run a model action, separators, sub-menus) over a menu
// handle of the window layer: the menu bar or window menu, and the context menu shown at a screen
// point that reports the chosen item. Item texts are UTF-8 and never define mnemonics.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "core/EventProvider.h"
#include "core/Geometry.h"
#include "core/Ownership.h"
#include "platform/win/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessik::Core {
class ICapture;
} // namespace Tessik::Core

namespace Tessik::DataModel::Objects {
class IConstAction;
}

namespace Tessik::GUI {

class IWidget;

class IMenu
{
public:
    // Never null.
    virtual const char* GetName() const = 0;
    // The shortcut is only shown ("\tCtrl+" and the shortcut). Each add returns the item's position.
    virtual int AddItemWithAccelerator(const char* text, const char* shortcut) = 0;
    // Runs the action when chosen and greys while it is disabled; a shortcut registers Control and its
    // first character with the process's accelerator registry.
    virtual int AddItem(DataModel::Objects::IConstAction* action, bool owned, const char* shortcut) = 0;
    virtual int AddSeparator() = 0;
    virtual int AddSubMenu(IMenu* subMenu, bool owned) = 0;
    // Removes every item; with clearSubMenus the sub-menus are emptied first.
    virtual void RemoveItem(bool clearSubMenus) = 0;
    // Disconnects every item from its action and sub-menu.
    virtual void GetItemInfo(bool recursive) = 0;
    virtual int GetItemCount() const = 0;
    virtual bool CheckItem(int position, bool checked) = 0;
    virtual bool EnableItem(int position, bool enabled) = 0;
    // An item of this menu or of one of its sub-menus was chosen in a popup.
    virtual Core::IEventProvider& GetItemChosenEvent() = 0;
    virtual Win::HMENU GetHandle() const = 0;
    virtual ~IMenu() = default;
};

class CMenuBase : public virtual IMenu
{
public:
    static constexpr std::uint32_t kItemTag = 0x49746D44;

    explicit CMenuBase(const char* name);
    ~CMenuBase() override;
    CMenuBase(const CMenuBase&) = delete;
    CMenuBase& operator=(const CMenuBase&) = delete;

    const char* GetName() const override { return m_name.GetCString(); }
    int AddItemWithAccelerator(const char* text, const char* shortcut) override;
    int AddItem(DataModel::Objects::IConstAction* action, bool owned, const char* shortcut) override;
    int AddSeparator() override;
    int AddSubMenu(IMenu* subMenu, bool owned) override;
    void RemoveItem(bool clearSubMenus) override;
    void GetItemInfo(bool recursive) override;
    int GetItemCount() const override;
    bool CheckItem(int position, bool checked) override;
    bool EnableItem(int position, bool enabled) override;
    Core::IEventProvider& GetItemChosenEvent() override { return m_itemChosenEvent; }
    Win::HMENU GetHandle() const override { return m_handle; }
    // Notifies the item-chosen event (relayed to the menus above).
    void NotifyItemChosen() { m_itemChosenEvent.Notify(); }

    // The item data of every item but separators.
    class CItemData
    {
    public:
        CItemData(CMenuBase* menu, int position, DataModel::Objects::IConstAction* action, bool ownsAction,
                  IMenu* subMenu, bool ownsSubMenu);
        ~CItemData();
        CItemData(const CItemData&) = delete;
        CItemData& operator=(const CItemData&) = delete;
        void Disconnect();
        // Whether the pointer is a live item data of this process (item data of other code is never read).
        static bool IsItemData(std::uintptr_t data);

        std::uint32_t tag = kItemTag;
        Core::TOwnership<DataModel::Objects::IConstAction> action;
        Core::TOwnership<IMenu> subMenu;
        Core::TCommand<CItemData> enableCommand;
        int position;
        int acceleratorId = -1;
        CMenuBase* menu;
        bool connected = false;

    private:
        void OnEnableChanged();
    };

    // The item data at the position of a menu handle; null when the item has none of ours.
    static CItemData* GetItemData(Win::HMENU menu, int position);

protected:
    void SetNotifyByPosition();
    void DestroyItems();

    Core::CEventProvider m_itemChosenEvent;
    Win::HMENU m_handle = nullptr;
    Core::CCharString m_name;
    Core::TCommand<Core::CEventProvider> m_relayCommand;

private:
    int Insert(const char* text, Win::UINT type, std::unique_ptr<CItemData> data, Win::HMENU subMenu);
    // Frees the data of an item that goes (null: none).
    void FreeItemData(const CItemData* data);

    // The data of the items, which the native menu's items point at; last, so that it goes while the
    // relay command its entries unsubscribe is still there.
    std::vector<std::unique_ptr<CItemData>> m_items;
};

class CMenu : public CMenuBase
{
public:
    explicit CMenu(const char* name = nullptr);
};

class CPopupMenu : public CMenuBase
{
public:
    CPopupMenu();
    // Shows the menu at the logical screen point until it closes: the chosen item's position in the
    // menu that holds it (a sub-menu's own position), or -1 when nothing was chosen.
    virtual int Show(Win::HWND owner, const Core::C2DPoint& screenPoint);
    virtual int ShowAt(const IWidget& widget, const Core::C2DPoint& screenPoint);
    // Not owned; may be null. Frames the chosen item's action, and only that: what changes while the menu is
    // open (a host's automation) is no part of the user's choice.
    void SetChoiceCapture(Core::ICapture* capture) { m_choiceCapture = capture; }

private:
    Core::ICapture* m_choiceCapture = nullptr;
};

// "&" doubled, so the text shows an ampersand and defines no mnemonic.
Core::CCharString EscapeMenuText(const char* text);

} // namespace Tessik::GUI
