// The plug-in internals between a host adapter and a filter: the "Bypass" parameter, the hand-over of host
// values (all at first, then changes, nothing while the lock is busy, ramped by slope limits), the
// preparation, the idle path that takes over when no audio comes, and the process-wide shares.
#include "plugin/InternalsFixture.h"
#include "plugin/ProbeFilter.h"

#include "core/MTEventProvider.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/MetadataItems.h"
#include "datamodel/StringInfo.h"
#include "datamodel/proxies/MTCaptureObjects.h"
#include "datamodel/proxies/SharedMetadata.h"
#include "plugin/AudioPluginInternals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Tessik;
using namespace Tessik::Audio::Plugin;
namespace DSP = Tessik::Audio::DSP;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CParamInfo;
using TessikExt::VSTPlugin::Testing::CProbeFilter;

using CHostParams = CoreUtilities::TDynamicCollection<CCaptureParam, DataModel::Objects::TICaptureParam, IHostParams,
                                                      Core::TNCDynamicVector<CCaptureParam>>;

// Opens what the tests look at.
class CTestInternals : public CAudioPluginInternalsBase
{
public:
    using CAudioPluginInternalsBase::CAudioPluginInternalsBase;
    using CAudioPluginInternalsBase::m_handOver;
    using CMessageLoopHandle = CPluginTimers::CMessageLoopHandle;
};

struct CCountingCommand : public Core::ICommand, public Core::INotify
{
    void Execute() override { ++count; }
    void Notify() override { ++count; }
    int count = 0;
};

class AudioPluginInternalsTest : public ::testing::Test
{
protected:
    // As the host adapter does: the internals shut down while its parameters still exist.
    void TearDown() override
    {
        if (internals)
            internals->Shutdown();
    }
    void Create(CProbeFilter* probe = new CProbeFilter(), const char* format = "VST")
    {
        filter = probe;
        CAudioPluginFactoryInfo record;
        record.filter = filter;
        internals = std::make_unique<CTestInternals>(record, nullptr, format);
        // The tests run the timers' work themselves.
        internals->GetTimerWork().Stop();
        const DSP::IConstParamsInfo& infos = internals->GetDescription().GetInputParamsInfo();
        params = std::make_unique<CHostParams>(infos.GetCount());
        for (int k = 0; k < infos.GetCount(); ++k) {
            params->GetElement(k).GetWritableInfo().CopyFrom(infos.Get(k));
            params->GetElement(k).SetValue(infos.Get(k).GetDefault());
        }
        internals->ConnectHostAdapter(params.get(), nullptr, nullptr, &outputsUpdated);
    }
    void Prepare(double rate = 48000.0, int block = 64)
    {
        CProcessSetup setup;
        setup.maxBlockSize = block;
        internals->Init(rate, setup);
    }
    // The block steps of the internals around a filter that sees the handed-over values.
    DSP::CFilterPropertiesVariations* Block(int n = 64)
    {
        EXPECT_TRUE(internals->BeginBlock());
        DSP::CFilterPropertiesVariations* pending = internals->HandOverInputValues(n);
        dirty.assign(2, false);
        if (pending != nullptr) {
            // A block applied at once carries its values in the start set, a ramped one in the end set.
            for (const DSP::IConstFilterProperties* values : {pending->GetStartValues(), pending->GetEndValues()}) {
                if (values == nullptr)
                    continue;
                for (int i = 0; i < 2; ++i)
                    dirty[i] = dirty[i] || values->GetDirty(DSP::kParamsKind).Get(i).IsDirty();
                filter->ApplyInputValues(*values);
            }
        }
        internals->AfterProcess(n);
        if (pending != nullptr)
            internals->GetHandOver().Commit();
        internals->EndBlock(n);
        return pending;
    }
    CCaptureParam& Param(int k) { return params->GetElement(k); }

