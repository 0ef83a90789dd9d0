// The event providers over the GUI's event types, compiled once here for every user.
#include "core/EventProvider.h"
#include "gui/Events.h"

namespace Tessik::Core {

template class TArgEventProvider<const GUI::IEvent&>;
template class TArgEventProvider<const GUI::IMouseEvent&>;
template class TArgEventProvider<const GUI::IMouseWheelEvent&>;
template class TArgEventProvider<const GUI::IKeyEvent&>;

} // namespace Tessik::Core
