// The plug-in's MIDI work between the host and its parameters: incoming control changes drive host
// parameters, bank select and program change raise preset requests, and parameter values go back out as
// control changes, each value only once per channel.
#pragma once

#include "core/Command.h"
#include "datamodel/CaptureParam.h"
#include "dsp/MIDIEvent.h"
#include "plugin/MIDIController.h"

#include <atomic>
#include <vector>

namespace Tessik::Audio::Plugin {

// HandleMIDIEvent runs on the host's MIDI thread, the Get...MIDIMessage calls on the audio thread and the
// countdown on the audio and idle threads: none of them allocates or locks. Values shared between those
// threads and the preset thread are atomics.
class CMIDIMapping
{
public:
    static constexpr int kChannels = 16;

    // Both descriptions must outlive the mapping; the controller is sized to them.
    CMIDIMapping(const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& hostInputs,
                 const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputs);
    CMIDIMapping(const CMIDIMapping&) = delete;
    CMIDIMapping& operator=(const CMIDIMapping&) = delete;

    CMIDIController& GetController() { return m_controller; }
    const CMIDIController& GetController() const { return m_controller; }

    // The host's parameters, "Bypass" first; null while the host adapter is not connected.
    void BindHostParams(Containers::IVector<DataModel::Objects::TICaptureParam>* params);
    // The filter's output values, null when there are none.
    void BindOutputValues(const Containers::IConstValueVector<double>* values);

    // -1 off, 0 any channel, 1 to 16 that channel; kept in step with the owner's setting.
    void SetProgramChangeChannel(int channel) { m_programChangeChannel.store(channel); }
    int GetProgramChangeChannel() const { return m_programChangeChannel.load(); }

    // A gesture started by MIDI lasts a block plus half a second without further messages.
    void SetGestureLength(double maxBlockSize, double sampleRate);
    int GetGestureLength() const { return m_gestureLength.load(); }
    // Makes the next value of every parameter go out on every channel.
    void ResetLastValues();

    // True for a control change that was looked at; message then holds it.
    bool HandleMIDIEvent(const MIDI::IConstMIDIEvent& event, CMIDICCMessageRecord& message);
    double MIDIToInputValue(int k, int midiValue) const;
    int InputValueToMIDI(int k, double value) const;
    int OutputValueToMIDI(int i, double value) const;
    // The n-th message for host input k (n = 0, 1, ... until false): one per channel whose last value differs.
    bool GetInputMIDIMessage(int k, MIDI::CMIDIEvent& event, int n);
    bool GetOutputMIDIMessage(int i, MIDI::CMIDIEvent& event);
    // Ends the gestures of parameters that got no control change for the gesture length.
    void CountDownMIDIGestures(int n);

    static void CopyMIDICCSettings(const IConstMIDICCSettings& from, IMIDICCSettings& to, int count);

    // For the preset thread: true once per program change.
    bool TakeProgramChangeRequest();
    // The sum of the preset steps since the last call.
    int TakeRelativeStep();
    int GetCurrentBank() const { return m_currentBank.load(); }
    // The presets manager moves the bank with the current preset.
    void SetCurrentBank(int bank) { m_currentBank.store(bank); }
    bool IsProgramChangeRequested() const { return m_programChangeRequest.load() == 1; }
    // Run on the thread that raises a program change or a preset step (the audio thread), after the
    // request is visible: it must be real-time safe. Null runs nothing.
    void SetRequestRaisedCommand(Core::ICommand* command) { m_requestRaised.store(command); }
    int GetRequestedProgram() const { return m_requestedProgram.load(); }

private:
    using IConstParamsInfo = Containers::IConstVector<DataModel::Objects::IConstParamInfo>;
    using IHostParams = Containers::IVector<DataModel::Objects::TICaptureParam>;

    void HandleProgramChange(const MIDI::IConstMIDIEvent& event, int kind, int channel);
    void AnnounceRequest();
    bool IsInput(int k) const;
    bool IsOutput(int i) const;
    std::atomic<int>& LastInputValue(int k, int channel) { return m_inputLastValues[k * kChannels + channel - 1]; }

    const IConstParamsInfo& m_inputsInfo;
    const IConstParamsInfo& m_outputsInfo;
    CMIDIController m_controller;
    std::atomic<IHostParams*> m_hostParams{nullptr};
    std::atomic<const Containers::IConstValueVector<double>*> m_outputValues{nullptr};
    std::atomic<int> m_programChangeChannel{-1};
    std::atomic<int> m_currentBank{0};
    std::atomic<int> m_bankMSB{-1};
    std::atomic<int> m_bankLSB{-1};
    std::atomic<int> m_requestedProgram{-1};
    std::atomic<int> m_bankSelectPending{0};
    std::atomic<int> m_programChangeRequest{0};
    std::atomic<int> m_relativePresetStep{0};
    std::atomic<Core::ICommand*> m_requestRaised{nullptr};
    std::atomic<int> m_gestureLength{1};
    std::vector<std::atomic<int>> m_gestureCountdowns;
    // Countdowns above 0, so that a block without a gesture skips the loop.
    std::atomic<int> m_activeGestures{0};
    // The descriptions' counts are fixed once the mapping is built: the index bounds are taken then.
    int m_inputBound = 0;
    int m_outputBound = 0;
    std::vector<std::atomic<int>> m_inputLastValues;
    std::vector<std::atomic<int>> m_outputLastValues;
    // Channel-less inputs: channels skipped so far while the caller asks for messages 0, 1, 2 ...
    int m_scanCursor = 0;
};

} // namespace Tessik::Audio::Plugin
