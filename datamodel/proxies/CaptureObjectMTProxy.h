// Event-driven proxies: a model object living on a source thread, used from a consumer thread. Listeners on
// the source only note changes and post the proxy's update command to the consumer's invoker (the sink);
// Update then fires the proxy's own events there. Copies are fetched lazily, synchronously, on the source
// thread. Without a sink the proxy updates on demand, inside its getters.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/EventProvider.h"
#include "core/Lock.h"
#include "core/ThreadInvoker.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/StringInfo.h"
#include "datamodel/SurfaceInfo.h"
#include "datamodel/Value.h"
#include "datamodel/proxies/ProxyDetail.h"
#include "datamodel/proxies/ProxyValueUpdate.h"

#include <atomic>
#include <type_traits>

namespace Tessik::DataModel {

namespace Detail {

// Copies a whole source description into the proxy's own description object.
template <class CInfo, class IConstInfo>
void CopyDescription(CInfo& copy, const IConstInfo& source)
{
    if constexpr (std::is_same_v<CInfo, Objects::CCustomPropertyInfo>)
        copy.Assign(source);
    else
        copy.CopyFrom(source);
}

} // namespace Detail

template <class I, class CInfo>
class TConstCaptureObjectMTProxy;

template <class T, class IConstInfo, class CInfo>
class TConstCaptureObjectMTProxy<TIConstCaptureObject<T, IConstInfo>, CInfo>
    : public virtual TIConstCaptureObjectProxy<TIConstCaptureObject<T, IConstInfo>>
{
    using Self = TConstCaptureObjectMTProxy;
    static constexpr bool kReferenceValue = std::is_reference_v<T>;

public:
    using Source = TIConstCaptureObject<T, IConstInfo>;
    using ValueHolder = Core::TValue<T, Core::CEventProvider, typename TCaptureKind<IConstInfo>::Equal>;

    // Connects on the source thread and waits; the source and its invoker are required and must outlive the
    // proxy. A null update invoker selects the on-demand mode.
    TConstCaptureObjectMTProxy(const Source* source, System::IThreadInvoker* updateInvoker,
                               System::IThreadInvoker* sourceInvoker)
        : m_updateInvoker(updateInvoker), m_sourceInvoker(sourceInvoker), m_source(source),
          m_onDemand(updateInvoker == nullptr), m_updateCommand(this, &IProxyValueUpdate::Update),
          m_captureRelayCommand(this, &Self::RelayCapture), m_valueCopyCommand(this, &Self::CopyValue),
          m_textCopyCommand(this, &Self::CopyText), m_infoCopyCommand(this, &Self::CopyInfo)
    {
        Detail::InvokeMember(m_sourceInvoker, this, &Self::Connect);
        if (m_relayedCaptured)
            m_beginCaptureEvent.Notify();
    }
    TConstCaptureObjectMTProxy(const TConstCaptureObjectMTProxy&) = delete;
    TConstCaptureObjectMTProxy& operator=(const TConstCaptureObjectMTProxy&) = delete;

    // Disconnects on the source thread; requests already queued in the sink are the sink owner's to drop.
    ~TConstCaptureObjectMTProxy() override { Detail::InvokeMember(m_sourceInvoker, this, &Self::Disconnect); }

    T GetValue() const override { return Mutable().ReadValue(); }

    const IConstInfo& GetInfo() const override
    {
        if (m_onDemand)
            Mutable().PullInfo();
        return m_info;
    }

    char* GetValueAsText() const override
    {
        Self& self = Mutable();
        if (m_onDemand)
            self.Update();
        self.PullText();
        return m_text.Duplicate();
    }

    bool IsCaptured() const override
    {
        if (m_onDemand)
            Mutable().RelayCapture();
        return m_relayedCaptured;
    }

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }

