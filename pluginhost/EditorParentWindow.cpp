/*
 * Turns our window handle into the number a hosted editor gets as parent: 0 for null, the handle's
 * own value without a display back end.
 */
#include "pluginhost/EditorParentWindow.h"

#include "platform/win/Display.h"
#include "platform/win/x11/X11.h"

#include <cstdint>

namespace Tessik::Audio::Plugin {

unsigned long EditorParentWindow(Win::HWND parent)
{
    if (parent == nullptr)
        return 0;
    if (Win::Detail::CurrentDisplayBackEnd() == nullptr)
        return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(parent));
    return Win::X11::XWindowOf(parent);
}

} // namespace Tessik::Audio::Plugin
