// Shows a getter (and a setter) of an ordinary object as a model parameter or string, so that skins,
// scripts, links and widgets read, write, observe and capture it like any model object. Nothing is cached:
// every read calls the getter. The change event is the owner's, or one of the wrapper's own that only the
// wrapper's writes notify.
#pragma once

#include "core/CStringUtils.h"
#include "core/EventProvider.h"
#include "datamodel/Capture.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/MemberCall.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/StringInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>

namespace Tessik::DataModel {

namespace Detail {

// Owner values read as model values: bools as 0 or 1, integers and enumerations as their number.
template <class V, class GetT>
V ToModelValue(GetT value)
{
    if constexpr (std::is_same_v<V, const char*>)
        return value;
    else if constexpr (std::is_enum_v<GetT>)
        return static_cast<double>(static_cast<std::int64_t>(value));
    else
        return static_cast<double>(value);
}

// Model values written to owners: bools true for anything but 0 (NaN counts as 0), integers cut toward zero
// and limited to their type (NaN gives 0), floats rounded to the nearest float.
template <class SetT, class V>
SetT FromModelValue(V value)
{
    if constexpr (std::is_same_v<V, const char*>)
        return value;
    else if constexpr (std::is_same_v<SetT, bool>)
        return value != 0 && !std::isnan(value);
    else if constexpr (std::is_floating_point_v<SetT>)
        return static_cast<SetT>(value);
    else {
        using Number = std::conditional_t<std::is_enum_v<SetT>, std::underlying_type<SetT>, std::type_identity<SetT>>;
        using N = typename Number::type;
        if (std::isnan(value))
            return static_cast<SetT>(N(0));
        const double cut = std::trunc(value);
        if (cut <= static_cast<double>(std::numeric_limits<N>::lowest()))
            return static_cast<SetT>(std::numeric_limits<N>::lowest());
        if (cut >= static_cast<double>(std::numeric_limits<N>::max()))
            return static_cast<SetT>(std::numeric_limits<N>::max());
        return static_cast<SetT>(static_cast<N>(cut));
    }
}

struct BoundCalls
{};

} // namespace Detail

template <class Target, class IConstInfo, class CInfo, class GetT>
class TConstCaptureValueWrapper
    : public virtual TIConstCaptureObject<typename TCaptureKind<IConstInfo>::Value, IConstInfo>
{
public:
    using ValueType = typename TCaptureKind<IConstInfo>::Value;
    using Getter = std::function<GetT(Target*)>;

    // A null event or capture makes the wrapper create and own one.
    template <class G>
    TConstCaptureValueWrapper(Target* target, G getter, Core::IEventProvider* event = nullptr,
                              const Core::IConstCapture* capture = nullptr)
        : TConstCaptureValueWrapper(Detail::BoundCalls(), target, Detail::BindCall<Target, GetT>(getter), event,
                                    capture)
    {
    }
    TConstCaptureValueWrapper(const TConstCaptureValueWrapper&) = delete;
    TConstCaptureValueWrapper& operator=(const TConstCaptureValueWrapper&) = delete;

    ValueType GetValue() const override
    {
        if (m_target == nullptr || !m_getter)
            return m_info.GetDefault();
        return Detail::ToModelValue<ValueType>(m_getter(m_target));
    }
    Core::IEventProvider& GetValueChangedEvent() const override { return *m_event; }

    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_capture->GetBeginCaptureEvent(); }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_capture->GetEndCaptureEvent(); }
    bool IsCaptured() const override { return m_capture->IsCaptured(); }

    const IConstInfo& GetInfo() const override { return m_info; }
    // The creator copies its prepared description in through this.
    CInfo& GetWritableInfo() { return m_info; }

    char* GetValueAsText() const override
    {
        if constexpr (std::is_same_v<ValueType, double>)
            return Objects::FormatValue(m_info, this->GetValue());
        else
            return Core::StrDuplicate(this->GetValue());
    }

protected:
    TConstCaptureValueWrapper(Detail::BoundCalls, Target* target, Getter getter, Core::IEventProvider* event,
                              const Core::IConstCapture* capture)
        : m_target(target), m_getter(std::move(getter))
    {
        if (event == nullptr) {
            m_ownEvent = std::make_unique<Core::CEventProvider>();
            event = m_ownEvent.get();
        }
        m_event = event;
        if (capture == nullptr) {
            m_ownCapture = std::make_unique<Core::CCapture>();
            capture = m_ownCapture.get();
        }
        m_capture = capture;
    }

    Target* GetTarget() const { return m_target; }
    // Null when the creator named the owner's event.
    Core::CEventProvider* GetOwnEvent() const { return m_ownEvent.get(); }
    Core::CCapture* GetOwnCapture() const { return m_ownCapture.get(); }

private:
    CInfo m_info;
    Target* m_target;
    Getter m_getter;
    Core::IEventProvider* m_event;
    const Core::IConstCapture* m_capture;
    std::unique_ptr<Core::CEventProvider> m_ownEvent;
    std::unique_ptr<Core::CCapture> m_ownCapture;
};

