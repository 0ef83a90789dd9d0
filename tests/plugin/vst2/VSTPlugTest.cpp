// The VST 2 plug-in object as a host sees it, over a probe filter: identity, parameters and their texts,
// the host extensions, the audio block (silence, missing channels, pass-through, latency), MIDI both ways,
// speaker arrangements and pins.
#include "plugin/ProbeFilter.h"

#include "core/MessageLoop.h"
#include "dsp/PackageInfo.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "plugin/vst2/VSTPlug.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <latch>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace TessikExt::VSTPlugin::Testing {
namespace {

using namespace Tessik::VST2;
namespace Win = Tessik::Win;

// What the host callback was asked; one record per plug-in under test.
struct CHostRecord
{
    std::map<VstInt32, int> counts;
    std::vector<VstMidiEvent> midi;
    std::vector<std::pair<VstInt32, float>> automation;
    VstInt32 processLevel = kVstProcessLevelRealtime;
    VstInt32 version = 2400;
    VstIntPtr sendsTimeInfo = 1;
};

CHostRecord* g_host = nullptr;

VstIntPtr Host(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void* ptr, float opt)
{
    if (g_host == nullptr)
        return 0;
    ++g_host->counts[opcode];
    switch (opcode) {
    case audioMasterVersion:
        return g_host->version;
    case audioMasterGetCurrentProcessLevel:
        return g_host->processLevel;
    case audioMasterCanDo:
        return std::strcmp(static_cast<const char*>(ptr), "sendVstTimeInfo") == 0 ? g_host->sendsTimeInfo : 0;
    case audioMasterAutomate:
        g_host->automation.emplace_back(index, opt);
        return 1;
    case audioMasterProcessEvents: {
        auto* events = static_cast<VstEvents*>(ptr);
        for (int i = 0; i < events->numEvents; ++i)
            g_host->midi.push_back(*reinterpret_cast<VstMidiEvent*>(events->events[i]));
        return 1;
    }
    default:
        return 0;
    }
}

// One note-on, as a host's event list.
struct CNote
{
    CNote()
    {
        note.type = kVstMidiType;
        note.byteSize = sizeof(VstMidiEvent);
        note.deltaFrames = 5;
        note.midiData[0] = static_cast<char>(0x90);
        note.midiData[1] = 60;
        note.midiData[2] = 100;
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<VstEvent*>(&note);
    }
    CNote(const CNote&) = delete;
    CNote& operator=(const CNote&) = delete;
    VstMidiEvent note{};
    VstEvents list{};
};

class VSTPlugTest : public ::testing::Test
{
protected:
    void SetUp() override { g_host = &host; }
    void TearDown() override
    {
        // Through the record's entry, which deletes the plug-in after effClose.
        if (effect != nullptr)
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        g_host = nullptr;
    }

    void Create(int inputs = 2, int outputs = 2, int category = 3, bool resume = true)
    {
        filter = new CProbeFilter(inputs, outputs, category);
        Tessik::Audio::Plugin::CAudioPluginFactoryInfo record;
        record.filter = filter;
        record.packageInfo = &package;
        plug = CreateVSTPlugin(&Host, 0x12345678, record);
        ASSERT_NE(plug, nullptr);
        effect = plug->getAeffect();
        Dispatch(effOpen);
        Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        Dispatch(effSetBlockSize, 0, 64);
        if (resume)
            Dispatch(effMainsChanged, 0, 1);
    }
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    std::string Text(VstInt32 opcode, VstInt32 index)
    {
        char text[256] = {};
        Dispatch(opcode, index, 0, text);
        return text;
    }
    // One block of n samples of a constant on every channel the plug-in has.
    void Block(float value, int n = 64)
    {
        in.assign(static_cast<std::size_t>(effect->numInputs), std::vector<float>(static_cast<std::size_t>(n), value));
        out.assign(static_cast<std::size_t>(effect->numOutputs), std::vector<float>(static_cast<std::size_t>(n), 7.0f));
        ProcessInOut(n);
    }

    // One block of n samples from in into out, as they stand.
    void ProcessInOut(int n)
    {
        std::vector<float*> inputs;
        std::vector<float*> outputs;
        for (auto& channel : in)
            inputs.push_back(channel.data());
        for (auto& channel : out)
            outputs.push_back(channel.data());
        effect->processReplacing(effect, inputs.data(), outputs.data(), n);
    }

    // Returns once the plug-in's own loop has run all it had queued, its runs of the timer included: whatever
    // those runs handed on is queued for the creating thread by then. False after a generous bound.
    bool WaitForThePluginsLoop()
    {
        struct CMarker : Tessik::Core::ICommand
        {
            std::shared_ptr<std::promise<void>> ran = std::make_shared<std::promise<void>>();
            void Execute() override { ran->set_value(); }
        };
        Tessik::System::CMessageLoop* loop = plug->GetInternals().GetTimerWork().GetMessageLoop();
        if (loop == nullptr)
            return false;
        auto* marker = new CMarker();
        std::future<void> ran = marker->ran->get_future();
        if (!loop->InvokeAsync(marker, true))
            return false;
        return ran.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    }
    // Hands the host everything the blocks so far notified, whichever thread runs the timer: the loop's runs
    // queued before the first wait, this thread's run, and the loop's runs started before it ended.
    void HandOnHostNotifications()
    {
        ASSERT_TRUE(WaitForThePluginsLoop());
        plug->OnTimer();
        ASSERT_TRUE(WaitForThePluginsLoop());
        Dispatch(effEditIdle);
    }

