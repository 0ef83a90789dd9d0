// Icons of the window layer: the host program's icon where the design asks for its executable's, and the
// pixels the display back end shows in a window's title and task bar.
#pragma once

#include "platform/win/Types.h"

#include <cstdint>
#include <vector>

namespace Tessik::Win {

// Icons of a file, as many as asked from index on; the number made (each freed with DestroyIcon). A Linux
// executable carries none: the host program's own executable answers the icon the display found on the host's
// window (one icon, at index 0), and any other file none. The sizes are ignored: the icon holds all it has.
UINT PrivateExtractIconsA(LPCSTR file, int index, int width, int height, HICON* icons, UINT* ids, UINT count,
                          UINT flags);
BOOL DestroyIcon(HICON icon);

namespace Detail {

// One picture or more, each as its width, its height and then its rows of 0xAARRGGBB words.
using IconPixels = std::vector<std::uint32_t>;

// The host program's icon, as the display read it from the host's window; empty when there was none.
void SetHostProgramIcon(IconPixels pixels);
// The pixels of an icon of the layer; empty for no icon.
IconPixels PixelsOfIcon(HICON icon);

} // namespace Detail

} // namespace Tessik::Win
