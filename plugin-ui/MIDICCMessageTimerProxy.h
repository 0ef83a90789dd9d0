// The user-interface thread's view of the last MIDI control message the plug-in received: reads go to the
// source, while the source's two events (changed, received), raised on the MIDI thread, reach the mirror's
// listeners on its timer, once per tick whatever the number of messages in between.
#pragma once

#include "core/Command.h"
#include "core/EventProvider.h"
#include "core/RefreshTime.h"
#include "core/TimerProvider.h"
#include "plugin/MIDIController.h"

#include <atomic>

namespace Tessik::Audio::Plugin {

class CConstMIDICCMessageTimerProxy : public virtual IConstMIDICCMessage, public virtual Core::IRefreshTime
{
public:
    static constexpr int kDefaultRefreshMs = 50;

    // The source and the timer provider outlive the mirror.
    CConstMIDICCMessageTimerProxy(const IConstMIDICCMessage& source, System::ITimerProvider& timers);
    CConstMIDICCMessageTimerProxy(const CConstMIDICCMessageTimerProxy&) = delete;
    CConstMIDICCMessageTimerProxy& operator=(const CConstMIDICCMessageTimerProxy&) = delete;
    ~CConstMIDICCMessageTimerProxy() override;

    int GetChannel() const override { return m_source.GetChannel(); }
    int GetController() const override { return m_source.GetController(); }
    int GetValue() const override { return m_source.GetValue(); }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_changed; }
    Core::IEventProvider& GetReceivedEvent() const override { return m_received; }

    void SetRefreshTime(int milliseconds) override;
    int GetRefreshTime() const override { return m_refreshMs; }

    // The timer's work; public for the tests that drive it.
    void Tick();

private:
    void OnSourceChanged() { m_changedPending.store(true); }
    void OnSourceReceived() { m_receivedPending.store(true); }

    const IConstMIDICCMessage& m_source;
    System::ITimerProvider& m_timers;
    mutable Core::CEventProvider m_changed;
    mutable Core::CEventProvider m_received;
    std::atomic<bool> m_changedPending{false};
    std::atomic<bool> m_receivedPending{false};
    Core::TCommand<CConstMIDICCMessageTimerProxy> m_changedListener{this,
                                                                    &CConstMIDICCMessageTimerProxy::OnSourceChanged};
    Core::TCommand<CConstMIDICCMessageTimerProxy> m_receivedListener{this,
                                                                     &CConstMIDICCMessageTimerProxy::OnSourceReceived};
    Core::TCommand<CConstMIDICCMessageTimerProxy> m_tick{this, &CConstMIDICCMessageTimerProxy::Tick};
    int m_refreshMs = kDefaultRefreshMs;
};

} // namespace Tessik::Audio::Plugin
