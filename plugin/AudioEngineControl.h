// What an editor reaches of the engine's state and of the host's transport. The host adapter fills them from
// the host's time information; an editor reads them on its own thread and may ask for changes, which the
// host adapter passes on where its host allows.
#pragma once

#include "core/EventProvider.h"

#include <cstdint>

namespace Tessik::Audio::Plugin {

class IMIDICCSetting;
class IMIDIActionTriggerSetting;

class ITransportControl
{
public:
    virtual bool IsPlaying() const = 0;
    virtual void SetPlaying(bool playing) = 0;
    virtual bool IsRecording() const = 0;
    virtual void SetRecording(bool recording) = 0;
    // In samples; changes without an event (read it on a timer).
    virtual std::int64_t GetPosition() const = 0;
    virtual void SetPosition(std::int64_t samples) = 0;
    virtual double GetTempo() const = 0;
    virtual void SetTempo(double bpm) = 0;
    virtual int GetTimeSignatureNumerator() const = 0;
    virtual void SetTimeSignatureNumerator(int numerator) = 0;
    virtual int GetTimeSignatureDenominator() const = 0;
    virtual void SetTimeSignatureDenominator(int denominator) = 0;
    virtual Core::IEventProvider& GetPlayingChangedEvent() = 0;
    virtual Core::IEventProvider& GetRecordingChangedEvent() = 0;
    virtual Core::IEventProvider& GetTempoChangedEvent() = 0;
    // Both numbers of the time signature.
    virtual Core::IEventProvider& GetTimeSignatureChangedEvent() = 0;
    // The MIDI assignments of the transport's own controls, which the editor offers to set up; null where
    // the transport has none (a host's transport, driven by the host alone).
    virtual IMIDICCSetting* GetPlayingControlSetting() { return nullptr; }
    virtual IMIDICCSetting* GetRecordingControlSetting() { return nullptr; }
    virtual IMIDIActionTriggerSetting* GetRewindTrigger() { return nullptr; }
    virtual IMIDIActionTriggerSetting* GetTapTempoTrigger() { return nullptr; }
    virtual ~ITransportControl() = default;
};

class IAudioEngineControl
{
public:
    virtual bool IsRunning() const = 0;
    virtual void SetRunning(bool running) = 0;
    virtual Core::IEventProvider& GetRunningChangedEvent() = 0;
    // Null when the host reports no transport.
    virtual ITransportControl* GetTransportControl() = 0;
    virtual ~IAudioEngineControl() = default;
};

} // namespace Tessik::Audio::Plugin
