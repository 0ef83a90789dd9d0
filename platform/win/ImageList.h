// Image lists of the common controls: equally sized images a control refers to by index. The layer's
// controls draw none of them yet; the list keeps its images so that indices and counts behave.
#pragma once

#include "platform/win/Gdi.h"
#include "platform/win/Types.h"

namespace Tessik::Win {

struct IMAGELIST;
using HIMAGELIST = IMAGELIST*;

constexpr UINT ILC_COLORDDB = 0x00FE;

HIMAGELIST ImageList_Create(int width, int height, UINT flags, int initial, int grow);
// The image's index, -1 for a null list or bitmap. The list keeps the handle (the caller keeps the bitmap).
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_Destroy(HIMAGELIST list);

namespace Detail {
// Lists alive on this process, for tests.
int LiveImageLists();
} // namespace Detail

} // namespace Tessik::Win