    void Update() override
    {
        Core::CLockGuard guard(m_lock);
        if (!m_updatesEnabled)
            return;
        // The value is fetched by the listeners' reads; the description at once.
        if (m_valueChangedFlag.exchange(false))
            m_valueChangedEvent.Notify();
        if (m_infoChangedFlag.exchange(false)) {
            PullInfo();
            Detail::NotifyInfoChanged(m_info);
        }
    }

    void SetUpdatesEnabled(bool enabled) override
    {
        Core::CLockGuard guard(m_lock);
        m_updatesEnabled = enabled;
    }

protected:
    Self& Mutable() const { return const_cast<Self&>(*this); }

    T ReadValue()
    {
        if (m_onDemand)
            Update();
        PullValue();
        if constexpr (kReferenceValue) {
            // A refused connect leaves the copy empty: the description's default stands in.
            if (m_value.GetValuePointer() == nullptr) {
                if constexpr (std::is_same_v<CInfo, Objects::CCustomPropertyInfo>)
                    return m_info.GetDefaultValue();
                else
                    return m_info.GetDefault();
            }
        }
        return m_value.GetValue();
    }

    bool CopyEquals(T value) const
    {
        if constexpr (kReferenceValue)
            return m_value.IsEqual(&value);
        else
            return m_value.IsEqual(value);
    }

    void PullValue() { Pull(m_valuePending, m_valueCopyCommand); }
    void PullText() { Pull(m_textPending, m_textCopyCommand); }
    void PullInfo() { Pull(m_infoPending, m_infoCopyCommand); }

    void RelayCapture()
    {
        const bool captured = m_sourceCaptured;
        if (captured == m_relayedCaptured)
            return;
        m_relayedCaptured = captured;
        if (captured)
            m_beginCaptureEvent.Notify();
        else
            m_endCaptureEvent.Notify();
    }

    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    // Muted on the source thread while a write-back runs there, so the echo posts nothing.
    std::atomic<System::IThreadInvoker*> m_updateInvoker;
    System::IThreadInvoker* m_sourceInvoker;
    ValueHolder m_value;
    CInfo m_info;
    std::atomic<bool> m_valuePending{true};
    std::atomic<bool> m_infoPending{true};
    std::atomic<bool> m_textPending{true};
    std::atomic<bool> m_valueChangedFlag{false};
    std::atomic<bool> m_infoChangedFlag{false};
    std::atomic<bool> m_relayedCaptured{false};
    std::atomic<bool> m_sourceCaptured{false};
    Core::CCharString m_text;

private:
    // Only while the pending flag is set; a refused copy leaves it set for the next read.
    void Pull(const std::atomic<bool>& pending, Core::ICommand& copy)
    {
        if (!pending)
            return;
        Core::CLockGuard guard(m_lock);
        if (m_updatesEnabled)
            m_sourceInvoker->Invoke(&copy, false);
    }

    // Source thread.
    void Connect()
    {
        m_beginCaptureListener = new Core::TCommand<Self>(this, &Self::OnSourceBeginCapture);
        m_source->GetBeginCaptureEvent().AddListener(m_beginCaptureListener);
        m_endCaptureListener = new Core::TCommand<Self>(this, &Self::OnSourceEndCapture);
        m_source->GetEndCaptureEvent().AddListener(m_endCaptureListener);
        m_valueListener = new Core::TCommand<Self>(this, &Self::OnSourceValueChanged);
        m_source->GetValueChangedEvent().AddListener(m_valueListener);
        m_infoListener = new Core::TCommand<Self>(this, &Self::OnSourceInfoChanged);
        m_source->GetInfo().GetInfoChangedEvent().AddListener(m_infoListener);
        CopyValue();
        CopyInfo();
        m_relayedCaptured = m_source->IsCaptured();
        m_sourceCaptured = m_source->IsCaptured();
    }

