// Reading of function objects stored as typed objects ("isNull", "type", content named after the class).
#pragma once

#include <memory>
#include <string>

#include "core/ObjectsFactory.h"
#include "serialization/DataStream.h"
#include "serialization/TypeSerializer.h"

namespace Tessik::Math::Detail {

// Reads the content of a typed object into an existing object: first under the encoded name, then "content".
inline bool ReadTypedContent(Serialization::IReadDataStream& stream, const char* classId,
                             Serialization::IDeSerialize& object)
{
    const std::string plain = std::string("content") + classId;
    std::unique_ptr<char[]> encoded(Serialization::EncodeSafeBase64(plain.data(), plain.size()));
    if (encoded && stream.ReadObject(encoded.get(), object))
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
