// What child controls send their parent: the header of WM_NOTIFY and the colour requests of edit and
// static controls.
#pragma once

#include "platform/win/Types.h"

namespace Tessik::Win {

constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;

struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

} // namespace Tessik::Win
