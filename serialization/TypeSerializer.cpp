/*
 * Stores a polymorphic object as a null flag, a class identifier and its content, in that order,
 * and supplies the reading side's helpers. The content key is derived from the class identifier,
 * so writer and reader must both build it with MakeTypedContentKey. The tester probes the flag and
 * the identifier without creating an object.
 */
#include "serialization/TypeSerializer.h"

#include "serialization/Base64.h"

#include <string>

namespace Tessik::Serialization {
char* MakeTypedContentKey(const char* classId)
{
    const std::string plain = std::string("content") + (classId != nullptr ? classId : "");
    return EncodeSafeBase64(plain.data(), plain.size());
}

bool CTypeSerializer::Serialize(IWriteDataStream& stream) const
{
    if (!stream.WriteBool("isNull", m_object == nullptr))
        return false;
    if (m_object == nullptr)
        return true;
    const char* classId = m_object->GetTypeId();
    if (classId == nullptr)
        return true;
    if (!stream.WriteString("type", classId))
        return false;
    const std::unique_ptr<char[]> key(MakeTypedContentKey(classId));
    return stream.WriteObject(key.get(), *m_object);
}

namespace Detail {
bool ReadTypedContent(IReadDataStream& stream, IDeSerialize& object, const char* classId)
{
    const std::unique_ptr<char[]> key(MakeTypedContentKey(classId));
    // The plain key is tried whenever the first read returns false, whatever the reason.
    if (stream.ReadObject(key.get(), object))
        return true;
    return stream.ReadObject("content", object);
}
} // namespace Detail
} // namespace Tessik::Serialization

namespace Tessik::Serialization {
bool CTypeDeSerializerTester::DeSerialize(IReadDataStream& stream)
{
    m_ran = true;
    m_incremental = stream.IsIncremental();
    if (m_incremental) {
        bool isNull = false;
        // The result records that the flag was present, not its value.
        m_nullRead = stream.ReadBool("isNull", &isNull);
        std::unique_ptr<char[]> type;
        m_typeRead = ReadOwnedString(stream, "type", type);
    }
    return true;
}
} // namespace Tessik::Serialization
