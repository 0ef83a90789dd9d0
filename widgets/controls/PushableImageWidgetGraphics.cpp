/*
 * Shows the image whose slot equals the current state value, switching it whenever the state
 * reports a change.
 */
#include "widgets/controls/PushableImageWidgetGraphics.h"

namespace Tessik::DataModel::GUIWidgets {

CPushableImageWidgetGraphics::CPushableImageWidgetGraphics(const Core::TIConstValue<PushableWidget::EStateValue>& state)
    : m_state(state)
{
    m_drawer.SetCount(5);
    m_state.GetValueChangedEvent().AddListener(m_stateCommand);
    // The listener only hears later changes, so the initial state is applied here.
    m_drawer.SetIndex(m_state.GetValue());
}

CPushableImageWidgetGraphics::~CPushableImageWidgetGraphics()
{
    m_state.GetValueChangedEvent().RemoveListener(&m_stateCommand);
}

void CPushableImageWidgetGraphics::UpdateSize()
{
    // Measures the drawer first, then adopts its size; SetImage does not do this, so call it after
    // the images are set.
    m_drawer.UpdateSize();
    Core::C2DSize size;
    SetSize(m_drawer.GetSize(size));
}

} // namespace Tessik::DataModel::GUIWidgets
