/*
 * Keeps the host program's icon pixels and hands out icon handles that each own a copy of them.
 * SetHostProgramIcon must run before PrivateExtractIconsA can produce an icon. Handles stay in a
 * live set until DestroyIcon, and one mutex guards both the set and the stored pixels.
 */
#include "platform/win/Icon.h"

#include "platform/kernel/Module.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace Tessik::Win {

struct HICON__
{
    Detail::IconPixels pixels;
};

namespace {

struct Icons
{
    ~Icons()
    {
        // Frees the icons that callers did not destroy before the static registry goes away.
        for (HICON icon : live)
            delete icon;
    }
    std::mutex mutex;
    Detail::IconPixels hostProgram;
    std::set<HICON> live;
};

Icons& TheIcons()
{
    static Icons icons;
    return icons;
}

} // namespace

namespace Detail {

void SetHostProgramIcon(IconPixels pixels)
{
    Icons& icons = TheIcons();
    std::lock_guard<std::mutex> lock(icons.mutex);
    icons.hostProgram = std::move(pixels);
}

IconPixels PixelsOfIcon(HICON icon)
{
    Icons& icons = TheIcons();
    std::lock_guard<std::mutex> lock(icons.mutex);
    return icons.live.count(icon) ? icon->pixels : IconPixels{};
}

} // namespace Detail

UINT PrivateExtractIconsA(LPCSTR file, int index, int, int, HICON* icons, UINT* ids, UINT count, UINT)
{
    if (!file || !icons || count == 0 || index != 0 || file != Platform::ExecutableFilePath())
        return 0;
    Icons& all = TheIcons();
    std::lock_guard<std::mutex> lock(all.mutex);
    if (all.hostProgram.empty())
        return 0;
    auto icon = std::make_unique<HICON__>();
    icon->pixels = all.hostProgram;
    icons[0] = icon.release();
    all.live.insert(icons[0]);
    if (ids)
        ids[0] = 0;
    return 1;
}

BOOL DestroyIcon(HICON icon)
{
    Icons& icons = TheIcons();
    std::lock_guard<std::mutex> lock(icons.mutex);
    // Erasing by address comes first, so a null, unknown or already destroyed handle returns FALSE
    // without being touched.
    if (!icons.live.erase(icon))
        return FALSE;
    delete icon;
    return TRUE;
}

} // namespace Tessik::Win
