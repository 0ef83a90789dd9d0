#include "gui/DefaultButtonManager.h"

#include <algorithm>

namespace Tessik::GUI {

void CDefaultButtonManager::SetDefaultButton(IButton* button)
{
    if (!button) {
        m_default = nullptr;
        return;
    }
    if (std::find(m_buttons.begin(), m_buttons.end(), button) == m_buttons.end())
        m_buttons.push_back(button);
    if (m_default && m_default != button)
        m_default->SetDefaultLook(false);
    button->SetDefaultLook(true);
    m_default = button;
}

void CDefaultButtonManager::RemoveButton(IButton* button)
{
    m_buttons.erase(std::remove(m_buttons.begin(), m_buttons.end(), button), m_buttons.end());
    if (m_default == button)
        m_default = nullptr;
}

void CDefaultButtonManager::RemoveAllButtons()
{
    m_buttons.clear();
    m_default = nullptr;
}

} // namespace Tessik::GUI