    CHostRecord host;
    Tessik::Audio::Plugin::CPackageInfo package{"Probe Maker", "Probe", "Test"};
    CProbeFilter* filter = nullptr;
    CVSTPlug* plug = nullptr;
    AEffect* effect = nullptr;
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
};

TEST_F(VSTPlugTest, HostVersionZeroCreatesNothing)
{
    host.version = 0;
    Tessik::Audio::Plugin::CAudioPluginFactoryInfo record;
    record.filter = new CProbeFilter();
    EXPECT_EQ(CreateVSTPlugin(&Host, 1, record), nullptr);
    delete record.filter;
    record.filter = nullptr;
    host.version = 2400;
    EXPECT_EQ(CreateVSTPlugin(&Host, 1, record), nullptr);
}

TEST_F(VSTPlugTest, IdentityAndQueries)
{
    Create();
    EXPECT_EQ(effect->uniqueID, 0x12345678);
    EXPECT_EQ(effect->numParams, 4); // Bypass, two inputs, one output
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_TRUE(effect->flags & effFlagsCanReplacing);
    EXPECT_TRUE(effect->flags & effFlagsProgramChunks);
    EXPECT_FALSE(effect->flags & effFlagsHasEditor);
    EXPECT_FALSE(effect->flags & effFlagsIsSynth);
    EXPECT_EQ(Text(effGetEffectName, 0), "Probe");
    EXPECT_EQ(Text(effGetVendorString, 0), "Probe Maker");
    EXPECT_EQ(Text(effGetProductString, 0), "Probe Filter");
    EXPECT_EQ(Text(effGetProgramName, 0), "User Program");
    EXPECT_EQ(Dispatch(effGetPlugCategory), kPlugCategAnalysis);
    EXPECT_EQ(Dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(Dispatch(effGetTailSize), 1); // no tail
    EXPECT_EQ(Dispatch(effGetNumMidiInputChannels), 16);
    EXPECT_EQ(Dispatch(effCanBeAutomated, 3), 1);

    const std::pair<const char*, VstIntPtr> canDo[] = {{"bypass", 1},
                                                       {"receiveVstMidiEvent", 1},
                                                       {"sendVstEvents", 1},
                                                       {"hasCockosExtensions", static_cast<VstInt32>(0xBEEF0000u)},
                                                       {"offline", 0}};
    for (const auto& [text, answer] : canDo)
        EXPECT_EQ(Dispatch(effCanDo, 0, 0, const_cast<char*>(text)), answer) << text;
    EXPECT_EQ(Dispatch(effCanDo, 0, 0, nullptr), 0);
}

TEST(VSTPlugVersionTest, VersionTextsAsNumbers)
{
    const std::pair<const char*, VstInt32> cases[] = {
        {"2.1.3", 2130}, {"2.12", 2120}, {"2.05", 2050}, {"2.0.5", 2050}, {"3", 3000}, {"", 0}, {"1.2.3.4", 1234}};
    for (const auto& [text, number] : cases)
        EXPECT_EQ(CVSTPlug::VersionNumber(text), number) << text;
}

// Names too long for the host's text lose what tells least: the blank before a closing "(...)", inner vowels
// from the last word on, then the end of the text; the "(...)" always stays whole.
TEST(VSTPlugNameTest, LongNamesShortenToTheHostsLength)
{
    const struct
    {
        const char* name;
        const char* host;
    } cases[] = {
        {"OUT:Trans. Max Pitch", "OUT:Trans. Max Pitch"},
        {"OUT:Trans. Min Pitch (1)", "OUT:Trans. Min Pitch(1)"},
        {"OUT:Trans. Center Pitch (2)", "OUT:Trans. Cntr Ptch(2)"},
        {"A very long parameter name indeed (L)", "A vry lng prmtr nm i(L)"},
        {"Averyveryveryverylongnameofoneword", "Avryvryvryvrylngnmfnwrd"},
        {"Short", "Short"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVSTPlug::ShortenName(c.name, 23), c.host) << c.name;
}

// Two names that only a cut part tells apart still reach the host as two names.
TEST_F(VSTPlugTest, NamesAlikeAfterTheCutAreNumbered)
{
    struct CLongNames : CProbeFilter
    {
        CLongNames()
        {
            using Tessik::DataModel::Objects::CParamInfo;
            GetInputParams().GetElement(0).AssignParam(CParamInfo(2, 0.0, 10.0, 5.0, "Xxxxxxxxxxxxxxxxxxxxxxxxxx1"));
            GetInputParams().GetElement(1).AssignParam(CParamInfo(2, 0.0, 10.0, 5.0, "Xxxxxxxxxxxxxxxxxxxxxxxxxx2"));
        }
    };
    Tessik::Audio::Plugin::CAudioPluginFactoryInfo record;
    record.filter = filter = new CLongNames;
    record.packageInfo = &package;
    plug = CreateVSTPlugin(&Host, 0x12345678, record);
    ASSERT_NE(plug, nullptr);
    effect = plug->getAeffect();
    EXPECT_EQ(Text(effGetParamName, 1), "Xxxxxxxxxxxxxxxxxxxxxxx");
    EXPECT_EQ(Text(effGetParamName, 2), "Xxxxxxxxxxxxxxxxxxxx #2");
    VstParameterProperties properties{};
    ASSERT_EQ(Dispatch(effGetParameterProperties, 2, 0, &properties), 1);
    EXPECT_STREQ(properties.label, "Xxxxxxxxxxxxxxxxxxxxxxxxxx2");
}

TEST_F(VSTPlugTest, ParameterNamesLabelsAndTexts)
{
    Create();
    EXPECT_EQ(Text(effGetParamName, 0), "Bypass");
    EXPECT_EQ(Text(effGetParamName, 1), "Level");
    EXPECT_EQ(Text(effGetParamName, 3), "OUT:Peak");
    EXPECT_EQ(Text(effGetParamName, 4), "Unknown");
    EXPECT_EQ(Text(effGetParamName, -1), "Unknown");
    EXPECT_EQ(Text(effGetParamLabel, 0), "");
    EXPECT_EQ(Text(effGetParamLabel, 1), "dB");
    EXPECT_EQ(Text(effGetParamLabel, 3), "%");
    EXPECT_EQ(Text(effGetParamLabel, 99), "");
    EXPECT_EQ(Text(effGetParamDisplay, 0), "Off");
    EXPECT_EQ(Text(effGetParamDisplay, -5), "");

    // Defaults reach the host: Level 5 of 0..10.
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 1), 0.5f);
    effect->setParameter(effect, 1, 0.25f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 1), 0.25f);
    EXPECT_EQ(effect->getParameter(effect, 42), 0.0f);
    effect->setParameter(effect, 42, 0.5f); // ignored

