// What the native controls share in their message handling: the notification code of a reflected
// command, the DPI messages after which their font is applied again, and painting over what the host
// draws behind them.
#pragma once

#include "gui/Widget.h"
#include "gui/Win32Events.h"
#include "platform/win/Messages.h"

#include <cstdint>

namespace Tessik::GUI::Widgets {

inline Win::WORD NotificationCode(const CWin32NativeEvent& event)
{
    return Win::HIWORD(static_cast<std::uintptr_t>(event.GetWParam()));
}

inline bool IsDpiChange(Win::UINT message)
{
    return message == Win::WM_DPICHANGED || message == Win::WM_DPICHANGED_AFTERPARENT;
}

// The root widget paints its content into the erased background while the control paints.
template <class Paint>
void PaintOverHostBackground(IWidgetBase& widget, Paint paint)
{
    IWidget* root = widget.GetRootWidget();
    if (root)
        root->SetPaintOnErase(true);
    paint();
    if (root)
        root->SetPaintOnErase(false);
}

} // namespace Tessik::GUI::Widgets
