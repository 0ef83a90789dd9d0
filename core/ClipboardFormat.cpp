/*
 * Translates between format names and format numbers. Both directions handle the two fixed names
 * themselves and leave other names to the layer's registry of formats.
 */
#include "core/ClipboardFormat.h"

#include <cstring>

#include "core/Clipboard.h"

namespace Tessik::System {
Win::UINT NameToClipboardFormat(const char* name)
{
    if (name == nullptr || *name == 0)
        return 0;
    if (std::strcmp(name, CClipboard::kUnicodeTextFormat) == 0)
        return Win::CF_UNICODETEXT;
    if (std::strcmp(name, CClipboard::kFileDropFormat) == 0)
        return Win::CF_HDROP;
    // Registering a known name answers its existing number, so repeated lookups agree; even a mere
    // query registers a new name.
    return Win::RegisterClipboardFormatA(name);
}

int ClipboardFormatToName(Win::UINT format, char* buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize <= 0)
        return 0;
    const char* fixed = format == Win::CF_UNICODETEXT ? CClipboard::kUnicodeTextFormat
                        : format == Win::CF_HDROP     ? CClipboard::kFileDropFormat
                                                      : nullptr;
    if (fixed == nullptr) {
        // The layer answers 0 with an empty buffer for formats it knows no name of.
        buffer[0] = 0;
        return Win::GetClipboardFormatNameA(format, buffer, bufferSize);
    }
    const int length = static_cast<int>(std::strlen(fixed));
    // Leaves room for the zero: the 23 bytes of kFileDropFormat fit a buffer of 24, while a buffer
    // of 10 keeps 9 and puts the zero at index 9.
    const int kept = length < bufferSize ? length : bufferSize - 1;
    std::memcpy(buffer, fixed, static_cast<std::size_t>(kept));
    buffer[kept] = 0;
    return kept;
}
} // namespace Tessik::System
