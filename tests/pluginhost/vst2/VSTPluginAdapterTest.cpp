/*
 * Runs the plug-in adapter, its parameters and the host callback against a fake effect that
 * records the opcodes it receives, so no real module is needed. Calls go both ways: the adapter
 * drives the fake through the effect structure, and the tests play the plug-in by calling
 * VSTHostCallback with that same structure. The adapter's address, kept in the effect's resvd1
 * field, ties the two together while the adapter lives. The fake must therefore be created before
 * its adapter and outlive it, because closing the adapter still calls into the effect.
 */
#include "pluginhost/vst2/VSTPluginAdapter.h"

#include "dsp/AudioStream.h"
#include "dsp/MIDIEvent.h"
#include "serialization/MemDataObject.h"
#include "tests/pluginhost/vst2/FakeEffect.h"

#include <gtest/gtest.h>

#include <memory>

namespace Tessik::Tests {
namespace {

using Audio::VSTHost::CVSTPluginAdapter;
using Audio::VSTHost::VSTHostCallback;
namespace VST = Audio::VSTHost;

// The adapter keeps working on the fake's own effect structure, not on a copy, so fake has to
// outlive the result. "FileName" is the name it falls back to when the effect reports none.
std::unique_ptr<CVSTPluginAdapter> Adapt(CFakeEffect& fake)
{
    return std::make_unique<CVSTPluginAdapter>(&fake.effect, nullptr, "FileName");
}

TEST(VSTHostCallback, AnswersTheHostIdentityAndTheNotReadyDefaults)
{
    // One question to the host: text travels in the callback's pointer argument, and expected is
    // the returned number.
    struct Case
    {
        VST2::VstInt32 opcode;
        const char* text;
        VST2::VstIntPtr expected;
    };
    // These are asked with a null effect, so no adapter can answer and the fixed defaults come
    // back. An ability the host does not offer, a null ability text and the plain opcode 47 get 0.
    const Case cases[] = {
        {VST2::audioMasterVersion, nullptr, 2400},
        {VST2::audioMasterCurrentId, nullptr, 0},
        {VST2::audioMasterGetTime, nullptr, 0},
        {VST2::audioMasterGetSampleRate, nullptr, 44100},
        {VST2::audioMasterGetBlockSize, nullptr, 512},
        {VST2::audioMasterGetCurrentProcessLevel, nullptr, 0},
        {VST2::audioMasterGetVendorVersion, nullptr, 1000},
        {VST2::audioMasterGetLanguage, nullptr, 1},
        {VST2::audioMasterSizeWindow, nullptr, 1},
        {VST2::audioMasterIOChanged, nullptr, 0},
        {VST2::audioMasterCanDo, "sizeWindow", 1},
        {VST2::audioMasterCanDo, "sendVstTimeInfo", 1},
        {VST2::audioMasterCanDo, "shellCategory", 1},
        {VST2::audioMasterCanDo, "SendVstEvents", 0},
        {VST2::audioMasterCanDo, "offline", 0},
        {VST2::audioMasterCanDo, nullptr, 0},
        {47, nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VSTHostCallback(nullptr, c.opcode, 0, 0, const_cast<char*>(c.text), 0.0f), c.expected)
            << c.opcode << " " << (c.text != nullptr ? c.text : "");

    char vendor[64] = {};
    char product[64] = {};
    VSTHostCallback(nullptr, VST2::audioMasterGetVendorString, 0, 0, vendor, 0.0f);
    VSTHostCallback(nullptr, VST2::audioMasterGetProductString, 0, 0, product, 0.0f);
    EXPECT_STREQ(vendor, "Ostrel Audio");
    EXPECT_STREQ(product, "Ostrel's VST Host");
}

TEST(VSTPluginAdapter, OpensBeforeItIsReadyThenReadsNamesAndPrograms)
{
    CFakeEffect fake(2, 3);
    // The hook runs while the plug-in is being opened, inside the adapter's construction. Plug-ins
    // may call the host this early, and must get the default 44100 instead of reaching a
    // half-built adapter.
    fake.onOpen = [](CFakeEffect& self) {
        self.sampleRateDuringOpen = VSTHostCallback(&self.effect, VST2::audioMasterGetSampleRate, 0, 0, nullptr, 0.0f);
    };
    auto adapter = Adapt(fake);
    EXPECT_EQ(fake.sampleRateDuringOpen, 44100);
    EXPECT_EQ(fake.calls.front().opcode, VST2::effOpen);
    const auto opcodes = fake.Opcodes();
    // Gives the position of the first call with this opcode. An opcode that was never sent gives
    // the size of the list, so a missing left-hand call makes EXPECT_LT fail.
    const auto at = [&](VST2::VstInt32 op) { return std::find(opcodes.begin(), opcodes.end(), op) - opcodes.begin(); };
    EXPECT_LT(at(VST2::effGetParamName), at(VST2::effGetInputProperties));
    EXPECT_LT(at(VST2::effCanDo), at(VST2::effGetEffectName));
    EXPECT_STREQ(adapter->GetProductInfo()->GetName(), "Fake Effect");
    EXPECT_STREQ(adapter->GetProductInfo()->GetMaker(), "Maker");
    EXPECT_EQ(adapter->GetProductInfo()->GetCategory(), 0);
    EXPECT_EQ(adapter->GetEditor(), nullptr);
    ASSERT_EQ(adapter->GetPresets()->GetCount(), 3);
    EXPECT_STREQ(adapter->GetPresets()->Get(2).GetName(), "Program 2");
    EXPECT_EQ(adapter->GetPresetsManager(), nullptr);
    EXPECT_EQ(adapter->GetAudioProcessor()->GetInputStrings(), nullptr);
    // The callback receives just the effect, and this field is what leads from there back to the
    // adapter.
    EXPECT_EQ(reinterpret_cast<CVSTPluginAdapter*>(fake.effect.resvd1), adapter.get());
}

TEST(VSTPluginAdapter, NamesFallBackToTheFileAndSynthsAreSynths)
{
    CFakeEffect fake;
    fake.name = "";
    fake.category = VST2::kPlugCategAnalysis;
    // The synth flag decides over the category: the effect calls itself an analyser, yet category
    // 1 is reported, where the plain fake of the previous test gives 0.
    fake.effect.flags = VST2::effFlagsIsSynth;
    auto adapter = Adapt(fake);
    EXPECT_STREQ(adapter->GetProductInfo()->GetName(), "FileName");
    EXPECT_EQ(adapter->GetProductInfo()->GetCategory(), 1);
}

TEST(VSTPluginAdapter, ClosingStopsProcessingFirstAndDetachesTheAdapter)
{
    CFakeEffect fake;
    {
        auto adapter = Adapt(fake);
        adapter->GetAudioProcessor()->Init(48000.0, Audio::DSP::CFilterInitSetup{});
        // Forgets the calls made by opening and Init, so the list below holds just what closing
        // sends.
        fake.calls.clear();
    }
    // Processing is switched off, with value 0, before effClose; a plug-in should not be closed
    // while it is running. The cleared resvd1 keeps a late callback from following a pointer to a
    // destroyed adapter.
    ASSERT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(fake.calls[0].opcode, VST2::effMainsChanged);
    EXPECT_EQ(fake.calls[0].value, 0);
    EXPECT_EQ(fake.calls[1].opcode, VST2::effClose);
    EXPECT_EQ(fake.effect.resvd1, 0);
}

TEST(VSTPluginAdapter, StateRoundTripsParametersAndProgram)
{
    CFakeEffect fake(4, 3);
    auto adapter = Adapt(fake);
    fake.params = {0.1f, 0.2f, 0.3f, 0.4f};
    fake.program = 2;
    Serialization::CMemDataObject state;
    ASSERT_TRUE(adapter->Serialize(state));

    // Overwrites what was saved, so 0.1 and 0.3 can come back only from the state. With p3
    // removed, the last parameter must end at 0.0, neither the saved 0.4 nor the 0.9 it holds now.
    fake.params = {0.9f, 0.9f, 0.9f, 0.9f};
    fake.program = 0;
    state.RemoveValue("p3");
    ASSERT_TRUE(adapter->DeSerialize(state));
    EXPECT_FLOAT_EQ(fake.params[0], 0.1f);
    EXPECT_FLOAT_EQ(fake.params[2], 0.3f);
    // A missing parameter of a full state goes to its default.
    EXPECT_FLOAT_EQ(fake.params[3], 0.0f);
    EXPECT_EQ(fake.program, 2);
}

TEST(VSTPluginAdapter, StateOfChunkPluginsAndOtherPlugins)
{
    CFakeEffect fake;
    fake.effect.flags = VST2::effFlagsProgramChunks;
    fake.chunk = {1, 2, 3, 4, 5};
    auto adapter = Adapt(fake);
    Serialization::CMemDataObject state;
    ASSERT_TRUE(adapter->Serialize(state));
    ASSERT_TRUE(adapter->DeSerialize(state));
    EXPECT_EQ(fake.setChunk, fake.chunk);
    // Index 0 marks the chunk as one for the whole bank; the older state below arrives with index
    // 1, a single program.
    EXPECT_EQ(fake.setChunkIndex, 0);

    // Without a version the state is of the first kind: its chunk is a program chunk.
    state.RemoveValue("version");
    fake.programNames[0] = "kept";
    ASSERT_TRUE(adapter->DeSerialize(state));
    EXPECT_EQ(fake.setChunkIndex, 1);
    EXPECT_EQ(fake.programNames[0], "kept");

    // A state with another plug-in's id is refused and its chunk never reaches the effect, but the
    // bypass setting is still taken over.
    state.WriteInt("uniqueID", 1234);
    state.WriteBool("bypassed", true);
    fake.setChunk.clear();
    EXPECT_FALSE(adapter->DeSerialize(state));
    EXPECT_TRUE(fake.setChunk.empty());
    EXPECT_TRUE(adapter->GetAudioProcessor()->IsBypassed());
}

TEST(VSTHostParams, ValuesEchoThroughTheHostCallback)
{
    CFakeEffect fake(2);
    fake.params[0] = 0.5f;
    auto adapter = Adapt(fake);
    auto& param = adapter->GetAudioProcessor()->GetParameters()->Get(0);
    int changes = 0;
    int begins = 0;
    struct Counter : Core::INotify
    {
        int& n;
        explicit Counter(int& count) : n(count) {}
        void Notify() override { ++n; }
    } changed(changes), begun(begins);
    param.GetValueChangedEvent().AddListener(changed);
    param.GetBeginCaptureEvent().AddListener(begun);

    // Setting the value it already has neither calls the plug-in nor tells the listeners.
    param.SetValue(0.5);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(fake.setParameterIndexes.empty());
    param.SetValue(0.25);
    EXPECT_EQ(changes, 1);
    EXPECT_FLOAT_EQ(fake.params[0], 0.25f);

    // Captures do not nest: the second call finds the parameter captured already and raises no
    // further event.
    param.BeginCapture();
    param.BeginCapture();
    EXPECT_EQ(begins, 1);
    EXPECT_TRUE(param.IsCaptured());
    // The plug-in's own gestures always reach the listeners.
    VSTHostCallback(&fake.effect, VST2::audioMasterBeginEdit, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(begins, 2);
    // With two parameters the valid indexes are 0 and 1, so these lie just outside on either side.
    // They are answered with 0 and reach no listener.
    for (int index : {-1, 2})
        EXPECT_EQ(VSTHostCallback(&fake.effect, VST2::audioMasterAutomate, index, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(changes, 1);

    // Index 1 is set without disturbing the listener on parameter 0, and index 2, one past the
    // end, is ignored.
    adapter->GetAudioProcessor()->SetParameter(1, 0.75);
    adapter->GetAudioProcessor()->SetParameter(2, 0.75);
    EXPECT_FLOAT_EQ(fake.params[1], 0.75f);
    EXPECT_EQ(changes, 1);
    // The counters are destroyed before the adapter, being declared after it, so they must be
    // taken off the events while they still exist.
    param.GetValueChangedEvent().RemoveListener(&changed);
    param.GetBeginCaptureEvent().RemoveListener(&begun);
}

TEST(VSTHostParams, TextsInPercentAndThePluginsOwn)
{
    CFakeEffect fake(1);
    fake.params[0] = 0.5f;
    fake.display = "12.5";
    // Byte E9 is é in Windows-1252 and becomes the UTF-8 pair C3 A9. Byte 81 has no character
    // there, so the replacement character U+FFFD stands in for it.
    fake.paramName = "Caf\xE9 \x81";
    auto adapter = Adapt(fake);
    auto& param = adapter->GetAudioProcessor()->GetParameters()->Get(0);
    const auto& info = param.GetInfo();
    EXPECT_STREQ(info.GetName(), "Caf\xC3\xA9 \xEF\xBF\xBD");
    EXPECT_STREQ(info.GetUnit(), "%");

    std::unique_ptr<char[]> text(param.GetValueAsText());
    EXPECT_STREQ(text.get(), "12.5 dB");
    // Without a display text from the plug-in, the value is shown in percent: 0.5 gives "50".
    fake.display = "";
    text.reset(param.GetValueAsText());
    EXPECT_STREQ(text.get(), "50");

    char* converted = nullptr;
    std::unique_ptr<char[]> owned(info.GetValueToText()->ValueToText(0.5, converted));
    EXPECT_STREQ(owned.get(), "50");
    double value = 0.0;
    EXPECT_TRUE(info.GetValueToText()->TextToValue("75", &value));
    EXPECT_DOUBLE_EQ(value, 0.75);
    EXPECT_FALSE(info.GetValueToText()->TextToValue("abc", &value));
    std::unique_ptr<DataModel::Objects::IParamValueToText> clone(info.GetValueToText()->Clone());
    EXPECT_TRUE(clone->TextToValue("20", &value));
    EXPECT_DOUBLE_EQ(value, 0.2);

    // 150 percent would be 1.5, and is held at the upper limit of 1.0.
    EXPECT_TRUE(param.SetValueAsText("150"));
    EXPECT_FLOAT_EQ(fake.params[0], 1.0f);
}

} // namespace
} // namespace Tessik::Tests