    Dispatch(effSetBypass, 0, 1);
    EXPECT_EQ(effect->getParameter(effect, 0), 1.0f);
    EXPECT_EQ(Text(effGetParamDisplay, 0), "On");
}

TEST_F(VSTPlugTest, TextToParameterAnswersWhetherTheTextWasTaken)
{
    Create();
    char good[32] = "7.5";
    EXPECT_EQ(Dispatch(effString2Parameter, 1, 0, good), 1);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 1), 0.75f);
    char bad[32] = "loud";
    EXPECT_EQ(Dispatch(effString2Parameter, 1, 0, bad), 0);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 1), 0.75f);
    EXPECT_EQ(Dispatch(effString2Parameter, 1, 0, nullptr), 1);
    EXPECT_EQ(Dispatch(effString2Parameter, 99, 0, good), 0);

    // The extension: the normalised position of a text, and the text of a position, changing nothing.
    char text[128] = "2.5";
    EXPECT_EQ(Dispatch(effVendorSpecific, effString2Parameter, 1, text), 0xBEEF);
    EXPECT_STREQ(text, "0.250000");
    char rejected[128] = "loud";
    EXPECT_EQ(Dispatch(effVendorSpecific, effString2Parameter, 1, rejected), 0);
    EXPECT_STREQ(rejected, "loud");
    char display[128] = {};
    EXPECT_EQ(Dispatch(effVendorSpecific, effGetParamDisplay, 0, display, 0.75f), 0xBEEF);
    EXPECT_STREQ(display, "On");
    EXPECT_EQ(Dispatch(effVendorSpecific, effGetParamDisplay, 1, nullptr, 0.75f), 0xBEEF);
    EXPECT_EQ(Dispatch(effVendorSpecific, 99, 1, display), 0);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 1), 0.75f);
}

