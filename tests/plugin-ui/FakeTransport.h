// A transport that stands still at 120 BPM in 4/4; only its position can be set. Tests derive from it for
// what their transport offers beyond that.
#pragma once

#include "core/EventProvider.h"
#include "plugin/AudioEngineControl.h"

#include <cstdint>

namespace Tessik::Testing {

class CStillTransport : public Audio::Plugin::ITransportControl
{
public:
    bool IsPlaying() const override { return false; }
    void SetPlaying(bool) override {}
    bool IsRecording() const override { return false; }
    void SetRecording(bool) override {}
    std::int64_t GetPosition() const override { return position; }
    void SetPosition(std::int64_t samples) override { position = samples; }
    double GetTempo() const override { return 120; }
    void SetTempo(double) override {}
    int GetTimeSignatureNumerator() const override { return 4; }
    void SetTimeSignatureNumerator(int) override {}
    int GetTimeSignatureDenominator() const override { return 4; }
    void SetTimeSignatureDenominator(int) override {}
    Core::IEventProvider& GetPlayingChangedEvent() override { return changed; }
    Core::IEventProvider& GetRecordingChangedEvent() override { return changed; }
    Core::IEventProvider& GetTempoChangedEvent() override { return changed; }
    Core::IEventProvider& GetTimeSignatureChangedEvent() override { return changed; }

    std::int64_t position = 0;
    // Never notified by the transport itself.
    Core::CEventProvider changed;
};

} // namespace Tessik::Testing
