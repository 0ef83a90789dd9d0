// The observable value holder of every model object: writes that compare equal are ignored, every real
// change notifies the value-changed event after the value is stored.
#pragma once

#include "core/CStringUtils.h"
#include "core/EventProvider.h"
#include "core/Ownership.h"
#include "datamodel/Capture.h"
#include "math/DynamicPropertyValue.h"

#include <memory>
#include <type_traits>

namespace Tessik::Math {
class IFunction;
class IBinaryFunction;
} // namespace Tessik::Math

namespace Tessik::Core {

struct DefaultEqualFunctor
{
    template <class T>
    bool operator()(const T& a, const T& b) const
    {
        return a == b;
    }
};

} // namespace Tessik::Core

namespace Tessik::DataModel::Objects {

// Exact: no tolerance.
struct ParamFloatEquals
{
    bool operator()(double a, double b) const { return a == b; }
};

// Null equals only null; otherwise byte for byte.
struct StringEquals
{
    bool operator()(const char* a, const char* b) const { return Core::StrEquals(a, b); }
};

// Functions and surfaces compare by identity: a holder always keeps its own clone, so any other object is a
// change.
struct MathFunctionEquals
{
    bool operator()(const Math::IFunction* argument, const Math::IFunction* kept) const { return argument == kept; }
};

struct MathBinaryFunctionEquals
{
    bool operator()(const Math::IBinaryFunction* argument, const Math::IBinaryFunction* kept) const
    {
        return argument == kept;
    }
};

// The kept value decides; with nothing kept, only null is equal.
struct DynamicPropertyValueEquals
{
    bool operator()(const IDynamicPropertyValue* argument, const IDynamicPropertyValue* kept) const
    {
        if (kept == nullptr || argument == nullptr)
            return argument == kept;
        return kept->Equals(*argument);
    }
};

} // namespace Tessik::DataModel::Objects

namespace Tessik::Core {

// Numbers, bools, ints and enumerations by value. The double holders start without a value, so their first
// write always notifies.
template <class T, class P = CEventProvider, class E = DefaultEqualFunctor>
class TValue : public virtual TIValue<T>
{
public:
    TValue() = default;
    TValue(const TValue&) = delete;
    TValue& operator=(const TValue&) = delete;

    virtual bool IsEqual(T value) const { return E()(value, m_value); }

    T GetValue() const override { return m_value; }
    void SetValue(T value) override
    {
        if (HasValue() && IsEqual(value))
            return;
        m_value = value;
        m_hasValue = true;
        m_valueChangedEvent.Notify();
    }
    IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }

private:
    bool HasValue() const { return !std::is_same_v<T, double> || m_hasValue; }

    T m_value{};
    bool m_hasValue = false;
    mutable P m_valueChangedEvent;
};

// Texts as owned copies; null is a value of its own, distinct from the empty text.
template <class P, class E>
class TValue<const char*, P, E> : public virtual TIValue<const char*>
{
public:
    TValue() = default;
    TValue(const TValue&) = delete;
    TValue& operator=(const TValue&) = delete;
    ~TValue() override = default;

    virtual bool IsEqual(const char* value) const { return E()(value, m_text.get()); }
    // Stores a copy as SetValue does, without notifying.
    virtual void AssignWithoutNotify(const char* value) { m_text = StrDuplicateOwned(value); }

    const char* GetValue() const override { return m_text.get(); }
    void SetValue(const char* value) override
    {
        if (IsEqual(value))
            return;
        AssignWithoutNotify(value);
        m_valueChangedEvent.Notify();
    }
    IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }

private:
    std::unique_ptr<char[]> m_text;
    mutable P m_valueChangedEvent;
};

// Function, surface and property values: the holder keeps an owned clone of what it is given, or adopts an
// object itself. GetValue refers to the kept object until the next write.
template <class X, class P, class E>
class TValue<const X&, P, E> : public virtual TIValue<const X&>
{
public:
    TValue() = default;
    TValue(const TValue&) = delete;
    TValue& operator=(const TValue&) = delete;

    virtual bool IsEqual(const X* value) const { return E()(value, m_kept.GetObject()); }

    const X& GetValue() const override { return *m_kept.GetObject(); }
    const X* GetValuePointer() const { return m_kept.GetObject(); }
    void SetValue(const X& value) override
    {
        if (IsEqual(&value))
            return;
        m_kept.Set(value.Clone(), true);
        m_valueChangedEvent.Notify();
    }
    // Keeps the object itself; notifies unless it is the kept object or, not null, equal to it.
    void AdoptValue(const X* value, bool owned)
    {
        const bool changed = value != m_kept.GetObject() && (value == nullptr || !IsEqual(value));
        m_kept.Set(value, owned);
        if (changed)
            m_valueChangedEvent.Notify();
    }
    IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }

private:
    TOwnership<const X> m_kept;
    mutable P m_valueChangedEvent;
};

} // namespace Tessik::Core
