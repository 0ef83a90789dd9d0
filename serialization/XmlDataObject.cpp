#include "serialization/XmlDataObject.h"

#include "serialization/Base64.h"

#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>
#include <type_traits>

namespace Tessik::Serialization
{
    namespace
    {
        using tinyxml2::XMLElement;

        // Numbers are printed and parsed in the "C" locale on this thread only, whatever the host has chosen.
        class CCNumericLocale
        {
        public:
            CCNumericLocale()
            {
                static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
                if (cLocale != static_cast<locale_t>(0))
                {
                    m_previous = uselocale(cLocale);
                    m_switched = true;
                }
            }
            ~CCNumericLocale()
            {
                if (m_switched)
                    uselocale(m_previous);
            }
            CCNumericLocale(const CCNumericLocale&) = delete;
            CCNumericLocale& operator=(const CCNumericLocale&) = delete;

        private:
            locale_t m_previous = static_cast<locale_t>(0);
            bool m_switched = false;
        };

        struct CNumberText
        {
            char text[64];
        };

        bool PrintNumber(CNumberText& out, const char* format, ...)
        {
            CCNumericLocale cLocale;
            va_list args;
            va_start(args, format);
            const int n = vsnprintf(out.text, sizeof(out.text), format, args);
            va_end(args);
            return n > 0 && n < static_cast<int>(sizeof(out.text));
        }

        bool IsDigit(char c) { return c >= '0' && c <= '9'; }

        const char* SkipSpace(const char* s)
        {
            while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' || *s == '\f')
                ++s;
            return s;
        }

        // Length of the longest beginning of s that is a decimal number: sign and digits, and for reals also
        // a fraction and an exponent. 0 when s does not begin with a number.
        size_t ScanNumber(const char* s, bool real)
        {
            size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
            size_t digits = 0;
            while (IsDigit(s[i]))
            {
                ++i;
                ++digits;
            }
            if (real && s[i] == '.')
            {
                size_t j = i + 1;
                while (IsDigit(s[j]))
                    ++j;
                digits += j - i - 1;
                if (digits > 0)
                    i = j;
            }
            if (digits == 0)
                return 0;
            if (real && (s[i] == 'e' || s[i] == 'E'))
            {
                size_t j = i + 1;
                if (s[j] == '+' || s[j] == '-')
                    ++j;
                if (IsDigit(s[j]))
                {
                    while (IsDigit(s[j]))
                        ++j;
                    i = j;
                }
            }
            return i;
        }

        // Texts without a number read as 0; numbers beyond the type's range as its limit.
        int64_t ParseInteger(const char* text)
        {
            const char* s = SkipSpace(text);
            if (ScanNumber(s, false) == 0)
                return 0;
            const bool negative = *s == '-';
            if (*s == '+' || *s == '-')
                ++s;
            const uint64_t limit = negative ? uint64_t(1) << 63 : uint64_t(std::numeric_limits<int64_t>::max());
            uint64_t magnitude = 0;
            for (; IsDigit(*s); ++s)
            {
                const uint64_t digit = static_cast<uint64_t>(*s - '0');
                if (magnitude > (limit - digit) / 10)
                {
                    magnitude = limit;
                    break;
                }
                magnitude = magnitude * 10 + digit;
            }
            if (!negative)
                return static_cast<int64_t>(magnitude);
            return magnitude == limit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
        }

        template <class T>
        T ParseReal(const char* text)
        {
            const char* s = SkipSpace(text);
            const size_t length = ScanNumber(s, true);
            if (length == 0)
                return 0;
            const std::string number(s, length);
            T value;
            {
                CCNumericLocale cLocale;
                if constexpr (std::is_same_v<T, float>)
                    value = strtof(number.c_str(), nullptr);
                else
                    value = strtod(number.c_str(), nullptr);
            }
            if (std::isinf(value))
                value = std::copysign(std::numeric_limits<T>::max(), value);
            return value;
        }

        template <class T>
        T ParseText(const char* text)
        {
            if constexpr (std::is_same_v<T, bool>)
                return ParseInteger(text) != 0;
            else if constexpr (std::is_floating_point_v<T>)
                return ParseReal<T>(text);
            else
            {
                const int64_t n = ParseInteger(text);
                if (n < std::numeric_limits<T>::min())
                    return std::numeric_limits<T>::min();
                if (n > std::numeric_limits<T>::max())
                    return std::numeric_limits<T>::max();
                return static_cast<T>(n);
            }
        }

        char* CopyText(const char* text)
        {
            const size_t length = strlen(text);
            char* copy = new char[length + 1];
            memcpy(copy, text, length + 1);
            return copy;
        }

        bool SameText(const char* a, const char* b) { return a != nullptr && b != nullptr && strcmp(a, b) == 0; }
    }

