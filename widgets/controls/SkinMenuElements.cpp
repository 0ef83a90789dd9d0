// POPUP_MENU, MENU_ITEM, MENU_SEPARATOR and FILE_SELECT_MENU.
#include "widgets/controls/SkinMenuElements.h"
#include "datamodel/ActionWrapper.h"
#include "datamodel/Capture.h"
#include "datamodel/CaptureParam.h"
#include "gui/LightWidget.h"
#include "gui/Menu.h"
#include "gui/Widget.h"
#include "gui/Window.h"
#include "platform/win/Input.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/ui/SkinUI.h"
#include "skin/ui/SkinUIElementFamily.h"
#include "skin/ui/SkinUIElementsHandler.h"
#include "widgets/SkinControlBindings.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessik::AppEngine {

namespace {

using Attributes = Containers::IConstNamedAttributes;
using namespace DataModel::Objects;

// A popup menu and the place it was declared in. The skin model owns it; Disconnect only lets go of the items'
// actions and of the place, so that nothing is freed twice at unload.
class CPopupMenuWidget : public virtual Core::IDisconnect
{
public:
    // Neither pointer is owned, and either may be null; Popup copes with that by looking for a
    // window when it runs, not here.
    CPopupMenuWidget(GUI::ILightWidget* light, GUI::IWidget* widget) : m_light(light), m_widget(widget)
    {
        // The menu gets the address of a member, so this object must stay where it was built;
        // MakePopup creates it on the heap and hands it around by reference.
        m_menu.SetChoiceCapture(&m_capture);
    }

    GUI::CPopupMenu& GetMenu() { return m_menu; }
    Core::CCapture& GetCapture() { return m_capture; }

    // A gesture frames the chosen item's action, so that what it changes is one edit of the user's; the menu's
    // modal run is none, so that what the host changes meanwhile is no edit.
    void Popup()
    {
        // The widget wins over the light parent's root widget, which is asked for at each opening.
        // With neither, or with a widget that has no window handle yet, the call quietly does
        // nothing.
        GUI::IWidget* over = m_widget;
        if (over == nullptr && m_light != nullptr)
            over = m_light->GetRootWidget();
        if (over != nullptr && over->GetWindowHandle() != nullptr) {
            Win::POINT point{};
            // The cursor position is in screen coordinates, so the menu opens at the mouse and not
            // at a point relative to the widget.
            Win::GetCursorPos(&point);
            m_menu.ShowAt(*over, Core::C2DPoint(point.x, point.y));
        }
    }

    void Disconnect() override
    {
        m_menu.GetItemInfo(true);
        // With both places null, a later Popup finds nothing to open over and returns. The menu
        // itself is a member and goes with this object.
        m_light = nullptr;
        m_widget = nullptr;
    }

private:
    GUI::CPopupMenu m_menu;
    Core::CCapture m_capture;
    GUI::ILightWidget* m_light;
    GUI::IWidget* m_widget;
};

// Ticks one entry while the parameter is not 0.
class CMenuTickBinding : public virtual Core::IDisconnect
{
public:
    CMenuTickBinding(TIConstCaptureParam& param, GUI::IMenu& menu, int position)
        : m_param(&param), m_menu(&menu), m_position(position)
    {
        // The event tells of later changes, so Update is also called once by hand to show the
        // value the parameter already has. m_command is initialized before this body runs and can
        // be registered here.
        m_param->GetValueChangedEvent().AddListener(m_command);
        Update();
    }
    ~CMenuTickBinding() override { Disconnect(); }
    void Disconnect() override
    {
        // The listener must come off before the pointer is cleared, or the event would keep the
        // address of a destroyed command. The null check lets the destructor repeat an earlier
        // Disconnect without effect.
        if (m_param != nullptr)
            m_param->GetValueChangedEvent().RemoveListener(&m_command);
        m_param = nullptr;
        m_menu = nullptr;
    }

private:
    void Update()
    {
        // A value of 0 clears the tick and any other value sets it, so 1 and 2 look the same.
        if (m_param != nullptr && m_menu != nullptr)
            m_menu->CheckItem(m_position, m_param->GetValue() != 0);
    }

