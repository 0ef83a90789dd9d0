/*
 * Converts into a local string first, then copies the result and its terminator into the record's
 * own buffer for that direction. Malformed input does not stop a conversion but turns into U+FFFD;
 * a null text or an unknown code page gives null. Each buffer pointer and its capacity must change
 * together, since Reserve goes by the capacity alone when it decides whether to allocate.
 */
#include "core/WideStringBuffer.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

namespace Tessik::System {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool KnownCodePage(unsigned codePage)
{
    return codePage == kCodePageUtf8 || codePage == kCodePageSystem;
}

// One code point from UTF-8; malformed, overlong and surrogate sequences give U+FFFD for one byte.
char32_t DecodeUtf8(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    int extra;
    char32_t value;
    // The smallest value that needs this length. C0 80 decodes to 0, below 0x80, so it is refused
    // as overlong.
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return kReplacement;
    }
    if (end - p < extra)
        return kReplacement;
    for (int i = 0; i < extra; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return kReplacement;
    // Each continuation byte adds six bits: E2 82 AC starts at 2, becomes 0x82, then 0x20AC.
    for (int i = 0; i < extra; ++i)
        value = (value << 6) | (p[i] & 0x3F);
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacement;
    // Moved on only after success: following a refusal the next byte is tried as a lead itself, so
    // C0 80 gives two U+FFFD.
    p += extra;
    return value;
}

std::u16string Utf8ToUtf16(const char* text)
{
    std::u16string result;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + std::strlen(text);
    while (p < end) {
        const char32_t c = DecodeUtf8(p, end);
        if (c >= 0x10000) {
            // Surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D and
            // lower ten bits 0x200 give DE00.
            result.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(c));
        }
    }
    return result;
}

std::string Utf16ToUtf8(const char16_t* text)
{
    std::string result;
    for (const char16_t* p = text; *p; ++p) {
        char32_t c = *p;
        // Reading p[1] stays inside the text, because after the last unit it is the terminator,
        // which fails the range test; a lone surrogate then falls to the next branch.
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        if (c < 0x80) {
            result.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (c >> 6)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            result.push_back(static_cast<char>(0xE0 | (c >> 12)));
            result.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | (c >> 18)));
            result.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return result;
}

// Makes room for n units plus the terminator, discarding the old content.
template <typename C>
void Reserve(std::unique_ptr<C[]>& buffer, int& capacity, std::size_t n)
{
    // The capacity counts the terminator, so five units need a capacity of 6. A larger buffer is
    // kept as it is.
    if (static_cast<std::size_t>(capacity) >= n + 1)
        return;
    // The old content is not kept: freed before the new buffer is made.
    buffer.reset();
    buffer = std::make_unique_for_overwrite<C[]>(n + 1);
    capacity = static_cast<int>(n + 1);
}

} // namespace

void CWideStringBuffer::Reset()
{
    // Zeroed along with the release: a leftover capacity would let Reserve skip the allocation,
    // and the copy would write through null.
    m_wideCapacity = 0;
    m_narrowCapacity = 0;
    // Forgotten, not freed: whoever reset the record keeps what it handed out.
    static_cast<void>(m_wide.release());
    static_cast<void>(m_narrow.release());
}

void CWideStringBuffer::Free()
{
    // Freed before Reset, which only lets go of the pointers and would leak the arrays.
    m_wide.reset();
    m_narrow.reset();
    Reset();
}

const char16_t* CWideStringBuffer::NarrowToWide(unsigned codePage, const char* text)
{
    if (!text || !KnownCodePage(codePage))
        return nullptr;
    const std::u16string wide = Utf8ToUtf16(text);
    Reserve(m_wide, m_wideCapacity, wide.size());
    std::memcpy(m_wide.get(), wide.data(), wide.size() * sizeof(char16_t));
    m_wide[wide.size()] = 0;
    return m_wide.get();
}

const char* CWideStringBuffer::WideToNarrow(unsigned codePage, const char16_t* text)
{
    if (!text || !KnownCodePage(codePage))
        return nullptr;
    const std::string narrow = Utf16ToUtf8(text);
    Reserve(m_narrow, m_narrowCapacity, narrow.size());
    std::memcpy(m_narrow.get(), narrow.data(), narrow.size());
    m_narrow[narrow.size()] = 0;
    return m_narrow.get();
}

char16_t* CWideStringBuffer::ToWideDetached(const char* text)
{
    if (!ToWide(text))
        return nullptr;
    // The caller now owns the array, so the next conversion must allocate a new one.
    m_wideCapacity = 0;
    return m_wide.release();
}

char* CWideStringBuffer::FromWide(const char16_t* text)
{
    if (!FromWideBuffered(text))
        return nullptr;
    m_narrowCapacity = 0;
    return m_narrow.release();
}

} // namespace Tessik::System
