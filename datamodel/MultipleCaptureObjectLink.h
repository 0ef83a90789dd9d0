// Links from several sources to several targets of one kind: the sources' values are combined into one
// and written into every target. A source may also be a target: the link never writes back into the
// source whose change it propagates, so groups such as mutually exclusive switches work.
#pragma once

#include "core/Command.h"
#include "core/Enable.h"
#include "core/EventProvider.h"
#include "datamodel/CaptureObjectLink.h"

#include <memory>
#include <vector>

namespace Tessik::DataModel {

// Whether a target is the object that changed: targets and sources are different interfaces of one object.
template <class S, class T>
bool IsSameObject(const T* target, const S* source)
{
    // The target is converted to the source interface first, since two interface pointers to one
    // object may hold different addresses. A null source matches no target, so null excludes none.
    return source != nullptr && static_cast<const S*>(target) == source;
}

// Sources and targets are held as plain pointers and are not owned. A source must stay alive until
// it is removed, because removal goes through its events. The link starts disabled, so members can
// be added first and Enable(true) then makes the first update.
template <class S, class T>
class TMultipleCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause
{
public:
    using Source = S;
    using Target = T;
    using SourceCommand = Core::TArgCommand<TMultipleCaptureObjectLink, S*>;
    using SourceListener = Core::TArgCommandWrapper<TMultipleCaptureObjectLink, S*>;

    // The listeners live on the heap, so the pointers registered with the source's events stay
    // valid when the entry is moved into the vector or the vector grows.
    struct CSourceEntry
    {
        S* source;
        std::unique_ptr<SourceListener> begin;
        std::unique_ptr<SourceListener> end;
        std::unique_ptr<SourceListener> value;
    };

    TMultipleCaptureObjectLink() = default;
    TMultipleCaptureObjectLink(const TMultipleCaptureObjectLink&) = delete;
    TMultipleCaptureObjectLink& operator=(const TMultipleCaptureObjectLink&) = delete;
    // Derived links call Close in their destructors, while their overrides still run.
    ~TMultipleCaptureObjectLink() override { Close(); }

    // Null is ignored; the same source may be added twice and then counts twice.
    void AddSource(S* source)
    {
        if (source == nullptr)
            return;
        CSourceEntry entry{source, Listener(&TMultipleCaptureObjectLink::OnSourceBeginCapture, source),
                           Listener(&TMultipleCaptureObjectLink::OnSourceEndCapture, source),
                           Listener(&TMultipleCaptureObjectLink::OnSourceValueChanged, source)};
        source->GetBeginCaptureEvent().AddListener(entry.begin.get());
        source->GetEndCaptureEvent().AddListener(entry.end.get());
        source->GetValueChangedEvent().AddListener(entry.value.get());
        m_sources.push_back(std::move(entry));
        // The hook receives the stored entry, because the local one has been moved from.
        OnSourceAdded(m_sources.back());
        // The new source is passed as the changed one, so if it is also a target it keeps its
        // value.
        if (CanUpdate())
            GuardedUpdate(source);
    }

    void AddTarget(T* target)
    {
        if (target == nullptr)
            return;
        m_targets.push_back(target);
        // Null means that no source changed: the whole target list is offered the combined value
        // again, not just the new member.
        if (CanUpdate())
            GuardedUpdate(nullptr);
    }

    void RemoveAllSources()
    {
        // The listeners leave the events before clear destroys them; otherwise the sources would
        // keep pointers to deleted listeners.
        for (CSourceEntry& entry : m_sources) {
            entry.source->GetBeginCaptureEvent().RemoveListener(static_cast<Core::INotify*>(entry.begin.get()));
            entry.source->GetEndCaptureEvent().RemoveListener(static_cast<Core::INotify*>(entry.end.get()));
            entry.source->GetValueChangedEvent().RemoveListener(static_cast<Core::INotify*>(entry.value.get()));
        }
        m_sources.clear();
        OnSourcesRemoved();
    }

    void Disconnect() override
    {
        // Targets go first, so OnSourcesRemoved already sees an empty target list. The enabled
        // flag is left as it is, so members added later take effect at once.
        m_targets.clear();
        RemoveAllSources();
    }

    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enableChangedEvent; }

    void Enable(bool enable) override
    {
        const bool old = m_enabled;
        if (enable && !old) {
            // Set before the loop, because OnSourceBeginCapture returns at once while the link is
            // disabled.
            m_enabled = true;
            for (const CSourceEntry& entry : m_sources)
                if (entry.source->IsCaptured()) {
                    OnSourceBeginCapture(nullptr);
                    // One captured source is enough, since a single call forwards the capture to
                    // the targets.
                    break;
                }
            if (CanUpdate())
                GuardedUpdate(nullptr);
        } else if (!enable && old) {
            // ForwardEnd is called directly because OnSourceEndCapture does nothing during a
            // pause, and disabling a paused link still has to end the forwarded capture.
            if (m_capturing)
                ForwardEnd(nullptr);
        }
        m_enabled = enable;
        // Listeners hear of the switch after captures and values have been brought up to date; a
        // call that changes nothing stays silent.
        if (enable != old)
            m_enableChangedEvent.Notify();
    }

