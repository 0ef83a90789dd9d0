// A system push button that takes its window's default-button look while it has the focus and reports
// clicks through an event; its binding to an action (caption, enabled state, execution); and the
// registration that makes the last registered button whose focus changed its window's default button.
#pragma once

#include "core/Command.h"
#include "gui/DefaultButtonManager.h"
#include "gui/NativeWidget.h"
#include "widgets/ActionControl.h"
#include "widgets/NativeControlFont.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessik::GUI::Widgets {

class CButton : public CWidget, public virtual IButton
{
public:
    CButton();
    ~CButton() override;

    bool Create(IWidget* parent) override;
    void HandleNativeEvent(CWin32NativeEvent& event) override;
    // Before the click event, on every click.
    virtual void OnClicked() {}

    // Kept; applied when the control is created.
    void SetText(const char* text);
    const char* GetText() const { return m_text.c_str(); }
    // BS_DEFPUSHBUTTON on the control; kept across re-creation.
    void SetDefault(bool isDefault);
    bool IsDefault() const { return m_default; }
    // Through the control, as a user's click.
    void Click() override;
    void SetDefaultLook(bool isDefault) override { SetDefault(isDefault); }
    Core::IEventProvider& GetClickEventProvider() { return m_clickEvent; }
    const Graphics::IFont& GetFont() { return m_font.GetFont(m_window); }
    void SetFont(const Graphics::IFont& font) { m_font.SetFont(font, m_window); }

private:
    Core::CEventProvider m_clickEvent;
    std::string m_text;
    bool m_default = false;
    CNativeControlFont m_font;
};

// The buttons of one window whose focus changes choose its default button. A button registered twice
// runs twice per change, to the same end. It lives no longer than the window whose manager it feeds.
class CDefaultButtonFocusWalk
{
public:
    explicit CDefaultButtonFocusWalk(CDefaultButtonManager& manager) : m_manager(manager) {}
    ~CDefaultButtonFocusWalk() { RemoveAllButtons(); }
    CDefaultButtonFocusWalk(const CDefaultButtonFocusWalk&) = delete;
    CDefaultButtonFocusWalk& operator=(const CDefaultButtonFocusWalk&) = delete;

    void AddButton(CButton& button);
    // Owners call it before their buttons go; the manager forgets its default button too, so that Enter
    // never clicks a destroyed one.
    void RemoveAllButtons();
    std::size_t GetCount() const { return m_entries.size(); }

private:
    struct CEntry {
        CButton* button;
        std::unique_ptr<Core::ICommand> command;
    };
    class CFocusCommand;

    CDefaultButtonManager& m_manager;
    std::vector<CEntry> m_entries;
};

} // namespace Tessik::GUI::Widgets

namespace Tessik::DataModel::GUIWidgets {

class CGUISysActionButton : public GUI::Widgets::CButton
{
public:
    explicit CGUISysActionButton(Objects::IConstAction* action = nullptr);
    ~CGUISysActionButton() override;

    void OnClicked() override;
    void UpdateText();
    void UpdateEnabled();
    Controls::CActionControl& GetControl() { return m_control; }

private:
    Controls::CActionControl m_control;
    Core::TCommand<CGUISysActionButton> m_enableCommand{this, &CGUISysActionButton::UpdateEnabled};
    Core::TCommand<CGUISysActionButton> m_textCommand{this, &CGUISysActionButton::UpdateText};
};

} // namespace Tessik::DataModel::GUIWidgets