// The host's texts are read as the editor reads typed ones: the unit, the range, and no number that is none.
TEST_F(VSTPlugTest, HostTextsAreReadWithTheUnitAndLimitedToTheRange)
{
    Create();
    struct Case
    {
        const char* text;
        float position; // of Level, 0 to 10 dB; negative: refused
    } const cases[] = {{"nan", -1},      {"-nan", -1},   {"inf", 1.0f},     {"1e400", 1.0f},
                       {"-1e308", 0.0f}, {"20", 1.0f},   {"2.5 dB", 0.25f}, {"250 apples", -1},
                       {"4 dBx", -1},    {"-inf", 0.0f}, {"1e3 mdB", 0.1f}, {"5mdB", 0.0005f}};
    for (const Case& c : cases) {
        effect->setParameter(effect, 1, 0.5f);
        char text[128];
        std::snprintf(text, sizeof text, "%s", c.text);
        EXPECT_EQ(Dispatch(effString2Parameter, 1, 0, text), c.position < 0 ? 0 : 1) << c.text;
        EXPECT_NEAR(effect->getParameter(effect, 1), c.position < 0 ? 0.5f : c.position, 1e-6) << c.text;

        std::snprintf(text, sizeof text, "%s", c.text);
        if (c.position < 0) {
            EXPECT_EQ(Dispatch(effVendorSpecific, effString2Parameter, 1, text), 0) << c.text;
            EXPECT_STREQ(text, c.text);
        } else {
            EXPECT_EQ(Dispatch(effVendorSpecific, effString2Parameter, 1, text), 0xBEEF) << c.text;
            EXPECT_NEAR(std::atof(text), c.position, 1e-6) << c.text;
        }
    }
    // The chunk keeps only values in the range.
    char text[32] = "nan";
    Dispatch(effString2Parameter, 1, 0, text);
    void* data = nullptr;
    const VstIntPtr size = Dispatch(effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    EXPECT_EQ(std::string(static_cast<const char*>(data)).find("nan"), std::string::npos);
}

TEST_F(VSTPlugTest, HostValuesReachTheFilterAtTheNextBlock)
{
    Create();
    Block(0.5f);
    EXPECT_DOUBLE_EQ(filter->level.load(), 5.0);
    effect->setParameter(effect, 1, 0.8f);
    effect->setParameter(effect, 2, 1.0f);
    Block(0.5f);
    EXPECT_NEAR(filter->level.load(), 8.0, 1e-5);
    EXPECT_DOUBLE_EQ(filter->mode.load(), 4.0);
}

TEST_F(VSTPlugTest, OnlyBlocksAfterAnInputChangeHandValuesOver)
{
    Create();
    Block(0.5f);
    Block(0.5f);
    const int before = filter->changedBlocks.load();
    Block(0.5f);
    EXPECT_EQ(filter->changedBlocks.load(), before);
    // From the host, then from a text (the model's path), then the same value again.
    effect->setParameter(effect, 1, 0.8f);
    Block(0.5f);
    EXPECT_NEAR(filter->level.load(), 8.0, 1e-5);
    char text[32] = "3";
    ASSERT_EQ(Dispatch(effString2Parameter, 1, 0, text), 1);
    Block(0.5f);
    EXPECT_NEAR(filter->level.load(), 3.0, 1e-5);
    ASSERT_EQ(Dispatch(effString2Parameter, 1, 0, text), 1);
    Block(0.5f);
    EXPECT_EQ(filter->changedBlocks.load(), before + 2);
}

TEST_F(VSTPlugTest, TheEditorSeesTheEngineRunAndATransportOnlyFromAHostThatSendsItsTime)
{
    Create();
    Tessik::Audio::Plugin::IAudioEngineControl* engine =
        plug->GetInternals().GetEditorLink().GetGUIConnections().GetAudioEngineControl();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->IsRunning());
    EXPECT_NE(engine->GetTransportControl(), nullptr);
    Dispatch(effMainsChanged, 0, 0);
    EXPECT_FALSE(engine->IsRunning());
    host.sendsTimeInfo = 0;
    Dispatch(effOpen);
    EXPECT_EQ(engine->GetTransportControl(), nullptr);
}

TEST_F(VSTPlugTest, SilenceIsDetectedAtOneTenthOfANanoUnit)
{
    Create();
    Block(0.0f);
    EXPECT_EQ(filter->silentBlocks.load(), 1);
    Block(0.9e-10f);
    EXPECT_EQ(filter->silentBlocks.load(), 2);
    Block(2e-10f);
    EXPECT_EQ(filter->silentBlocks.load(), 2);
    EXPECT_EQ(out[0][0], 2e-10f);
}

// One sample of one channel of an otherwise silent block of 200 (six whole stretches of 32 and a rest)
// decides, wherever it is, as the threshold says for it alone.
TEST_F(VSTPlugTest, ABlockIsSilentOnlyWhenEverySampleOfEveryChannelIsWithinTheThreshold)
{
    const float nearest = static_cast<float>(1e-10);
    const struct
    {
        int channel;
        int position;
        float value;
    } cases[] = {
        {0, 0, 2e-10f},
        {0, 31, -2e-10f},
        {1, 32, 2e-10f},
        {1, 191, 1.0f},
        {1, 192, 2e-10f},
        {0, 199, -1.0f},
        {0, 150, std::numeric_limits<float>::quiet_NaN()},
        {1, 70, std::numeric_limits<float>::infinity()},
        {0, 100, -0.0f},
        {0, 100, -0.9e-10f},
        {1, 5, std::nextafter(nearest, 0.0f)},
        {1, 5, nearest},
        {1, 5, std::nextafter(nearest, 1.0f)},
    };
    Create();
    int silentBlocks = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << ", sample " << c.position << ": " << c.value);
        // A silent block counts once for each slice the plug-in core cuts it into.
        const int start = filter->silentBlocks.load();
        Block(0.0f, 200);
        const int slices = filter->silentBlocks.load() - start;
        ASSERT_GT(slices, 0);
        in[static_cast<std::size_t>(c.channel)][static_cast<std::size_t>(c.position)] = c.value;
        const int before = filter->silentBlocks.load();
        ProcessInOut(200);
        const bool silent = std::fabs(static_cast<double>(c.value)) <= 1e-10;
        EXPECT_EQ(filter->silentBlocks.load() - before, silent ? slices : 0);
        silentBlocks += silent ? 1 : 0;
    }
    // The float nearest the threshold lies above it.
    EXPECT_EQ(silentBlocks, 3);
}

