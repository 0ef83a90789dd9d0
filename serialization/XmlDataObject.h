// The XML stream: named values written into and read from one element of a tinyxml2 document. Presets,
// settings, the host's chunk and clipboard contents all share this encoding, so it must stay byte-exact.
#pragma once

#include "serialization/DataStream.h"

#include <tinyxml2.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace Tessik::Serialization {
// The attributes of elements that hold many, beside their document with an index of names: the XML
// library finds, adds and parses each attribute in time linear in the element's count, so a chunk of many
// thousand values would take minutes. Printed with the element; GetElement's attribute list lacks them.
class CXmlWideAttributes;

// A stream over one element of a document that it does not own.
class CXmlBaseDataObject : public virtual IReadWriteDataStream
{
public:
    // How values sit in the element.
    enum : int
    {
        kAttributeMode = 0,   // scalars as attributes, objects as child elements named by the value
        kElementMode = 1,     // every value a child element named by the value
        kTypedElementMode = 2 // typed child elements ("INTEGER", "OBJECT", ...) with a "name" attribute
    };

    CXmlBaseDataObject(tinyxml2::XMLElement* element, int mode, const Containers::IConstNamedAttributes* attributes,
                       bool incremental);
    ~CXmlBaseDataObject() override = default;

    void SetAttributes(const Containers::IConstNamedAttributes* attributes) { m_attributes = attributes; }
    tinyxml2::XMLElement* GetElement() const { return m_element; }
    int GetMode() const { return m_mode; }

    // IReadDataStream
    bool IsIncremental() const override { return m_incremental; }
    bool ReadObject(const char* name, IDeSerialize& object) override;
    bool ReadData(const char* name, char*& data, std::size_t& size) override;
    bool ReadData(const char* name, char*& data, int& size) override;
    bool ReadString(const char* name, char*& text) override;
    // The numbers read the text's numeric beginning ("2.5e+2junk" is 250); a text without one, and a real that is
    // no finite number of its type ("nan", "inf", "1e400"), is refused and leaves the value alone.
    bool ReadDouble(const char* name, double* value) override;
    bool ReadFloat(const char* name, float* value) override;
    bool ReadInt64(const char* name, std::int64_t* value) override;
    bool ReadInt(const char* name, std::int32_t* value) override;
    bool ReadBool(const char* name, bool* value) override;
    bool ReadData(const char* name, void* buffer, std::size_t& size) override;
    const Containers::IConstNamedAttributes* GetAttributes() const override { return m_attributes; }

    // IWriteDataStream
    bool WriteObject(const char* name, const ISerialize& object) override;
    bool WriteData(const char* name, const void* data, std::size_t size) override;
    bool WriteString(const char* name, const char* text) override;
    bool WriteDouble(const char* name, double value) override;
    bool WriteFloat(const char* name, float value) override;
    bool WriteInt64(const char* name, std::int64_t value) override;
    bool WriteInt(const char* name, std::int32_t value) override;
    bool WriteBool(const char* name, bool value) override;

    // IReadWriteDataStream
    bool HasValue(const char* name) const override;
    bool RemoveValue(const char* name) override;
    void Clear() override;

protected:
    CXmlBaseDataObject(tinyxml2::XMLElement* element, int mode, const Containers::IConstNamedAttributes* attributes,
                       bool incremental, CXmlWideAttributes* wide);
    void SetElement(tinyxml2::XMLElement* element) { m_element = element; }

private:
    tinyxml2::XMLElement* FindChild(const char* name) const;
    const char* FindAttribute(const tinyxml2::XMLElement* element, const char* name) const;
    void SetAttribute(const char* name, const char* text);
    void DeleteChild(tinyxml2::XMLElement* child);
    void AppendChild(tinyxml2::XMLElement* child);
    // The text a value is read from; null when the value or its text is missing.
    const char* FindValueText(const char* name) const;
    bool ReadNewData(const char* name, char*& data, std::size_t& size) const;
    bool WriteText(const char* name, const char* typeTag, const char* text);
    template <class T>
    bool ReadNumber(const char* name, T* value);

    tinyxml2::XMLElement* m_element;
    int m_mode;
    const Containers::IConstNamedAttributes* m_attributes;
    bool m_incremental;
    // Null over a document of someone else's: every attribute stays in the element then.
    CXmlWideAttributes* m_wide = nullptr;
};

// Owns one document, parsed and printed with entities processed and whitespace kept.
class CXmlDocHolder
{
public:
    CXmlDocHolder();
    virtual ~CXmlDocHolder();
    CXmlDocHolder(const CXmlDocHolder&) = delete;
    CXmlDocHolder& operator=(const CXmlDocHolder&) = delete;

protected:
    tinyxml2::XMLDocument m_document;
    std::unique_ptr<CXmlWideAttributes> m_wideAttributes;
};

// A stream over the root element of its own document, with loading, parsing, saving and printing.
class CXmlDataObject : public CXmlDocHolder, public CXmlBaseDataObject
{
public:
    CXmlDataObject(const char* rootName, int mode);
    CXmlDataObject(const CXmlDataObject& other);
    CXmlDataObject& operator=(const CXmlDataObject&) = delete;
    ~CXmlDataObject() override = default;

    // Bounds on what a document may hold, so that a hostile file or chunk is refused quickly.
    static constexpr std::size_t kMaxDocumentSize = std::size_t(64) << 20;
    static constexpr int kMaxAttributesPerElement = 200000;

    // Each works on the new document's first element, whatever its name; false when there is none, and
    // GetErrorText says why. Only a regular file is read (a FIFO or a device is refused without waiting).
    [[nodiscard]] bool LoadFile(const char* path);
    [[nodiscard]] bool Parse(const char* text, int length = -1);
    // Why the last load or parse failed; empty after a success.
    const char* GetErrorText() const { return m_error.c_str(); }
    // Indented.
    bool SaveFile(const char* path) const;
    // The whole document, compact, as a new text freed with delete[].
    bool ToString(char*& text) const;

private:
    bool ParseText(const char* text, std::size_t length);
    bool TakeFirstElement(tinyxml2::XMLError result);
    bool Print(std::FILE* file, bool compact, char** text) const;

    std::string m_error;
};
} // namespace Tessik::Serialization