    TIConstCaptureParam* m_param;
    GUI::IMenu* m_menu;
    // The position returned when the entry was added. It is not adjusted afterwards, so it has to
    // keep naming the same entry while the binding is connected.
    int m_position;
    Core::TCommand<CMenuTickBinding> m_command{this, &CMenuTickBinding::Update};
};

// One entry, added to its menu when the model links; parents link before their children.
class CMenuItemConnect : public virtual Core::TIReturnCommand<bool>
{
public:
    // Callers pass either a popup or a parent, or neither for an item that merely holds a menu for
    // its children. The parent is a plain pointer read in Execute, so its command must still exist
    // when the children link.
    CMenuItemConnect(CSkinModelFactory& factory, GUI::IMenu* popup, CMenuItemConnect* parent)
        : m_factory(factory), m_popup(popup), m_parent(parent)
    {
    }

    void SetTexts(const Attributes& attributes)
    {
        // The flag records that the attribute is there, not that it has text: an empty action_id
        // still sends Execute down the action branch.
        const auto copy = [&](const char* name, std::string& to, bool& present) {
            const char* value = attributes.GetValue(name);
            present = value != nullptr;
            to = value != nullptr ? value : "";
        };
        bool named = false;
        copy("name", m_name, named);
        copy("action_id", m_actionId, m_hasAction);
        copy("checked_param_id", m_checkId, m_hasCheck);
    }
    void SetSeparator() { m_separator = true; }
    void SetHasChildren() { m_hasChildren = true; }
    // The item's own sub-menu: it goes to the menu the item joins at link time.
    void SetSubMenu(std::unique_ptr<GUI::IMenu> menu)
    {
        m_ownedSubMenu = std::move(menu);
        m_subMenu = m_ownedSubMenu.get();
    }
    // A sub-menu that lives elsewhere: the item only adds it.
    void UseSubMenu(GUI::IMenu& menu)
    {
        m_ownedSubMenu.reset();
        m_subMenu = &menu;
    }

    // Picks the target menu, adds one entry of the first kind that applies, then ties a tick to it
    // if asked. For an item A holding an item B with an action, A creates a menu titled A and adds
    // it to the popup; B then finds that menu through its parent and adds its action there. False
    // reports an action or parameter that was not found, or a tick whose entry could not be
    // placed.
    bool Execute() override
    {
        // The parent's sub-menu is read now and not at construction, because a plain parent
        // creates it in its own Execute. The holder made for FILE_SELECT_MENU has neither popup
        // nor parent, so it stops below with success and adds nothing.
        GUI::IMenu* target = m_parent != nullptr ? m_parent->m_subMenu : m_popup;
        if (target == nullptr)
            return true;
        bool result = true;
        int position = -1;
        // The order decides between conflicting settings: an item with children becomes a sub-menu
        // even if it has an action_id, which is then not looked up.
        if (m_hasChildren) {
            if (m_subMenu == nullptr)
                SetSubMenu(std::make_unique<GUI::CMenu>(m_name.c_str()));
            // The children link after this item and add to the sub-menu, which the target owns from here on.
            position = target->AddSubMenu(m_subMenu, m_ownedSubMenu != nullptr);
            // Ownership was passed on by the second argument above, so the unique_ptr must give up
            // the menu without deleting it. m_subMenu keeps the address for the children. For a
            // menu set by UseSubMenu there is nothing to release.
            static_cast<void>(m_ownedSubMenu.release());
        } else if (m_hasAction) {
            IConstAction* action = GetAction(m_factory.GetLookupDictionary(), m_actionId.c_str());
            if (action != nullptr) {
                position = target->AddItem(action, false, nullptr);
            } else {
                // The menu keeps a visible entry in place of the missing action, and the failure
                // is returned. The position is still set, so a tick can be bound to it.
                position = target->AddItemWithAccelerator("Action Not Found", nullptr);
                result = false;
            }
        } else if (m_separator) {
            position = target->AddSeparator();
        } else {
            position = target->AddItemWithAccelerator(m_name.c_str(), nullptr);
        }
        if (!m_hasCheck)
            return result;
        TIConstCaptureParam* param = GetConstParam(m_factory.GetLookupDictionary(), m_checkId.c_str());
        // -1 means no entry was placed, so there is nothing to tick.
        if (param == nullptr || position == -1)
            return false;
        // The model takes the binding, and its Disconnect removes the listener from the parameter.
        // The menu is held as a plain pointer and must outlast that.
        m_factory.GetModel()->AddDisconnectable(new CMenuTickBinding(*param, *target, position), 1);
        return result;
    }

private:
    CSkinModelFactory& m_factory;
    GUI::IMenu* m_popup;
    CMenuItemConnect* m_parent;
    // Held until a menu takes it; m_subMenu stays valid as long as that menu.
    std::unique_ptr<GUI::IMenu> m_ownedSubMenu;
    GUI::IMenu* m_subMenu = nullptr;
    std::string m_name, m_actionId, m_checkId;
    bool m_hasAction = false, m_hasCheck = false, m_separator = false, m_hasChildren = false;
};

// Runs a command of the builder once at link time.
class CFileMenuRefresh : public virtual Core::TIReturnCommand<bool>
{
public:
    explicit CFileMenuRefresh(IFileMenuBuilder& builder) : m_builder(builder) {}
    bool Execute() override
    {
        m_builder.Rebuild();
        return true;
    }

private:
    IFileMenuBuilder& m_builder;
};

// Turns the menu tags into menus in two stages. While the skin is parsed, start handlers create
// popups and queue one link command per entry, with m_popup and m_items telling which menu or item
// encloses the current tag; end handlers step back out. At link time the queued commands fill the
// menus, parents first, when actions and parameters can be looked up by id. Since the registered
// handlers capture this object, it must outlive their use.
class CMenuElementsFamily : public ISkinUIElementFamily
{
public:
    CMenuElementsFamily(CSkinUIElementsHandler& handler, FileMenuBuilderMaker maker)
        : m_handler(handler), m_maker(std::move(maker))
    {
    }