TEST_F(VSTPlugTest, AudioPassesThroughAndBypassCrossfadesIdenticalSignals)
{
    Create();
    for (int block = 0; block < 8; ++block) {
        if (block == 2)
            Dispatch(effSetBypass, 0, 1);
        if (block == 5)
            Dispatch(effSetBypass, 0, 0);
        Block(0.25f);
        for (const auto& channel : out)
            for (float sample : channel)
                ASSERT_FLOAT_EQ(sample, 0.25f) << "block " << block;
    }
}

TEST_F(VSTPlugTest, BlocksBeforeTheFirstResumePassTheInputThrough)
{
    filter = new CProbeFilter();
    Tessik::Audio::Plugin::CAudioPluginFactoryInfo record;
    record.filter = filter;
    plug = CreateVSTPlugin(&Host, 1, record);
    ASSERT_NE(plug, nullptr);
    effect = plug->getAeffect();
    Block(0.5f);
    EXPECT_EQ(out[1][5], 0.5f);
    EXPECT_EQ(filter->processedBlocks.load(), 0);
}

TEST_F(VSTPlugTest, ConfigurationWithoutOutputsCopiesInputsToEveryOutput)
{
    Create(1, 0);
    EXPECT_EQ(effect->numInputs, 1);
    EXPECT_EQ(effect->numOutputs, 1);
    Block(0.5f);
    EXPECT_EQ(out[0][63], 0.5f);
}

TEST_F(VSTPlugTest, LatencyChangeReachesTheRecordAtOnceAndTheHostOnTheTimer)
{
    Create();
    filter->latency = 32;
    Block(0.1f); // the probe takes its new latency at the end of this block
    Block(0.1f);
    // A longer latency than prepared for is taken by the next preparation, which the idle timer runs (here,
    // or on the plug-in's own loop, which the request wakes: whichever comes first).
    const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    do {
        plug->GetInternals().GetTimerWork().OnIdleTimer();
        Block(0.1f);
    } while (effect->initialDelay != 32 && std::chrono::steady_clock::now() < bound);
    EXPECT_EQ(effect->initialDelay, 32);
    EXPECT_EQ(host.counts[audioMasterIOChanged], 0);
    // The creating thread's next call runs what the timer posted; the loop's own run of the timer may be
    // posting it still.
    plug->OnTimer();
    do
        Dispatch(effEditIdle);
    while (host.counts[audioMasterIOChanged] == 0 && std::chrono::steady_clock::now() < bound);
    EXPECT_EQ(host.counts[audioMasterIOChanged], 1);
    plug->OnTimer();
    Dispatch(effEditIdle);
    EXPECT_EQ(host.counts[audioMasterIOChanged], 1);
}

// Nothing polls while audio flows: the bypass manager's request wakes the message loop, which prepares
// again; the next block's latency wakes the host notification, which the creating thread's next call
// hands on.
TEST_F(VSTPlugTest, ALatencyGrownOnTheAudioThreadReachesTheHostWithNothingPolling)
{
    Create();
    const int prepared = filter->CompletedInits();
    filter->latency = 32;
    Block(0.1f);
    Block(0.1f);
    // The bound lies below the idle timer's next look, which would prepare anyway.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    ASSERT_TRUE(filter->WaitForCompletedInits(prepared + 1, bound)) << "the loop prepared again";
    // The first block after the preparation's end reports the latency it prepared; a block that comes while the
    // preparation still holds the processing lock passes the filter by.
    do
        Block(0.1f);
    while (effect->initialDelay != 32 && std::chrono::steady_clock::now() < bound);
    EXPECT_EQ(effect->initialDelay, 32);
    // The host notification is posted to this thread's queue, whose arrival ends each wait.
    while (host.counts[audioMasterIOChanged] == 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(bound - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        Win::MsgWaitForMultipleObjects(0, nullptr, 0, static_cast<Win::DWORD>(left.count()), Win::QS_ALLINPUT);
        Dispatch(effEditIdle);
    }
    EXPECT_EQ(host.counts[audioMasterIOChanged], 1);
}

TEST_F(VSTPlugTest, MIDIBeyondTheBlockRoomIsDroppedBothWays)
{
    Create();
    std::vector<VstMidiEvent> events(3000);
    std::vector<VstEvent*> pointers;
    for (auto& event : events) {
        event.type = kVstMidiType;
        event.byteSize = sizeof(VstMidiEvent);
        event.midiData[0] = static_cast<char>(0x90);
        event.midiData[1] = 64;
        event.midiData[2] = 1;
        pointers.push_back(reinterpret_cast<VstEvent*>(&event));
    }
    std::vector<char> block(sizeof(VstEvents) + pointers.size() * sizeof(VstEvent*));
    auto* list = reinterpret_cast<VstEvents*>(block.data());
    list->numEvents = static_cast<VstInt32>(pointers.size());
    std::memcpy(list->events, pointers.data(), pointers.size() * sizeof(VstEvent*));
    EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, list), 1);

    filter->midiToSend = 3000;
    Block(0.5f);
    EXPECT_EQ(filter->lastMidiCount, 2048);
    EXPECT_EQ(filter->lastMidiSent, 2048);
    ASSERT_EQ(host.midi.size(), 2048u);
    EXPECT_EQ(host.midi[0].type, kVstMidiType);
    EXPECT_EQ(host.midi[0].byteSize, static_cast<VstInt32>(sizeof(VstMidiEvent)));
    EXPECT_EQ(static_cast<unsigned char>(host.midi[0].midiData[0]), 0x90);
    // Received events live for one block.
    filter->midiToSend = 0;
    Block(0.5f);
    EXPECT_EQ(filter->lastMidiCount, 0);
}

