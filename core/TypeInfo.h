// Identifiers of classes and interfaces, and the type descriptions of the interfaces that are looked up on
// dynamic objects. Identifiers are GUID texts in braces compared byte for byte: the letter case is part of them.
#pragma once

namespace Tessik::Runtime {

// The identifier of a type that takes part in the registry or in interface lookups. Specialise it next to the
// type, with one constant text that every user shares:
//   template <> struct Tessik::Runtime::TTypeId<IFoo>
//   {
//       static constexpr char Id[] = "{........-....-....-....-............}";
//       static constexpr char Name[] = "IFoo"; // interfaces with a type description only
//   };
// A class handed out as itself (CDataBuffer, char, float, double) uses the same text as class and interface.
template <class T>
struct TTypeId;

template <class T>
inline constexpr const char* TypeIdOf = TTypeId<T>::Id;

class IRTTypeInfo
{
public:
    virtual const char* GetName() const = 0;
    virtual const char* GetId() const = 0;
    virtual ~IRTTypeInfo() = default;
};

// One instance per interface; its address is the run-time identity of the interface.
template <class T>
class TTypeInfo : public IRTTypeInfo
{
public:
    static const IRTTypeInfo* GetInstance()
    {
        // Never destroyed: any thread may still ask for an identity while the exit handlers run.
        static const TTypeInfo* const instance = new TTypeInfo;
        return instance;
    }

    const char* GetName() const override { return TTypeId<T>::Name; }
    const char* GetId() const override { return TTypeId<T>::Id; }

private:
    TTypeInfo() = default;
};

} // namespace Tessik::Runtime

// The scalar types that the registry creates as themselves.
template <>
struct Tessik::Runtime::TTypeId<char>
{
    static constexpr char Id[] = "{48317915-FFB3-43b3-BE98-21A9441D79C3}";
};

template <>
struct Tessik::Runtime::TTypeId<float>
{
    static constexpr char Id[] = "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}";
};

template <>
struct Tessik::Runtime::TTypeId<double>
{
    static constexpr char Id[] = "{78341601-E4A6-4c98-88F4-79B2619C9AE1}";
};
