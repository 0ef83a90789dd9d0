/*
 * Implements the nested objects, raw bytes and strings of the in-memory stream; plain numbers are
 * handled in the header. Writing replaces whatever a name held, and reading succeeds only when the
 * stored type matches the requested one. Nested objects are streams of their own that share the
 * parent's incremental flag. The reads that hand out a char pointer allocate with new[], so the
 * caller has to release the array with delete[].
 */
#include "TestDataStream.h"

#include <cstring>

CTestDataStream& CTestDataStream::Child(const std::string& name)
{
    // operator[] inserts a missing name holding a double, the variant's first type, so a missing
    // name and a value of another type both end in the branch that puts a new child there.
    auto* child = std::get_if<std::shared_ptr<CTestDataStream>>(&m_values[name]);
    if (!child || !*child)
    {
        m_values[name] = std::make_shared<CTestDataStream>(m_incremental);
        // The assignment changed what the variant holds, so the pointer has to be fetched again.
        child = std::get_if<std::shared_ptr<CTestDataStream>>(&m_values[name]);
    }
    return **child;
}

const CTestDataStream* CTestDataStream::FindChild(const std::string& name) const
{
    const auto* child = Get<std::shared_ptr<CTestDataStream>>(name);
    return child ? child->get() : nullptr;
}

std::vector<std::string> CTestDataStream::Names() const
{
    std::vector<std::string> names;
    for (const auto& [name, value] : m_values)
        names.push_back(name);
    return names;
}

void CTestDataStream::SetIncremental(bool incremental)
{
    m_incremental = incremental;
    // Nested streams are updated recursively, because each keeps its own copy of the flag.
    for (auto& [name, value] : m_values)
        if (auto* child = std::get_if<std::shared_ptr<CTestDataStream>>(&value))
            (*child)->SetIncremental(incremental);
}

bool CTestDataStream::ReadObject(const char* name, Tessik::Serialization::IDeSerialize& object)
{
    const auto* child = name ? Get<std::shared_ptr<CTestDataStream>>(name) : nullptr;
    return child && *child && object.DeSerialize(**child);
}

bool CTestDataStream::ReadData(const char* name, char*& data, std::size_t& size)
{
    const CBytes* bytes = name ? Get<CBytes>(name) : nullptr;
    if (!bytes)
        return false;
    // Empty data still gets a one-byte array, so the caller receives a pointer it can release;
    // size reports 0.
    data = new char[bytes->size() ? bytes->size() : 1];
    if (!bytes->empty())
        std::memcpy(data, bytes->data(), bytes->size());
    size = bytes->size();
    return true;
}

bool CTestDataStream::ReadData(const char* name, char*& data, int& size)
{
    std::size_t n = 0;
    if (!ReadData(name, data, n))
        return false;
    size = static_cast<int>(n);
    return true;
}

bool CTestDataStream::ReadData(const char* name, void* buffer, std::size_t& size)
{
    const CBytes* bytes = name ? Get<CBytes>(name) : nullptr;
    if (!bytes)
        return false;
    // On entry size is the room in the buffer, on return the stored length. A null buffer just
    // asks for the length and succeeds; a buffer that is too small fails with nothing copied, but
    // still learns the length needed.
    const bool fits = buffer && size >= bytes->size();
    if (fits && !bytes->empty())
        std::memcpy(buffer, bytes->data(), bytes->size());
    size = bytes->size();
    return fits || !buffer;
}

bool CTestDataStream::ReadString(const char* name, char*& text)
{
    const std::string* stored = name ? Get<std::string>(name) : nullptr;
    if (!stored)
        return false;
    text = new char[stored->size() + 1];
    std::memcpy(text, stored->c_str(), stored->size() + 1);
    return true;
}

bool CTestDataStream::WriteObject(const char* name, const Tessik::Serialization::ISerialize& object)
{
    if (!name)
        return false;
    // The child is stored before the object writes to it, so it stays under its name even when
    // Serialize fails.
    auto child = std::make_shared<CTestDataStream>(m_incremental);
    m_values[name] = child;
    return object.Serialize(*child);
}

bool CTestDataStream::WriteData(const char* name, const void* data, std::size_t size)
{
    // A null pointer is accepted only together with size 0, which stores an empty byte vector.
    if (!name || (!data && size))
        return false;
    const char* bytes = static_cast<const char*>(data);
    m_values[name] = size ? CBytes(bytes, bytes + size) : CBytes();
    return true;
}

bool CTestDataStream::WriteString(const char* name, const char* text)
{
    if (!name)
        return false;
    m_values[name] = std::string(text ? text : "");
    return true;
}