TEST_F(VSTPlugTest, MIDIOfABlockThatFindsTheFilterBusyReachesItWithTheNextBlock)
{
    Create();
    CNote note;

    // An idle tick or a preparation on another thread holds the processing lock for one block.
    std::promise<void> held, release;
    std::thread holder([&] {
        Tessik::Audio::Plugin::CAudioPluginInternals& internals = plug->GetInternals();
        (void)internals.BeginBlock(true);
        held.set_value();
        release.get_future().wait();
        internals.EndBlock(0);
    });
    ASSERT_EQ(held.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    filter->lastMidiCount = -1;
    EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, &note.list), 1);
    Block(0.5f);
    EXPECT_EQ(filter->lastMidiCount, -1) << "the filter was left alone";
    release.set_value();
    holder.join();

    Block(0.5f);
    EXPECT_EQ(filter->lastMidiCount, 1);
    Block(0.5f);
    EXPECT_EQ(filter->lastMidiCount, 0);
}

TEST_F(VSTPlugTest, MIDISentBeforeAResumeNeverReachesTheFilter)
{
    Create(2, 2, 3, false);
    CNote note;
    for (int suspended = 0; suspended < 2; ++suspended) {
        EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, &note.list), 1);
        Block(0.5f);
        EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, &note.list), 1);
        Dispatch(effMainsChanged, 0, 1);
        filter->lastMidiCount = -1;
        Block(0.5f);
        EXPECT_EQ(filter->lastMidiCount, 0) << (suspended ? "after a suspension" : "before the first resume");
        Dispatch(effMainsChanged, 0, 0);
    }
}

// Hosts change the rate or the block size while the plug-in is resumed, between a block's events and the block
// itself: that block is the next one of the same playback and gets its MIDI. Only a sleep makes it stale.
TEST_F(VSTPlugTest, MIDISentBeforeAChangeMadeWhileResumedReachesTheFilter)
{
    const struct
    {
        const char* change;
        std::function<void()> make;
        int events; // what the filter's next block gets
    } cases[] = {
        {"a rate change", [this] { Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f); }, 1},
        {"a block size change", [this] { Dispatch(effSetBlockSize, 0, 128); }, 1},
        {"the rate it has", [this] { Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f); }, 1},
        {"a suspend and a resume",
         [this] {
             Dispatch(effMainsChanged, 0, 0);
             Dispatch(effMainsChanged, 0, 1);
         },
         0},
    };
    for (const auto& c : cases) {
        Create();
        CNote note;
        Block(0.5f);
        EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, &note.list), 1);
        c.make();
        filter->lastMidiCount = -1;
        Block(0.5f);
        EXPECT_EQ(filter->lastMidiCount, c.events) << c.change;
        Block(0.5f);
        EXPECT_EQ(filter->lastMidiCount, 0) << c.change << ": received events live for one block";
        Dispatch(effClose);
        effect = nullptr;
    }
}

TEST_F(VSTPlugTest, MissingHostChannelsReadAsSilence)
{
    Create();
    VstSpeakerArrangement mono{};
    mono.type = kSpeakerArrMono;
    mono.numChannels = 1;
    VstSpeakerArrangement stereo{};
    stereo.type = kSpeakerArrStereo;
    stereo.numChannels = 2;
    EXPECT_EQ(Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&mono), &stereo), 1);
    // The host now gives one input; the probe still has two and copies them through.
    std::vector<float> input(64, 0.5f);
    std::vector<float> left(64, 7.0f);
    std::vector<float> right(64, 7.0f);
    float* inputs[] = {input.data()};
    float* outputs[] = {left.data(), right.data()};
    effect->processReplacing(effect, inputs, outputs, 64);
    EXPECT_EQ(left[10], 0.5f);
    EXPECT_EQ(right[10], 0.0f);

    VstSpeakerArrangement eight{};
    eight.type = kSpeakerArrUserDefined;
    eight.numChannels = 8;
    EXPECT_EQ(Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&eight), &stereo), 0);
    EXPECT_EQ(Dispatch(effSetSpeakerArrangement, 0, 0, &stereo), 0);
}

