// A held object with an owned flag whose copy owns a clone, and its typed-object reader.
#pragma once

#include "core/Ownership.h"
#include "math/TypedObjects.h"

#include <memory>

namespace Tessik::Core {

template <class T>
class TOwnershipWithClone : public TOwnership<const T>
{
public:
    explicit TOwnershipWithClone(const T* object = nullptr, bool owned = true) : TOwnership<const T>(object, owned) {}

    TOwnershipWithClone(const TOwnershipWithClone& other)
        : TOwnership<const T>(other.GetObject() ? other.GetObject()->Clone() : nullptr, true)
    {
    }

    TOwnershipWithClone& operator=(const TOwnershipWithClone&) = delete;
};

} // namespace Tessik::Core

namespace Tessik::Serialization {

// Reads a typed object into a holder; a borrowed object is never written, only replaced.
template <class T>
class TOwnershipWithCloneTypeDeSerializer : public virtual IDeSerialize
{
public:
    explicit TOwnershipWithCloneTypeDeSerializer(Core::TOwnershipWithClone<T>& holder) : m_holder(&holder) {}

    bool DeSerialize(IReadDataStream& stream) override
    {
        T* held = const_cast<T*>(m_holder->GetObject());
        T* candidate = nullptr;
        std::unique_ptr<T> clone;
        if (m_holder->IsOwned()) {
            candidate = held;
        } else {
            Math::Detail::CTypedObjectProbe probe;
            probe.DeSerialize(stream);
            if (probe.incremental && !probe.typeRead && held) {
                clone.reset(held->Clone());
                candidate = clone.get();
            }
        }
        auto reader = Math::Detail::ReaderInto(&candidate);
        if (!reader.DeSerialize(stream)) {
            // What the reader made instead goes too; the clone goes with its owner.
            const std::unique_ptr<T> made(candidate != held && candidate != clone.get() ? candidate : nullptr);
            return stream.IsIncremental();
        }
        if (candidate == clone.get())
            static_cast<void>(clone.release());
        m_holder->Set(candidate, true);
        return true;
    }

private:
    Core::TOwnershipWithClone<T>* m_holder;
};

} // namespace Tessik::Serialization