    CProbeFilter* filter = nullptr;
    std::unique_ptr<CTestInternals> internals;
    std::unique_ptr<CHostParams> params;
    CCountingCommand outputsUpdated;
    // Which filter parameters the last block flagged as changed.
    std::vector<bool> dirty;
};

TEST_F(AudioPluginInternalsTest, BypassComesFirstAndIsLockedAgainstPresets)
{
    Create();
    const DSP::IConstParamsInfo& infos = internals->GetDescription().GetInputParamsInfo();
    ASSERT_EQ(infos.GetCount(), 3);
    const DataModel::Objects::IConstParamInfo& bypass = infos.Get(0);
    EXPECT_STREQ(bypass.GetName(), "Bypass");
    EXPECT_STREQ(infos.Get(1).GetName(), "Level");
    char* text = nullptr;
    bypass.GetValueToText()->ValueToText(0.0, text);
    EXPECT_STREQ(text, "Off");
    delete[] text;
    bypass.GetValueToText()->ValueToText(1.0, text);
    EXPECT_STREQ(text, "On");
    delete[] text;
    double locked = 0.0;
    EXPECT_TRUE(DataModel::ReadMetadataNumber(bypass.GetMetadata(), "locked", locked));
    EXPECT_EQ(locked, 1.0);

    Param(0).SetValue(1.0);
    Param(1).SetValue(9.0);
    internals->GetState().ResetInputsToDefaults();
    EXPECT_EQ(Param(0).GetValue(), 1.0);
    EXPECT_EQ(Param(1).GetValue(), 5.0);
}

TEST_F(AudioPluginInternalsTest, FormatNameIsCutAt256Characters)
{
    const std::string longName(300, 'h');
    Create(new CProbeFilter(), longName.c_str());
    EXPECT_EQ(std::string(internals->GetDescription().GetFormatName()), std::string(256, 'h'));
    internals.reset();
    Create(new CProbeFilter(), nullptr);
    EXPECT_STREQ(internals->GetDescription().GetFormatName(), "");
}

TEST_F(AudioPluginInternalsTest, FirstHandOverCarriesEverythingThenOnlyChanges)
{
    Create();
    Prepare();
    // The preparation applied every value directly.
    EXPECT_EQ(filter->level.load(), 5.0);
    EXPECT_EQ(filter->mode.load(), 1.0);
    EXPECT_EQ(Block(), nullptr);
    Param(1).SetValue(7.0);
    DSP::CFilterPropertiesVariations* pending = Block();
    ASSERT_NE(pending, nullptr);
    EXPECT_TRUE(dirty[0]);
    EXPECT_FALSE(dirty[1]);
    EXPECT_EQ(filter->level.load(), 7.0);
    // "Bypass" never reaches the filter.
    Param(0).SetValue(1.0);
    EXPECT_EQ(Block(), nullptr);
}

TEST_F(AudioPluginInternalsTest, BusyHandOverLockKeepsTheOldValuesForTheBlock)
{
    Create();
    Prepare();
    Block();
    Param(1).SetValue(2.0);
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        internals->m_handOver.GetLock().Lock();
        held = true;
        while (!release)
            std::this_thread::yield();
        internals->m_handOver.GetLock().Unlock();
    });
    while (!held)
        std::this_thread::yield();
    EXPECT_EQ(Block(), nullptr);
    EXPECT_EQ(filter->level.load(), 5.0);
    release = true;
    holder.join();
    EXPECT_NE(Block(), nullptr);
    EXPECT_EQ(filter->level.load(), 2.0);
}

TEST_F(AudioPluginInternalsTest, SlopeLimitsRampChangesAfterTheFirstBlock)
{
    auto* probe = new CProbeFilter();
    {
        // "max_slope" in units per second: 48 per second is 0.001 per sample at 48 kHz.
        DataModel::Objects::CMTSharedMetadata metadata;
        metadata.AddParam("max_slope", CParamInfo(2, 0.0, 1000.0, 48.0, "max_slope"))->SetValue(48.0);
        probe->SetLevelMetadata(metadata);
    }
    Create(probe);
    Prepare(48000.0, 64);
    // Before any block the change is applied at once.
    Param(1).SetValue(6.0);
    Block(64);
    EXPECT_EQ(filter->level.load(), 6.0);
    Param(1).SetValue(7.0);
    Block(64);
    EXPECT_NEAR(filter->level.load(), 6.064, 1e-9);
    // A parameter without limits jumps.
    Param(2).SetValue(3.0);
    Block(64);
    EXPECT_EQ(filter->mode.load(), 3.0);
}

