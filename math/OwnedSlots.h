// Restoring of the sub-functions that a compound function points at, owning them when its one owned flag says so.
#pragma once

#include <memory>

#include "math/TypedObjects.h"

namespace Tessik::Math::Detail {

// Reads one stored sub-function into its place; `owner` holds the place's object whenever `owned` is set.
// `owned` is the flag after any take-over of borrowed objects; a full stream into a borrowing holder never
// keeps a borrowed object in a place.
template <class T, class MakeDefault>
bool ReadOwnedSlot(Serialization::IReadDataStream& stream, const char* name, T*& place, std::unique_ptr<T>& owner,
                   bool owned, MakeDefault makeDefault)
{
    const bool incremental = stream.IsIncremental();
    T* candidate = owned ? place : nullptr;
    auto reader = ReaderInto(&candidate);
    const bool ok = stream.ReadObject(name, reader);
    if ((!ok && !incremental) || (!candidate && !owned))
        candidate = makeDefault();
    if (candidate && candidate != place) {
        owner.reset(candidate);
        place = candidate;
    }
    return ok;
}

// A compound of three sub-functions held by pointer with one owned flag (1 = it owns them); Names gives
// the saved names. The first two sub-functions are of the compound's own kind T, the third of kind C.
template <class T, class C, class Names>
class TThreeParts : public virtual T
{
public:
    TThreeParts(T* func1, T* func2, C* func3, bool owned)
        : m_func1(func1), m_func2(func2), m_func3(func3), m_owned(owned ? 1 : 0)
    {
        if (owned)
            TakeOwnership();
    }

    // A copy owns clones of everything, whatever the source's flag.
    TThreeParts(const TThreeParts& other)
        : m_func1(other.m_func1->Clone()), m_func2(other.m_func2->Clone()), m_func3(other.m_func3->Clone()), m_owned(1)
    {
        TakeOwnership();
    }

    TThreeParts& operator=(const TThreeParts&) = delete;

    ~TThreeParts() override { DeleteOwned(); }

    // All three are always written.
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        const Serialization::CTypeSerializer w1(m_func1), w2(m_func2), w3(m_func3);
        const bool ok1 = stream.WriteObject(Names::Value[0], w1);
        const bool ok2 = stream.WriteObject(Names::Value[1], w2);
        const bool ok3 = stream.WriteObject(Names::Value[2], w3);
        return ok1 && ok2 && ok3;
    }

    // Afterwards the compound owns all three parts.
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        // Borrowed objects belong to somebody else: an update works on private clones.
        if (m_owned != 1 && stream.IsIncremental()) {
            m_func1 = m_func1->Clone();
            m_func2 = m_func2->Clone();
            m_func3 = m_func3->Clone();
            TakeOwnership();
            m_owned = 1;
        }
        const bool owned = m_owned == 1;
        auto makeDefault = [this] { return CreateDefaultFunction(); };
        auto makeThird = [this] { return CreateDefaultThird(); };
        const bool ok1 = ReadOwnedSlot(stream, Names::Value[0], m_func1, m_owner1, owned, makeDefault);
        const bool ok2 = ReadOwnedSlot(stream, Names::Value[1], m_func2, m_owner2, owned, makeDefault);
        const bool ok3 = ReadOwnedSlot(stream, Names::Value[2], m_func3, m_owner3, owned, makeThird);
        m_owned = 1;
        return (ok1 && ok2 && ok3) || stream.IsIncremental();
    }

protected:
    // What replaces a part that a full stream does not provide.
    virtual T* CreateDefaultFunction() const = 0;
    virtual C* CreateDefaultThird() const = 0;

    void Replace(T* func1, T* func2, C* func3, bool owned)
    {
        DeleteOwned();
        m_func1 = func1;
        m_func2 = func2;
        m_func3 = func3;
        m_owned = owned ? 1 : 0;
        if (owned)
            TakeOwnership();
    }

    T* m_func1;
    T* m_func2;
    C* m_func3;
    int m_owned;

private:
    void TakeOwnership()
    {
        m_owner1.reset(m_func1);
        m_owner2.reset(m_func2);
        m_owner3.reset(m_func3);
    }

    // In the order of the parts; nothing is freed while the parts are borrowed.
    void DeleteOwned()
    {
        m_owner1.reset();
        m_owner2.reset();
        m_owner3.reset();
        m_func1 = nullptr;
        m_func2 = nullptr;
        m_func3 = nullptr;
    }

    // Set while m_owned is 1, each holding its part.
    std::unique_ptr<T> m_owner1;
    std::unique_ptr<T> m_owner2;
    std::unique_ptr<C> m_owner3;
};

} // namespace Tessik::Math::Detail
