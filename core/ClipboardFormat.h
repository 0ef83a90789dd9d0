// Between the format names the framework's clipboards use and the window layer's clipboard formats.
#pragma once

#include "platform/win/Clipboard.h"

namespace Tessik::System {
// CClipboard::kUnicodeTextFormat is CF_UNICODETEXT, CClipboard::kFileDropFormat CF_HDROP, any other
// name a registered format; a null or empty name gives 0.
Win::UINT NameToClipboardFormat(const char* name);

// The format's name, cut to fit the buffer (on a character boundary) with its terminating zero; an
// empty name for a format that has none. Returns the length written, without the zero.
int ClipboardFormatToName(Win::UINT format, char* buffer, int bufferSize);
} // namespace Tessik::System
