// Buttons bound to a parameter: the image parameter button, which steps the parameter one position per
// completed click (wrapping after the last unless looping is off), and the momentary toggle switch, which
// holds the parameter at its maximum while pressed. Their user controls also drive the invisible twins.
#pragma once

#include "gui/LightWidget.h"
#include "gui/NativeTargets.h"
#include "widgets/ParamControl.h"
#include "widgets/PushableWidgetState.h"
#include "widgets/controls/ParamKnob.h"
#include "widgets/controls/PushableImageWidgetGraphics.h"
#include "widgets/controls/UserControls.h"

namespace Tessik::DataModel::GUIWidgets {

class CButtonUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    CButtonUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard, GUI::ILightWidget& widget,
                       Controls::IParamControl& binding, CPushableWidgetState& state);

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftButtonDoubleClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    void OnMouseEnter(const GUI::IMouseEvent& event) override;
    void OnMouseLeave(const GUI::IEvent& event) override;

    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool AcceptsKey(const GUI::IKeyEvent& event) override;

    Core::IEnable& GetDefaultKeys() { return m_defaultKeys; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool IsLoop() const { return m_loop; }
    // A framework modifier number: 0 Alt, 3 Control.
    void SetResetModifier(int key) { m_resetModifier = key; }
    CRightClickAction& GetRightClick() { return m_rightClick; }

private:
    bool IsPushed() const { return m_state.GetValue() == PushableWidget::kPushed; }
    bool IsOwnKey(const GUI::IKeyEvent& event) const;
    void SetButtonPressed(bool pressed, bool step);
    void Reset();

    Core::CEnable m_defaultKeys;
    GUI::ILightWidget& m_widget;
    bool m_repressOnEnter = false;
    Controls::IParamControl& m_binding;
    CPushableWidgetState& m_state;
    bool m_loop = true;
    int m_resetModifier = GUI::kKeyAlt;
    CRightClickAction m_rightClick;
};

// Maximum while held (by the mouse or a key), minimum when let go; no reset, fine mode or wheel.
class CToggleSwitchUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    CToggleSwitchUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard,
                             GUI::ILightWidget& widget, Controls::IParamControl& binding, CPushableWidgetState& state);

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftButtonDoubleClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    void OnMouseEnter(const GUI::IMouseEvent& event) override;
    void OnMouseLeave(const GUI::IEvent& event) override;

    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool AcceptsKey(const GUI::IKeyEvent& event) override;

    Core::IEnable& GetDefaultKeys() { return m_defaultKeys; }
    bool IsHeld() const { return m_held; }
    CRightClickAction& GetRightClick() { return m_rightClick; }

private:
    bool IsOwnKey(const GUI::IKeyEvent& event) const;
    void SetSwitchHeld(bool held);

    Core::CEnable m_defaultKeys;
    GUI::ILightWidget& m_widget;
    bool m_held = false;
    bool m_repressOnEnter = false;
    Controls::IParamControl& m_binding;
    CPushableWidgetState& m_state;
    CRightClickAction m_rightClick;
};

// The binding, the pushable state and a user control of type C receiving both the mouse and the keys; the
// drawer is the concrete widget's.
template <class C>
class TParamButtonBase : public GUI::CLightWidget
{
public:
    explicit TParamButtonBase(Objects::TICaptureParam* param)
        : m_binding(param), m_state(*this),
          m_userControl(NextMouseTarget(*this), NextKeyboardTarget(*this), *this, m_binding, m_state)
    {
        ChainUserControls(*this, &m_userControl, &m_userControl);
        SetAutoFocus(true);
    }
    ~TParamButtonBase() override
    {
        ChainUserControls(*this, m_userControl.GUI::CMouseTarget::GetDelegate(),
                          m_userControl.GUI::CKeyboardTarget::GetDelegate());
    }

    GUI::CMouseTarget& GetUserMouseTarget() override { return m_userControl; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return m_userControl; }

    Controls::CParamControl& GetBinding() { return m_binding; }
    CPushableWidgetState& GetState() { return m_state; }
    C& GetUserControl() { return m_userControl; }

private:
    Controls::CParamControl m_binding;
    CPushableWidgetState m_state;
    C m_userControl;
};

class CGUIImageParamButton : public TParamButtonBase<CButtonUserControl>
{
public:
    explicit CGUIImageParamButton(Objects::TICaptureParam* param);
    ~CGUIImageParamButton() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    CParamKnobGraphics& GetKnobGraphics() { return m_graphics; }
    void SetLoop(bool loop) { GetUserControl().SetLoop(loop); }
    bool IsLoop() { return GetUserControl().IsLoop(); }
    // Frames of the strip.
    void SetImagesCount(int count);
    bool SetImage(int slot, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask);

private:
    CParamKnobGraphics m_graphics;
};

class CGUIImageParamToggleSwitch : public TParamButtonBase<CToggleSwitchUserControl>
{
public:
    explicit CGUIImageParamToggleSwitch(Objects::TICaptureParam* param);
    ~CGUIImageParamToggleSwitch() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    // Slots follow the pushable state's values; the widget takes the largest image's size.
    bool SetImage(int slot, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask);

private:
    CPushableImageWidgetGraphics m_graphics;
};

} // namespace Tessik::DataModel::GUIWidgets
