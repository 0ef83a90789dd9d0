// A custom-property value holding one number; equal to another of its class with the same number.
#pragma once

#include "math/DynamicPropertyValue.h"

#include <atomic>
#include <cstring>

namespace Tessik::Tests {

class CFakePropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr char ClassId[] = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";

    explicit CFakePropertyValue(int value = 0) : number(value) { ++live; }
    // Only the number is copied; the virtual bases are built afresh by this most derived class.
    // The copy raises the live count to match the destructor, which lowers it for copies too.
    CFakePropertyValue(const CFakePropertyValue& other)
        : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
          Serialization::ISerializable(),
          Serialization::ITypeSerializable(), DataModel::Objects::IDynamicPropertyValue(), number(other.number)
    {
        ++live;
    }
    ~CFakePropertyValue() override { --live; }

    // The pointer leaves as void* to this very class, so a caller must cast it back to
    // CFakePropertyValue and not to one of its bases.
    void* GetInterface(const char* id) override { return Matches(id) ? this : nullptr; }
    const void* GetInterface(const char* id) const override { return Matches(id) ? this : nullptr; }
    bool Serialize(Serialization::IWriteDataStream& stream) const override { return stream.WriteInt("n", number); }
    bool DeSerialize(Serialization::IReadDataStream& stream) override { return stream.ReadInt("n", &number); }
    const char* GetTypeId() const override { return ClassId; }
    IDynamicPropertyValue* Clone() const override { return new CFakePropertyValue(*this); }
    bool Equals(const IDynamicPropertyValue& other) const override
    {
        // The other object checks the identifier before the cast is relied on; a null answer means
        // a different class and so not equal.
        const auto* same = static_cast<const CFakePropertyValue*>(other.GetInterface(ClassId));
        return same != nullptr && same->number == number;
    }

    int number;
    // Atomic, so the count stays right when values are made and destroyed on different threads.
    static inline std::atomic<int> live{0};

private:
    // Compares the characters, not the addresses, and a null identifier matches nothing.
    static bool Matches(const char* id) { return id != nullptr && std::strcmp(id, ClassId) == 0; }
};

} // namespace Tessik::Tests