// The text a host got from effGetChunk stays readable, unchanged, until its next effGetChunk, whatever it
// calls in between.
TEST_F(VSTPlugTest, ChunkStaysValidUntilTheNextGetChunk)
{
    using Calls = std::function<void(void*, VstInt32)>;
    const std::pair<const char*, Calls> orders[] = {
        {"suspend and resume",
         [this](void*, VstInt32) {
             Dispatch(effMainsChanged, 0, 0);
             Dispatch(effMainsChanged, 0, 1);
         }},
        {"new block size, resume",
         [this](void*, VstInt32) {
             Dispatch(effMainsChanged, 0, 0);
             Dispatch(effSetBlockSize, 0, 128);
             Dispatch(effMainsChanged, 0, 1);
         }},
        {"the chunk set back", [this](void* data, VstInt32 size) { Dispatch(effSetChunk, 0, size, data); }},
        {"parameters and blocks",
         [this](void*, VstInt32) {
             effect->setParameter(effect, 1, 0.25f);
             Block(0.5f);
         }},
    };
    Create();
    for (const auto& [name, calls] : orders) {
        void* data = nullptr;
        const VstInt32 size = static_cast<VstInt32>(Dispatch(effGetChunk, 0, 0, &data));
        ASSERT_GT(size, 1) << name;
        const std::string copy(static_cast<const char*>(data), static_cast<std::size_t>(size));
        calls(data, size);
        EXPECT_EQ(std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)), copy) << name;
    }
}

// Many threads saving at once (a host saving several projects): each text stays readable until its own
// thread's next call, however many other threads asked meanwhile.
TEST_F(VSTPlugTest, ChunksOfManyThreadsStayValidTogether)
{
    Create();
    constexpr int kThreads = 12;
    std::latch saved(kThreads);
    std::vector<std::thread> savers;
    std::atomic<int> intact{0};
    for (int t = 0; t < kThreads; ++t)
        savers.emplace_back([&] {
            void* data = nullptr;
            const VstInt32 size = static_cast<VstInt32>(Dispatch(effGetChunk, 0, 0, &data));
            const std::string copy(static_cast<const char*>(data), static_cast<std::size_t>(size));
            saved.arrive_and_wait(); // every other thread has had its chunk since
            if (size > 1 && std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) == copy)
                ++intact;
        });
    for (std::thread& saver : savers)
        saver.join();
    EXPECT_EQ(intact.load(), kThreads);
}

// A host that announces an absurd block size gets buffers of a sane one; its long blocks are processed in
// slices of the prepared size.
TEST_F(VSTPlugTest, HugeBlockSizeIsBoundedAndLongBlocksAreSliced)
{
    Create();
    Dispatch(effMainsChanged, 0, 0);
    Dispatch(effSetBlockSize, 0, std::numeric_limits<VstInt32>::max());
    Dispatch(effMainsChanged, 0, 1);
    const int limit = Tessik::Audio::Plugin::CAudioPluginInternals::kMaxPreparedBlockSize;
    const int n = 2 * limit + 5;
    Block(0.5f, n);
    EXPECT_GT(filter->largestBlock, 0);
    EXPECT_LE(filter->largestBlock, limit);
    EXPECT_EQ(out[0][static_cast<std::size_t>(n - 1)], 0.5f);
}

// An exception thrown inside the plug-in never reaches the host: the call answers failure.
TEST_F(VSTPlugTest, NoExceptionCrossesAnEntryPoint)
{
    Create();
    filter->throwOnProcess = true;
    EXPECT_NO_THROW(Block(0.5f));
    filter->throwOnProcess = false;
    Dispatch(effMainsChanged, 0, 0);
    filter->throwOnInit = true;
    VstIntPtr answer = 1;
    EXPECT_NO_THROW(answer = Dispatch(effMainsChanged, 0, 1));
    EXPECT_EQ(answer, 0);
    filter->throwOnInit = false;
    Dispatch(effMainsChanged, 0, 1);
    EXPECT_NO_THROW(Block(0.25f));
    EXPECT_EQ(out[0][10], 0.25f);
}

TEST_F(VSTPlugTest, PinProperties)
{
    Create();
    VstPinProperties pin{};
    ASSERT_EQ(Dispatch(effGetInputProperties, 0, 0, &pin), 1);
    EXPECT_EQ(pin.flags & (kVstPinIsActive | kVstPinIsStereo), kVstPinIsActive | kVstPinIsStereo);
    EXPECT_EQ(pin.arrangementType, kSpeakerArrStereo);
    ASSERT_EQ(Dispatch(effGetInputProperties, 1, 0, &pin), 1);
    EXPECT_EQ(pin.flags, kVstPinIsActive);
    EXPECT_EQ(pin.arrangementType, kSpeakerArrStereo);
    EXPECT_STREQ(pin.label, "In");
    EXPECT_EQ(Dispatch(effGetOutputProperties, 2, 0, &pin), 0);
    EXPECT_EQ(Dispatch(effGetOutputProperties, -1, 0, &pin), 0);
    EXPECT_EQ(Dispatch(effGetOutputProperties, 0, 0, nullptr), 0);

    // Hosts whose record ends after shortLabel hand no more room than that: the reserved tail stays theirs.
    VstPinProperties marked{};
    std::memset(marked.future, 0x5A, sizeof(marked.future));
    ASSERT_EQ(Dispatch(effGetOutputProperties, 0, 0, &marked), 1);
    for (const char byte : marked.future)
        ASSERT_EQ(byte, 0x5A);
}

