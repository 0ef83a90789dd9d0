// Read-only parameters that read a function at other parameters: value = curve(x) or surface(x, y). They
// take their description from the function's value axis and relay the change and capture events of all
// their sources, which they never own.
#pragma once

#include "datamodel/CaptureCurve.h"
#include "datamodel/CaptureObjectWrapper.h"
#include "datamodel/CaptureParam.h"

#include <memory>

namespace Tessik::DataModel::Objects {

namespace Detail {

// The sources of a reader by role; each role has its own capture flag.
template <int Roles>
class TFunctionValueParam : public virtual TIConstCaptureObjectWrapper<double, IConstParamInfo>
{
public:
    TFunctionValueParam() : m_info(2, 0, 0, 0) {}
    // Sources keep pointers to this object's listeners and the relays refer back to it, so it
    // cannot be copied.
    TFunctionValueParam(const TFunctionValueParam&) = delete;
    TFunctionValueParam& operator=(const TFunctionValueParam&) = delete;

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override
    {
        for (const CRole& role : m_roles)
            if (role.captured)
                return true;
        return false;
    }
    // The same object for life: a new function changes its content, so a kept reference stays
    // valid.
    const IConstParamInfo& GetInfo() const override { return m_info; }
    char* GetValueAsText() const override { return FormatValue(m_info, GetValue()); }

protected:
    // Replaces the source of a role; a function's description (info) is copied and watched. Fires nothing.
    template <class S>
    void Attach(int index, const S* source, const IConstObjectInfo* info)
    {
        CRole& role = m_roles[index];
        // The old source is called here, so it must still be alive when it is replaced or
        // disconnected.
        if (role.source != nullptr) {
            role.value->RemoveListener(static_cast<Core::INotify*>(&m_valueListener));
            role.source->GetBeginCaptureEvent().RemoveListener(static_cast<Core::INotify*>(role.begin.get()));
            role.source->GetEndCaptureEvent().RemoveListener(static_cast<Core::INotify*>(role.end.get()));
            // Destroyed only after their removal, since the source's events were given their raw
            // pointers.
            role.begin.reset();
            role.end.reset();
            if (role.info != nullptr)
                role.info->GetInfoChangedEvent().RemoveListener(static_cast<Core::INotify*>(&m_infoListener));
        }
        role.source = source;
        role.value = source != nullptr ? &source->GetValueChangedEvent() : nullptr;
        role.info = source != nullptr ? info : nullptr;
        if (source == nullptr)
            return;
        // This also works from the body of a derived constructor, where the override is already in
        // force; in this class's own constructor the function would still be pure virtual.
        if (role.info != nullptr)
            CopySourceInfo();
        role.value->AddListener(&m_valueListener);
        // Notify has no arguments, so each role needs its own pair of relays carrying its index
        // and direction, while one value listener can serve all roles.
        role.begin = std::make_unique<CRelay>(*this, index, true);
        role.end = std::make_unique<CRelay>(*this, index, false);
        source->GetBeginCaptureEvent().AddListener(role.begin.get());
        source->GetEndCaptureEvent().AddListener(role.end.get());
        if (role.info != nullptr)
            role.info->GetInfoChangedEvent().AddListener(&m_infoListener);
    }

    // Copies the function's value-axis description into the own one.
    virtual void CopySourceInfo() = 0;

    CParamInfo m_info;

private:
    class CRelay : public virtual Core::INotify
    {
    public:
        CRelay(TFunctionValueParam& owner, int index, bool begin) : m_owner(owner), m_index(index), m_begin(begin) {}
        void Notify() override { m_owner.OnSourceCapture(m_index, m_begin); }

    private:
        TFunctionValueParam& m_owner;
        int m_index;
        bool m_begin;
    };

    struct CRole
    {
        // Curves, surfaces and parameters differ in type, so only their common capture interface
        // is kept.
        const Core::IConstCapture* source = nullptr;
        // Kept from Attach because IConstCapture gives no access to the value-changed event, which
        // is needed again for removal.
        Core::IEventProvider* value = nullptr;
        const IConstObjectInfo* info = nullptr;
        bool captured = false;
        std::unique_ptr<CRelay> begin;
        std::unique_ptr<CRelay> end;
    };

    // Merges overlapping gestures into one. If x begins, the curve begins, x ends and the curve
    // ends, only the first and last steps fire: at the second, before is already true, and at the
    // third the curve's flag keeps IsCaptured true. The flag is written before the event, so
    // listeners that ask IsCaptured get the new state.
    void OnSourceCapture(int index, bool begin)
    {
        const bool before = IsCaptured();
        m_roles[index].captured = begin;
        if (begin && !before)
            m_beginCaptureEvent.Notify();
        else if (!begin && before && !IsCaptured())
            m_endCaptureEvent.Notify();
    }

    // Relayed without comparing results: on a flat stretch of a curve, x moving from 0.2 to 0.3
    // still notifies although GetValue returns the same number.
    void OnValueChanged() { m_valueChangedEvent.Notify(); }

    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    CRole m_roles[Roles];
    Core::TCommand<TFunctionValueParam> m_valueListener{this, &TFunctionValueParam::OnValueChanged};
    // The member pointer names a virtual function, so the call reaches the derived override. It
    // refreshes m_info and does not fire m_valueChangedEvent.
    Core::TCommand<TFunctionValueParam> m_infoListener{this, &TFunctionValueParam::CopySourceInfo};
};

} // namespace Detail

// value = curve(x); without both, the description's default.
class CCaptureCurveValueParam : public Detail::TFunctionValueParam<2>
{
public:
    explicit CCaptureCurveValueParam(const TIConstCaptureCurve* curve = nullptr,
                                     const TIConstCaptureParam* x = nullptr);
    ~CCaptureCurveValueParam() override;

    // Null detaches the curve. Since no event follows a swap, the caller must refresh whoever
    // shows the value.
    void SetCurve(const TIConstCaptureCurve* curve);
    void SetXParam(const TIConstCaptureParam* x);
    void Disconnect() override;
    double GetValue() const override;

protected:
    void CopySourceInfo() override;

private:
    const TIConstCaptureCurve* m_curve = nullptr;
    const TIConstCaptureParam* m_x = nullptr;
};

// value = surface(x, y); without all three, the description's default.
class CCaptureSurfaceValueParam : public Detail::TFunctionValueParam<3>
{
public:
    explicit CCaptureSurfaceValueParam(const TIConstCaptureSurface* surface = nullptr,
                                       const TIConstCaptureParam* x = nullptr, const TIConstCaptureParam* y = nullptr);
    ~CCaptureSurfaceValueParam() override;

    void SetSurface(const TIConstCaptureSurface* surface);
    void SetXParam(const TIConstCaptureParam* x);
    void SetYParam(const TIConstCaptureParam* y);
    // Leaves the object usable: GetValue then returns the default, and new sources can be set
    // later.
    void Disconnect() override;
    double GetValue() const override;

protected:
    void CopySourceInfo() override;

private:
    const TIConstCaptureSurface* m_surface = nullptr;
    const TIConstCaptureParam* m_x = nullptr;
    const TIConstCaptureParam* m_y = nullptr;
};

} // namespace Tessik::DataModel::Objects
