// Byte blocks under named formats. CClipboard is the window layer's clipboard, which the display back end
// shares with other programs; other clipboards (the data of a drag) have the same interface.
#pragma once

#include "core/Iterator.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Tessik::Core {
class IConstBuffer
{
public:
    virtual const void* GetData() const = 0;
    virtual std::size_t GetSize() const = 0;
    virtual ~IConstBuffer() = default;
};
} // namespace Tessik::Core

namespace Tessik::System {
class IClipboard
{
public:
    virtual bool Empty() = 0;
    // Fails for null bytes, a size of 0 or less, and a name that names no format.
    virtual bool SetData(const void* bytes, int size, const char* formatName) = 0;
    virtual bool IsFormatAvailable(const char* formatName) const = 0;
    // Changes whenever the clipboard's content changes.
    virtual int GetSequenceNumber() const = 0;
    // A new buffer (deleted by the caller), or null when the format is absent.
    virtual Core::IConstBuffer* GetData(const char* formatName) const = 0;
    // A new iterator over the format names present (deleted by the caller), or null.
    virtual Containers::IConstValueIterator<const char*>* GetFormats() const = 0;
    virtual ~IClipboard() = default;
};

// A snapshot of names, starting at its end as the other value iterators do.
class CNamesIterator : public virtual Containers::IConstValueIterator<const char*>
{
public:
    explicit CNamesIterator(std::vector<std::string> names) : m_names(std::move(names)), m_position(m_names.size()) {}
    bool IsEnd() const override { return m_position >= m_names.size(); }
    void GoToEnd() override { m_position = m_names.size(); }
    void GoToFirst() override { m_position = 0; }
    void GoToNext() override
    {
        if (m_position < m_names.size())
            ++m_position;
    }
    const char* GetValue() const override { return IsEnd() ? "" : m_names[m_position].c_str(); }

private:
    std::vector<std::string> m_names;
    std::size_t m_position;
};

// The system clipboard, through the window layer: every instance sees the same content, as other
// programs do. Each call opens the clipboard and closes it again; the process's own threads take turns.
class CClipboard : public virtual IClipboard
{
public:
    static constexpr const char* kUnicodeTextFormat = "Tessik::Win32::CF_UNICODETEXT";
    static constexpr const char* kFileDropFormat = "Tessik::Win32::CF_HDROP";

    CClipboard() = default;
    CClipboard(const CClipboard&) = delete;
    CClipboard& operator=(const CClipboard&) = delete;
    ~CClipboard() override = default;

    static CClipboard* GetInstance();

    // False when the clipboard cannot be opened (a thread that does not go through here holds it).
    bool Empty() override;
    // Adds or replaces the format, keeping the others.
    bool SetData(const void* bytes, int size, const char* formatName) override;
    bool IsFormatAvailable(const char* formatName) const override;
    int GetSequenceNumber() const override;
    Core::IConstBuffer* GetData(const char* formatName) const override;
    // A snapshot of the named formats present; formats without a name are left out.
    Containers::IConstValueIterator<const char*>* GetFormats() const override;
};
} // namespace Tessik::System
