// Native widgets and windows cannot be created while a skin is read: their parents may not exist yet. The
// interpreter records one open command per native object in an open list and runs the list when the skin is
// shown. Lists nest (a window's list, a nested skin's list), and an enabled list opens what joins it at once.
#pragma once

#include "core/Command.h"

#include <memory>
#include <vector>

namespace Tessik::GUI {
class ILightWidget;
class IWidget;
class IWindow;
class IChildCreate;
} // namespace Tessik::GUI

namespace Tessik::AppEngine {

class ISkinWidgetOpenList : public virtual Core::TIReturnCommand<bool>
{
public:
    // The list owns the command.
    virtual void AddCommand(Core::TIReturnCommand<bool>* command) = 0;
    // The child list stays its owner's; an enabled list opens it at once.
    virtual void AddList(ISkinWidgetOpenList* list) = 0;
    virtual void RemoveList(ISkinWidgetOpenList* list) = 0;
    // Everything opens again at the next Execute.
    virtual void Close() = 0;
    virtual bool IsEnabled() const = 0;
    // Here and in every child list.
    virtual void SetEnabled(bool enabled) = 0;
};

class CWidgetOpenList : public virtual ISkinWidgetOpenList
{
public:
    CWidgetOpenList() = default;
    CWidgetOpenList(const CWidgetOpenList&) = delete;
    CWidgetOpenList& operator=(const CWidgetOpenList&) = delete;
    ~CWidgetOpenList() override;

    void AddCommand(Core::TIReturnCommand<bool>* command) override;
    void AddList(ISkinWidgetOpenList* list) override;
    void RemoveList(ISkinWidgetOpenList* list) override;
    void Close() override;
    bool IsEnabled() const override { return m_enabled; }
    void SetEnabled(bool enabled) override;
    // False when disabled; otherwise opens every entry not yet open, in order, and answers whether all are
    // open now. Failed entries are tried again by the next call.
    bool Execute() override;
    // Opens the first entry not yet open alone (a window before what it holds); false when disabled, when
    // nothing is left or when it failed.
    bool ExecuteFirst();
    // Destroys every command and forgets every child list.
    void Clear() { m_entries.clear(); }

private:
    struct CEntry
    {
        std::unique_ptr<Core::TIReturnCommand<bool>> command;
        ISkinWidgetOpenList* list = nullptr;
        bool opened = false;
    };

    std::vector<CEntry> m_entries;
    bool m_enabled = true;
};

// Creates a native widget inside its parent, then stacks it right above the widget created before it at the
// same level (or at the back when it is the first), so that creation late or out of turn keeps document order.
template <class Parent>
class TOpenWidgetCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    TOpenWidgetCommand(GUI::IWidget& widget, GUI::IChildCreate& create, Parent* parent, GUI::IWidget* previous)
        : m_widget(widget), m_create(create), m_parent(parent), m_previous(previous)
    {
    }
    bool Execute() override;

private:
    GUI::IWidget& m_widget;
    GUI::IChildCreate& m_create;
    Parent* m_parent;
    GUI::IWidget* m_previous;
};

template <class Owner>
class TOpenWindowCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    TOpenWindowCommand(GUI::IChildCreate& create, Owner* owner) : m_create(create), m_owner(owner) {}
    bool Execute() override;

private:
    GUI::IChildCreate& m_create;
    Owner* m_owner;
};

extern template class TOpenWidgetCommand<GUI::ILightWidget>;
extern template class TOpenWidgetCommand<GUI::IWidget>;
extern template class TOpenWidgetCommand<GUI::IWindow>;
extern template class TOpenWindowCommand<GUI::ILightWidget>;
extern template class TOpenWindowCommand<GUI::IWidget>;
extern template class TOpenWindowCommand<GUI::IWindow>;

} // namespace Tessik::AppEngine