    void RegisterPreParseHandlers(CSkinUIElementsHandler& handler) override
    {
        handler.RegisterUsedNames("MENU_ITEM", {"action_id", "action", "right_click_action_id", "checked_param_id"},
                                  true);
        // Without a maker the tag is left out here and in RegisterElementHandlers alike; the two
        // checks have to agree.
        if (m_maker)
            handler.RegisterUsedNames(
                "FILE_SELECT_MENU", {"file_path_string_id", "file_name_string_id", "root_path_index_param_id"}, false);
    }

    void RegisterElementHandlers(CSkinUIElementsHandler& handler) override
    {
        handler.RegisterStart("POPUP_MENU", [this](const Attributes& attributes) { return StartPopup(attributes); });
        handler.RegisterEnd("POPUP_MENU", [this] {
            m_popup = nullptr;
            return true;
        });
        handler.RegisterStart("MENU_ITEM",
                              [this](const Attributes& attributes) { return StartItem(attributes, false); });
        handler.RegisterEnd("MENU_ITEM", [this] {
            // A start refused outside a menu pushes nothing, so the stack can be empty here.
            if (!m_items.empty())
                m_items.pop_back();
            return true;
        });
        handler.RegisterStart("MENU_SEPARATOR",
                              [this](const Attributes& attributes) { return StartItem(attributes, true); });
        // A separator is not pushed on m_items, so its end must not pop: that would remove the
        // enclosing item, and later siblings would land one level too high.
        handler.RegisterEnd("MENU_SEPARATOR", [&handler] { return handler.EndNothing(); });
        if (!m_maker)
            return;
        handler.RegisterStart("FILE_SELECT_MENU",
                              [this](const Attributes& attributes) { return StartFileMenu(attributes); });
        handler.RegisterEnd("FILE_SELECT_MENU", [this] {
            if (!m_items.empty())
                m_items.pop_back();
            // The first listing waits for the element's own items, which link after its start.
            if (!m_refreshes.empty()) {
                // Null stands for an element without a builder or with scan_on_load off; it is
                // popped all the same, to keep the nesting in step.
                if (m_refreshes.back() != nullptr)
                    m_handler.GetModelFactory().AddLinkCommand(m_refreshes.back().release());
                m_refreshes.pop_back();
            }
            return true;
        });
    }

    void Reset() override
    {
        m_popup = nullptr;
        // These are plain pointers to commands already queued, so clearing deletes none of them.
        // The refreshes below are still owned here, and those whose end tag was not reached are
        // destroyed.
        m_items.clear();
        m_refreshes.clear();
    }
    ~CMenuElementsFamily() override { Reset(); }

private:
    bool StartPopup(const Attributes& attributes)
    {
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        if (m_popup != nullptr) {
            factory.Log(Core::IMessageLog::Error, "Cannot instantiate a popup menu within another");
            return false;
        }
        bool result = true;
        CPopupMenuWidget& popup = MakePopup(attributes, result);
        // From here to the end tag, items without an enclosing item go to this menu.
        m_popup = &popup.GetMenu();
        return ExposeItemSelected(attributes, popup.GetMenu()) && result;
    }

