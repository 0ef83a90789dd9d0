// The image parameter menu button: an action button whose action pops up a menu of the parameter's
// positions, the current one checked, and writes the chosen one; the wheel and keys step the parameter and
// a right click resets it. The invisible menu button assembles the same parts.
#pragma once

#include "core/Holder.h"
#include "datamodel/Action.h"
#include "gui/Menu.h"
#include "widgets/ParamControl.h"
#include "widgets/ParamTextViewer.h"
#include "widgets/controls/ActionButton.h"

namespace Tessik::DataModel::GUIWidgets {

class CDropDownListButtonAction : public Core::CEnable, public virtual Objects::IConstAction
{
public:
    explicit CDropDownListButtonAction(Objects::TICaptureParam* param);

    // Where the menu opens; without one (or outside a shown window) nothing opens.
    void SetWidget(GUI::ILightWidget* widget) { m_widget = widget; }
    Controls::CParamControl& GetBinding() { return m_binding; }
    // The entries' text template and number format.
    Controls::CParamTextViewer& GetEntryText() { return m_entryText; }

    // One item per visible position, the current one checked when the value is in range and visible.
    // Answers the count of items.
    int FillMenu(GUI::IMenu& menu);

    void Execute() override;
    bool IsExecuting() const override { return m_executing != 0; }
    Core::IEventProvider& GetExecutingChangedEvent() const override { return m_executingChanged; }
    const Objects::IConstActionInfo& GetInfo() const override { return m_info; }

private:
    Objects::CActionInfo m_info;
    Objects::CCaptureParam m_entry;
    int m_executing = 0;
    mutable Core::CEventProvider m_executingChanged;
    GUI::ILightWidget* m_widget = nullptr;
    Controls::CParamControl m_binding;
    Controls::CParamTextViewer m_entryText{&m_entry};
};

// In front of the action button's control: wheel and keys step the parameter, a right click resets it.
class CSkinParamDropDownUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    CSkinParamDropDownUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard,
                                  Controls::IParamControl& binding, System::ITimerProvider* timers);

    void OnRightButtonClick(const GUI::IMouseEvent& event) override;
    void OnMouseWheel(const GUI::IMouseWheelEvent& event) override;
    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool AcceptsKey(const GUI::IKeyEvent& event) override;
    void OnLostFocus(const GUI::IEvent& event) override;

    Core::IEnable& GetDefaultKeys() { return m_defaultKeys; }
    void SetWheelEndCaptureDelay(int milliseconds) { m_wheel.SetDelay(milliseconds); }
    void SetReverseMouseWheel(bool reverse) { m_reverseWheel = reverse; }

private:
    bool IsOwnKey(const GUI::IKeyEvent& event) const;
    void StepPosition(double steps);

    Core::CEnable m_defaultKeys;
    Controls::IParamControl& m_binding;
    bool m_reverseWheel = false;
    CWheelCapture m_wheel;
};

// The drop-down parts on an action button B (the image or the invisible one).
template <class B>
class TParamMenuButton : public Core::THolder<CDropDownListButtonAction, 0>, public B
{
public:
    TParamMenuButton(Objects::TICaptureParam* param, System::ITimerProvider* timers)
        : THolder(param), B(&GetHeldObject(), nullptr),
          m_dropDown(&B::GetUserControl(), &B::GetUserControl(), GetHeldObject().GetBinding(), timers)
    {
        this->SetFrontControls(m_dropDown, m_dropDown);
        GetHeldObject().SetWidget(this);
    }
    ~TParamMenuButton() override
    {
        GetHeldObject().SetWidget(nullptr);
        this->SetFrontControls(this->GetUserControl(), this->GetUserControl());
    }

    CDropDownListButtonAction& GetMenuAction() { return GetHeldObject(); }
    Controls::CParamControl& GetBinding() { return GetHeldObject().GetBinding(); }
    CSkinParamDropDownUserControl& GetDropDownControl() { return m_dropDown; }

private:
    CSkinParamDropDownUserControl m_dropDown;
};

using CGUIImageParamDropDownList = TParamMenuButton<CGUIImageActionButton>;

} // namespace Tessik::DataModel::GUIWidgets