    void Disconnect()
    {
        m_source->GetBeginCaptureEvent().RemoveListener(m_beginCaptureListener, true);
        m_source->GetEndCaptureEvent().RemoveListener(m_endCaptureListener, true);
        m_source->GetValueChangedEvent().RemoveListener(m_valueListener, true);
        m_source->GetInfo().GetInfoChangedEvent().RemoveListener(m_infoListener, true);
    }

    void Post(Core::ICommand& command)
    {
        if (System::IThreadInvoker* invoker = m_updateInvoker)
            invoker->InvokeAsync(&command, false);
    }

    void OnSourceValueChanged()
    {
        m_textPending = true;
        m_valueChangedFlag = true;
        m_valuePending = true;
        Post(m_updateCommand);
    }

    void OnSourceInfoChanged()
    {
        m_infoPending = true;
        m_infoChangedFlag = true;
        Post(m_updateCommand);
    }

    void OnSourceBeginCapture()
    {
        m_sourceCaptured = true;
        if (!m_relayedCaptured)
            Post(m_captureRelayCommand);
    }

    void OnSourceEndCapture()
    {
        m_sourceCaptured = false;
        if (m_relayedCaptured)
            Post(m_captureRelayCommand);
    }

    void CopyValue()
    {
        m_value.SetValue(m_source->GetValue());
        m_valuePending = false;
    }

    // The copy shares the source's metadata without owning it; its own event stays silent here.
    void CopyInfo()
    {
        const IConstInfo& source = m_source->GetInfo();
        Detail::EnableInfoNotification(m_info, false);
        Detail::CopyDescription(m_info, source);
        m_info.AdoptMetadata(source.GetMetadata(), false);
        Detail::EnableInfoNotification(m_info, true);
        m_infoPending = false;
    }

    void CopyText()
    {
        m_text.Adopt(m_source->GetValueAsText());
        m_textPending = false;
    }

    const Source* m_source;
    const bool m_onDemand;
    Core::INotify* m_valueListener = nullptr;
    Core::INotify* m_beginCaptureListener = nullptr;
    Core::INotify* m_endCaptureListener = nullptr;
    Core::INotify* m_infoListener = nullptr;
    Core::TCommand<IProxyValueUpdate> m_updateCommand;
    Core::TCommand<Self> m_captureRelayCommand;
    Core::TCommand<Self> m_valueCopyCommand;
    Core::TCommand<Self> m_textCopyCommand;
    Core::TCommand<Self> m_infoCopyCommand;
    bool m_updatesEnabled = true; // guarded by the lock
    System::CCriticalSection m_lock;
};

template <class W, class I, class CInfo>
class TCaptureObjectMTProxy;

