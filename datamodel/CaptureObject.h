// A model object as skins, scripts, widgets, links and the plug-in see it: a value with a capture state and
// a description, for the five kinds (parameter, string, curve, surface, custom property). TCaptureObject
// builds them all; an optional lock, not owned, serialises writes and gestures.
#pragma once

#include "core/CStringUtils.h"
#include "core/EventProvider.h"
#include "core/Lock.h"
#include "datamodel/Capture.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/StringInfo.h"
#include "datamodel/Value.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace Tessik::DataModel {

namespace Objects {
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
} // namespace Objects

template <class T, class I>
class TIConstCaptureObject : public virtual TIConstCaptureValue<T>
{
public:
    virtual const I& GetInfo() const = 0;
    // A new text, freed by the caller with delete[].
    virtual char* GetValueAsText() const = 0;
};

template <class T, class I>
class TICaptureObject : public virtual TIConstCaptureObject<T, I>, public virtual TICaptureValue<T>
{
public:
    virtual bool SetValueAsText(const char* text) = 0;
};

// The value type and equality of each kind, by its read-only description interface.
template <class I>
struct TCaptureKind;

template <>
struct TCaptureKind<Objects::IConstParamInfo>
{
    using Value = double;
    using Equal = Objects::ParamFloatEquals;
};

template <>
struct TCaptureKind<Objects::IConstStringInfo>
{
    using Value = const char*;
    using Equal = Objects::StringEquals;
};

template <>
struct TCaptureKind<Objects::IConstCurveInfo>
{
    using Value = const Math::IFunction&;
    using Equal = Objects::MathFunctionEquals;
};

template <>
struct TCaptureKind<Objects::IConstSurfaceInfo>
{
    using Value = const Math::IBinaryFunction&;
    using Equal = Objects::MathBinaryFunctionEquals;
};

template <>
struct TCaptureKind<Objects::IConstCustomPropertyInfo>
{
    using Value = const Objects::IDynamicPropertyValue&;
    using Equal = Objects::DynamicPropertyValueEquals;
};

template <class I, class C, class P = Core::CEventProvider>
class TCaptureObject : public virtual TICaptureObject<typename TCaptureKind<I>::Value, I>
{
public:
    using ValueType = typename TCaptureKind<I>::Value;
    using ValueHolder = Core::TValue<ValueType, P, typename TCaptureKind<I>::Equal>;

    explicit TCaptureObject(Core::ILock* lock = nullptr) : m_lock(lock)
    {
        // Nobody listens yet, so nobody sees this first write.
        if constexpr (requires { m_info.GetDefaultValue(); })
            m_value.SetValue(m_info.GetDefaultValue());
        else
            m_value.SetValue(m_info.GetDefault());
    }
    TCaptureObject(const TCaptureObject&) = delete;
    TCaptureObject& operator=(const TCaptureObject&) = delete;

    // Writes the holder directly under the lock, skipping what a derived kind adds.
    virtual void SetValueLocked(ValueType value)
    {
        const Core::CLockGuard guard(m_lock);
        m_value.SetValue(value);
    }
    virtual ValueType ForwardToValue() const { return m_value.GetValue(); }

    ValueType GetValue() const override { return ForwardToValue(); }
    void SetValue(ValueType value) override
    {
        const Core::CLockGuard guard(m_lock);
        SetValueInternal(value);
    }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_value.GetValueChangedEvent(); }

    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override { return m_capturing; }
    void BeginCapture() override
    {
        const Core::CLockGuard guard(m_lock);
        Core::BeginCaptureState(m_capturing, m_beginCaptureEvent);
    }
    void EndCapture() override
    {
        const Core::CLockGuard guard(m_lock);
        Core::EndCaptureState(m_capturing, m_endCaptureEvent);
    }

    const I& GetInfo() const override { return m_info; }
    // The creator configures the description through this.
    C& GetWritableInfo() { return m_info; }

    char* GetValueAsText() const override
    {
        if constexpr (std::is_same_v<ValueType, double>)
            return Objects::FormatValue(m_info, GetValue());
        else if constexpr (std::is_same_v<ValueType, const char*>)
            return Core::StrDuplicate(GetValue());
        else
            return Core::StrDuplicate(m_info.GetName());
    }

    bool SetValueAsText(const char* text) override
    {
        if constexpr (std::is_same_v<ValueType, double>) {
            double value = 0;
            // "nan" parses as a number but is no value a parameter can take.
            if (!Objects::ParseTypedValue(m_info, text, value))
                return false;
            SetValue(std::min(std::max(value, m_info.GetMin()), m_info.GetMax()));
            return true;
        } else if constexpr (std::is_same_v<ValueType, const char*>) {
            SetValue(text);
            return true;
        } else {
            return false;
        }
    }

protected:
    // Every write goes through here; derived kinds add their step (parameters clamp).
    virtual void SetValueInternal(ValueType value) { m_value.SetValue(value); }

    ValueHolder& GetValueHolder() { return m_value; }
    Core::ILock* GetLock() const { return m_lock; }

    C m_info;

private:
    ValueHolder m_value;
    mutable P m_beginCaptureEvent;
    mutable P m_endCaptureEvent;
    bool m_capturing = false;
    Core::ILock* m_lock;
};

} // namespace Tessik::DataModel
