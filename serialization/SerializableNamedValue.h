// Named values: small nested objects holding "name" and "value", the elements of the lists that saved model
// states, function lists and settings are made of.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "core/RefCountItem.h"
#include "serialization/ContainerSerializers.h"
#include "serialization/DataStream.h"
#include "serialization/TypeSerializer.h"

#include <type_traits>

namespace Tessik::Serialization {
namespace Detail {
inline bool ReadName(IReadDataStream& stream, Core::CCharString& name)
{
    return ReadItem(stream, "name", name);
}
} // namespace Detail

// A name with a value: int and double are written as scalars, a text (T = char*, kept in a framework
// string) as a string, and any stream object (a saved model state) as the nested object "value".
template <class T>
class TSerializableNamedValue : public virtual ISerializable
{
    static constexpr bool kIsText = std::is_same_v<T, char*>;

public:
    using ValueType = std::conditional_t<kIsText, Core::CCharString, T>;

    TSerializableNamedValue() : value() {}
    TSerializableNamedValue(const TSerializableNamedValue&) = default;
    TSerializableNamedValue& operator=(const TSerializableNamedValue&) = default;
    ~TSerializableNamedValue() override = default;

    bool Serialize(IWriteDataStream& stream) const override
    {
        const bool nameWritten = stream.WriteString("name", name.GetCString());
        const bool valueWritten = Detail::WriteItem(stream, "value", value);
        return nameWritten && valueWritten;
    }

    // Numbers and states fail on any missing part; a text only outside incremental streams.
    bool DeSerialize(IReadDataStream& stream) override
    {
        const bool nameRead = Detail::ReadName(stream, name);
        const bool valueRead = Detail::ReadItem(stream, "value", value);
        return (nameRead && valueRead) || (kIsText && stream.IsIncremental());
    }

    Core::CCharString name;
    ValueType value;
};

// A name with a stream object that it points to and does not own.
template <class T>
class TSerializableNamedPointer : public virtual ISerializable
{
public:
    TSerializableNamedPointer() : value(nullptr) {}
    TSerializableNamedPointer(const TSerializableNamedPointer&) = default;
    TSerializableNamedPointer& operator=(const TSerializableNamedPointer&) = default;
    ~TSerializableNamedPointer() override = default;

    bool Serialize(IWriteDataStream& stream) const override
    {
        const bool nameWritten = stream.WriteString("name", name.GetCString());
        const bool valueWritten = value != nullptr && stream.WriteObject("value", *value);
        return nameWritten && valueWritten;
    }

    bool DeSerialize(IReadDataStream& stream) override
    {
        const bool nameRead = Detail::ReadName(stream, name);
        const bool valueRead = value != nullptr && stream.ReadObject("value", *value);
        return (nameRead && valueRead) || stream.IsIncremental();
    }

    Core::CCharString name;
    T* value;
};

// A name with a polymorphic object (a curve, a surface, a custom-property value) held in a shared holder:
// copies of the element, and of lists of elements, share the object, which dies with its last holder.
// An optional command, shared the same way, prepares every object created while the element is read.
template <class T>
class TSerializableNamedTypedPointer : public virtual ISerializable
{
public:
    TSerializableNamedTypedPointer() : m_value(new CValueItem(nullptr)), m_initCommand(new CCommandItem(nullptr)) {}
    TSerializableNamedTypedPointer(const TSerializableNamedTypedPointer& other)
        : ISerialize(), IDeSerialize(), ISerializable(), name(other.name), m_value(other.m_value),
          m_initCommand(other.m_initCommand)
    {
        m_value->AddRef();
        m_initCommand->AddRef();
    }
    TSerializableNamedTypedPointer& operator=(const TSerializableNamedTypedPointer& other)
    {
        name = other.name;
        Share(m_value, other.m_value);
        Share(m_initCommand, other.m_initCommand);
        return *this;
    }
    ~TSerializableNamedTypedPointer() override
    {
        m_value->Release();
        m_initCommand->Release();
    }

    T* GetValue() const { return m_value->GetObject(); }
    Core::TIArgCommand<T*>* GetInitCommand() const { return m_initCommand->GetObject(); }

    // Takes the object over in a new holder; the old holder loses this element's reference.
    void SetValue(T* object) { Replace(m_value, object); }
    void SetInitCommand(Core::TIArgCommand<T*>* command) { Replace(m_initCommand, command); }

    bool Serialize(IWriteDataStream& stream) const override
    {
        const bool nameWritten = stream.WriteString("name", name.GetCString());
        const bool valueWritten = stream.WriteObject("value", CTypeSerializer(GetValue()));
        return nameWritten && valueWritten;
    }

    // A value that fails to read leaves null in a full stream; an incremental stream keeps the current
    // object, also when the stored class is unknown here.
    bool DeSerialize(IReadDataStream& stream) override
    {
        const bool nameRead = Detail::ReadName(stream, name);
        T* current = GetValue();
        T* slot = current;
        TRuntimeDeSerializer<T> reader;
        reader.SetTarget(&slot);
        reader.SetInitCommand(GetInitCommand());
        const bool valueRead = stream.ReadObject("value", reader);
        if (!valueRead)
            slot = stream.IsIncremental() ? current : nullptr;
        SetValue(slot);
        return (nameRead && valueRead) || stream.IsIncremental();
    }

    Core::CCharString name;

private:
    using CValueItem = Core::MTRefCountItem<T&, T>;
    using CCommandItem = Core::MTRefCountItem<Core::TIArgCommand<T*>&, Core::TIArgCommand<T*>>;

    template <class Item>
    static void Share(Item*& mine, Item* theirs)
    {
        theirs->AddRef();
        mine->Release();
        mine = theirs;
    }

    template <class Item, class O>
    static void Replace(Item*& holder, O* object)
    {
        if (holder->GetObject() == object)
            return;
        Item* fresh = new Item(object);
        holder->Release();
        holder = fresh;
    }

    CValueItem* m_value;
    CCommandItem* m_initCommand;
};
} // namespace Tessik::Serialization
