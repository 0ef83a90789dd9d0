// The editor's help: the about box, the user manual, the legal information and the product's and the skins'
// web pages.
#pragma once

#include "core/EventProvider.h"

#include <string>

namespace Tessik::AppEngine {
class CGUISkinAboutDialog;
} // namespace Tessik::AppEngine

namespace Tessik::Audio::Plugin {

class CSkinGUIContext;

class CSkinGUIHelp
{
public:
    explicit CSkinGUIHelp(CSkinGUIContext& context) : m_context(context) {}

    // The about skin when there is one, else the about message.
    void DisplayAbout();
    void GetAboutMessage(std::string& caption, std::string& text) const;
    // While the about box runs.
    AppEngine::CGUISkinAboutDialog* GetAboutDialog() const { return m_aboutDialog; }
    void OpenManual();
    void OpenLegalInformation();
    void OpenProductWebPage();
    // The maker's skins page in the system's browser; false when the plug-in names none. No entry calls it.
    bool OpenSkinsWebPage();
    bool IsManualAvailable() const;
    // "Check for Updates" has a page to open.
    bool IsProductPageSet() const;
    // What enables the help actions is checked again with the editor's other actions.
    Core::IEventProvider& GetActionsChangedEvent();

private:
    CSkinGUIContext& m_context;
    AppEngine::CGUISkinAboutDialog* m_aboutDialog = nullptr;
};

} // namespace Tessik::Audio::Plugin
