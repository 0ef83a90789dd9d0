/*
 * Tracks which button of a window is the default and keeps it in step with focus changes. Each
 * registered button gets a command that listens to its focus event and calls SetDefaultButton.
 * Beside the managers' own lists, a process-wide table under a lock records which manager holds
 * which button, so that ButtonGone can find them from the button alone. Every change to a list or
 * a default must therefore be followed by Hold.
 */
#include "gui/DefaultButtonManager.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

namespace Tessik::GUI {

namespace {

// Which manager holds which button (registered, or as its default), so that a button going away reaches the
// managers that hold it and nothing else. Windows live on several threads: the table has its lock.
struct Holders
{
    std::mutex mutex;
    // A pair is present once, even for a button registered twice with the same manager.
    std::set<std::pair<IButton*, CDefaultButtonManager*>> held;
};

Holders& ButtonHolders()
{
    // Never destroyed: windows held in statics may go after it.
    static auto* holders = new Holders;
    return *holders;
}

} // namespace

CDefaultButtonManager::~CDefaultButtonManager()
{
    // This leaves the default button held, so its pair is removed separately; a pair left behind
    // would lead ButtonGone to a destroyed manager.
    RemoveAllButtons();
    Hold(m_default, false);
}

void CDefaultButtonManager::Hold(IButton* button, bool held)
{
    if (button == nullptr)
        return;
    std::lock_guard<std::mutex> lock(ButtonHolders().mutex);
    if (held)
        ButtonHolders().held.insert({button, this});
    else
        ButtonHolders().held.erase({button, this});
}

bool CDefaultButtonManager::Holds(IButton* button) const
{
    return button != nullptr &&
           (button == m_default ||
            std::any_of(m_buttons.begin(), m_buttons.end(), [button](const CEntry& e) { return e.button == button; }));
}

void CDefaultButtonManager::ButtonGone(IButton* button)
{
    // The managers are collected under the lock and called after it is released, because
    // RemoveButton locks the same mutex again through Hold.
    std::vector<CDefaultButtonManager*> holders;
    {
        std::lock_guard<std::mutex> lock(ButtonHolders().mutex);
        auto& held = ButtonHolders().held;
        // Pairs sort by button first, so one button's managers lie side by side and the search
        // starts at the null manager.
        for (auto it = held.lower_bound({button, nullptr}); it != held.end() && it->first == button;) {
            holders.push_back(it->second);
            it = held.erase(it);
        }
    }
    for (CDefaultButtonManager* manager : holders)
        manager->RemoveButton(button);
}

void CDefaultButtonManager::AddButton(IButton* button)
{
    if (button == nullptr)
        return;
    auto command = std::make_unique<CButtonFocusCommand>(*this, *button);
    button->GetFocusChangedEvent().AddListener(*command);
    // The command lives on the heap, so the listener's address stays valid when the vector grows
    // and moves its entries.
    m_buttons.push_back({button, std::move(command)});
    Hold(button, true);
}

void CDefaultButtonManager::SetDefaultButton(IButton* button)
{
    IButton* const previous = m_default;
    if (!button) {
        m_default = nullptr;
        Hold(previous, Holds(previous));
        return;
    }
    if (std::none_of(m_buttons.begin(), m_buttons.end(), [button](const CEntry& e) { return e.button == button; }))
        AddButton(button);
    // The old look goes before the new one is set; when both are the same button it ends with the
    // default look.
    if (m_default)
        m_default->SetDefault(false);
    button->SetDefault(true);
    m_default = button;
    // A previous default that is still registered stays in the table. One held only as the
    // default, as after RemoveAllButtons, leaves it here.
    Hold(previous, Holds(previous));
}

void CDefaultButtonManager::Unlisten(CEntry& entry)
{
    entry.button->GetFocusChangedEvent().RemoveListener(static_cast<Core::INotify*>(entry.command.get()));
}

void CDefaultButtonManager::RemoveButton(IButton* button)
{
    // Every registration of the button is unlistened first, since erasing the entries destroys the
    // commands the event would call.
    for (CEntry& entry : m_buttons)
        if (entry.button == button)
            Unlisten(entry);
    std::erase_if(m_buttons, [button](const CEntry& e) { return e.button == button; });
    if (m_default == button)
        m_default = nullptr;
    Hold(button, false);
}

void CDefaultButtonManager::RemoveAllButtons()
{
    std::vector<IButton*> former;
    for (CEntry& entry : m_buttons) {
        Unlisten(entry);
        former.push_back(entry.button);
    }
    m_buttons.clear();
    // Judged only after the list is empty: Holds is now true just for the default button, which
    // keeps its pair.
    for (IButton* button : former)
        Hold(button, Holds(button));
}

} // namespace Tessik::GUI
