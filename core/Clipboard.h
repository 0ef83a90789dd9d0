// The window layer's clipboard: byte blocks under named formats. Until the X11 selection back end exists the
// process keeps them in memory, with the format names and sequence numbers that callers rely on.
#pragma once

#include "core/Iterator.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Tessik::Core
{
    class IConstBuffer
    {
    public:
        virtual const void* GetData() const = 0;
        virtual std::size_t GetSize() const = 0;
        virtual ~IConstBuffer() = default;
    };
}

namespace Tessik::System
{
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

    // The process-wide clipboard store. The names of the two predefined formats are kept as they are.
    class CClipboard : public virtual IClipboard
    {
    public:
        static constexpr const char* kUnicodeTextFormat = "Tessik::Win32::CF_UNICODETEXT";
        static constexpr const char* kFileDropFormat = "Tessik::Win32::CF_HDROP";

        CClipboard() = default;
        CClipboard(const CClipboard&) = delete;
        CClipboard& operator=(const CClipboard&) = delete;
        ~CClipboard() override = default;

        static CClipboard* GetInstance()
        {
            static CClipboard instance;
            return &instance;
        }

        bool Empty() override
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_formats.clear();
            ++m_sequence;
            return true;
        }

        bool SetData(const void* bytes, int size, const char* formatName) override
        {
            if (bytes == nullptr || size <= 0 || !NamesFormat(formatName))
                return false;
            const char* first = static_cast<const char*>(bytes);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (CFormat* format = Find(formatName))
                format->data.assign(first, first + size);
            else
                m_formats.push_back(CFormat{formatName, std::vector<char>(first, first + size)});
            ++m_sequence;
            return true;
        }

        bool IsFormatAvailable(const char* formatName) const override
        {
            if (!NamesFormat(formatName))
                return false;
            std::lock_guard<std::mutex> lock(m_mutex);
            return Find(formatName) != nullptr;
        }

        int GetSequenceNumber() const override
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_sequence;
        }

        Core::IConstBuffer* GetData(const char* formatName) const override
        {
            if (!NamesFormat(formatName))
                return nullptr;
            std::lock_guard<std::mutex> lock(m_mutex);
            const CFormat* format = Find(formatName);
            return format != nullptr ? new CBuffer(format->data) : nullptr;
        }

        // A snapshot: the walk is not disturbed by later changes.
        Containers::IConstValueIterator<const char*>* GetFormats() const override
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::vector<std::string> names;
            for (const CFormat& format : m_formats)
                names.push_back(format.name);
            return new CFormatsIterator(std::move(names));
        }

    private:
        struct CFormat
        {
            std::string name;
            std::vector<char> data;
        };

        class CBuffer : public virtual Core::IConstBuffer
        {
        public:
            explicit CBuffer(std::vector<char> data) : m_data(std::move(data)) {}
            const void* GetData() const override { return m_data.data(); }
            std::size_t GetSize() const override { return m_data.size(); }

        private:
            std::vector<char> m_data;
        };

        class CFormatsIterator : public virtual Containers::IConstValueIterator<const char*>
        {
        public:
            explicit CFormatsIterator(std::vector<std::string> names)
                : m_names(std::move(names)), m_position(m_names.size())
            {
            }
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

        static bool NamesFormat(const char* formatName) { return formatName != nullptr && *formatName != 0; }

        CFormat* Find(const char* formatName)
        {
            for (CFormat& format : m_formats)
            {
                if (format.name == formatName)
                    return &format;
            }
            return nullptr;
        }
        const CFormat* Find(const char* formatName) const { return const_cast<CClipboard*>(this)->Find(formatName); }

        mutable std::mutex m_mutex;
        std::vector<CFormat> m_formats;
        int m_sequence = 0;
    };
}
