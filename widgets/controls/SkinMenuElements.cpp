// POPUP_MENU, MENU_ITEM and MENU_SEPARATOR.
#include "widgets/controls/SkinMenuElements.h"
#include "datamodel/Capture.h"
#include "datamodel/ActionWrapper.h"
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
    CPopupMenuWidget(GUI::ILightWidget* light, GUI::IWidget* widget) : m_light(light), m_widget(widget) {}

    GUI::CPopupMenu& GetMenu() { return m_menu; }
    Core::CCapture& GetCapture() { return m_capture; }

    // A gesture frames the menu's run, so that what an item changes is one edit.
    void Popup()
    {
        m_capture.BeginCapture();
        GUI::IWidget* over = m_widget;
        if (over == nullptr && m_light != nullptr)
            over = m_light->GetRootWidget();
        if (over != nullptr && over->GetWindowHandle() != nullptr) {
            Win::POINT point{};
            Win::GetCursorPos(&point);
            m_menu.ShowAt(*over, Core::C2DPoint(point.x, point.y));
        }
        m_capture.EndCapture();
    }

    void Disconnect() override
    {
        m_menu.GetItemInfo(true);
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
        m_param->GetValueChangedEvent().AddListener(m_command);
        Update();
    }
    ~CMenuTickBinding() override { Disconnect(); }
    void Disconnect() override
    {
        if (m_param != nullptr)
            m_param->GetValueChangedEvent().RemoveListener(&m_command);
        m_param = nullptr;
        m_menu = nullptr;
    }

private:
    void Update()
    {
        if (m_param != nullptr && m_menu != nullptr)
            m_menu->CheckItem(m_position, m_param->GetValue() != 0);
    }

    TIConstCaptureParam* m_param;
    GUI::IMenu* m_menu;
    int m_position;
    Core::TCommand<CMenuTickBinding> m_command{this, &CMenuTickBinding::Update};
};

// One entry, added to its menu when the model links; parents link before their children.
class CMenuItemConnect : public virtual Core::TIReturnCommand<bool>
{
public:
    CMenuItemConnect(CSkinModelFactory& factory, GUI::IMenu* popup, CMenuItemConnect* parent)
        : m_factory(factory), m_popup(popup), m_parent(parent)
    {
    }
    ~CMenuItemConnect() override
    {
        if (!m_subMenuGiven)
            delete m_subMenu;
    }

