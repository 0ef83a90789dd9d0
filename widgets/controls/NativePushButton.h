// A system push button that takes its window's default-button look while it has the focus and reports
// clicks through an event; and its binding to an action (caption, enabled state, execution).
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
    void SetDefault(bool isDefault) override;
    bool IsDefault() const { return m_default; }
    // Through the control, as a user's click.
    void Click() override;
    Core::IEventProvider& GetClickEventProvider() { return m_clickEvent; }
    const Graphics::IFont& GetFont() { return m_font.GetFont(m_window); }
    void SetFont(const Graphics::IFont& font) { m_font.SetFont(font, m_window); }

private:
    Core::CEventProvider m_clickEvent;
    std::string m_text;
    bool m_default = false;
    CNativeControlFont m_font;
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