TEST_F(VSTPlugTest, OutputValuesFollowTheFilterWithoutAutomation)
{
    Create();
    filter->peak = 40.0;
    // The output synchronisation publishes at 50 per second: 48000 / 50 samples.
    for (int i = 0; i < 20; ++i)
        Block(0.5f);
    EXPECT_NEAR(effect->getParameter(effect, 3), 0.4f, 1e-6);
    EXPECT_EQ(Text(effGetParamDisplay, 3).rfind("40", 0), 0u);
    EXPECT_TRUE(host.automation.empty());
}

// A due publication that the filter has nothing new for is skipped; a preparation still hands every output
// over, whatever the filter says, so that a host never keeps a value from before it.
TEST_F(VSTPlugTest, APreparationHandsTheOutputsOverWhenTheFilterHasNothingNew)
{
    Create();
    filter->peak = 40.0;
    for (int i = 0; i < 20; ++i)
        Block(0.5f);
    ASSERT_NEAR(effect->getParameter(effect, 3), 0.4f, 1e-6);

    filter->outputsPending = false;
    filter->peak = 50.0;
    for (int i = 0; i < 20; ++i)
        Block(0.5f);
    EXPECT_NEAR(effect->getParameter(effect, 3), 0.4f, 1e-6);

    Dispatch(effMainsChanged, 0, 0);
    Dispatch(effMainsChanged, 0, 1);
    Block(0.5f);
    EXPECT_NEAR(effect->getParameter(effect, 3), 0.5f, 1e-6);
}

// Hosts send these from their audio thread: there the plug-in must leave the thread's message queue alone,
// while the user-interface thread's calls still pump it.
TEST_F(VSTPlugTest, AudioThreadCallsNeverPumpTheMessageQueue)
{
    Create();
    using namespace Tessik;
    auto waiting = [] {
        Win::MSG message;
        return Win::PeekMessageW(&message, nullptr, Win::WM_USER, Win::WM_USER, Win::PM_NOREMOVE) != 0;
    };
    std::thread audio([&] {
        ASSERT_TRUE(Win::PostMessageW(nullptr, Win::WM_USER, 0, 0));
        const VstInt32 opcodes[] = {effSetBypass,      effStartProcess, effGetTailSize, effStopProcess,
                                    effVendorSpecific, effGetProgram,   effCanDo};
        for (VstInt32 opcode : opcodes) {
            char text[64] = "bypass";
            Dispatch(opcode, 0, 0, text);
            EXPECT_TRUE(waiting()) << "opcode " << opcode << " pumped the audio thread's queue";
        }
        Dispatch(effEditIdle);
        EXPECT_FALSE(waiting()) << "the editor's idle pumps the calling thread";
    });
    audio.join();
}

TEST_F(VSTPlugTest, AutomatedOutputsReachTheHostOnTheCreatingThread)
{
    Create();
    plug->GetInternals().GetMIDIMapping().GetController().GetOutputCCSettings().Get(0).SetAutomationEnabled(true);
    filter->peak = 40.0;
    // Blocks on another thread, as a host's audio thread runs them.
    std::thread audio([&] {
        for (int i = 0; i < 20; ++i)
            Block(0.5f);
    });
    audio.join();
    EXPECT_TRUE(host.automation.empty());
    // The plug-in's timer hands the queued notifications to the creating thread: run here, or on the plug-in's
    // own loop, which the notifications wake and which may be handing them on still.
    plug->OnTimer();
    const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    do
        Dispatch(effEditIdle);
    while (host.automation.empty() && std::chrono::steady_clock::now() < bound);
    EXPECT_EQ(host.counts[audioMasterBeginEdit], 1);
    ASSERT_FALSE(host.automation.empty());
    EXPECT_EQ(host.automation.back().first, 3);
    EXPECT_NEAR(host.automation.back().second, 0.4f, 1e-6);
    Dispatch(effMainsChanged, 0, 0); // suspending ends the gesture
    EXPECT_EQ(host.counts[audioMasterEndEdit], 1);
}

// The audio thread keeps each output's switches between blocks: a switch changed between two blocks must still
// apply from the next publication on, off to on and back.
TEST_F(VSTPlugTest, AnOutputsAutomationSwitchAppliesFromTheNextPublication)
{
    Create();
    auto& record = plug->GetInternals().GetMIDIMapping().GetController().GetOutputCCSettings().Get(0);
    auto run = [&](double peak) {
        filter->peak = peak;
        std::thread audio([&] {
            for (int i = 0; i < 20; ++i)
                Block(0.5f);
        });
        audio.join();
        HandOnHostNotifications();
    };
    run(40.0);
    EXPECT_TRUE(host.automation.empty());
    EXPECT_NEAR(effect->getParameter(effect, 3), 0.4f, 1e-6);

    record.SetAutomationEnabled(true);
    run(50.0);
    ASSERT_FALSE(host.automation.empty());
    EXPECT_EQ(host.automation.back().first, 3);
    EXPECT_NEAR(host.automation.back().second, 0.5f, 1e-6);

    record.SetAutomationEnabled(false);
    const std::size_t automated = host.automation.size();
    run(60.0);
    EXPECT_EQ(host.automation.size(), automated);
    EXPECT_NEAR(effect->getParameter(effect, 3), 0.6f, 1e-6);
}

} // namespace
} // namespace TessikExt::VSTPlugin::Testing
