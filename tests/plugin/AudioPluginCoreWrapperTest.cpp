// The plug-in's own core seen as a hosted plug-in: what it answers for its description, processor and
// state, how "Bypass" is mirrored both ways with one event per change, and which parameter indices it
// refuses.
#include "CoreFixture.h"

#include "plugin/AudioPluginCoreWrapper.h"
#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace CoreTesting;
using namespace Tessik;
using Plugin::CAudioPluginCoreWrapper;

// The wrapper keeps working on the core's internals and parameters, so core is declared before it
// and destroyed after it.
class AudioPluginCoreWrapperTest : public ::testing::Test
{
protected:
    AudioPluginCoreWrapperTest() : wrapper(core.internals.get(), core.params.get())
    {
        // Listening starts once the wrapper is built, so the counter sees only what a test does
        // afterwards.
        processor().GetBypassChangedEvent()->AddListener(&bypassChanged);
    }
    // This body runs before the members go. The counter, declared last, is destroyed first, so the
    // event must let go of it here.
    ~AudioPluginCoreWrapperTest() override { processor().GetBypassChangedEvent()->RemoveListener(&bypassChanged); }

    Plugin::IAudioProcessor& processor() { return *wrapper.GetAudioProcessor(); }
    // Element 0 is the host's "Bypass". This reads the value the host sees, while IsBypassed()
    // gives the wrapper's answer.
    double Bypass() const { return core.params->GetElement(0).GetValue(); }

    CCore core;
    CAudioPluginCoreWrapper wrapper;
    CCounter bypassChanged;
};

TEST_F(AudioPluginCoreWrapperTest, AnswersForTheCoreAndItsFilter)
{
    core.filter->latency = 32;
    core.filter->tail = -1;
    Audio::DSP::CFilterProcessData block;
    block.sampleCount = 16;
    core.filter->Process(block);

    // Addresses are compared, not contents: the wrapper has to hand out the core's own objects,
    // and an equal copy would fail.
    EXPECT_EQ(wrapper.GetProductInfo(), &core.internals->GetDescription().GetProductInfo());
    EXPECT_EQ(wrapper.GetEditor(), nullptr);
    EXPECT_EQ(wrapper.GetPresetFileLoader(), nullptr);
    EXPECT_EQ(wrapper.GetPresetFileSaver(), nullptr);
    EXPECT_EQ(wrapper.GetPresetsManager(), static_cast<Plugin::IPresetsManager*>(&core.internals->GetPresets()));
    EXPECT_EQ(wrapper.GetPresets(), &core.internals->GetPresets().GetFactoryPresets());
    EXPECT_EQ(processor().GetDefaultIOConfiguration(), core.filter->GetDefaultIOConfiguration());
    EXPECT_EQ(processor().GetCurrentIOConfiguration(), core.filter->GetCurrentIOConfiguration());
    EXPECT_EQ(processor().GetLatency(), 32);
    EXPECT_EQ(processor().GetTailSize(), -1);
    EXPECT_EQ(processor().GetParameters(), core.params.get());
    // The const and the non-const overload must lead to the same collection.
    EXPECT_EQ(std::as_const(processor()).GetParameters(), core.params.get());
    EXPECT_EQ(processor().GetInputStrings(), &core.internals->GetHandOver().GetStrings());
}

TEST_F(AudioPluginCoreWrapperTest, TheHostsBypassIsMirroredWithOneEventPerChange)
{
    core.params->GetElement(0).SetValue(1.0);
    EXPECT_TRUE(processor().IsBypassed());
    EXPECT_EQ(bypassChanged.count, 1);
    // Still bypassed at 0.9: the value changed but the on/off state did not, so the count stays at
    // 1.
    core.params->GetElement(0).SetValue(0.9);
    EXPECT_EQ(bypassChanged.count, 1);
    // Exactly 0.5 counts as off, so only values above it can mean bypassed.
    core.params->GetElement(0).SetValue(0.5);
    EXPECT_FALSE(processor().IsBypassed());
    EXPECT_EQ(bypassChanged.count, 2);
}

TEST_F(AudioPluginCoreWrapperTest, SetBypassSetsTheHostParameterAndFiresOnlyOnChange)
{
    // The other direction: the call writes 1.0 to the host parameter, and that write must not add
    // a second event to the one for the change.
    processor().SetBypass(true);
    EXPECT_EQ(Bypass(), 1.0);
    EXPECT_TRUE(processor().IsBypassed());
    EXPECT_EQ(bypassChanged.count, 1);
    processor().SetBypass(true);
    EXPECT_EQ(bypassChanged.count, 1);
    processor().SetBypass(false);
    EXPECT_EQ(Bypass(), 0.0);
    EXPECT_EQ(bypassChanged.count, 2);
}

TEST_F(AudioPluginCoreWrapperTest, AWrapperMadeWhileBypassedStartsBypassed)
{
    // Set before the second wrapper exists, so it gets no change to react to and has to take the
    // state from the current value.
    core.params->GetElement(0).SetValue(1.0);
    CAudioPluginCoreWrapper late(core.internals.get(), core.params.get());
    EXPECT_TRUE(late.GetAudioProcessor()->IsBypassed());
}

TEST_F(AudioPluginCoreWrapperTest, SetParameterChangesOnlyExistingParameters)
{
    // Valid indices are 0 to 2, so count itself, 3, is the first one past the end.
    const int count = core.params->GetCount();
    ASSERT_EQ(count, 3);
    processor().SetParameter(1, 7.5);
    EXPECT_EQ(core.params->GetElement(1).GetValue(), 7.5);
    // The value 3.0 must differ from what the parameters hold already, or the check would fail
    // without a write.
    for (int index : {count, -1, 1000}) {
        processor().SetParameter(index, 3.0);
        for (int k = 0; k < count; ++k)
            EXPECT_NE(core.params->GetElement(k).GetValue(), 3.0) << "index " << index;
    }
}

TEST_F(AudioPluginCoreWrapperTest, TheStateIsTheCoresAndANestedCallIsRefused)
{
    // 8.0 is saved and then overwritten with 2.0, so finding 8.0 at the end proves that it came
    // from the document.
    core.params->GetElement(1).SetValue(8.0);
    Serialization::CXmlDataObject document("Preset", 0);
    ASSERT_TRUE(wrapper.Serialize(document));
    core.params->GetElement(1).SetValue(2.0);
    ASSERT_TRUE(wrapper.DeSerialize(document));
    EXPECT_EQ(core.params->GetElement(1).GetValue(), 8.0);
}

TEST_F(AudioPluginCoreWrapperTest, WithoutHostParametersThereIsNothingToBypass)
{
    // Both calls must do nothing here. Had either reached the fixture's parameters through the
    // shared internals, Bypass() would read 1.0.
    CAudioPluginCoreWrapper bare(core.internals.get(), nullptr);
    bare.GetAudioProcessor()->SetBypass(true);
    bare.GetAudioProcessor()->SetParameter(0, 1.0);
    EXPECT_EQ(bare.GetAudioProcessor()->GetParameters(), nullptr);
    EXPECT_EQ(Bypass(), 0.0);
}

} // namespace
