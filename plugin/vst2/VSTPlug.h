// The object a VST 2 host talks to: it answers the host's queries, carries parameters, programs and chunks,
// runs each audio block through the plug-in internals and the bypass manager, and sends MIDI and host
// notifications back. Host notifications raised off the creating thread travel through the internals'
// main-thread invoker or atomic flags read by a timer, which runs when a flag is raised (and every 100 ms
// while display names must be polled).
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "core/RealTimeInvoker.h"
#include "dsp/AudioStream.h"
#include "dsp/MIDIEvent.h"
#include "platform/vst2/AudioEffectX.h"
#include "plugin/AudioPluginInternals.h"
#include "plugin/vst2/VSTParamAdapter.h"
#include "plugin/vst2/VSTTransportInfo.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TessikExt::VSTPlugin {

namespace VST2 = Tessik::VST2;
namespace Plugin = Tessik::Audio::Plugin;
namespace DSP = Tessik::Audio::DSP;
namespace MIDI = Tessik::Audio::MIDI;

class CVSTPlug : public VST2::AudioEffectX, public virtual Tessik::Serialization::ISerializable
{
public:
    static constexpr int kMaxMidiEvents = 2048;
    static constexpr int kTextLength = 23;

    // The internals take the filter and the editor from the holder as they are built.
    CVSTPlug(VST2::audioMasterCallback audioMaster, const Plugin::CAudioPluginFactoryInfo& factoryInfo,
             Plugin::CAudioPluginParts&& parts);
    ~CVSTPlug() override;

    // On the calls a host makes from its user-interface thread only, pumps the calling thread's queue, so that
    // notifications posted to the creating thread reach the host in its next call; the audio thread's calls
    // never touch a message queue.
    VST2::VstIntPtr dispatcher(VST2::VstInt32 opcode, VST2::VstInt32 index, VST2::VstIntPtr value, void* ptr,
                               float opt) override;

    static bool IsUserInterfaceCall(VST2::VstInt32 opcode);
    void open() override;
    void setProgram(VST2::VstInt32) override {}
    void setProgramName(char*) override {}
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VST2::VstInt32 category, VST2::VstInt32 index, char* text) override;
    void setParameter(VST2::VstInt32 index, float value) override;
    float getParameter(VST2::VstInt32 index) override;
    void setParameterAutomated(VST2::VstInt32 index, float value) override;
    void getParameterLabel(VST2::VstInt32 index, char* label) override;
    void getParameterDisplay(VST2::VstInt32 index, char* text) override;
    // Unique among the plug-in's names, at most kTextLength characters, no blank at the end.
    void getParameterName(VST2::VstInt32 index, char* text) override;
    // The whole name, where getParameterName may have had to cut it.
    bool getParameterProperties(VST2::VstInt32 index, void* properties) override;
    bool string2parameter(VST2::VstInt32 index, char* text) override;
    VST2::VstInt32 getChunk(void** data, bool isPreset = false) override;
    VST2::VstInt32 setChunk(void* data, VST2::VstInt32 byteSize, bool isPreset = false) override;
    void resume() override;
    void suspend() override;
    // A change that arrives while the plug-in is resumed (a host may set the rate again at playback without
    // suspending it) takes effect as a suspend, the change and a resume would, but for the MIDI the host sent
    // for the next block, which that block still gets.
    void setSampleRate(float rate) override;
    void setBlockSize(VST2::VstInt32 size) override;
    void processReplacing(float** inputs, float** outputs, VST2::VstInt32 sampleFrames) override;
    VST2::VstInt32 processEvents(VST2::VstEvents* events) override;
    bool getInputProperties(VST2::VstInt32 index, VST2::VstPinProperties* properties) override;
    bool getOutputProperties(VST2::VstInt32 index, VST2::VstPinProperties* properties) override;
    bool setSpeakerArrangement(VST2::VstSpeakerArrangement* input, VST2::VstSpeakerArrangement* output) override;
    bool setBypass(bool onOff) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VST2::VstInt32 getVendorVersion() override;
    VST2::VstIntPtr vendorSpecific(VST2::VstInt32 opcode, VST2::VstIntPtr value, void* ptr, float opt) override;
    VST2::VstInt32 canDo(char* text) override;
    VST2::VstInt32 getGetTailSize() override;
    VST2::VstPlugCategory getPlugCategory() override;
    VST2::VstInt32 getNumMidiInputChannels() override { return 16; }
    VST2::VstInt32 getNumMidiOutputChannels() override { return 16; }

    // Copies inputs to outputs, the last input feeding the extra outputs.
    virtual void PassThrough(float** inputs, float** outputs, int sampleFrames);
    virtual int GetExtraLatency() const { return 0; }

    bool Serialize(Tessik::Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Tessik::Serialization::IReadDataStream& stream) override;

    // At most length characters, a closing "(...)" kept whole.
    static std::string ShortenName(const std::string& name, std::size_t length);
    // The version text as a number: 2.1.3 gives 2130.
    static VST2::VstInt32 VersionNumber(const char* version);
    // The best input/output configuration for the host's channel counts, or -1.
    int FindBestIOConfiguration() const;
    const DSP::IIOConfiguration* GetActiveIOConfiguration() const;

    Plugin::CAudioPluginInternals& GetInternals() { return m_internals; }
    // The editor went while the user held a control: the host hears the gesture's end.
    void EndEditorGestures() { m_inputParams->EndOpenGestures(); }
    void OnTimer();
    void OnOutputsUpdated();