    void SetTexts(const Attributes& attributes)
    {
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

    bool Execute() override
    {
        GUI::IMenu* target = m_parent != nullptr ? m_parent->m_subMenu : m_popup;
        if (target == nullptr)
            return true;
        bool result = true;
        int position = -1;
        if (m_hasChildren) {
            if (m_subMenu == nullptr)
                m_subMenu = new GUI::CMenu(m_name.c_str());
            position = target->AddSubMenu(m_subMenu, true);
            m_subMenuGiven = true;
        } else if (m_hasAction) {
            IConstAction* action = GetAction(m_factory.GetLookupDictionary(), m_actionId.c_str());
            if (action != nullptr) {
                position = target->AddItem(action, false, nullptr);
            } else {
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
        if (param == nullptr || position == -1)
            return false;
        m_factory.GetModel()->AddDisconnectable(new CMenuTickBinding(*param, *target, position), 1);
        return result;
    }

private:
    CSkinModelFactory& m_factory;
    GUI::IMenu* m_popup;
    CMenuItemConnect* m_parent;
    GUI::IMenu* m_subMenu = nullptr;
    bool m_subMenuGiven = false;
    std::string m_name, m_actionId, m_checkId;
    bool m_hasAction = false, m_hasCheck = false, m_separator = false, m_hasChildren = false;
};

class CMenuElementsFamily : public ISkinUIElementFamily
{
public:
    explicit CMenuElementsFamily(CSkinUIElementsHandler& handler) : m_handler(handler) {}

    void RegisterPreParseHandlers(CSkinUIElementsHandler& handler) override
    {
        handler.RegisterUsedNames("MENU_ITEM", {"action_id", "action", "right_click_action_id", "checked_param_id"},
                                  true);
    }

    void RegisterElementHandlers(CSkinUIElementsHandler& handler) override
    {
        handler.RegisterStart("POPUP_MENU", [this](const Attributes& attributes) { return StartPopup(attributes); });
        handler.RegisterEnd("POPUP_MENU", [this] {
            m_popup = nullptr;
            return true;
        });
        handler.RegisterStart("MENU_ITEM", [this](const Attributes& attributes) { return StartItem(attributes, false); });
        handler.RegisterEnd("MENU_ITEM", [this] {
            if (!m_items.empty())
                m_items.pop_back();
            return true;
        });
        handler.RegisterStart("MENU_SEPARATOR",
                              [this](const Attributes& attributes) { return StartItem(attributes, true); });
        handler.RegisterEnd("MENU_SEPARATOR", [&handler] { return handler.EndNothing(); });
    }

    void Reset() override
    {
        m_popup = nullptr;
        m_items.clear();
    }

private:
    bool StartPopup(const Attributes& attributes)
    {
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        if (m_popup != nullptr) {
            factory.Log(Core::IMessageLog::Error, "Cannot instantiate a popup menu within another");
            return false;
        }
        auto* popup = new CPopupMenuWidget(m_handler.GetCurrentLightParent(), m_handler.GetCurrentWidgetParent()
                                                                                  ? m_handler.GetCurrentWidgetParent()
                                                                                  : m_handler.GetHostingWidget());
        ISkinModel& model = *factory.GetModel();
        model.AddDisconnectable(popup, 1);
        m_handler.GetSkinUI().AddCaptureSource(&popup->GetCapture());
        m_popup = &popup->GetMenu();

        bool result = true;
        const Core::CCharString popupId = factory.UsedDerivedId(attributes, nullptr, "Popup");
        if (!popupId.IsEmpty()) {
            auto* action = new TActionWrapper<CPopupMenuWidget>(popup, &CPopupMenuWidget::Popup);
            const char* name = attributes.GetValue("name");
            action->GetWritableInfo().SetName(name != nullptr ? name : "");
            result = model.AddAction(popupId.GetCString(), static_cast<IConstAction*>(action),
                                     &factory.GetUsedNames(), 1);
        }
        const Core::CCharString selectedId = factory.UsedDerivedId(attributes, nullptr, "item_selected");
        if (!selectedId.IsEmpty())
            result = model.AddEvent(selectedId.GetCString(), &popup->GetMenu().GetItemChosenEvent(),
                                    &factory.GetUsedNames(), 0) &&
                     result;
        return result;
    }

    bool StartItem(const Attributes& attributes, bool separator)
    {
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        CMenuItemConnect* parent = m_items.empty() ? nullptr : m_items.back();
        if (m_popup == nullptr && parent == nullptr) {
            factory.Log(Core::IMessageLog::Error, "Cannot instantiate a menu item outside of a menu");
            return false;
        }
        if (parent != nullptr)
            parent->SetHasChildren();
        auto* item = new CMenuItemConnect(factory, parent != nullptr ? nullptr : m_popup, parent);
        if (separator)
            item->SetSeparator();
        else
            item->SetTexts(attributes);
        factory.AddLinkCommand(item);
        if (!separator)
            m_items.push_back(item);
        return true;
    }

    CSkinUIElementsHandler& m_handler;
    GUI::IMenu* m_popup = nullptr;
    std::vector<CMenuItemConnect*> m_items;
};

} // namespace

void AddMenuElementFamily(CSkinUIVocabulary& vocabulary)
{
    vocabulary.AddFamily("menus", [](CSkinUIElementsHandler& handler) {
        return std::make_unique<CMenuElementsFamily>(handler);
    });
}

} // namespace Tessik::AppEngine