// Writes go to the source synchronously on the source thread.
template <class T, class IConstInfo, class CInfo>
class TCaptureObjectMTProxy<TICaptureObject<T, IConstInfo>, TIConstCaptureObject<T, IConstInfo>, CInfo>
    : public TConstCaptureObjectMTProxy<TIConstCaptureObject<T, IConstInfo>, CInfo>,
      public virtual TICaptureObjectProxy<TIConstCaptureObject<T, IConstInfo>, TICaptureObject<T, IConstInfo>>
{
    using Self = TCaptureObjectMTProxy;
    using Base = TConstCaptureObjectMTProxy<TIConstCaptureObject<T, IConstInfo>, CInfo>;

public:
    using WritableSource = TICaptureObject<T, IConstInfo>;

    TCaptureObjectMTProxy(WritableSource* source, System::IThreadInvoker* updateInvoker,
                          System::IThreadInvoker* sourceInvoker)
        : Base(source, updateInvoker, sourceInvoker), m_valueWriteBackCommand(this, &Self::WriteBackValue),
          m_textWriteBackCommand(this, &Self::WriteBackText), m_writableSource(source)
    {
    }

    using Base::GetValue;

    void SetValue(T value) override
    {
        this->PullValue();
        const bool differs = !this->CopyEquals(value);
        if (differs)
            this->m_value.SetValue(value);
        // The source always receives the value. When it refuses, the copy holds a value the source never
        // took: the next read fetches the source's own.
        if (!this->m_sourceInvoker->Invoke(&m_valueWriteBackCommand, false))
            this->m_valuePending = true;
        if (differs)
            this->m_valueChangedEvent.Notify();
    }

    // True when the source thread ran the write; whether the source accepted the text is not reported.
    bool SetValueAsText(const char* text) override
    {
        this->m_text = text;
        const bool ran = this->m_sourceInvoker->Invoke(&m_textWriteBackCommand, false);
        if (!ran)
            this->m_textPending = true;
        return ran;
    }

    void BeginCapture() override
    {
        const bool wasCaptured = this->m_relayedCaptured.exchange(true);
        Core::TCommand<Core::ICapture> command(m_writableSource, &Core::ICapture::BeginCapture);
        this->m_sourceInvoker->Invoke(&command, false);
        if (!wasCaptured)
            this->m_beginCaptureEvent.Notify();
    }

    void EndCapture() override
    {
        const bool wasCaptured = this->m_relayedCaptured.exchange(false);
        Core::TCommand<Core::ICapture> command(m_writableSource, &Core::ICapture::EndCapture);
        this->m_sourceInvoker->Invoke(&command, false);
        if (wasCaptured)
            this->m_endCaptureEvent.Notify();
    }

private:
    // Source thread, while the consumer waits. The update invoker is muted so that the source's change does
    // not come back as an update request; the pending flag is cleared before the write so that a source that
    // takes another value (a clamp) leaves the copy stale.
    void WriteBackValue()
    {
        System::IThreadInvoker* invoker = this->m_updateInvoker.exchange(nullptr);
        this->m_valuePending = false;
        m_writableSource->SetValue(this->m_value.GetValue());
        this->m_updateInvoker = invoker;
    }

    void WriteBackText()
    {
        this->m_textPending = true;
        m_writableSource->SetValueAsText(this->m_text.GetCString());
    }

    Core::TCommand<Self> m_valueWriteBackCommand;
    Core::TCommand<Self> m_textWriteBackCommand;
    WritableSource* m_writableSource;
};

// The ten instances.
using CConstCaptureParamMTProxy =
    TConstCaptureObjectMTProxy<TIConstCaptureObject<double, Objects::IConstParamInfo>, Objects::CParamInfo>;
using CCaptureParamMTProxy =
    TCaptureObjectMTProxy<TICaptureObject<double, Objects::IConstParamInfo>,
                          TIConstCaptureObject<double, Objects::IConstParamInfo>, Objects::CParamInfo>;
using CConstCaptureStringMTProxy =
    TConstCaptureObjectMTProxy<TIConstCaptureObject<const char*, Objects::IConstStringInfo>, Objects::CStringInfo>;
using CCaptureStringMTProxy =
    TCaptureObjectMTProxy<TICaptureObject<const char*, Objects::IConstStringInfo>,
                          TIConstCaptureObject<const char*, Objects::IConstStringInfo>, Objects::CStringInfo>;
using CConstCaptureCurveMTProxy =
    TConstCaptureObjectMTProxy<TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>,
                               Objects::CCurveInfo>;
using CCaptureCurveMTProxy =
    TCaptureObjectMTProxy<TICaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>,
                          TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>, Objects::CCurveInfo>;
using CConstCaptureSurfaceMTProxy =
    TConstCaptureObjectMTProxy<TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
                               Objects::CSurfaceInfo>;
using CCaptureSurfaceMTProxy =
    TCaptureObjectMTProxy<TICaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
                          TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
                          Objects::CSurfaceInfo>;
using CConstCaptureCustomPropertyMTProxy = TConstCaptureObjectMTProxy<
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
    Objects::CCustomPropertyInfo>;
using CCaptureCustomPropertyMTProxy = TCaptureObjectMTProxy<
    TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
    Objects::CCustomPropertyInfo>;

} // namespace Tessik::DataModel
