/*
 * Decodes standard Base64 in two passes: Measure validates the text and computes the exact size,
 * then Decode writes that many bytes without further checks. Each public function goes through
 * Measure before it decodes, and the order matters because Decode treats an unknown character as
 * zero instead of reporting it.
 */
#include "serialization/Base64Decoder.h"

#include <cstring>

namespace Tessik::Serialization
{
    namespace
    {
        // Indexed by unsigned byte, so foreign bytes never read outside the table.
        struct CDecodeTable
        {
            signed char value[256];
            constexpr CDecodeTable() : value()
            {
                // Starts with every byte marked invalid, so only the 64 alphabet characters filled
                // in afterwards are accepted; "=" stays at -1 as well.
                for (int i = 0; i < 256; ++i)
                    value[i] = -1;
                for (int i = 0; i < 26; ++i)
                {
                    value['A' + i] = static_cast<signed char>(i);
                    value['a' + i] = static_cast<signed char>(26 + i);
                }
                for (int i = 0; i < 10; ++i)
                    value['0' + i] = static_cast<signed char>(52 + i);
                value[static_cast<unsigned char>('+')] = 62;
                value[static_cast<unsigned char>('/')] = 63;
            }
        };
        constexpr CDecodeTable kTable;

        int Lookup(char c) { return kTable.value[static_cast<unsigned char>(c)]; }

        // The decoded size of a well-formed text: a multiple of 4 characters of the alphabet, with at most
        // two trailing "=". Anything else (also "====") is malformed.
        bool Measure(const char* text, size_t length, size_t& decoded)
        {
            if (text == nullptr || length == 0 || length % 4 != 0)
                return false;
            size_t padding = 0;
            // Reading length - 2 is in range because the length is at least 4 by now.
            if (text[length - 1] == '=')
                padding = text[length - 2] == '=' ? 2 : 1;
            for (size_t i = 0; i < length - padding; ++i)
            {
                if (Lookup(text[i]) < 0)
                    return false;
            }
            decoded = length / 4 * 3 - padding;
            return true;
        }

        // Needs text that passed Measure and the size it returned; out must have room for that
        // many bytes.
        void Decode(const char* text, size_t decoded, unsigned char* out)
        {
            size_t written = 0;
            // The size ends the loop, not the text. Each group yields at least one byte, so i
            // never runs past the last group.
            for (size_t i = 0; written < decoded; i += 4)
            {
                unsigned int group = 0;
                for (size_t k = 0; k < 4; ++k)
                {
                    const int v = Lookup(text[i + k]);
                    group = (group << 6) | static_cast<unsigned int>(v < 0 ? 0 : v);
                }
                // For "TQ==" the group is 19 << 18 | 16 << 12 = 0x4D0000; with a size of 1 only
                // 0x4D is written and the two padding bytes are left out.
                for (int shift = 16; shift >= 0 && written < decoded; shift -= 8)
                    out[written++] = static_cast<unsigned char>((group >> shift) & 0xFF);
            }
        }

        char* DecodeNew(const char* text, size_t length, size_t& size)
        {
            size_t decoded = 0;
            if (!Measure(text, length, decoded))
            {
                size = 0;
                return nullptr;
            }
            char* out = new char[decoded];
            Decode(text, decoded, reinterpret_cast<unsigned char*>(out));
            size = decoded;
            return out;
        }
    }

    size_t GetDecodedBase64Size(const char* text, int length)
    {
        if (text == nullptr)
            return 0;
        size_t decoded = 0;
        // A negative length asks for the text to be measured, which requires a closing zero; with
        // an explicit length none is needed.
        const size_t n = length < 0 ? strlen(text) : static_cast<size_t>(length);
        return Measure(text, n, decoded) ? decoded : 0;
    }

    char* DecodeBase64(const char* text, size_t& size)
    {
        if (text == nullptr)
            return nullptr;
        const size_t length = strlen(text);
        // Returns before DecodeNew would set size to 0, which keeps the caller's value. An empty
        // text passes this test and does get size 0.
        if (length % 4 != 0)
            return nullptr;
        return DecodeNew(text, length, size);
    }

    char* DecodeBase64(const char* text, int& size)
    {
        size_t decoded = 0;
        // Unlike the size_t form, this one skips the separate length test, so each failure ends in
        // size 0.
        char* out = text != nullptr ? DecodeNew(text, strlen(text), decoded) : nullptr;
        size = out != nullptr ? static_cast<int>(decoded) : 0;
        return out;
    }

    size_t DecodeBase64Into(void* buffer, const char* text)
    {
        size_t decoded = 0;
        // The capacity of the buffer is not known here; the caller has to size it with
        // GetDecodedBase64Size. On failure the buffer is left as it was.
        if (buffer == nullptr || text == nullptr || !Measure(text, strlen(text), decoded))
            return 0;
        Decode(text, decoded, static_cast<unsigned char*>(buffer));
        return decoded;
    }
}
