// A hosted plug-in for the hosting tests: a processor that records what the host asks of it, a state of
// one number, and a shared record of what happened to it after the test let go of it.
#pragma once

#include "dsp/AudioStream.h"
#include "dsp/FilterProductInfo.h"
#include "dsp/IOConfiguration.h"
#include "dsp/MIDIEvent.h"
#include "dsp/TransportInfo.h"
#include "plugin/AudioPlugin.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Tessik::Tests {

// Lets a test see what a host did with a hosted plug-in, even after the plug-in is gone. The
// plug-in shares ownership of one history record and gives its processor a plain reference to it.
// Init, StartProcessing, Process and StopProcessing write to that record as the host calls them,
// and the plug-in's destructor adds the last marks. A test that checks the destruction must keep
// its own shared_ptr to the record. The fakes enforce no order of calls; they note what arrives
// and leave the judgement to the test.
struct CFakeHistory
{
    int inits = 0;
    int starts = 0;
    int stops = 0;
    // True from StartProcessing until StopProcessing; the plug-in's destructor copies it to show
    // whether the host let go of a plug-in that was still running.
    bool processing = false;
    bool destroyed = false;
    bool destroyedWhileProcessing = false;
    double sampleRate = 0.0;
    Audio::DSP::CFilterInitSetup setup;
    // One entry per Process call, so the size is the number of blocks and the values show how the
    // host cut them.
    std::vector<int> blockLengths;
    std::vector<double> midiTimes;
    // Grows only for blocks that carry a transport, so its indices need not match those of
    // blockLengths.
    std::vector<std::int64_t> samplePositions;
};

class CFakeProcessor : public virtual Audio::Plugin::IAudioProcessor
{
public:
    // Keeps only a reference, so the history must outlive the processor.
    CFakeProcessor(CFakeHistory& history, int inputs, int outputs) : m_history(history), m_io(inputs, outputs) {}

    const Audio::DSP::IIOConfiguration* GetDefaultIOConfiguration() const override { return &m_io; }
    const Audio::DSP::IIOConfiguration* GetCurrentIOConfiguration() const override { return &m_io; }
    int GetTailSize() override { return tail; }
    int GetLatency() override { return latency; }
    void Init(double sampleRate, const Audio::DSP::CFilterInitSetup& setup) override
    {
        ++m_history.inits;
        m_history.sampleRate = sampleRate;
        m_history.setup = setup;
    }
    void StartProcessing() override
    {
        ++m_history.starts;
        m_history.processing = true;
    }
    // Records the block first, then copies audio if asked to. With passThrough off the outputs are
    // not written at all and keep what the host put in them.
    void Process(const Audio::DSP::CFilterProcessData& block) override
    {
        m_history.blockLengths.push_back(block.sampleCount);
        if (block.midiInput != nullptr)
            for (int i = 0; i < block.midiInput->GetCount(); ++i)
                m_history.midiTimes.push_back(block.midiInput->Get(i).GetTime());
        if (block.transport != nullptr)
            m_history.samplePositions.push_back(block.transport->GetSamplePosition());
        // The smaller channel count bounds the copy: with 1 input and 2 outputs, output 0 is
        // written and output 1 stays as it was.
        if (passThrough && block.inputs != nullptr && block.outputs != nullptr)
            for (int i = 0; i < std::min(block.inputs->GetCount(), block.outputs->GetCount()); ++i)
                Audio::DSP::CAudioStream::CopyTo(block.inputs->Get(i), block.outputs->Get(i), block.sampleCount);
    }
    void Reserved() override {}
    void StopProcessing() override
    {
        ++m_history.stops;
        m_history.processing = false;
    }
    void SetBypass(bool bypassed) override { m_bypassed = bypassed; }
    bool IsBypassed() const override { return m_bypassed; }
    Core::IEventProvider* GetBypassChangedEvent() override { return nullptr; }
    const Audio::Plugin::IAudioProcessorParams* GetParameters() const override { return nullptr; }
    Audio::Plugin::IAudioProcessorParams* GetParameters() override { return nullptr; }
    const Audio::Plugin::IAudioProcessorStrings* GetInputStrings() const override { return nullptr; }
    Audio::Plugin::IAudioProcessorStrings* GetInputStrings() override { return nullptr; }
    void SetParameter(int, double) override {}

    int tail = 0;
    int latency = 0;
    // Copies each input to its output, so that what a host hears can be compared with what it sent.
    bool passThrough = false;

private:
    CFakeHistory& m_history;
    Audio::DSP::CProcessInfo m_io;
    bool m_bypassed = false;
};

class CFakeHostedPlugin : public virtual Audio::Plugin::IAudioPlugin
{
public:
    explicit CFakeHostedPlugin(std::shared_ptr<CFakeHistory> history, int inputs = 2, int outputs = 2)
        : m_history(std::move(history)), m_processor(*m_history, inputs, outputs)
    {
    }
    ~CFakeHostedPlugin() override
    {
        // The destructor body runs before the members are destroyed, so the shared record can
        // still be reached here.
        m_history->destroyed = true;
        m_history->destroyedWhileProcessing = m_history->processing;
    }

    const Audio::DSP::IConstFilterProductInfo* GetProductInfo() const override { return &m_product; }
    Audio::Plugin::IAudioProcessor* GetAudioProcessor() override { return &m_processor; }
    Audio::Plugin::IPluginEditor* GetEditor() override { return nullptr; }
    const Containers::IVector<Audio::Plugin::IPreset>* GetPresets() override { return nullptr; }
    System::IFileLoader* GetPresetFileLoader() override { return nullptr; }
    System::IFileSaver* GetPresetFileSaver() override { return nullptr; }
    Audio::Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
    // The whole state is the one number level, which lets a test tell whether a state was carried
    // over to another instance.
    bool Serialize(Serialization::IWriteDataStream& stream) const override { return stream.WriteInt("level", level); }
    bool DeSerialize(Serialization::IReadDataStream& stream) override { return stream.ReadInt("level", &level); }

    CFakeProcessor& Processor() { return m_processor; }
    int level = 0;

private:
    // Must stay declared before m_processor, whose initialiser dereferences it.
    std::shared_ptr<CFakeHistory> m_history;
    CFakeProcessor m_processor;
    Audio::DSP::CFilterProductInfo m_product{"Maker", "Fake"};
};

} // namespace Tessik::Tests
