// Restoring of the sub-functions that a compound function holds by raw pointer with one owned flag.
#pragma once

#include "math/TypedObjects.h"

namespace Tessik::Math::Detail {

// Reads one stored sub-function into its place. `owned` is the flag after any take-over of borrowed
// objects; a full stream into a borrowing holder never keeps a borrowed object in a place.
template <class T, class MakeDefault>
bool ReadOwnedSlot(Serialization::IReadDataStream& stream, const char* name, T*& place, bool owned,
                   MakeDefault makeDefault)
{
    const bool incremental = stream.IsIncremental();
    T* candidate = owned ? place : nullptr;
    TTypedObjectReader<T> reader(&candidate);
    const bool ok = stream.ReadObject(name, reader);
    if (!ok && !incremental)
        candidate = makeDefault();
    if (owned && candidate && place && candidate != place)
        delete place;
    if (candidate)
        place = candidate;
    else if (!owned)
        place = makeDefault();
    return ok;
}

template <class T>
T* CloneOrNull(const T* function)
{
    return function ? function->Clone() : nullptr;
}

} // namespace Tessik::Math::Detail

namespace Tessik::Math::Detail {

// The saved form of a compound of three sub-functions: three typed objects, all always written.
template <class A, class B, class C>
bool WriteThreeSlots(Serialization::IWriteDataStream& stream, const char* const (&names)[3], const A* a,
                     const B* b, const C* c)
{
    const Detail::CTypedObjectWriter wa(a), wb(b), wc(c);
    const bool okA = stream.WriteObject(names[0], wa);
    const bool okB = stream.WriteObject(names[1], wb);
    const bool okC = stream.WriteObject(names[2], wc);
    return okA && okB && okC;
}

// Restores a compound of three sub-functions; afterwards it owns all three.
template <class A, class B, class C, class DA, class DB, class DC>
bool ReadThreeSlots(Serialization::IReadDataStream& stream, const char* const (&names)[3], A*& a, B*& b, C*& c,
                    int& owned, DA defaultA, DB defaultB, DC defaultC)
{
    // Borrowed objects belong to somebody else: an update works on private clones.
    if (owned != 1 && stream.IsIncremental()) {
        a = a->Clone();
        b = b->Clone();
        c = c->Clone();
        owned = 1;
    }
    const bool isOwned = owned == 1;
    const bool okA = ReadOwnedSlot(stream, names[0], a, isOwned, defaultA);
    const bool okB = ReadOwnedSlot(stream, names[1], b, isOwned, defaultB);
    const bool okC = ReadOwnedSlot(stream, names[2], c, isOwned, defaultC);
    owned = 1;
    return (okA && okB && okC) || stream.IsIncremental();
}

} // namespace Tessik::Math::Detail
