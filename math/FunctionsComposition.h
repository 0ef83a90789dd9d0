// One-variable functions applied to the value of an inner function object, and chains of curves.
#pragma once

#include "math/FunctionsAggregate.h"
#include "math/HeldDefaults.h"

namespace Tessik::Math {

// function(inner(...)): the shared body of the constant and the surface composition.
template <class Inner>
class TInnerComposition : public virtual Inner
{
public:
    TInnerComposition(const IFunction* function, const Inner* inner, bool owned)
        : m_function(function, owned), m_inner(inner, owned)
    {
        // Evaluation dereferences both held objects unchecked, so a null argument is replaced
        // before the object can be used.
        if (!m_function.GetObject())
            SetDefaultHeld(m_function);
        if (!m_inner.GetObject())
            SetDefaultHeld(m_inner);
    }

    TInnerComposition(const TInnerComposition& other) = default;

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        const Serialization::CTypeSerializer functionWriter(m_function.GetObject());
        const Serialization::CTypeSerializer innerWriter(m_inner.GetObject());
        // Both results are stored before they are joined, so that a failed first write does not
        // skip the second.
        const bool ok1 = stream.WriteObject("function", functionWriter);
        const bool ok2 = stream.WriteObject(InnerName(), innerWriter);
        return ok1 && ok2;
    }

protected:
    // The stream key of the inner object. Serialize and ReadBoth both ask for it here, which keeps
    // writing and reading in agreement.
    virtual const char* InnerName() const = 0;

    // Reads both held objects; a value that cannot be read on a full stream, or a stored null,
    // gives the class default. Reports whether both reads succeeded.
    bool ReadBoth(Serialization::IReadDataStream& stream)
    {
        Serialization::TOwnershipWithCloneTypeDeSerializer<IFunction> functionReader(m_function);
        const bool ok1 = stream.ReadObject("function", functionReader);
        // After a failed incremental read the present function stays, unless it is null.
        if ((!ok1 && !stream.IsIncremental()) || !m_function.GetObject())
            SetDefaultHeld(m_function);
        Serialization::TOwnershipWithCloneTypeDeSerializer<Inner> innerReader(m_inner);
        const bool ok2 = stream.ReadObject(InnerName(), innerReader);
        if ((!ok2 && !stream.IsIncremental()) || !m_inner.GetObject())
            SetDefaultHeld(m_inner);
        // The plain result is handed on without regard to the stream's kind; each composition
        // decides whether an incomplete incremental read is a failure.
        return ok1 && ok2;
    }

    Core::TOwnershipWithClone<IFunction> m_function;
    Core::TOwnershipWithClone<Inner> m_inner;
};

class CConstantComposition : public TInnerComposition<IConstant>
{
public:
    static constexpr char ClassId[] = "{83F37E7C-0ABF-4083-9F35-DD6310CC0951}";
    CConstantComposition();
    using TInnerComposition::TInnerComposition;

    // The inner constant is evaluated first and its value becomes the argument: an inner 3 under a
    // square gives 9.
    double operator()() const override { return (*m_function.GetObject())((*m_inner.GetObject())()); }
    IConstant* Clone() const override { return new CConstantComposition(*this); }
    const char* GetTypeId() const override { return ClassId; }

    // Unlike the surface composition, a value missing from an incremental stream also fails.
    bool DeSerialize(Serialization::IReadDataStream& stream) override { return ReadBoth(stream); }

protected:
    const char* InnerName() const override { return "constFunction"; }
};

class CBinaryFunctionComposition : public TInnerComposition<IBinaryFunction>
{
public:
    static constexpr char ClassId[] = "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}";
    CBinaryFunctionComposition();
    using TInnerComposition::TInnerComposition;

    double operator()(double x, double y) const override
    {
        return (*m_function.GetObject())((*m_inner.GetObject())(x, y));
    }
    IBinaryFunction* Clone() const override { return new CBinaryFunctionComposition(*this); }
    const char* GetTypeId() const override { return ClassId; }

    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        // ReadBoth must stay on the left: with the operands swapped, an incremental stream would
        // short-circuit the expression and nothing would be read.
        return ReadBoth(stream) || stream.IsIncremental();
    }

protected:
    const char* InnerName() const override { return "binaryFunction"; }
};

// entry n-1(... entry 1(entry 0(x))); null entries are skipped.
class CFunctionsComposition : public TNFunctionsAggregate<IFunction>
{
public:
    static constexpr char ClassId[] = "{C6B18AB7-10C4-46c3-975E-91255060ECA9}";
    // Entries start as null, so a new chain of any length returns its argument unchanged. With the
    // default flag, SetFunction stores borrowed pointers that the caller must keep alive.
    explicit CFunctionsComposition(int count = 0, bool owned = false) : TNFunctionsAggregate(count, owned) {}
    // The base copy clones the entries, so the copy owns its functions even when the source
    // borrowed them.
    CFunctionsComposition(const CFunctionsComposition& other) = default;

    double operator()(double x) const override
    {
        // Each result feeds the next entry, so order matters: from x = 3, square then negate gives
        // -9, while negate then square gives 9. An empty chain returns x.
        for (const IFunction* entry : m_entries)
            if (entry)
                x = (*entry)(x);
        return x;
    }

    const char* GetTypeId() const override { return ClassId; }

protected:
    // The base's Clone goes through this call; a class derived from this one must override it, or
    // its clones would be plain chains.
    TNFunctionsAggregate* CreateCopy() const override { return new CFunctionsComposition(*this); }
};

} // namespace Tessik::Math
