// Standard Base64 decoding of stored texts (byte blocks in XML, clipboard data).
// The input comes from files and other applications: malformed text decodes to nothing.
#pragma once

#include <cstddef>

namespace Tessik::Serialization
{
    // Decoded size of a valid text of the given length (-1: measure it); 0 for null, empty or malformed text.
    size_t GetDecodedBase64Size(const char* text, int length = -1);

    // A new array (freed with delete[]) holding the decoded bytes, or null. A null text or a length that is
    // not a multiple of 4 leaves size untouched; a malformed or empty text gives null and size 0.
    char* DecodeBase64(const char* text, size_t& size);
    // As above; the int form always stores a size (0 when nothing was decoded).
    char* DecodeBase64(const char* text, int& size);

    // Decodes into a caller's buffer of at least GetDecodedBase64Size bytes; returns the size written.
    size_t DecodeBase64Into(void* buffer, const char* text);
}
