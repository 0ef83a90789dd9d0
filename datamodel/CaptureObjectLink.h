// One-to-one value links: the target follows the source's value and joins its edit gestures. The base
// template carries the enabled, paused, modify-only and capture-forwarding rules every such link shares.
// A link never owns its objects: its owner disconnects or destroys it before either dies.
#pragma once

#include "core/Command.h"
#include "core/Enable.h"
#include "core/EventProvider.h"
#include "datamodel/CaptureCurve.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/Connect.h"

namespace Tessik::DataModel {

class IDisconnectAndPause : public virtual Core::IDisconnect
{
public:
    virtual void Pause(bool paused) = 0;
};

class IReverse
{
public:
    virtual void SetReverse(bool reverse) = 0;
    virtual bool IsReverse() const = 0;
    virtual Core::IEventProvider& GetReverseChangedEvent() = 0;
    virtual ~IReverse() = default;
};

template <class S, class T>
class TBaseCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause
{
public:
    using Source = S;
    using Target = T;

    // Attaching writes nothing yet: a link starts working when it is enabled. Derived links run their own
    // connect steps in their constructors, since the base cannot reach their overrides here.
    TBaseCaptureObjectLink(S* source, T* target)
    {
        SetSource(source);
        SetTarget(target);
    }
    TBaseCaptureObjectLink(const TBaseCaptureObjectLink&) = delete;
    TBaseCaptureObjectLink& operator=(const TBaseCaptureObjectLink&) = delete;
    // Derived links disconnect in their own destructors, so that their overrides still run.
    ~TBaseCaptureObjectLink() override
    {
        if (m_source != nullptr || m_target != nullptr)
            Disconnect();
        m_enabled = false;
    }

    void SetSource(S* source)
    {
        const bool enabled = m_enabled;
        Enable(false);
        if (m_source != nullptr) {
            m_source->GetValueChangedEvent().RemoveListener(static_cast<Core::INotify*>(&m_valueCommand));
            m_source->GetBeginCaptureEvent().RemoveListener(static_cast<Core::INotify*>(&m_beginCommand));
            m_source->GetEndCaptureEvent().RemoveListener(static_cast<Core::INotify*>(&m_endCommand));
        }
        DisconnectFromSource();
        m_source = source;
        if (m_source != nullptr) {
            m_source->GetValueChangedEvent().AddListener(&m_valueCommand);
            m_source->GetBeginCaptureEvent().AddListener(&m_beginCommand);
            m_source->GetEndCaptureEvent().AddListener(&m_endCommand);
        }
        ConnectToSource();
        Enable(enabled);
    }

    void SetTarget(T* target)
    {
        DisconnectFromObject();
        m_target = target;
        ConnectToObject();
        if (!m_modifyOnly && m_target != nullptr)
            OnSourceValueChanged();
    }

    S* GetSource() const { return m_source; }
    T* GetTarget() const { return m_target; }

    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enableChangedEvent; }

    void Enable(bool enable) override
    {
        if (enable == m_enabled)
            return;
        if (m_source == nullptr)
            m_enabled = enable;
        else if (enable) {
            m_enabled = true;
            RunEnablingSteps();
        } else {
            m_enabled = false;
            RunDisablingSteps();
        }
        m_enableChangedEvent.Notify();
    }

    void Pause(bool paused) override
    {
        if (paused == m_paused)
            return;
        m_paused = paused;
        if (!paused && m_enabled && m_source != nullptr) {
            RunDisablingSteps();
            RunEnablingSteps();
        }
    }

    void Disconnect() override
    {
        DisconnectFromObject();
        m_target = nullptr;
        ConnectToObject();
        SetSource(nullptr);
    }

    // Set by the owner right after construction, before objects are attached.
    void SetModifyOnly(bool modifyOnly) { m_modifyOnly = modifyOnly; }
    bool IsModifyOnly() const { return m_modifyOnly; }
    void SetCaptureForwarding(bool forward) { m_captureForwarding = forward; }
    bool IsCaptureForwarding() const { return m_captureForwarding; }

protected:
    virtual void Update() = 0;
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void DisconnectFromSource() {}
    virtual void ConnectToSource() {}
    virtual void DisconnectFromObject() {}
    virtual void ConnectToObject() {}

    virtual void OnSourceBeginCapture()
    {
        if (!IsActive() || m_target == nullptr)
            return;
        m_capturing = true;
        if (m_captureForwarding)
            m_target->BeginCapture();
    }

    virtual void OnSourceValueChanged()
    {
        if (IsActive())
            Update();
    }

    virtual void OnSourceEndCapture()
    {
        if (!IsActive() || m_target == nullptr)
            return;
        m_capturing = false;
        if (m_captureForwarding)
            m_target->EndCapture();
    }

    bool IsActive() const { return m_enabled && !m_paused; }
    bool IsPaused() const { return m_paused; }
    bool IsCapturing() const { return m_capturing; }
    // Ends the capture the link holds on the target, whatever the forwarding flag says.
    void ReleaseCapture()
    {
        m_capturing = false;
        if (m_target != nullptr)
            m_target->EndCapture();
    }

private:
    void RunEnablingSteps()
    {
        if (m_source->IsCaptured())
            OnSourceBeginCapture();
        OnEnabled();
        if (!m_modifyOnly)
            OnSourceValueChanged();
    }

    void RunDisablingSteps()
    {
        if (m_capturing)
            ReleaseCapture();
        OnDisabled();
    }

    S* m_source = nullptr;
    T* m_target = nullptr;
    bool m_modifyOnly = false;
    bool m_capturing = false;
    Core::TCommand<TBaseCaptureObjectLink> m_valueCommand{this, &TBaseCaptureObjectLink::OnSourceValueChanged};
    Core::TCommand<TBaseCaptureObjectLink> m_beginCommand{this, &TBaseCaptureObjectLink::OnSourceBeginCapture};
    Core::TCommand<TBaseCaptureObjectLink> m_endCommand{this, &TBaseCaptureObjectLink::OnSourceEndCapture};
    bool m_enabled = false;
    bool m_paused = false;
    bool m_captureForwarding = true;
    Core::CEventProvider m_enableChangedEvent;
};

// Copies the source's value; the target keeps its own copy or clone and notifies only on a change.
template <class S, class T>
class TCaptureObjectLink : public TBaseCaptureObjectLink<S, T>
{
public:
    using TBaseCaptureObjectLink<S, T>::TBaseCaptureObjectLink;

protected:
    void Update() override
    {
        if (this->GetSource() != nullptr && this->GetTarget() != nullptr)
            this->GetTarget()->SetValue(this->GetSource()->GetValue());
    }
};

namespace Objects {

using CCaptureCurveLink = TCaptureObjectLink<TIConstCaptureCurve, TICaptureCurve>;
using CCaptureSurfaceLink = TCaptureObjectLink<TIConstCaptureSurface, TICaptureSurface>;
using CCaptureStringLink = TCaptureObjectLink<TIConstCaptureString, TICaptureString>;
using CCaptureCustomPropertyLink = TCaptureObjectLink<TIConstCaptureCustomProperty, TICaptureCustomProperty>;

} // namespace Objects

} // namespace Tessik::DataModel