private:
    // MIDI to the host, into the preallocated block.
    class CVSTMIDITarget : public virtual MIDI::IMIDITarget
    {
    public:
        explicit CVSTMIDITarget(CVSTPlug& plug) : m_plug(plug) {}
        bool SendEvent(const MIDI::IConstMIDIEvent& event) override;
        bool SendEvents(const MIDI::IConstMIDIEvents& events) override;

    private:
        CVSTPlug& m_plug;
    };
    class CMIDIEventsView : public virtual MIDI::IConstMIDIEvents
    {
    public:
        explicit CMIDIEventsView(const std::vector<MIDI::CMIDIEvent>& events, const int& count)
            : m_events(events), m_count(count)
        {
        }
        int GetCount() const override { return m_count; }
        const MIDI::IConstMIDIEvent& Get(int index) const override { return m_events[static_cast<std::size_t>(index)]; }

    private:
        const std::vector<MIDI::CMIDIEvent>& m_events;
        const int& m_count;
    };

    bool IsInput(int index) const { return index >= 0 && index < m_inputCount; }
    bool IsOutput(int index) const { return index >= m_inputCount && index < m_inputCount + m_outputCount; }
    // Appends one event to the block; false when it is full.
    bool AddMidiOut(const MIDI::IConstMIDIEvent& event, int maxBytes);
    void FlushMidiOut();
    // The block with the processing lock held.
    void ProcessBlock(float** inputs, float** outputs, int n);
    // The audio thread's MIDI input of before the last resume is stale: it starts again empty.
    void DropMIDIFromBeforeResume();
    void UpdateHostOutputs();
    // Whether a due publication may hand anything over: false skips it.
    bool HasOutputsToHandOver(const DSP::IFilter& filter);
    void Prepare();
    // A resume; afterSleep drops the MIDI sent before it, as a host's own resume does.
    void Resume(bool afterSleep);
    bool GetPinProperties(int index, VST2::VstPinProperties* properties, bool input);
    void PostOrCall(Tessik::Core::ICommand& command, bool (VST2::AudioEffectX::*direct)());
    void OnIOChanged() { ioChanged(); }
    // Any thread, the audio thread included: the host learns it on the timer.
    void RaiseIOChanged();
    void OnUpdateDisplay() { updateDisplay(); }
    // The display text of a plain value of a parameter.
    void FormatValue(int index, double plain, char* text, int length);
    // The value a text means for a parameter, as the editor reads it; false when it names none.
    bool ParseValue(int index, const char* text, double& plain);
    CVSTParamAdapter* Adapter(int index);
    // A parameter's name before it is fitted into the host's text.
    std::string FullParameterName(int index);
    // Every parameter's name as the host gets it.
    std::vector<std::string> HostParameterNames();

    bool m_hostSendsTimeInfo = false;
    // Before the internals, whose editor connections point at it.
    CVSTEngineControl m_engineControl;
    // Between a resume and the next suspend; read and written under the processing lock.
    bool m_resumed = false;
    Plugin::CAudioPluginInternals m_internals;
    std::atomic<bool> m_hostBypass{false};
    std::vector<DSP::CAudioStream> m_inputStreams;
    std::vector<DSP::CAudioStream> m_outputStreams;
    // Host outputs beyond the configuration's, and configuration outputs beyond the host's, write here.
    std::vector<float> m_scratch;
    // What host inputs the configuration has beyond the host's read: one constant zero.
    float m_zero = 0.0f;
    // Host notifications posted by the parameters from other threads, the audio thread included.
    std::unique_ptr<Tessik::System::CRealTimeInvoker> m_hostNotifications;
    // What the parameters post to: the ring, and a raise of the timer's trigger for what went in.
    class CRaisingInvoker : public virtual Tessik::System::IThreadInvoker
    {
    public:
        CRaisingInvoker(Tessik::System::IThreadInvoker& target, Tessik::System::CTimerTrigger& trigger)
            : m_target(target), m_trigger(trigger)
        {
        }
        bool Invoke(Tessik::Core::ICommand* command, bool destroyAfter) override
        {
            return m_target.Invoke(command, destroyAfter);
        }
        bool InvokeAsync(Tessik::Core::ICommand* command, bool destroyAfter) override
        {
            const bool queued = m_target.InvokeAsync(command, destroyAfter);
            m_trigger.Raise();
            return queued;
        }
        bool IsInvokerThread() const override { return m_target.IsInvokerThread(); }

    private:
        Tessik::System::IThreadInvoker& m_target;
        Tessik::System::CTimerTrigger& m_trigger;
    };
    // Before the invoker that raises it.
    Tessik::System::CTimerTrigger m_timerTrigger;
    std::unique_ptr<CRaisingInvoker> m_raisingNotifications;
    std::unique_ptr<CVSTParamsAdapter> m_inputParams;
    std::unique_ptr<CConstVSTParamsAdapter> m_outputParams;
    int m_inputCount = 0;
    int m_outputCount = 0;
    int m_numInputs = 0;
    int m_numOutputs = 0;
    int m_inputArrangement = -1;
    int m_outputArrangement = -1;
    std::atomic<std::int32_t> m_ioChangedPending{0};
    int m_tailSize = 0;
    std::vector<VST2::VstMidiEvent> m_midiOutEvents;
    std::vector<MIDI::CMIDIEvent> m_midiInEvents;
    int m_midiInCount = 0;
    // Counted by resume on any thread; the audio thread's MIDI input is its own, dropped when the count moves.
    std::atomic<std::uint32_t> m_resumeCount{0};
    std::uint32_t m_midiResumesSeen = 0;
    CMIDIEventsView m_midiInView{m_midiInEvents, m_midiInCount};
    MIDI::CMIDIEvent m_midiInScratch;
    MIDI::CMIDIEvent m_midiOutScratch;
    bool m_outputsPublishPending = false;
    // Audio thread: the value each output adapter was last given, and the adapters' change count after
    // that: while the count stands there, the adapters still hold these values, and an unchanged output
    // needs no look at its adapter.
    std::vector<double> m_handedOutputs;
    std::uint32_t m_handedOutputsChanges = 0;
    bool m_handedOutputsKnown = false;
    // Audio thread: each output's automation and MIDI switches as its record last said, and the records'
    // generation and count then. The records lie apart in memory: a block that starts cold would read a line
    // of each where this reads one.
    static constexpr std::uint8_t kAutomationSwitch = 1;
    static constexpr std::uint8_t kMIDISwitch = 2;
    std::vector<std::uint8_t> m_outputSwitches;
    std::uint32_t m_outputSwitchesGeneration = 0;
    int m_outputSwitchesRecords = -1;
    // Whether any output sends control changes: its message may be due with no new value.
    bool m_outputsSendMIDI = false;
    // After a preparation the next publication hands every output over, whatever the filter says.
    bool m_outputsHandOverAll = true;
    // The texts effGetChunk handed out, one per calling thread: each stays valid until that thread's next
    // effGetChunk or effClose, whatever else the host calls meanwhile, so concurrent savers never free each
    // other's. A text goes early only once its thread has ended, which can read it no more.
    struct CThreadToken
    {
        std::atomic<bool> ended{false};
    };
    static const std::shared_ptr<CThreadToken>& ThisThreadToken();
    struct CHandedChunk
    {
        std::shared_ptr<CThreadToken> thread;
        Tessik::Core::CCharString text;
    };
    // Before the state lock (the internals' CPluginState::GetLock, which effSetChunk, effGetChunk and every
    // preparation hold) where both are held.
    std::mutex m_chunkLock;
    // A list: a text never moves while its thread may read it.
    std::list<CHandedChunk> m_chunks;
    Tessik::Core::TCommand<CVSTPlug> m_outputsUpdatedCommand{this, &CVSTPlug::OnOutputsUpdated};
    Tessik::Core::TCommand<CVSTPlug> m_timerCommand{this, &CVSTPlug::OnTimer};
    Tessik::Core::TCommand<CVSTPlug> m_ioChangedCommand{this, &CVSTPlug::OnIOChanged};
    Tessik::Core::TCommand<CVSTPlug> m_updateDisplayCommand{this, &CVSTPlug::OnUpdateDisplay};
    Tessik::System::ITimerProvider* m_timers = nullptr;
    // Last: its 16 KB of event pointers would otherwise lie between members that every block reads.
    VST2::TVstEventsBlock<kMaxMidiEvents> m_midiOut;
};

// Creates the plug-in object for a deliverable's record; null when the host is not a VST 2 host or the
// record has no filter, and then the caller keeps the filter and the editor. Otherwise the plug-in takes them,
// and frees them when its creation throws.
CVSTPlug* CreateVSTPlugin(VST2::audioMasterCallback audioMaster, VST2::VstInt32 uniqueId,
                          const Plugin::CAudioPluginFactoryInfo& factoryInfo);

} // namespace TessikExt::VSTPlugin
