// Function objects stored as typed objects ("isNull", "type", content named after the class): a reader bound
// to a caller's slot, and a probe that only looks at what is stored.
#pragma once

#include <memory>

#include "serialization/DataStream.h"
#include "serialization/TypeSerializer.h"

namespace Tessik::Math::Detail {

// A typed-object reader that fills the caller's slot (it never deletes what the slot held).
template <class T>
Serialization::TRuntimeDeSerializer<T> ReaderInto(T** slot)
{
    Serialization::TRuntimeDeSerializer<T> reader;
    reader.SetTarget(slot);
    return reader;
}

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
            std::unique_ptr<char[]> type;
            typeRead = Serialization::ReadOwnedString(stream, "type", type);
        }
        return true;
    }

    // A stored object without class identifier on an incremental stream updates the current object.
    bool IsPartialUpdate() const { return ran && incremental && !typeRead; }
};

} // namespace Tessik::Math::Detail