// One scalar component of a structure that the owner's getter returns by value.
template <class Target, class IConstInfo, class CInfo, class Struct, class GetT>
class TConstCaptureValueSubStructWrapper : public TConstCaptureValueWrapper<Target, IConstInfo, CInfo, GetT>
{
    using Base = TConstCaptureValueWrapper<Target, IConstInfo, CInfo, GetT>;

public:
    template <class SG, class CG>
    TConstCaptureValueSubStructWrapper(Target* target, SG structGetter, CG componentGetter,
                                       Core::IEventProvider* event = nullptr,
                                       const Core::IConstCapture* capture = nullptr)
        : Base(Detail::BoundCalls(), target, Compose(structGetter, componentGetter), event, capture)
    {
    }

protected:
    template <class SG, class CG>
    static typename Base::Getter Compose(SG structGetter, CG componentGetter)
    {
        auto whole = Detail::BindCall<Target, Struct>(structGetter);
        auto part = Detail::BindCall<const Struct, GetT>(componentGetter);
        if (!whole || !part)
            return {};
        return [whole, part](Target* target) {
            const Struct copy = whole(target);
            return part(&copy);
        };
    }
};

namespace Detail {

// The writing half shared by the plain and the structure wrappers.
template <class Base, class Target, class IConstInfo, class SetT>
class TCaptureValueWriter : public Base,
                            public virtual TICaptureObject<typename TCaptureKind<IConstInfo>::Value, IConstInfo>
{
public:
    using ValueType = typename TCaptureKind<IConstInfo>::Value;
    using Setter = std::function<void(Target*, SetT)>;

    // No comparison and no clamp: the owner's setter decides what an unchanged or out-of-range value does.
    void SetValue(ValueType value) override
    {
        if (this->GetTarget() != nullptr && m_setter)
            m_setter(this->GetTarget(), FromModelValue<SetT>(value));
        if (Core::CEventProvider* own = this->GetOwnEvent())
            own->Notify();
    }

    // Text input is parsed and limited to the description's range; text that does not parse changes nothing.
    bool SetValueAsText(const char* text) override
    {
        if constexpr (std::is_same_v<ValueType, double>) {
            const auto& info = this->GetInfo();
            double value = 0;
            if (!Objects::ParseTypedValue(info, text, value))
                return false;
            SetValue(std::min(std::max(value, info.GetMin()), info.GetMax()));
        } else
            SetValue(text);
        return true;
    }

    void BeginCapture() override { m_writableCapture->BeginCapture(); }
    void EndCapture() override { m_writableCapture->EndCapture(); }

protected:
    template <class... A>
    TCaptureValueWriter(Setter setter, Core::ICapture* capture, A&&... base)
        : Base(std::forward<A>(base)..., capture), m_setter(std::move(setter))
    {
        m_writableCapture = capture != nullptr ? capture : this->GetOwnCapture();
    }

private:
    Setter m_setter;
    Core::ICapture* m_writableCapture;
};

} // namespace Detail

template <class Target, class IConstInfo, class CInfo, class GetT, class SetT = GetT>
class TCaptureValueWrapper
    : public Detail::TCaptureValueWriter<TConstCaptureValueWrapper<Target, IConstInfo, CInfo, GetT>, Target, IConstInfo,
                                         SetT>
{
    using Writer = Detail::TCaptureValueWriter<TConstCaptureValueWrapper<Target, IConstInfo, CInfo, GetT>, Target,
                                               IConstInfo, SetT>;

public:
    template <class G, class S>
    TCaptureValueWrapper(Target* target, G getter, S setter, Core::IEventProvider* event = nullptr,
                         Core::ICapture* capture = nullptr)
        : Writer(Detail::BindSetter<Target, SetT>(setter), capture, target, getter, event)
    {
    }
};

template <class Target, class IConstInfo, class CInfo, class Struct, class GetT, class SetT = GetT>
class TCaptureValueSubStructWrapper
    : public Detail::TCaptureValueWriter<TConstCaptureValueSubStructWrapper<Target, IConstInfo, CInfo, Struct, GetT>,
                                         Target, IConstInfo, SetT>
{
    using Writer =
        Detail::TCaptureValueWriter<TConstCaptureValueSubStructWrapper<Target, IConstInfo, CInfo, Struct, GetT>, Target,
                                    IConstInfo, SetT>;

public:
    // The other components keep what the structure getter returned.
    template <class SG, class SS, class CG, class CS>
    TCaptureValueSubStructWrapper(Target* target, SG structGetter, SS structSetter, CG componentGetter,
                                  CS componentSetter, Core::IEventProvider* event = nullptr,
                                  Core::ICapture* capture = nullptr)
        : Writer(ComposeSetter(structGetter, structSetter, componentSetter), capture, target, structGetter,
                 componentGetter, event)
    {
    }

private:
    template <class SG, class SS, class CS>
    static typename Writer::Setter ComposeSetter(SG structGetter, SS structSetter, CS componentSetter)
    {
        auto whole = Detail::BindCall<Target, Struct>(structGetter);
        auto store = Detail::BindSetter<Target, const Struct&>(structSetter);
        auto part = Detail::BindSetter<Struct, SetT>(componentSetter);
        if (!whole || !store || !part)
            return {};
        return [whole, store, part](Target* target, SetT value) {
            Struct copy = whole(target);
            part(&copy, value);
            store(target, copy);
        };
    }
};

} // namespace Tessik::DataModel