    // Owned by the model, opened where the element stands, with its ".Popup" action.
    CPopupMenuWidget& MakePopup(const Attributes& attributes, bool& result)
    {
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        // Falls back to the hosting widget when the element has no widget parent, so that a popup
        // declared at the top level still has a window to open over.
        auto* popup = new CPopupMenuWidget(m_handler.GetCurrentLightParent(), m_handler.GetCurrentWidgetParent()
                                                                                  ? m_handler.GetCurrentWidgetParent()
                                                                                  : m_handler.GetHostingWidget());
        ISkinModel& model = *factory.GetModel();
        // Handed to the model before anything that can fail, so an id that cannot be exposed below
        // does not leave the popup without an owner.
        model.AddDisconnectable(popup, 1);
        m_handler.GetSkinUI().AddCaptureSource(&popup->GetCapture());
        const Core::CCharString popupId = factory.UsedDerivedId(attributes, nullptr, "Popup");
        // An empty id means no action is exposed, and that is no failure. AddAction stands before
        // the && so that it runs even if result is already false; the same order is used wherever
        // results are combined here.
        if (!popupId.IsEmpty())
            result = AddAction(popupId, new TActionWrapper<CPopupMenuWidget>(popup, &CPopupMenuWidget::Popup),
                               attributes.GetValue("name")) &&
                     result;
        return *popup;
    }

    template <class T>
    bool AddAction(const Core::CCharString& id, TActionWrapper<T>* action, const char* name)
    {
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        action->GetWritableInfo().SetName(name != nullptr ? name : "");
        return factory.GetModel()->ExposeAction(id.GetCString(), static_cast<IConstAction*>(action),
                                                &factory.GetUsedNames(), 1);
    }

    bool ExposeItemSelected(const Attributes& attributes, GUI::IMenu& menu)
    {
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        const Core::CCharString selectedId = factory.UsedDerivedId(attributes, nullptr, "item_selected");
        // No id counts as success. The event belongs to the menu and is exposed by address, so the
        // menu must live as long as the model offers it.
        return selectedId.IsEmpty() ||
               factory.GetModel()->ExposeEventProvider(selectedId.GetCString(), &menu.GetItemChosenEvent(),
                                                       &factory.GetUsedNames(), 0);
    }

    bool StartFileMenu(const Attributes& attributes)
    {
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        CMenuItemConnect* parent = m_items.empty() ? nullptr : m_items.back();
        bool result = true;
        GUI::IMenu* menu = nullptr;
        // Outside a menu the element becomes a popup of its own, with its Popup action; inside one
        // it becomes a sub-menu entry. m_popup is not set for the first case: its items reach the
        // builder through m_items instead.
        if (m_popup == nullptr && parent == nullptr) {
            menu = &MakePopup(attributes, result).GetMenu();
        } else {
            if (parent != nullptr)
                parent->SetHasChildren();
            auto* item = new CMenuItemConnect(factory, parent != nullptr ? nullptr : m_popup, parent);
            const char* name = attributes.GetValue("name");
            // Created while parsing, unlike a plain item's sub-menu, because the builder needs the
            // menu at once. The raw pointer is taken before the move empties subMenu.
            auto subMenu = std::make_unique<GUI::CMenu>(name != nullptr ? name : "");
            menu = subMenu.get();
            item->SetSubMenu(std::move(subMenu));
            // Sends Execute into the sub-menu branch even if the tag has no items inside; there it
            // finds the menu already set and creates no second one.
            item->SetHasChildren();
            item->SetTexts(attributes);
            factory.AddLinkCommand(item);
        }

        IFileMenuBuilder* builder = m_maker(*menu);
        if (builder == nullptr) {
            // Null entries keep both stacks in step with the end handler, which pops one from
            // each.
            m_items.push_back(nullptr);
            m_refreshes.push_back(nullptr);
            return result;
        }
        builder->Configure(attributes);
        builder->SetSubItemsFirst(attributes.IsValueEqual("show_subitems_before", "true"));
        ISkinModel& model = *factory.GetModel();
        model.AddDisconnectable(builder, 1);
        // These bindings are queued at the start tag and the first listing at the end tag, so the
        // listing runs with the strings and the index parameter already set.
        BindFileMenuObject<TICaptureString>(attributes, "file_path_string_id", builder,
                                            &IFileMenuBuilder::SetPathString);
        BindFileMenuObject<TICaptureString>(attributes, "file_name_string_id", builder,
                                            &IFileMenuBuilder::SetNameString);
        BindFileMenuObject<TICaptureParam>(attributes, "root_path_index_param_id", builder,
                                           &IFileMenuBuilder::SetRootIndexParam);

        const Core::CCharString refreshId = factory.UsedDerivedId(attributes, nullptr, "Refresh");
        if (!refreshId.IsEmpty())
            result = AddAction(refreshId, new TActionWrapper<IFileMenuBuilder>(builder, &IFileMenuBuilder::Rebuild),
                               "Refresh") &&
                     result;
        const Core::CCharString indexId = factory.UsedDerivedId(attributes, nullptr, "selected_file_index");
        if (!indexId.IsEmpty()) {
            auto* index = new CCaptureParam();
            CParamInfo& info = index->GetWritableInfo();
            info.SetName("Selection");
            info.SetType(1);
            // Minimum, maximum, default and value all start at -1, so the range holds that single
            // value until it is changed.
            info.SetMin(-1);
            info.SetMax(-1);
            info.SetDefault(-1);
            index->SetValue(-1);
            result = model.ExposeParam(indexId.GetCString(), index, &factory.GetUsedNames(), 1) && result;
            builder->SetIndexParam(index);
        }
        result = ExposeItemSelected(attributes, *menu) && result;

        // The element's own items go to the builder, which replays them around the files.
        auto* items = new CMenuItemConnect(factory, nullptr, nullptr);
        // With no popup and no parent, this command adds nothing itself; it serves as the parent
        // whose sub-menu the element's items look up when they link.
        items->UseSubMenu(builder->GetSubItemsMenu());
        items->SetHasChildren();
        factory.AddLinkCommand(items);
        m_items.push_back(items);
        // With scan_on_load false no listing is queued; the Refresh action, if it was exposed, can
        // still call Rebuild.
        m_refreshes.push_back(attributes.IsFalse("scan_on_load") ? nullptr
                                                                 : std::make_unique<CFileMenuRefresh>(*builder));
        return result;
    }

