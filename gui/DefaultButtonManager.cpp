#include "gui/DefaultButtonManager.h"

#include <algorithm>

namespace Tessik::GUI {

CDefaultButtonManager::~CDefaultButtonManager()
{
    RemoveAllButtons();
}

void CDefaultButtonManager::AddButton(IButton* button)
{
    if (button == nullptr)
        return;
    auto command = std::make_unique<CButtonFocusCommand>(*this, *button);
    button->GetFocusChangedEvent().AddListener(*command);
    m_buttons.push_back({button, std::move(command)});
}

void CDefaultButtonManager::SetDefaultButton(IButton* button)
{
    if (!button) {
        m_default = nullptr;
        return;
    }
    if (std::none_of(m_buttons.begin(), m_buttons.end(), [button](const CEntry& e) { return e.button == button; }))
        AddButton(button);
    if (m_default)
        m_default->SetDefault(false);
    button->SetDefault(true);
    m_default = button;
}

void CDefaultButtonManager::Unlisten(CEntry& entry)
{
    entry.button->GetFocusChangedEvent().RemoveListener(static_cast<Core::INotify*>(entry.command.get()));
}

void CDefaultButtonManager::RemoveButton(IButton* button)
{
    for (CEntry& entry : m_buttons)
        if (entry.button == button)
            Unlisten(entry);
    std::erase_if(m_buttons, [button](const CEntry& e) { return e.button == button; });
    if (m_default == button)
        m_default = nullptr;
}

void CDefaultButtonManager::RemoveAllButtons()
{
    for (CEntry& entry : m_buttons)
        Unlisten(entry);
    m_buttons.clear();
}

} // namespace Tessik::GUI
