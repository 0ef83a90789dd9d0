// Polymorphic values in streams: the writer stores whether the object is null, its class identifier and its
// content; the reader keeps the object already in a slot when the stored class is its own, and otherwise
// creates one through the object-factory registry.
#pragma once

#include "core/Command.h"
#include "core/ObjectsFactory.h"
#include "serialization/DataStream.h"

#include <cstring>
#include <memory>

namespace Tessik::Serialization {
// The key of an object's content: "content" and the class identifier, in the name-safe Base64 form, so
// that any identifier gives a key made of letters, digits, "." and "_". Freed with delete[].
char* MakeTypedContentKey(const char* classId);

// Writes one typed object (null allowed), which it does not own.
class CTypeSerializer : public virtual ISerialize
{
public:
    explicit CTypeSerializer(const ITypeSerializable* object = nullptr) : m_object(object) {}
    CTypeSerializer(const CTypeSerializer&) = default;
    CTypeSerializer& operator=(const CTypeSerializer&) = default;
    ~CTypeSerializer() override = default;

    void SetObject(const ITypeSerializable* object) { m_object = object; }
    const ITypeSerializable* GetObject() const { return m_object; }

    bool Serialize(IWriteDataStream& stream) const override;

private:
    const ITypeSerializable* m_object;
};

// Looks at a stored typed object without creating anything: whether the stream holds it at all and, in
// an incremental stream, whether it carries "isNull" and "type" (an update of the current object when
// it carries neither).
class CTypeDeSerializerTester : public virtual IDeSerialize
{
public:
    bool DeSerialize(IReadDataStream& stream) override;

    bool HasRun() const { return m_ran; }
    bool IsIncremental() const { return m_incremental; }
    bool HasNullFlag() const { return m_nullRead; }
    bool HasType() const { return m_typeRead; }

private:
    bool m_ran = false;
    bool m_incremental = false;
    bool m_nullRead = false;
    bool m_typeRead = false;
};

namespace Detail {
// Reads the content under the encoded key, then under the plain key "content".
bool ReadTypedContent(IReadDataStream& stream, IDeSerialize& object, const char* classId);
} // namespace Detail

// Reads one typed object into a slot that holds a T*. It never owns or deletes the object it finds in the
// slot; it deletes only an object it created itself whose content then failed to read.
template <class T>
class TRuntimeDeSerializer : public virtual IDeSerialize
{
public:
    TRuntimeDeSerializer() : m_target(&m_slot), m_slot(nullptr), m_initCommand(nullptr) {}
    // A copy of a deserializer that fills its own slot fills the copy's own slot.
    TRuntimeDeSerializer(const TRuntimeDeSerializer& other)
        : IDeSerialize(), m_target(other.m_target == &other.m_slot ? &m_slot : other.m_target), m_slot(other.m_slot),
          m_initCommand(other.m_initCommand)
    {
    }
    TRuntimeDeSerializer& operator=(const TRuntimeDeSerializer& other)
    {
        if (this != &other) {
            m_target = other.m_target == &other.m_slot ? &m_slot : other.m_target;
            m_slot = other.m_slot;
            m_initCommand = other.m_initCommand;
        }
        return *this;
    }
    ~TRuntimeDeSerializer() override = default;

    void SetTarget(T** target) { m_target = target; }
    T** GetTarget() const { return m_target; }
    // The object in the target slot (null without a target).
    T* GetObject() const { return m_target != nullptr ? *m_target : nullptr; }
    void SetInitCommand(Core::TIArgCommand<T*>* command) { m_initCommand = command; }

    bool DeSerialize(IReadDataStream& stream) override
    {
        if (m_target == nullptr)
            return false;
        bool isNull = false;
        const bool nullRead = stream.ReadBool("isNull", &isNull);
        if (nullRead && isNull) {
            *m_target = nullptr;
            return true;
        }
        if (!nullRead && !stream.IsIncremental())
            return false;

        T* current = *m_target;
        char* storedType = nullptr;
        if (!stream.ReadString("type", storedType)) {
            if (stream.IsIncremental() && current != nullptr)
                return ReadContent(stream, *current, current->GetTypeId());
            return false;
        }
        const std::unique_ptr<char[]> type(storedType);
        const char* currentType = current != nullptr ? current->GetTypeId() : nullptr;
        if (type != nullptr && currentType != nullptr && std::strcmp(currentType, type.get()) == 0)
            return ReadContent(stream, *current, type.get());

        std::unique_ptr<T> created(static_cast<T*>(Runtime::CreateObject(type.get(), Runtime::TTypeId<T>::Id)));
        if (created == nullptr) {
            *m_target = nullptr;
            return false;
        }
        if (m_initCommand != nullptr)
            m_initCommand->Execute(created.get());
        const bool read = ReadContent(stream, *created, type.get());
        *m_target = read ? created.release() : nullptr;
        return read;
    }

    bool ReadContent(IReadDataStream& stream, IDeSerialize& object, const char* classId)
    {
        return Detail::ReadTypedContent(stream, object, classId);
    }

private:
    T** m_target;
    T* m_slot;
    Core::TIArgCommand<T*>* m_initCommand;
};
} // namespace Tessik::Serialization
