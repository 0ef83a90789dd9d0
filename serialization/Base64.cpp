/*
 * Encodes byte blocks as Base64 in two alphabets and decodes the standard one. Both encoders share
 * one loop, and the decoders first let Padding check the whole text, so nothing is written for
 * malformed input. The decode table is derived from the standard alphabet, so the two cannot drift
 * apart.
 */
#include "serialization/Base64.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace Tessik::Serialization {

namespace {

const char StandardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Differs from the standard alphabet in the last two characters only, and the decoders here reject
// both of them.
const char SafeAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._";

// Padding is written as the given byte: "=" for the standard form, a zero byte for the safe one.
char* Encode(const void* data, std::size_t size, const char* alphabet, char padding)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::size_t groups = (size + 2) / 3;
    // Every started group of three bytes takes four characters, plus a closing zero: 4 bytes give
    // 2 groups and 9 chars. Empty input gives just the zero.
    char* out = new char[groups * 4 + 1];
    char* p = out;
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t left = size - i;
        // Bytes missing from the last group count as zero bits; the characters that would hold
        // nothing else are replaced by padding below.
        const std::uint32_t v = (std::uint32_t(bytes[i]) << 16) | (left > 1 ? std::uint32_t(bytes[i + 1]) << 8 : 0) |
                                (left > 2 ? std::uint32_t(bytes[i + 2]) : 0);
        *p++ = alphabet[(v >> 18) & 63];
        *p++ = alphabet[(v >> 12) & 63];
        *p++ = left > 1 ? alphabet[(v >> 6) & 63] : padding;
        *p++ = left > 2 ? alphabet[v & 63] : padding;
    }
    *p = 0;
    return out;
}

// Values of the standard alphabet indexed by unsigned byte; -1 outside it.
const std::array<std::int8_t, 256>& DecodeTable()
{
    // Built on the first call and shared afterwards; initialisation of a local static is
    // thread-safe.
    static const std::array<std::int8_t, 256> table = [] {
        std::array<std::int8_t, 256> t{};
        t.fill(-1);
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(StandardAlphabet[i])] = static_cast<std::int8_t>(i);
        return t;
    }();
    return table;
}

// The number of "=" at the end, or -1 when the text is not well-formed Base64.
int Padding(const char* text, std::size_t length)
{
    if (text == nullptr || length == 0 || length % 4 != 0)
        return -1;
    int padding = 0;
    // Stops at two, so in "====" the first two remain as data and fail the table check, as does an
    // "=" in the middle.
    while (padding < 2 && text[length - 1 - padding] == '=')
        ++padding;
    const auto& table = DecodeTable();
    for (std::size_t i = 0; i < length - padding; ++i)
        if (table[static_cast<unsigned char>(text[i])] < 0)
            return -1;
    return padding;
}

} // namespace

char* EncodeBase64(const void* data, std::size_t size)
{
    return Encode(data, size, StandardAlphabet, '=');
}

char* EncodeSafeBase64(const void* data, std::size_t size)
{
    return Encode(data, size, SafeAlphabet, 0);
}

std::size_t GetDecodedBase64Size(const char* text, std::size_t length)
{
    const int padding = Padding(text, length);
    return padding < 0 ? 0 : length / 4 * 3 - static_cast<std::size_t>(padding);
}

std::size_t DecodeBase64Into(void* buffer, const char* text)
{
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    const int padding = Padding(text, length);
    if (padding < 0)
        return 0;
    // "TWE=" has length 4 and one padding character, so it holds 4 / 4 * 3 - 1 = 2 bytes.
    const std::size_t size = length / 4 * 3 - static_cast<std::size_t>(padding);
    const auto& table = DecodeTable();
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t written = 0;
    for (std::size_t i = 0; i < length; i += 4) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const std::int8_t d = table[static_cast<unsigned char>(text[i + k])];
            v = (v << 6) | static_cast<std::uint32_t>(d < 0 ? 0 : d); // padding counts as 0
        }
        // Takes the bytes from the top of the 24-bit group; the size limit drops those that exist
        // only through padding.
        for (int shift = 16; shift >= 0 && written < size; shift -= 8)
            out[written++] = static_cast<unsigned char>(v >> shift);
    }
    return size;
}

char* DecodeBase64(const char* text, std::size_t& size)
{
    if (text == nullptr)
        return nullptr;
    const std::size_t needed = GetDecodedBase64Size(text, std::strlen(text));
    // Well-formed text holds at least one byte (3 - 2), so 0 here can only mean malformed or empty
    // text.
    if (needed == 0) {
        size = 0;
        return nullptr;
    }
    // Holds exactly the decoded bytes with no closing zero, so callers must rely on size.
    char* out = new char[needed];
    size = DecodeBase64Into(out, text);
    return out;
}

char* DecodeBase64(const char* text, int& size)
{
    std::size_t full = 0;
    char* out = DecodeBase64(text, full);
    size = out != nullptr ? static_cast<int>(full) : 0;
    return out;
}

} // namespace Tessik::Serialization
