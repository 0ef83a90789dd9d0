/*
 * Keeps bitmap handles in insertion order, so that an image's index is its position in the vector.
 * The list does not own the bitmaps: destroying it leaves them to the caller. A process-wide
 * atomic counter follows creation and destruction, while the lists themselves have no lock.
 */
#include "platform/win/ImageList.h"

#include <atomic>
#include <vector>

namespace Tessik::Win {

struct IMAGELIST
{
    int width = 0;
    int height = 0;
    std::vector<HBITMAP> images;
};

namespace {
std::atomic<int> g_live{0};
} // namespace

HIMAGELIST ImageList_Create(int width, int height, UINT, int initial, int)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    auto* list = new IMAGELIST;
    list->width = width;
    list->height = height;
    list->images.reserve(initial > 0 ? static_cast<std::size_t>(initial) : 0u);
    ++g_live;
    return list;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP)
{
    if (!list || !image)
        return -1;
    // A bitmap added twice takes two indices, since duplicates are not looked for.
    list->images.push_back(image);
    return static_cast<int>(list->images.size()) - 1;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    return list ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    if (!list)
        return FALSE;
    delete list;
    --g_live;
    return TRUE;
}

int Detail::LiveImageLists()
{
    return g_live.load();
}

} // namespace Tessik::Win
