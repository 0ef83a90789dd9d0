// The invisible controls: the twins of the image button, knob, slider, action button, toggle switch and
// menu button, with the same bindings, pushable state and user controls but an empty drawer that paints
// nothing and takes the mouse everywhere inside the widget, so that a region of any picture becomes the
// control.
#pragma once

#include "widgets/controls/ParamButtons.h"
#include "widgets/controls/ParamMenuButton.h"
#include "widgets/controls/ParamSlider.h"

namespace Tessik::DataModel::GUIWidgets {

class CGUIInvisibleParamButton : public TParamButtonBase<CButtonUserControl>
{
public:
    explicit CGUIInvisibleParamButton(Objects::TICaptureParam* param);
    ~CGUIInvisibleParamButton() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }
    void SetLoop(bool loop) { GetUserControl().SetLoop(loop); }
    bool IsLoop() { return GetUserControl().IsLoop(); }

private:
    Graphics::C2DEmptyGraphics m_drawer{true, true};
};

class CGUIInvisibleParamToggleSwitch : public TParamButtonBase<CToggleSwitchUserControl>
{
public:
    explicit CGUIInvisibleParamToggleSwitch(Objects::TICaptureParam* param);
    ~CGUIInvisibleParamToggleSwitch() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }

private:
    Graphics::C2DEmptyGraphics m_drawer{true, true};
};

class CGUIInvisibleActionButton : public CActionButtonBase
{
public:
    CGUIInvisibleActionButton(Objects::IConstAction* left, Objects::IConstAction* right);
    ~CGUIInvisibleActionButton() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }

private:
    Graphics::C2DEmptyGraphics m_drawer{true, true};
};

class CGUIInvisibleParamDropDownList : public TParamMenuButton<CGUIInvisibleActionButton>
{
public:
    using TParamMenuButton::TParamMenuButton;
};

// The knob's controls on an empty drawer; horizontal by default, and its pixel range ignores its size.
class CGUIInvisibleParamKnob : public GUI::CLightWidget
{
public:
    CGUIInvisibleParamKnob(Objects::TICaptureParam* param, System::ITimerProvider* timers);
    ~CGUIInvisibleParamKnob() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return *m_mouse; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return m_keyboard; }

    Controls::CParamControl& GetBinding() { return m_binding; }
    CPushableWidgetState& GetState() { return m_state; }
    CParamKnobMouseControl& GetMouseControl() { return *m_mouse; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return m_keyboard; }
    // Double-click and 'E' open the fine-edit dialog when it is enabled.
    CParamFineEditOpener& GetFineEditOpener() { return m_fineEdit; }
    void SetPixelRange(int pixels);
    void SetHorizontal(bool horizontal) { m_mouse->SetHorizontal(horizontal); }

protected:
    // For the slider, whose mouse control jumps first.
    CGUIInvisibleParamKnob(Objects::TICaptureParam* param, System::ITimerProvider* timers, bool slider);
    Graphics::C2DEmptyGraphics& GetDrawer() { return m_drawer; }

private:
    Controls::CParamControl m_binding;
    CPushableWidgetState m_state;
    Graphics::C2DEmptyGraphics m_drawer{true, true};
    CNativeParamFineEditOpener m_fineEdit;
    std::unique_ptr<CParamKnobMouseControl> m_mouse;
    CParamKnobKeyboardControl m_keyboard;
};

// A press jumps to the point under the mouse over the whole widget, and the pixel range follows the
// widget's length along its axis.
class CGUIInvisibleParamLinearSlider : public CGUIInvisibleParamKnob
{
public:
    CGUIInvisibleParamLinearSlider(Objects::TICaptureParam* param, System::ITimerProvider* timers);
    ~CGUIInvisibleParamLinearSlider() override;

private:
    void OnSizeChanged();

    Core::TCommand<CGUIInvisibleParamLinearSlider> m_sizeCommand{this, &CGUIInvisibleParamLinearSlider::OnSizeChanged};
};

} // namespace Tessik::DataModel::GUIWidgets
