// Font files the process adds for itself, as skins load them: fontconfig's application fonts stand for the
// private font resources (the private flag is the only form here). Fonts created afterwards can use their faces.
#pragma once

#include "platform/win/Gdi.h"

namespace Tessik::Win {

constexpr DWORD FR_PRIVATE = 0x10;

// The number of faces added, 0 when the file holds none; a file added again counts once.
int AddFontResourceExW(LPCWSTR fileName, DWORD flags, void* reserved);
// False for a file never added.
BOOL RemoveFontResourceExW(LPCWSTR fileName, DWORD flags, void* reserved);

} // namespace Tessik::Win