    void Pause(bool paused) override
    {
        if (paused == m_paused)
            return;
        m_paused = paused;
        if (!paused && m_enabled) {
            // Switching off and on ends a capture left from before the pause, begins one again if
            // a source is captured now, and writes the values missed meanwhile. Listeners of the
            // enable event hear both switches.
            Enable(false);
            Enable(true);
        }
    }

    // Suppresses the updates made on adding members, on enabling and on changing options; a
    // source's value change still goes through.
    void SetModifyOnly(bool modifyOnly) { m_modifyOnly = modifyOnly; }
    bool IsModifyOnly() const { return m_modifyOnly; }
    void SetCaptureForwarding(bool forward) { m_captureForwarding = forward; }

    const std::vector<CSourceEntry>& GetSources() const { return m_sources; }
    const std::vector<T*>& GetTargets() const { return m_targets; }

protected:
    // changed: the source whose value changed, or null.
    virtual void Update(S* changed) = 0;
    virtual void OnSourceAdded(CSourceEntry&) {}
    virtual void OnSourcesRemoved() {}

    // Updates with null when enabled and not modify-only (the option setters' rule).
    void UpdateAfterOption()
    {
        if (m_enabled && !m_modifyOnly)
            GuardedUpdate(nullptr);
    }
    void GuardedUpdate(S* changed)
    {
        // A target that is also a source reports its new value back to this link. The flag makes
        // OnSourceValueChanged ignore that: with A and B in both lists, a change of A writes B,
        // and B's event ends there instead of starting another update.
        m_updating = true;
        Update(changed);
        m_updating = false;
    }
    bool IsUpdating() const { return m_updating; }

    // Ends forwarded captures, notifies when enabled and drops every source.
    void Close()
    {
        // Runs once from a derived destructor and again from the base one; the second call finds
        // the link disabled and without sources, so it does nothing. If a capture is still being
        // forwarded, the targets must be alive here.
        Enable(false);
        if (!m_sources.empty())
            RemoveAllSources();
    }

private:
    std::unique_ptr<SourceListener> Listener(void (TMultipleCaptureObjectLink::*handler)(S*), S* source)
    {
        return std::make_unique<SourceListener>(SourceCommand(this, handler), source);
    }

    bool CanUpdate() const { return m_enabled && !m_modifyOnly && !m_paused && !m_updating; }

    void OnSourceValueChanged(S* source)
    {
        // Modify-only is not tested, since a source's change is the very case that mode lets
        // through.
        if (m_paused || !m_enabled || m_updating)
            return;
        GuardedUpdate(source);
    }

    void OnSourceBeginCapture(S* source)
    {
        if (m_paused || !m_enabled)
            return;
        // Recorded even when forwarding is off or already running, so that disabling knows a
        // capture was seen.
        m_capturing = true;
        if (!m_captureForwarding || m_beginForwarding)
            return;
        // Beginning a capture on a target that is also a source can lead back into this method;
        // the flag stops the nested call from forwarding again. ForwardEnd has its own flag for
        // the same reason.
        m_beginForwarding = true;
        for (T* target : m_targets)
            if (!IsSameObject(target, source) && !target->IsCaptured())
                target->BeginCapture();
        m_beginForwarding = false;
    }

    void OnSourceEndCapture(S* source)
    {
        if (m_paused || !m_enabled)
            return;
        ForwardEnd(source);
    }

    void ForwardEnd(S* source)
    {
        m_capturing = false;
        if (!m_captureForwarding || m_endForwarding)
            return;
        m_endForwarding = true;
        for (T* target : m_targets)
            if (!IsSameObject(target, source) && target->IsCaptured())
                target->EndCapture();
        m_endForwarding = false;
    }

    // Kept in the order of adding, which is the order in which derived links combine the values.
    std::vector<CSourceEntry> m_sources;
    std::vector<T*> m_targets;
    bool m_enabled = false;
    bool m_paused = false;
    bool m_modifyOnly = false;
    bool m_updating = false;
    bool m_beginForwarding = false;
    bool m_endForwarding = false;
    Core::CEventProvider m_enableChangedEvent;
    bool m_captureForwarding = true;
    bool m_capturing = false;
};

} // namespace Tessik::DataModel