    CXmlBaseDataObject::CXmlBaseDataObject(XMLElement* element, int mode,
                                           const Containers::IConstNamedAttributes* attributes, bool incremental)
        : m_element(element), m_mode(mode), m_attributes(attributes), m_incremental(incremental)
    {
    }

    XMLElement* CXmlBaseDataObject::FindChild(const char* name) const
    {
        if (m_element == nullptr || name == nullptr)
            return nullptr;
        if (m_mode != kTypedElementMode)
            return m_element->FirstChildElement(name);
        for (XMLElement* child = m_element->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement())
        {
            if (SameText(child->Attribute("name"), name))
                return child;
        }
        return nullptr;
    }

    const char* CXmlBaseDataObject::FindValueText(const char* name) const
    {
        if (m_element == nullptr || name == nullptr)
            return nullptr;
        if (m_mode == kAttributeMode)
            return m_element->Attribute(name);
        const XMLElement* child = FindChild(name);
        return child != nullptr ? child->GetText() : nullptr;
    }

    bool CXmlBaseDataObject::HasValue(const char* name) const
    {
        if (m_element == nullptr || name == nullptr)
            return false;
        if (m_mode == kAttributeMode && m_element->FindAttribute(name) != nullptr)
            return true;
        return FindChild(name) != nullptr;
    }

    bool CXmlBaseDataObject::RemoveValue(const char* name)
    {
        if (m_element == nullptr)
            return false;
        if (name == nullptr)
            return true;
        if (m_mode == kAttributeMode)
            m_element->DeleteAttribute(name);
        if (XMLElement* child = FindChild(name))
            m_element->DeleteChild(child);
        return true;
    }

    void CXmlBaseDataObject::Clear()
    {
        if (m_element == nullptr)
            return;
        if (m_mode == kAttributeMode)
        {
            while (const tinyxml2::XMLAttribute* attribute = m_element->FirstAttribute())
                m_element->DeleteAttribute(attribute->Name());
        }
        m_element->DeleteChildren();
    }

    template <class T>
    bool CXmlBaseDataObject::ReadNumber(const char* name, T* value)
    {
        const char* text = FindValueText(name);
        if (text == nullptr || value == nullptr)
            return false;
        *value = ParseText<T>(text);
        return true;
    }

    bool CXmlBaseDataObject::ReadDouble(const char* name, double* value) { return ReadNumber(name, value); }
    bool CXmlBaseDataObject::ReadFloat(const char* name, float* value) { return ReadNumber(name, value); }
    bool CXmlBaseDataObject::ReadInt64(const char* name, std::int64_t* value) { return ReadNumber(name, value); }
    bool CXmlBaseDataObject::ReadInt(const char* name, std::int32_t* value) { return ReadNumber(name, value); }
    bool CXmlBaseDataObject::ReadBool(const char* name, bool* value) { return ReadNumber(name, value); }

    bool CXmlBaseDataObject::ReadString(const char* name, char*& text)
    {
        if (!HasValue(name))
            return false;
        const char* value = FindValueText(name);
        text = CopyText(value != nullptr ? value : "");
        return true;
    }

    bool CXmlBaseDataObject::ReadNewData(const char* name, char*& data, std::size_t& size) const
    {
        if (!HasValue(name))
            return false;
        const char* text = FindValueText(name);
        size = 0;
        data = text != nullptr ? DecodeBase64(text, size) : nullptr;
        return true;
    }

    bool CXmlBaseDataObject::ReadData(const char* name, char*& data, std::size_t& size)
    {
        return ReadNewData(name, data, size);
    }

    bool CXmlBaseDataObject::ReadData(const char* name, char*& data, int& size)
    {
        size_t decoded = 0;
        if (!ReadNewData(name, data, decoded))
            return false;
        size = static_cast<int>(decoded);
        return true;
    }

    bool CXmlBaseDataObject::ReadData(const char* name, void* buffer, std::size_t& size)
    {
        if (!HasValue(name))
            return false;
        const char* text = FindValueText(name);
        if (text == nullptr)
        {
            size = 0;
            return true;
        }
        const size_t needed = GetDecodedBase64Size(text, strlen(text));
        if (buffer != nullptr && size < needed)
        {
            size = needed;
            return false;
        }
        if (buffer != nullptr)
            DecodeBase64Into(buffer, text);
        size = needed;
        return true;
    }

    bool CXmlBaseDataObject::ReadObject(const char* name, IDeSerialize& object)
    {
        XMLElement* child = FindChild(name);
        if (child == nullptr)
            return false;
        CXmlBaseDataObject nested(child, m_mode, m_attributes, m_incremental);
        return object.DeSerialize(nested);
    }

