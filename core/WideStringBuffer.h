// Converts texts between UTF-8 and UTF-16 (char16_t) into buffers reused from one conversion to the
// next, so that code converting many texts allocates only for a text longer than any before.
#pragma once

#include <memory>

namespace Tessik::System {

constexpr unsigned kCodePageUtf8 = 65001;
// The system's narrow code page: UTF-8 on Linux.
constexpr unsigned kCodePageSystem = 0;

class CWideStringBuffer
{
public:
    CWideStringBuffer() { Reset(); }
    ~CWideStringBuffer() { Free(); }
    CWideStringBuffer(const CWideStringBuffer&) = delete;
    CWideStringBuffer& operator=(const CWideStringBuffer&) = delete;

    // Forgets both buffers without freeing them.
    void Reset();
    void Free();

    // A result stays valid until the next conversion in the same direction; null for a null text, an
    // unknown code page or a failed conversion. Invalid sequences become U+FFFD.
    const char16_t* NarrowToWide(unsigned codePage, const char* text);
    const char* WideToNarrow(unsigned codePage, const char16_t* text);
    const char16_t* ToWide(const char* text) { return NarrowToWide(kCodePageUtf8, text); }
    const char* FromWideBuffered(const char16_t* text) { return WideToNarrow(kCodePageUtf8, text); }
    // The buffer goes to the caller (delete[]) and the record forgets it.
    char16_t* ToWideDetached(const char* text);
    char* FromWide(const char16_t* text);

    int GetWideCapacity() const { return m_wideCapacity; }
    int GetNarrowCapacity() const { return m_narrowCapacity; }

private:
    int m_wideCapacity;
    int m_narrowCapacity;
    std::unique_ptr<char16_t[]> m_wide;
    std::unique_ptr<char[]> m_narrow;
};

} // namespace Tessik::System