    template <class Source>
    void BindFileMenuObject(const Attributes& attributes, const char* name, IFileMenuBuilder* builder,
                            void (IFileMenuBuilder::*set)(Source*))
    {
        const char* id = attributes.GetValue(name);
        // A missing attribute queues nothing, so the builder's setter is not called for it.
        if (id == nullptr)
            return;
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        // The command runs after this function has returned, so the lambda holds builder and set
        // by value. The builder must still exist at link time; the model was given it before these
        // calls.
        factory.AddLinkCommand(new TBindingCommand<Source>(
            factory.GetLookupDictionary(), [builder, set](Source* source) { (builder->*set)(source); }, id));
    }

    bool StartItem(const Attributes& attributes, bool separator)
    {
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        CMenuItemConnect* parent = m_items.empty() ? nullptr : m_items.back();
        if (m_popup == nullptr && parent == nullptr) {
            factory.Log(Core::IMessageLog::Error, "Cannot instantiate a menu item outside of a menu");
            return false;
        }
        // Marked while parsing, before the parent's command runs, since Execute chooses between
        // entry and sub-menu by this flag. A lone separator inside an item is enough to make it a
        // sub-menu.
        if (parent != nullptr)
            parent->SetHasChildren();
        auto* item = new CMenuItemConnect(factory, parent != nullptr ? nullptr : m_popup, parent);
        if (separator)
            item->SetSeparator();
        else
            item->SetTexts(attributes);
        factory.AddLinkCommand(item);
        // Only an item can enclose others, so it stays on the stack until its end tag.
        if (!separator)
            m_items.push_back(item);
        return true;
    }

    CSkinUIElementsHandler& m_handler;
    FileMenuBuilderMaker m_maker;
    GUI::IMenu* m_popup = nullptr;
    // The open items, innermost last, as plain pointers; the last one is the parent of the next
    // tag. An entry is null for a FILE_SELECT_MENU without a builder.
    std::vector<CMenuItemConnect*> m_items;
    // One entry per open FILE_SELECT_MENU: its first listing, queued at its end (null: none).
    std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> m_refreshes;
};

} // namespace

void AddMenuElementFamily(CSkinUIVocabulary& vocabulary, FileMenuBuilderMaker maker)
{
    // The maker is captured by value, because the family is built when a handler asks for it,
    // after this function has returned. An empty maker leaves FILE_SELECT_MENU unregistered while
    // the other tags work.
    vocabulary.AddFamily("menus", [maker](CSkinUIElementsHandler& handler) {
        return std::make_unique<CMenuElementsFamily>(handler, maker);
    });
}

} // namespace Tessik::AppEngine