    bool CXmlBaseDataObject::WriteText(const char* name, const char* typeTag, const char* text)
    {
        if (m_element == nullptr || name == nullptr || m_element->GetDocument() == nullptr)
            return false;
        RemoveValue(name);
        if (m_mode == kAttributeMode)
        {
            m_element->SetAttribute(name, text);
            return true;
        }
        tinyxml2::XMLDocument* document = m_element->GetDocument();
        XMLElement* child = document->NewElement(m_mode == kTypedElementMode ? typeTag : name);
        if (m_mode == kTypedElementMode)
            child->SetAttribute("name", name);
        // An empty text gets no node: a parsed "<a></a>" has none either, so copies print the same.
        if (*text != 0)
            child->InsertEndChild(document->NewText(text));
        m_element->InsertEndChild(child);
        return true;
    }

    bool CXmlBaseDataObject::WriteInt(const char* name, std::int32_t value)
    {
        CNumberText text;
        return PrintNumber(text, "%d", value) && WriteText(name, "INTEGER", text.text);
    }

    bool CXmlBaseDataObject::WriteInt64(const char* name, std::int64_t value)
    {
        CNumberText text;
        return PrintNumber(text, "%" PRId64, value) && WriteText(name, "INTEGER64", text.text);
    }

    bool CXmlBaseDataObject::WriteFloat(const char* name, float value)
    {
        CNumberText text;
        return PrintNumber(text, "%.11g", static_cast<double>(value)) && WriteText(name, "FLOAT", text.text);
    }

    bool CXmlBaseDataObject::WriteDouble(const char* name, double value)
    {
        CNumberText text;
        return PrintNumber(text, "%.20g", value) && WriteText(name, "DOUBLE", text.text);
    }

    bool CXmlBaseDataObject::WriteBool(const char* name, bool value)
    {
        return WriteText(name, "BOOL", value ? "1" : "0");
    }

    bool CXmlBaseDataObject::WriteString(const char* name, const char* text)
    {
        return WriteText(name, "STRING", text != nullptr ? text : "");
    }

    bool CXmlBaseDataObject::WriteData(const char* name, const void* data, std::size_t size)
    {
        char* text = EncodeBase64(data, size);
        if (text == nullptr)
            return false;
        const bool written = WriteText(name, "DATA", text);
        delete[] text;
        return written;
    }

    bool CXmlBaseDataObject::WriteObject(const char* name, const ISerialize& object)
    {
        if (m_element == nullptr || name == nullptr || m_element->GetDocument() == nullptr)
            return false;
        RemoveValue(name);
        XMLElement* child = m_element->GetDocument()->NewElement(m_mode == kTypedElementMode ? "OBJECT" : name);
        if (m_mode == kTypedElementMode)
            child->SetAttribute("name", name);
        m_element->InsertEndChild(child);
        CXmlBaseDataObject nested(child, m_mode, m_attributes, m_incremental);
        return object.Serialize(nested);
    }

    CXmlDataObject::CXmlDataObject(const char* rootName, int mode)
        : CXmlBaseDataObject(nullptr, mode, nullptr, false)
    {
        m_document.InsertEndChild(m_document.NewDeclaration());
        XMLElement* root = m_document.NewElement(rootName != nullptr ? rootName : "");
        m_document.InsertEndChild(root);
        SetElement(root);
    }

    CXmlDataObject::CXmlDataObject(const CXmlDataObject& other)
        : CXmlDocHolder(), CXmlBaseDataObject(nullptr, other.GetMode(), other.GetAttributes(), other.IsIncremental())
    {
        char* text = nullptr;
        if (other.ToString(text))
        {
            TakeFirstElement(m_document.Parse(text));
            delete[] text;
        }
    }

    bool CXmlDataObject::TakeFirstElement(tinyxml2::XMLError result)
    {
        SetElement(result == tinyxml2::XML_SUCCESS ? m_document.FirstChildElement() : nullptr);
        return GetElement() != nullptr;
    }

    bool CXmlDataObject::LoadFile(const char* path)
    {
        m_document.Clear();
        SetElement(nullptr);
        if (path == nullptr)
            return false;
        return TakeFirstElement(m_document.LoadFile(path));
    }

    bool CXmlDataObject::Parse(const char* text, int length)
    {
        m_document.Clear();
        SetElement(nullptr);
        if (text == nullptr)
            return false;
        return TakeFirstElement(
            m_document.Parse(text, length < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(length)));
    }

    bool CXmlDataObject::SaveFile(const char* path) const
    {
        if (path == nullptr)
            return false;
        // tinyxml2 saves through a non-const document only.
        return const_cast<tinyxml2::XMLDocument&>(m_document).SaveFile(path, false) == tinyxml2::XML_SUCCESS;
    }

    bool CXmlDataObject::ToString(char*& text) const
    {
        tinyxml2::XMLPrinter printer(nullptr, true);
        m_document.Print(&printer);
        text = CopyText(printer.CStr());
        return true;
    }
}
