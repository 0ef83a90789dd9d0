// The three function-object interfaces: constants, curves y = f(x) and surfaces z = f(x, y).
// Every kind is serialisable, clonable and names its class by a class identifier.
#pragma once

#include "core/TypeInfo.h"
#include "serialization/DataStream.h"

namespace Tessik::Math {

class IBaseFunction
{
public:
    virtual double operator()(double x) const = 0;
    // The values at count arguments, each as operator() gives it; y may be x itself. Kinds that read a table
    // or forward to another function answer a whole run with one call instead of one call per argument.
    virtual void Evaluate(const double* x, double* y, int count) const
    {
        for (int i = 0; i < count; ++i)
            y[i] = (*this)(x[i]);
    }
    // The values at count arguments, each raised to the largest of the function's own sample points that
    // lie within [edges[i], edges[i + 1]] (count + 1 edges, in either order): a plot whose pixel column
    // spans several samples of a table keeps a narrow peak between the arguments it reads. Kinds without
    // sample points answer the values alone.
    virtual void EvaluatePeaks(const double* x, const double* edges, double* y, int count) const
    {
        (void)edges;
        Evaluate(x, y, count);
    }
    virtual ~IBaseFunction() = default;
};

class IFunction : public virtual Serialization::ITypeSerializable, public virtual IBaseFunction
{
public:
    static constexpr char InterfaceId[] = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
    virtual IFunction* Clone() const = 0;
};

class IBinaryFunction : public virtual Serialization::ITypeSerializable
{
public:
    static constexpr char InterfaceId[] = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";
    virtual double operator()(double x, double y) const = 0;
    virtual IBinaryFunction* Clone() const = 0;
};

class IConstant : public virtual Serialization::ITypeSerializable
{
public:
    static constexpr char InterfaceId[] = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";
    virtual double operator()() const = 0;
    virtual IConstant* Clone() const = 0;
};

template <class T>
concept HasClassId = requires
{
    T::ClassId;
};
template <class T>
concept HasInterfaceId = requires
{
    T::InterfaceId;
};

// Truth of a double for the logical kinds: 0, -0 and NaN are false.
inline bool IsTrue(double v)
{
    return v < 0.0 || v > 0.0;
}

} // namespace Tessik::Math

// Registry identifiers of the math kinds and interfaces: each class names its own ClassId, each interface
// its InterfaceId; an explicit specialisation elsewhere takes precedence.
template <class T>
requires Tessik::Math::HasClassId<T>
struct Tessik::Runtime::TTypeId<T>
{
    static constexpr const char* Id = T::ClassId;
};

template <class T>
requires(Tessik::Math::HasInterfaceId<T> && !Tessik::Math::HasClassId<T>) struct Tessik::Runtime::TTypeId<T>
{
    static constexpr const char* Id = T::InterfaceId;
};
