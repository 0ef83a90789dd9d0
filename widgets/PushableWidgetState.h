// The visual state of a skinned control (disabled, normal, focused, mouse over, pushed), computed from its
// light widget and the pushed flag its user controls set; the value doubles as the state image's slot.
#pragma once

#include "core/Command.h"
#include "datamodel/Value.h"
#include "gui/LightWidget.h"

namespace Tessik::DataModel::GUIWidgets {

namespace PushableWidget {
enum EStateValue : std::int32_t
{
    kDisabled = 0,
    kNormal = 1,
    kFocused = 2,
    kMouseOver = 3,
    kPushed = 4
};
}

class CPushableWidgetState : public virtual Core::TIValue<PushableWidget::EStateValue>
{
public:
    explicit CPushableWidgetState(GUI::ILightWidget& widget);
    ~CPushableWidgetState() override;
    CPushableWidgetState(const CPushableWidgetState&) = delete;
    CPushableWidgetState& operator=(const CPushableWidgetState&) = delete;

    PushableWidget::EStateValue GetValue() const override { return m_state.GetValue(); }
    void SetValue(PushableWidget::EStateValue value) override { m_state.SetValue(value); }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_state.GetValueChangedEvent(); }

    // Disabled outranks pushed, pushed outranks mouse over, mouse over outranks focus.
    bool Update();
    void SetPushed(bool pushed);
    bool IsPushed() const { return m_pushed; }
    Core::IEventProvider& GetPushedChangedEvent() { return m_pushedChanged; }

private:
    void OnWidgetStateChanged() { Update(); }

    Core::TCommand<CPushableWidgetState> m_updateCommand{this, &CPushableWidgetState::OnWidgetStateChanged};
    GUI::ILightWidget& m_widget;
    bool m_pushed = false;
    Core::CEventProvider m_pushedChanged;
    Core::TValue<PushableWidget::EStateValue> m_state;
};

} // namespace Tessik::DataModel::GUIWidgets
