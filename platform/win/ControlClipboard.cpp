// The edit control's way to the clipboard: its text goes as CF_UNICODETEXT (the clipboard makes CF_TEXT
// from it on request) and comes back from whichever text form the clipboard holds.
#include "platform/win/ControlSupport.h"

#include "platform/win/Clipboard.h"
#include "platform/win/GlobalMemory.h"

namespace Tessik::Win::Detail {

bool PutClipboardText(HWND owner, const std::u16string& text)
{
    if (!OpenClipboard(owner))
        return false;
    EmptyClipboard();
    HGLOBAL block = GlobalFromBytes(text.c_str(), (text.size() + 1) * sizeof(char16_t));
    const bool put = block && SetClipboardData(CF_UNICODETEXT, block);
    if (block && !put)
        GlobalFree(block);
    CloseClipboard();
    return put;
}

bool TakeClipboardText(HWND owner, std::u16string* text)
{
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner))
        return false;
    bool taken = false;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const char16_t*>(GlobalLock(block))) {
            // The block may lack its terminating zero: read no further than its size.
            const std::size_t capacity = GlobalSize(block) / sizeof(char16_t);
            std::size_t length = 0;
            while (length < capacity && units[length])
                ++length;
            text->assign(units, length);
            taken = true;
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return taken;
}

} // namespace Tessik::Win::Detail
