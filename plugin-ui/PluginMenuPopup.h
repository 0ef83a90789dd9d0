// Shows a menu entry tree as a popup menu of the window layer.
#pragma once

#include "core/Geometry.h"
#include "platform/win/Types.h"
#include "plugin-ui/PluginMenus.h"

namespace Tessik::Audio::Plugin {

// The chosen entry, or null when the menu closed without a choice. Nothing runs while the menu is open, so
// the caller acts on the entry once the menu is gone.
const CMenuEntry* ShowMenuEntries(const CMenuEntries& entries, Win::HWND owner, const Core::C2DPoint& screenPoint);

} // namespace Tessik::Audio::Plugin
