// The buttons of a window that Enter clicks: a button shows the default look while it is the default,
// and the window clicks it when Enter is pressed where no control wants the key.
#pragma once

#include <vector>

namespace Tessik::GUI {

class IButton
{
public:
    // The default look (BS_DEFPUSHBUTTON on a push button).
    virtual void SetDefaultLook(bool isDefault) = 0;
    virtual void Click() = 0;
    virtual ~IButton() = default;
};

class CDefaultButtonManager
{
public:
    CDefaultButtonManager() = default;
    CDefaultButtonManager(const CDefaultButtonManager&) = delete;
    CDefaultButtonManager& operator=(const CDefaultButtonManager&) = delete;

    // Null only forgets the current one. Setting the current one again restores its look.
    void SetDefaultButton(IButton* button);
    IButton* GetDefaultButton() const { return m_default; }
    // A button that goes away before the window.
    void RemoveButton(IButton* button);
    void RemoveAllButtons();

private:
    std::vector<IButton*> m_buttons;
    IButton* m_default = nullptr;
};

} // namespace Tessik::GUI
