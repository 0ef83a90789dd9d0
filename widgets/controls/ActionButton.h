// The image action button: a light widget that runs an action when clicked with the left button or when
// Return is released on it, and a second action on a right click, showing its pushable state's images.
// Its user control also drives the invisible action button and the parameter menu buttons.
#pragma once

#include "gui/LightWidget.h"
#include "gui/NativeTargets.h"
#include "widgets/ActionControl.h"
#include "widgets/PushableWidgetState.h"
#include "widgets/controls/PushableImageWidgetGraphics.h"
#include "widgets/controls/UserControls.h"

namespace Tessik::DataModel::GUIWidgets {

// Both bindings' captures are begun and ended together, whichever button is used. A press that leaves the
// widget while the mouse is captured is pushed again on re-entry; only a release over the widget runs.
class CActionButtonUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    CActionButtonUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard, GUI::IWidgetBase& widget,
                             Controls::CActionControl& left, Controls::CActionControl* right,
                             CPushableWidgetState& state);

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftButtonDoubleClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    void OnRightButtonDoubleClick(const GUI::IMouseEvent& event) override;
    void OnMouseEnter(const GUI::IMouseEvent& event) override;
    void OnMouseLeave(const GUI::IEvent& event) override;

    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool AcceptsKey(const GUI::IKeyEvent& event) override;

    // Switches the Return key.
    Core::IEnable& GetDefaultKeys() { return m_defaultKeys; }
    void SetExecuteOnMouseDown(bool onDown) { m_executeOnMouseDown = onDown; }

private:
    bool IsPushed() const { return m_state.GetValue() == PushableWidget::kPushed; }
    bool IsOwnKey(const GUI::IKeyEvent& event) const;
    void Run(Controls::CActionControl* binding);
    void BeginCaptures();
    void EndCaptures();
    void Press(Controls::CActionControl* binding);
    void Release(Controls::CActionControl* binding, bool requireMouseOver);
    void SetButtonPressed(bool pushed, bool execute, int which);

    Core::CEnable m_defaultKeys;
    GUI::IWidgetBase& m_widget;
    bool m_pushedWhenLeft = false;
    bool m_executeOnMouseDown = false;
    Controls::CActionControl& m_left;
    Controls::CActionControl* m_right;
    CPushableWidgetState& m_state;
};

// The action button's parts apart from its drawer, shared with its invisible twin: the two bindings, the
// pushable state and the user control, and an enabled state that follows the left action.
class CActionButtonBase : public GUI::CLightWidget
{
public:
    CActionButtonBase(Objects::IConstAction* left, Objects::IConstAction* right);
    ~CActionButtonBase() override;

    GUI::CMouseTarget& GetUserMouseTarget() override { return *m_frontMouse; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return *m_frontKeyboard; }

    Controls::CActionControl& GetLeftBinding() { return m_left; }
    Controls::CActionControl& GetRightBinding() { return m_right; }
    CPushableWidgetState& GetState() { return m_state; }
    CActionButtonUserControl& GetUserControl() { return m_userControl; }
    // Binds the left action (or none); the widget follows its enabled state.
    void Connect(Objects::IConstAction* left, Objects::IConstAction* right);

protected:
    // The skin-facing targets: the button's user control, or a control placed in front of it.
    void SetFrontControls(GUI::CMouseTarget& mouse, GUI::CKeyboardTarget& keyboard);

private:
    void OnActionEnableChanged() { Enable(m_left.IsEnabled()); }

    Controls::CActionControl m_left;
    Controls::CActionControl m_right;
    CPushableWidgetState m_state;
    CActionButtonUserControl m_userControl;
    GUI::CMouseTarget* m_frontMouse = &m_userControl;
    GUI::CKeyboardTarget* m_frontKeyboard = &m_userControl;
    Core::TCommand<CActionButtonBase> m_enableCommand{this, &CActionButtonBase::OnActionEnableChanged};
};

class CGUIImageActionButton : public CActionButtonBase
{
public:
    CGUIImageActionButton(Objects::IConstAction* left, Objects::IConstAction* right);
    ~CGUIImageActionButton() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    CPushableImageWidgetGraphics& GetImageGraphics() { return m_graphics; }
    // Slots follow the pushable state's values; the widget takes the largest image's size.
    bool SetImage(int slot, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask);

private:
    CPushableImageWidgetGraphics m_graphics;
};

} // namespace Tessik::DataModel::GUIWidgets
