// Function objects stored as typed objects ("isNull", "type", content named after the class): the writer,
// the reader that re-creates them through the registry, and a probe that only looks.
#pragma once

#include <memory>
#include <string>

#include "core/ObjectsFactory.h"
#include "serialization/Base64.h"
#include "serialization/DataStream.h"

namespace Tessik::Math::Detail {

// The name of the nested object that holds a typed object's own values: "content" and the class identifier,
// in the Base64 form that can stand in a value name.
inline std::string TypedContentName(const char* classId)
{
    const std::string plain = std::string("content") + classId;
    std::unique_ptr<char[]> encoded(Serialization::EncodeSafeBase64(plain.data(), plain.size()));
    return encoded ? std::string(encoded.get()) : std::string();
}

// Writes an object (null allowed) as a typed object: "isNull", "type" and its values under the content name.
class CTypedObjectWriter : public virtual Serialization::ISerialize
{
public:
    explicit CTypedObjectWriter(const Serialization::ITypeSerializable* object) : m_object(object) {}

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        if (!stream.WriteBool("isNull", m_object == nullptr))
            return false;
        if (!m_object || !m_object->GetTypeId())
            return true;
        if (!stream.WriteString("type", m_object->GetTypeId()))
            return false;
        return stream.WriteObject(TypedContentName(m_object->GetTypeId()).c_str(), *m_object);
    }

private:
    const Serialization::ITypeSerializable* m_object;
};

// Reads the content of a typed object into an existing object: first under the encoded name, then "content".
inline bool ReadTypedContent(Serialization::IReadDataStream& stream, const char* classId,
                             Serialization::IDeSerialize& object)
{
    if (stream.ReadObject(TypedContentName(classId).c_str(), object))
        return true;
    return stream.ReadObject("content", object);
}

// Reader of one typed object into a candidate pointer. It never deletes the candidate it was given;
// the holder decides what to keep.
template <class T>
class TTypedObjectReader : public virtual Serialization::IDeSerialize
{
public:
    explicit TTypedObjectReader(T** candidate) : m_candidate(candidate) {}

    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        if (!m_candidate)
            return false;
        bool isNull = false;
        const bool nullRead = stream.ReadBool("isNull", &isNull);
        if (nullRead && isNull) {
            *m_candidate = nullptr;
            return true;
        }
        if (!nullRead && !stream.IsIncremental())
            return false;

        char* typeText = nullptr;
        if (!stream.ReadString("type", typeText)) {
            if (!stream.IsIncremental() || !*m_candidate)
                return false;
            return ReadTypedContent(stream, (*m_candidate)->GetTypeId(), **m_candidate);
        }
        const std::unique_ptr<char[]> type(typeText);
        T* current = *m_candidate;
        if (current && current->GetTypeId() && std::string(current->GetTypeId()) == type.get())
            return ReadTypedContent(stream, type.get(), *current);

        T* created = static_cast<T*>(Runtime::CreateObject(type.get(), Runtime::TypeIdOf<T>));
        if (created && !ReadTypedContent(stream, type.get(), *created)) {
            delete created;
            created = nullptr;
        }
        *m_candidate = created;
        return created != nullptr;
    }

private:
    T** m_candidate;
};

// Looks at a stored typed object without creating anything.
class CTypedObjectProbe : public virtual Serialization::IDeSerialize
{
public:
    bool ran = false;
    bool incremental = false;
    bool nullRead = false;
    bool typeRead = false;

    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        ran = true;
        incremental = stream.IsIncremental();
        if (incremental) {
            bool isNull = false;
            nullRead = stream.ReadBool("isNull", &isNull);
            char* type = nullptr;
            typeRead = stream.ReadString("type", type);
            delete[] type;
        }
        return true;
    }

    // A stored object without class identifier on an incremental stream updates the current object.
    bool IsPartialUpdate() const { return ran && incremental && !typeRead; }
};

} // namespace Tessik::Math::Detail
