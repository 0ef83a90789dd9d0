// Timer proxies of strings, curves, surfaces and custom properties over capture-object factories. The tick
// only drops the cached copy after a reported change; the next read fetches a private copy from the
// factory on the reader's thread, so nothing is copied for a value nobody reads.
#pragma once

#include "core/Lock.h"
#include "core/TimerProvider.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/StringInfo.h"
#include "datamodel/SurfaceInfo.h"
#include "datamodel/proxies/CaptureObjectFactory.h"
#include "datamodel/proxies/TimerProxy.h"
#include "datamodel/proxies/TimerProxyBase.h"

namespace Tessik::DataModel {

template <class T, class Info>
class TConstCaptureObjectTimerProxy : public CTimerProxyBase,
                                      public virtual TIConstCaptureObjectTimerProxy<TIConstCaptureObject<T, Info>>
{
    using Copy = Core::TFactoryValue<T>;

public:
    using Source = TIConstCaptureObjectFactory<T, Info>;

    // The source must outlive the proxy; its notifications may come from any thread.
    TConstCaptureObjectTimerProxy(const Source* source, System::ITimerProvider* timerProvider)
        : CTimerProxyBase(timerProvider), m_source(source)
    {
        Connect(source->GetValueChangedEvent(), *source);
    }
    ~TConstCaptureObjectTimerProxy() override
    {
        Disconnect();
        DropCopy();
    }

    void Refresh() override
    {
        if (!IsRunning())
            return;
        // Capture changes are relayed even while updates are disabled.
        const CCaptureStep step = BeginCaptureRelay();
        Update();
        EndCaptureRelay(step);
    }

    void Update() override
    {
        // A tick with nothing noted takes no lock.
        if (!m_valuePending)
            return;
        Core::CLockGuard guard(m_lock);
        if (!AreUpdatesEnabled() || !m_valuePending.exchange(false))
            return;
        DropCopy();
        m_valueChangedEvent.Notify();
    }

    // Valid until a tick drops the copy after the next change, or the proxy goes.
    T GetValue() const override
    {
        if (!m_hasCopy)
            Fetch();
        if constexpr (std::is_pointer_v<T>)
            return m_copy.get();
        else
            return *m_copy;
    }

    const Info& GetInfo() const override { return m_source->GetInfo(); }
    char* GetValueAsText() const override { return m_source->GetValueAsText(); }

protected:
    void Fetch() const
    {
        m_copy.reset(m_source->CreateValue());
        m_hasCopy = true;
    }

    const Source* m_source;

private:
    void DropCopy() const
    {
        m_copy.reset();
        m_hasCopy = false;
    }

    mutable typename Copy::Holder m_copy;
    mutable bool m_hasCopy = false;
};

template <class T, class Info>
class TCaptureObjectTimerProxy
    : public TConstCaptureObjectTimerProxy<T, Info>,
      public virtual TICaptureObjectTimerProxy<TIConstCaptureObject<T, Info>, TICaptureObject<T, Info>>
{
    using Base = TConstCaptureObjectTimerProxy<T, Info>;

public:
    using WritableSource = TICaptureObjectFactory<T, Info>;

    TCaptureObjectTimerProxy(WritableSource* source, System::ITimerProvider* timerProvider)
        : Base(source, timerProvider), m_writableSource(source)
    {
    }

    using Base::GetValue;

    // Written through at once on the caller's thread; the new copy is announced, always.
    void SetValue(T value) override
    {
        m_writableSource->SetValue(value);
        TakeWrittenValue();
    }

    bool SetValueAsText(const char* text) override
    {
        const bool accepted = m_writableSource->SetValueAsText(text);
        TakeWrittenValue();
        return accepted;
    }

    void BeginCapture() override { this->WriteBeginCapture(*m_writableSource); }
    void EndCapture() override { this->WriteEndCapture(*m_writableSource); }

private:
    void TakeWrittenValue()
    {
        this->Fetch();
        this->m_valuePending = false;
        this->m_valueChangedEvent.Notify();
    }

    WritableSource* m_writableSource;
};

using CConstCaptureStringTimerProxy = TConstCaptureObjectTimerProxy<const char*, Objects::IConstStringInfo>;
using CCaptureStringTimerProxy = TCaptureObjectTimerProxy<const char*, Objects::IConstStringInfo>;
using CConstCaptureCurveTimerProxy = TConstCaptureObjectTimerProxy<const Math::IFunction&, Objects::IConstCurveInfo>;
using CCaptureCurveTimerProxy = TCaptureObjectTimerProxy<const Math::IFunction&, Objects::IConstCurveInfo>;
using CConstCaptureSurfaceTimerProxy =
    TConstCaptureObjectTimerProxy<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;
using CCaptureSurfaceTimerProxy = TCaptureObjectTimerProxy<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;
using CConstCaptureCustomPropertyTimerProxy =
    TConstCaptureObjectTimerProxy<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;
using CCaptureCustomPropertyTimerProxy =
    TCaptureObjectTimerProxy<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;

} // namespace Tessik::DataModel
