/*
 * Keeps named values in a map of variants and moves objects, byte blocks and strings in and out of
 * it. A nested object is a child stream, which is handed to the object's own Serialize or
 * DeSerialize. A read fails when the name is missing or holds another type, and then leaves the
 * caller's variables alone; a write replaces whatever the name held. Blocks and strings returned
 * through a char*& are allocated with new[] and belong to the caller.
 */
#include "MemoryStream.h"

#include <cstring>

namespace TestSupport {

// Nested streams are copied recursively, not shared, so changing the copy leaves the source alone
// and every level gets the requested mode.
CMemoryStream CMemoryStream::CopyAs(bool incremental) const
{
    CMemoryStream copy(incremental);
    for (const auto& [name, value] : m_values) {
        if (const Child* child = std::get_if<Child>(&value))
            copy.m_values[name] = std::make_shared<CMemoryStream>((*child)->CopyAs(incremental));
        else
            copy.m_values[name] = value;
    }
    return copy;
}

// Compares content only; whether either stream is incremental plays no part. Once the sizes agree,
// finding each name on the other side is enough, with no need for a second pass the other way.
bool CMemoryStream::operator==(const CMemoryStream& other) const
{
    if (m_values.size() != other.m_values.size())
        return false;
    for (const auto& [name, value] : m_values) {
        const Value* theirs = other.Find(name.c_str());
        // The stored type counts too: an int 1 and a double 1.0 under the same name are different.
        if (!theirs || theirs->index() != value.index())
            return false;
        if (const Child* child = std::get_if<Child>(&value)) {
            if (!(**child == *std::get<Child>(*theirs)))
                return false;
        } else if (const double* d = std::get_if<double>(&value)) {
            // Bitwise, so that NaN and -0 compare as stored.
            const double t = std::get<double>(*theirs);
            if (std::memcmp(d, &t, sizeof t) != 0)
                return false;
        } else if (value != *theirs) {
            return false;
        }
    }
    return true;
}

CMemoryStream& CMemoryStream::Object(const char* name)
{
    // The lookup inserts an entry when the name is new. That entry, or a value of another type
    // already there, is then replaced by an empty child in this stream's mode.
    Value& value = m_values[name];
    if (!std::holds_alternative<Child>(value) || !std::get<Child>(value))
        value = std::make_shared<CMemoryStream>(m_incremental);
    return *std::get<Child>(value);
}

const CMemoryStream::Value* CMemoryStream::Find(const char* name) const
{
    // The map would build a std::string from the pointer, which is undefined for null.
    if (!name)
        return nullptr;
    const auto found = m_values.find(name);
    return found == m_values.end() ? nullptr : &found->second;
}

bool CMemoryStream::ReadObject(const char* name, Tessik::Serialization::IDeSerialize& object)
{
    const Value* value = Find(name);
    if (!value || !std::holds_alternative<Child>(*value))
        return false;
    return object.DeSerialize(*std::get<Child>(*value));
}

bool CMemoryStream::ReadData(const char* name, char*& data, std::size_t& size)
{
    const Value* value = Find(name);
    if (!value || !std::holds_alternative<Bytes>(*value))
        return false;
    const Bytes& bytes = std::get<Bytes>(*value);
    // An empty block still gets one byte, so the caller has a buffer to delete[] while size
    // reports 0.
    data = new char[bytes.size() ? bytes.size() : 1];
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    size = bytes.size();
    return true;
}

bool CMemoryStream::ReadData(const char* name, char*& data, int& size)
{
    // A size_t here selects the allocating overload above; passing the int on would call this
    // function again.
    std::size_t full = 0;
    if (!ReadData(name, data, full))
        return false;
    size = static_cast<int>(full);
    return true;
}

bool CMemoryStream::ReadData(const char* name, void* buffer, std::size_t& size)
{
    const Value* value = Find(name);
    if (!value || !std::holds_alternative<Bytes>(*value))
        return false;
    const Bytes& bytes = std::get<Bytes>(*value);
    // On entry size is the buffer's capacity, on return the stored length. A null buffer only asks
    // for the length and succeeds. With 12 bytes of room for a 20-byte block nothing is copied,
    // the result is false and size becomes 20.
    const bool fits = buffer && size >= bytes.size();
    if (fits && !bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    const bool ok = !buffer || fits;
    size = bytes.size();
    return ok;
}

bool CMemoryStream::ReadString(const char* name, char*& text)
{
    const Value* value = Find(name);
    if (!value || !std::holds_alternative<std::string>(*value))
        return false;
    const std::string& s = std::get<std::string>(*value);
    text = new char[s.size() + 1];
    std::memcpy(text, s.c_str(), s.size() + 1);
    return true;
}

bool CMemoryStream::WriteObject(const char* name, const Tessik::Serialization::ISerialize& object)
{
    auto child = std::make_shared<CMemoryStream>(m_incremental);
    // The child is entered before the object writes into it, so a failed Serialize leaves the name
    // present with whatever was written so far.
    m_values[name] = child;
    return object.Serialize(*child);
}

bool CMemoryStream::WriteData(const char* name, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    m_values[name] = Bytes(bytes, bytes + size);
    return true;
}

bool CMemoryStream::WriteString(const char* name, const char* text)
{
    // Null is stored as an empty string and so reads back as one, not as null.
    m_values[name] = std::string(text ? text : "");
    return true;
}

} // namespace TestSupport
