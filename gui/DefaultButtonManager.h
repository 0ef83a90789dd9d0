// The buttons of a window that Enter clicks: the last registered button whose focus changed (or the one
// code chose) is the default, shows the default look, and the window clicks it when Enter is pressed.
#pragma once

#include "core/Command.h"
#include "gui/Widget.h"

#include <memory>
#include <vector>

namespace Tessik::GUI {

class IButton : public virtual IWidget
{
public:
    // The default look (BS_DEFPUSHBUTTON on a push button).
    virtual void SetDefault(bool isDefault) = 0;
    virtual void Click() = 0;
};

class CDefaultButtonManager
{
public:
    CDefaultButtonManager() = default;
    virtual ~CDefaultButtonManager();
    CDefaultButtonManager(const CDefaultButtonManager&) = delete;
    CDefaultButtonManager& operator=(const CDefaultButtonManager&) = delete;

    // Its focus changes make it the default from now on. Registered twice, it is watched twice.
    void AddButton(IButton* button);
    // Null only forgets the current one, which keeps its look. Setting the current one again restores
    // its look; an unregistered button is registered.
    void SetDefaultButton(IButton* button);
    IButton* GetDefaultButton() const { return m_default; }
    // A button that goes away before the window; forgotten as the default too.
    void RemoveButton(IButton* button);
    // Stops watching every button; the default button stays what it was, so owners call it only while
    // their window goes with the buttons.
    void RemoveAllButtons();
    // A button's own destructor: every manager that holds it forgets it, so registrations may outlive the
    // native window (a window made again keeps its buttons) without ever reaching a deleted button.
    static void ButtonGone(IButton* button);

private:
    // Gained or lost alike: the button that saw the focus last is the default.
    class CButtonFocusCommand : public Core::ICommand, public Core::INotify
    {
    public:
        CButtonFocusCommand(CDefaultButtonManager& manager, IButton& button) : m_manager(manager), m_button(button) {}
        void Execute() override { m_manager.SetDefaultButton(&m_button); }
        void Notify() override { Execute(); }

    private:
        CDefaultButtonManager& m_manager;
        IButton& m_button;
    };
    struct CEntry
    {
        IButton* button;
        std::unique_ptr<CButtonFocusCommand> command;
    };
    void Unlisten(CEntry& entry);
    // Keeps the table of holders that ButtonGone reads in step with this manager.
    void Hold(IButton* button, bool held);
    bool Holds(IButton* button) const;

    std::vector<CEntry> m_buttons;
    IButton* m_default = nullptr;
};

} // namespace Tessik::GUI
