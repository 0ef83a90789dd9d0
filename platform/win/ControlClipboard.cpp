// The edit control's way to the clipboard: the only place the controls touch it. Until the layer's
// clipboard is in, the text stays in a store of this process.
#include "platform/win/ControlSupport.h"

#include <mutex>

namespace Tessik::Win::Detail {

namespace {

std::mutex g_mutex;
std::u16string g_text;
bool g_hasText = false;

} // namespace

bool PutClipboardText(HWND, const std::u16string& text)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_text = text;
    g_hasText = true;
    return true;
}

bool TakeClipboardText(HWND, std::u16string* text)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_hasText)
        return false;
    *text = g_text;
    return true;
}

} // namespace Tessik::Win::Detail