TEST_F(AudioPluginInternalsTest, PreparationComputesTheGestureLength)
{
    Create();
    Prepare(48000.0, 256);
    EXPECT_EQ(internals->GetMIDIMapping().GetGestureLength(), 24256);
    EXPECT_TRUE(internals->IsInitialised());
    EXPECT_EQ(internals->GetAudioSettings().connectedInputs.GetValue(), 2);
}

TEST_F(AudioPluginInternalsTest, EachPreparationCompletesTheFilterOnceBetweenHandOverAndOutputs)
{
    Create();
    Prepare();
    EXPECT_EQ(filter->completedInits, 1);
    // The values were handed over first; the outputs were updated afterwards.
    EXPECT_EQ(filter->levelAtCompleteInit, 5.0);
    EXPECT_EQ(filter->outputsUpdatedBeforeCompleteInit, filter->outputUpdates - 1);
    Prepare();
    EXPECT_EQ(filter->completedInits, 2);
}

// Milliseconds moved on by hand.
class CManualClock : public System::IPerformanceCounter
{
public:
    std::int64_t GetCount() const override { return now.load(); }
    int GetFrequency(std::int64_t* frequency) const override
    {
        *frequency = 1000;
        return 1;
    }
    std::atomic<std::int64_t> now{0};
};

TEST_F(AudioPluginInternalsTest, IdleTimerTakesOverAfterOneAndAHalfSecondsWithoutAudio)
{
    CManualClock clock;
    Create();
    internals->GetTimerWork().SetIdleClock(&clock);
    Prepare(48000.0, 64);
    clock.now += 10;
    Block();
    const int before = outputsUpdated.count;
    // A tick every 50 ms from the block on: the one 1.5 s after it stops "running" and does the idle work.
    for (int tick = 0; tick < CPluginTimerWork::kIdleTicksBeforeTakeOver; ++tick) {
        internals->GetTimerWork().OnIdleTimer();
        clock.now += CPluginTimerWork::kIdleTickMs;
    }
    EXPECT_EQ(outputsUpdated.count, before);
    clock.now -= 1;
    internals->GetTimerWork().OnIdleTimer();
    EXPECT_EQ(outputsUpdated.count, before);
    clock.now += 1;
    internals->GetTimerWork().OnIdleTimer();
    const int taken = outputsUpdated.count;
    EXPECT_EQ(taken, before + 1);
    // From now on every tick advances 50 ms of output time, past the 20 ms refresh period.
    internals->GetTimerWork().OnIdleTimer();
    internals->GetTimerWork().OnIdleTimer();
    EXPECT_EQ(outputsUpdated.count, taken + 2);
    // Audio again: the next tick only notices it, and the take-over counts from the new block.
    Block();
    internals->GetTimerWork().OnIdleTimer();
    EXPECT_EQ(outputsUpdated.count, taken + 2);
    clock.now += 1499;
    internals->GetTimerWork().OnIdleTimer();
    EXPECT_EQ(outputsUpdated.count, taken + 2);
    internals->GetTimerWork().SetIdleClock(nullptr);
}

