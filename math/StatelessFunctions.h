// The stateless curve and surface kinds over the functions library, with their shared prototypes.
#pragma once

#include "math/Functions.h"
#include "math/FunctionsLibrary.h"

#include <algorithm>
#include <type_traits>

namespace Tessik::Math {

// Class identifier of the kind over a library function; one specialisation per function.
template <double (*F)(double)>
struct TFunctionClassId;

// Left without a definition, so a surface over a function that has no entry in the list fails to
// compile instead of getting a wrong identifier.
template <double (*F)(double, double)>
struct TBinaryFunctionClassId;

// The flag proto is ignored here, because a kind without a shared prototype still needs its
// identifier.
#define TESSIK_UNARY_CLASS_ID(name, id, proto)                                                                         \
    template <>                                                                                                        \
    struct TFunctionClassId<&FunctionsLibrary::name>                                                                   \
    {                                                                                                                  \
        static constexpr char Value[] = id;                                                                            \
    };
#define TESSIK_BINARY_CLASS_ID(name, id, proto)                                                                        \
    template <>                                                                                                        \
    struct TBinaryFunctionClassId<&FunctionsLibrary::name>                                                             \
    {                                                                                                                  \
        static constexpr char Value[] = id;                                                                            \
    };
// These expansions must stay above the class templates' first use: an explicit specialisation has
// to be declared before anything would instantiate it.
TESSIK_UNARY_FUNCTIONS(TESSIK_UNARY_CLASS_ID)
TESSIK_BINARY_FUNCTIONS(TESSIK_BINARY_CLASS_ID)
#undef TESSIK_UNARY_CLASS_ID
#undef TESSIK_BINARY_CLASS_ID

// Save and restore bodies of every kind without state.
template <class I>
class TStatelessKind : public virtual I
{
public:
    // Writes nothing and reports success, so that a holder combining the results of its parts does
    // not fail on a kind without state.
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(Serialization::IReadDataStream&) override { return true; }
};

// The library function is a template argument, so each kind is a type of its own, its objects
// carry no data of their own, and two objects of one kind are interchangeable.
template <double (*F)(double)>
class TFunction : public TStatelessKind<IFunction>
{
public:
    // Static, so the identifier can be had without an object; GetTypeId returns the same pointer.
    static constexpr const char* ClassId = TFunctionClassId<F>::Value;

    double operator()(double x) const override { return F(x); }
    // Gives the same results as calling the operator for each x; a count of 0 writes nothing.
    void Evaluate(const double* x, double* y, int count) const override
    {
        // The identity, every linear axis's response, has nothing to work out.
        if constexpr (std::is_same_v<TFunction, TFunction<&FunctionsLibrary::Identity>>) {
            // In-place use has nothing to copy, and std::copy does not allow a destination that
            // starts inside its source range, so equal pointers must be kept away from it.
            if (y != x)
                std::copy(x, x + count, y);
        } else {
            // Each x is read before the y of the same index is written, which lets y be the same
            // array as x.
            for (int i = 0; i < count; ++i)
                y[i] = F(x[i]);
        }
    }
    // Returns a separate object that the caller owns, also when called on a shared prototype; this
    // is how a holder gets a curve it may delete.
    IFunction* Clone() const override { return new TFunction(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

template <double (*F)(double, double)>
class TBinaryFunction : public TStatelessKind<IBinaryFunction>
{
public:
    static constexpr const char* ClassId = TBinaryFunctionClassId<F>::Value;

    double operator()(double x, double y) const override { return F(x, y); }
    IBinaryFunction* Clone() const override { return new TBinaryFunction(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

// Shared prototypes: created on first use, never owned or deleted by callers.
#define TESSIK_UNARY_PROTOTYPE_1(name) const IFunction& Get##name##Function();
#define TESSIK_UNARY_PROTOTYPE_0(name)
// Pastes the flag onto the macro name: 1 selects the declaring macro, 0 the empty one, so such a
// function has a class but no getter. The flag must arrive as a plain 0 or 1, since an operand of
// ## is not expanded first.
#define TESSIK_UNARY_PROTOTYPE(name, id, proto) TESSIK_UNARY_PROTOTYPE_##proto(name)
#define TESSIK_BINARY_PROTOTYPE_1(name) const IBinaryFunction& Get##name##Function();
#define TESSIK_BINARY_PROTOTYPE_0(name)
#define TESSIK_BINARY_PROTOTYPE(name, id, proto) TESSIK_BINARY_PROTOTYPE_##proto(name)
TESSIK_UNARY_FUNCTIONS(TESSIK_UNARY_PROTOTYPE)
TESSIK_BINARY_FUNCTIONS(TESSIK_BINARY_PROTOTYPE)

} // namespace Tessik::Math