TEST_F(AudioPluginInternalsTest, DisplayNameChangesAreAnnouncedOnce)
{
    auto* probe = new CProbeFilter();
    {
        DataModel::Objects::CMTSharedMetadata metadata;
        metadata.AddString("display_name", DataModel::Objects::CStringInfo("display_name", nullptr, "Gain"));
        probe->SetLevelMetadata(metadata);
    }
    Create(probe);
    EXPECT_FALSE(internals->GetDisplayNames().ConsumeChanged());
    // The description the internals see holds its own copy of the metadata.
    const Runtime::IClonableNamedObjectsFactory* metadata =
        internals->GetDescription().GetInputParamsInfo().Get(1).GetMetadata();
    const char* const id = Runtime::TypeIdOf<DataModel::Objects::TICaptureString>;
    auto* name = static_cast<DataModel::Objects::TICaptureString*>(metadata->CreateObject("display_name", id, 0));
    ASSERT_NE(name, nullptr);
    name->SetValue("Drive");
    name->SetValue("Drive 2");
    metadata->ReleaseObject(name, id);
    EXPECT_TRUE(internals->GetDisplayNames().ConsumeChanged());
    EXPECT_FALSE(internals->GetDisplayNames().ConsumeChanged());
}

TEST_F(AudioPluginInternalsTest, StringsWrittenElsewhereReachTheFilterAndRetireSafely)
{
    Create(new CProbeFilter(2, 2, 3, 1));
    Prepare();
    Block();
    CCountingCommand changed;
    internals->GetEditorLink().GetChangedEvent().AddListener(&changed);
    auto& text = internals->GetHandOver().GetStrings().GetFactory(0);
    text.SetValue("first");
    EXPECT_EQ(changed.count, 1);
    internals->GetEditorLink().GetChangedEvent().RemoveListener(&changed);
    text.SetValue("second");
    // The value set still holds the first hand-over's item, so nothing is freed yet.
    internals->GetTimerWork().OnGCTimer();
    EXPECT_GE(text.GetRetiredCount(), 1);
    Block();
    EXPECT_EQ(filter->lastString, "second");
    EXPECT_EQ(Block(), nullptr);
    text.SetValue("third");
    Block();
    Block();
    // Only the filter's value set refers to "third" now; the others go.
    internals->GetTimerWork().OnGCTimer();
    EXPECT_EQ(text.GetRetiredCount(), 0);
    EXPECT_EQ(filter->lastString, "third");
}

TEST_F(AudioPluginInternalsTest, InstancesShareOneMessageLoopThread)
{
    const int before = CTestInternals::CMessageLoopHandle::GetCount();
    Create();
    CAudioPluginFactoryInfo record;
    record.filter = new CProbeFilter();
    auto second = std::make_unique<CTestInternals>(record, nullptr, "VST");
    EXPECT_EQ(CTestInternals::CMessageLoopHandle::GetCount(), before + 2);
    EXPECT_EQ(second->GetTimerWork().GetTimerProvider(), internals->GetTimerWork().GetTimerProvider());
    second->Shutdown();
    second.reset(); // a second shutdown does nothing
    EXPECT_EQ(CTestInternals::CMessageLoopHandle::GetCount(), before + 1);
}

// The process-wide settings outlive every instance: one that failed to be built leaves nothing behind there.
TEST_F(AudioPluginInternalsTest, AThrowWhileBuildingLeavesNoListenerOnTheSettings)
{
    StateTesting::CTestStaticSettings settings("", "");
    auto& changed =
        dynamic_cast<System::CMTEventProvider&>(settings.GetDefaultSettings().GetOutputRefreshRateChangedEvent());
    auto* probe = new CProbeFilter();
    probe->throwWhileBuilt = true;
    CAudioPluginFactoryInfo record;
    record.filter = probe;
    EXPECT_THROW(CTestInternals(record, &settings, "VST"), std::bad_alloc);
    EXPECT_FALSE(changed.HasListeners());
    settings.GetDefaultSettings().SetOutputRefreshRate(25.0);

    // A built instance follows the rate, and stops listening when it goes.
    record.filter = new CProbeFilter();
    {
        CTestInternals built(record, &settings, "VST");
        EXPECT_TRUE(changed.HasListeners());
        built.Shutdown();
    }
    EXPECT_FALSE(changed.HasListeners());
}

} // namespace
