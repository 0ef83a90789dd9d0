// Hosting the real VST 3 bundles of the system's compressor collection (installed by install-deps).
#include "pluginhost/vst/VST3PluginAdapter.h"

#include "dsp/AudioStream.h"
#include "platform/kernel/FileSystem.h"
#include "serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::Audio;
using namespace Tessik::Audio::VST3Host;

namespace {

const char* const kFolder = "/usr/lib/vst3";
const std::string kComp = std::string(kFolder) + "/ZamComp.vst3";
const std::string kDelay = std::string(kFolder) + "/ZamDelay.vst3";
// This is the position among the inputs and not a VST 3 id: Attack is 0 and Makeup the sixth. It
// moves if the adapter lists its inputs differently.
constexpr int kMakeup = 5;

// A VST 3 bundle is a directory on Linux. Tests that need the bundles skip themselves without
// them, so a machine lacking the package does not fail.
bool HaveBundles()
{
    return Platform::IsDirectory(kComp.c_str()) && Platform::IsDirectory(kDelay.c_str());
}

// The first audio class of a module.
bool FirstClass(const std::string& path, Steinberg::TUID cid, std::string* name = nullptr)
{
    CVST3PluginAdapter::CVST3ShellIterator it(path.c_str());
    it.GoToFirst();
    if (it.IsEnd())
        return false;
    // A class id is an array of 16 bytes and cannot be assigned. It is copied out because the
    // iterator is gone when this function returns.
    std::memcpy(cid, it.GetClassId(), sizeof(Steinberg::TUID));
    if (name != nullptr)
        *name = it.GetName().GetCString();
    return true;
}

// The iterator that finds the class is destroyed before the adapter is made, so afterwards the
// adapter alone accounts for the module's load count. A module without an audio class gives null,
// which callers must check.
std::unique_ptr<CVST3PluginAdapter> Load(const std::string& path)
{
    Steinberg::TUID cid;
    if (!FirstClass(path, cid))
        return nullptr;
    return std::unique_ptr<CVST3PluginAdapter>(CreateVST3PluginAdapter(path.c_str(), cid));
}

// A mono sine through the plug-in, answering the output's RMS.
double RunSine(CVST3AudioProcessor& processor, int blocks, int block, bool strided = false)
{
    // There is room for two floats per sample, so the strided run can use every second one. The
    // plain run leaves the second half unused.
    std::vector<float> in(static_cast<std::size_t>(block) * 2);
    std::vector<float> out(static_cast<std::size_t>(block) * 2);
    DSP::CAudioStream inStream(in.data(), block, 0, strided ? 2 : 1);
    DSP::CAudioStream outStream(out.data(), block, 0, strided ? 2 : 1);
    DSP::CAudioStreams inputs(1, &inStream);
    DSP::CAudioStreams outputs(1, &outStream);
    double sum = 0;
    // The phase runs on across blocks. Starting it anew in each would put a jump into the sine at
    // every block edge and disturb the level.
    long phase = 0;
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < block; ++i)
            in[static_cast<std::size_t>(i * (strided ? 2 : 1))] = float(0.1 * std::sin(phase++ * 0.05));
        DSP::CFilterProcessData data;
        data.inputs = &inputs;
        data.outputs = &outputs;
        data.sampleCount = block;
        processor.Process(data);
        // Only the last block is measured, which gives the compressor the earlier ones to settle
        // after a parameter change.
        if (b == blocks - 1)
            for (int i = 0; i < block; ++i) {
                const float v = out[static_cast<std::size_t>(i * (strided ? 2 : 1))];
                EXPECT_TRUE(std::isfinite(v));
                sum += double(v) * v;
            }
    }
    // This is the root of the mean square over one block. A sine of amplitude 0.1 that passes
    // unchanged gives about 0.0707.
    return std::sqrt(sum / block);
}

// Also used to set up a processor again with another block limit. Process may be given more
// samples than the limit: one test passes 0 here and then runs blocks of 4096.
void InitMono(CVST3AudioProcessor& processor, int maxBlock = 512)
{
    DSP::CFilterInitSetup setup;
    setup.maxBlockSize = maxBlock;
    setup.inputChannels = 1;
    setup.outputChannels = 1;
    processor.Init(48000.0, setup);
}

} // namespace

TEST(VST3Discovery, TheShellIteratorListsTheAudioClassOfEachBundle)
{
    if (!HaveBundles())
        GTEST_SKIP() << "no VST 3 bundles in " << kFolder;
    int bundles = 0;
    Platform::DirectoryReader reader;
    ASSERT_TRUE(reader.Open(kFolder));
    while (reader.Next()) {
        const std::string name = reader.GetName();
        // The length is tested before substr because a shorter name, such as "Zam", would make
        // size() - 5 wrap round to a huge position, and substr would throw.
        if (name.rfind("Zam", 0) != 0 || name.size() < 5 || name.substr(name.size() - 5) != ".vst3")
            continue;
        // These two leak memory of their own on every unload (a bare load and unload shows it).
        if (name == "ZamVerb.vst3" || name == "ZamHeadX2.vst3")
            continue;
        ++bundles;
        Steinberg::TUID cid;
        std::string className;
        ASSERT_TRUE(FirstClass(std::string(kFolder) + "/" + name, cid, &className)) << name;
        // In this collection the class is named after its bundle, so the class ZamComp must come
        // from ZamComp.vst3.
        EXPECT_EQ(className + ".vst3", name);
        EXPECT_TRUE(VST3ModuleHasClass((std::string(kFolder) + "/" + name).c_str(), cid));
    }
    // A lower bound, so that a package with a few bundles more or less still passes.
    EXPECT_GE(bundles, 10); // 17 in the package

    CVST3PluginAdapter::CVST3ShellIterator it(kComp.c_str());
    it.GoToFirst();
    ASSERT_FALSE(it.IsEnd());
    it.GoToNext(); // the controller class is no audio class
    EXPECT_TRUE(it.IsEnd());
    // Going to the end must not be final: GoToFirst has to find the class again.
    it.GoToEnd();
    it.GoToFirst();
    EXPECT_FALSE(it.IsEnd());

    // A path with no module behind it gives an iterator that is at its end, not an error.
    CVST3PluginAdapter::CVST3ShellIterator missing("/nonexistent/Nothing.vst3");
    missing.GoToFirst();
    EXPECT_TRUE(missing.IsEnd());
}

TEST(VST3PluginAdapter, AClassTheModuleDoesNotHaveGivesNothingAndReleasesTheModule)
{
    if (!HaveBundles())
        GTEST_SKIP();
    Steinberg::TUID other{};
    EXPECT_EQ(CreateVST3PluginAdapter(kComp.c_str(), other), nullptr);
    EXPECT_FALSE(VST3ModuleHasClass(kComp.c_str(), other));
    // Loads are counted per binary inside the bundle, hence the path is resolved first. Zero shows
    // that the failed creation and the class query both gave their load back.
    EXPECT_EQ(CVST3Module::LoadCount(CVST3Module::ResolveBinary(kComp.c_str())), 0);
}

TEST(VST3PluginAdapter, ZamCompLoadsDescribedAndMapped)
{
    if (!HaveBundles())
        GTEST_SKIP();
    auto plugin = Load(kComp);
    ASSERT_NE(plugin, nullptr);
    // One load, although the module was also opened to find its class: that earlier load has
    // already ended.
    EXPECT_EQ(CVST3Module::LoadCount(CVST3Module::ResolveBinary(kComp.c_str())), 1);
    EXPECT_STREQ(plugin->GetProductInfo()->GetName(), "ZamComp");
    EXPECT_STREQ(plugin->GetProductInfo()->GetMaker(), "Damien Zammit");
    EXPECT_EQ(plugin->GetProductInfo()->GetCategory(), 4); // Fx|Dynamics
    ASSERT_NE(plugin->GetController(), nullptr);
    EXPECT_NE(plugin->GetEditor(), nullptr);
    EXPECT_EQ(plugin->GetPresets()->GetCount(), 0); // no unit information
    const auto* params = plugin->GetAudioProcessor()->GetParameters();
    // The controls are the inputs; the figures it reports (buffer size, sample rate) and its meters are
    // outputs, and the program change is left to the presets.
    std::vector<std::string> inputs;
    for (int i = 0; i < params->GetCount(); ++i)
        inputs.emplace_back(params->Get(i).GetInfo().GetName());
    // The order matters as much as the names, since the tests address parameters by their position
    // in this list.
    EXPECT_EQ(inputs, (std::vector<std::string>{"Attack", "Release", "Knee", "Ratio", "Threshold", "Makeup", "Slew",
                                                "Sidechain"}));
    CVST3HostParamsAdapter& all = plugin->GetVST3Processor().GetParamsAdapter();
    std::vector<std::string> outputs;
    for (int i = 0; i < all.GetOutputCount(); ++i)
        outputs.emplace_back(all.GetOutput(i).GetInfo().GetName());
    EXPECT_EQ(outputs, (std::vector<std::string>{"Buffer Size", "Sample Rate", "Gain Reduction", "Output Level"}));
    // A write to one of them is refused: the value stays what the plug-in says.
    auto& bufferSize = const_cast<DataModel::Objects::TICaptureParam&>(all.GetOutput(0));
    const double before = bufferSize.GetValue();
    // The value written must differ from the present one, or an accepted write would go unnoticed.
    // If the plug-in already says 32768, 1024 is written instead.
    bufferSize.SetValue(before == 32768.0 ? 1024.0 : 32768.0);
    EXPECT_EQ(bufferSize.GetValue(), before);
    EXPECT_STREQ(params->Get(kMakeup).GetInfo().GetName(), "Makeup");
    EXPECT_NEAR(params->Get(kMakeup).GetInfo().GetMax(), 30.0, 1e-9);
    // Mono main bus in and out, a mono side chain: probing found more than the default.
    const auto* io = plugin->GetAudioProcessor()->GetDefaultIOConfiguration();
    EXPECT_GE(io->GetInputBuses().GetCount(), 1);
    // The references and pointers taken above lead into the adapter and must not be used after
    // this.
    plugin.reset();
    EXPECT_EQ(CVST3Module::LoadCount(CVST3Module::ResolveBinary(kComp.c_str())), 0);
}

TEST(VST3PluginAdapter, HostedZamCompProcessesWithAutomatedParameters)
{
    if (!HaveBundles())
        GTEST_SKIP();
    auto plugin = Load(kComp);
    ASSERT_NE(plugin, nullptr);
    CVST3AudioProcessor& processor = plugin->GetVST3Processor();
    InitMono(processor);
    // One channel is the main input and the other the side chain, though the setup asked for a
    // single input channel.
    EXPECT_EQ(processor.GetInputChannelTotal(), 2); // the side chain counts, inactive
    // This baseline has already been through the compressor at its default settings, so later runs
    // are compared with it as ratios.
    const double dry = RunSine(processor, 20, 512);
    EXPECT_GT(dry, 0.05);

    // A host-side edit reaches the audio component at the next process call: 12 dB of make-up gain.
    auto& makeup = processor.GetParameters()->Get(kMakeup);
    makeup.SetValue(12.0);
    EXPECT_NEAR(makeup.GetValue(), 12.0, 1e-6);
    const double louder = RunSine(processor, 20, 512);
    // A gain of 12 dB is a factor of 10^(12/20), about 3.98. The tolerance leaves room for what
    // the compressor itself does to the level.
    EXPECT_NEAR(louder / dry, std::pow(10.0, 12.0 / 20.0), 0.3);

    // The audio thread's direct write, a strided host buffer, and a long block split into pieces.
    processor.SetParameter(kMakeup, 0.0);
    // With the make-up gain back at 0 the level must return to the baseline. Reading the wrong
    // stride would mix in the unused zeros between the samples and miss it.
    EXPECT_NEAR(RunSine(processor, 20, 512, true) / dry, 1.0, 0.1);
    InitMono(processor, 0);
    EXPECT_NEAR(RunSine(processor, 5, 4096) / dry, 1.0, 0.1);
    processor.SetParameter(999, 1.0); // out of range: nothing
}

TEST(VST3PluginAdapter, BypassWithoutABypassParameterPassesTheInput)
{
    if (!HaveBundles())
        GTEST_SKIP();
    auto plugin = Load(kComp);
    ASSERT_NE(plugin, nullptr);
    CVST3AudioProcessor& processor = plugin->GetVST3Processor();
    InitMono(processor);
    processor.GetParameters()->Get(kMakeup).SetValue(12.0);
    // The input's 0.0707 times 3.98 is about 0.28, so 0.2 lies well above the plain input and
    // tells the two states apart.
    EXPECT_GT(RunSine(processor, 5, 512), 0.2);
    processor.SetBypass(true);
    EXPECT_TRUE(processor.IsBypassed());
    const double bypassed = RunSine(processor, 20, 512);
    // Bypassed, the output is the input itself, so an absolute level can be expected here: 0.1
    // divided by the root of 2.
    EXPECT_NEAR(bypassed, 0.1 / std::sqrt(2.0), 0.01);
    processor.SetBypass(false);
    EXPECT_GT(RunSine(processor, 20, 512), 0.2);
}

TEST(VST3PluginAdapter, StateRoundTripsThroughANamedValueStream)
{
    if (!HaveBundles())
        GTEST_SKIP();
    // The stream outlives the first plug-in, which is unloaded at the end of the block below. What
    // the second one shows can then come only from the stream.
    Serialization::CMemDataObject state;
    {
        auto plugin = Load(kComp);
        ASSERT_NE(plugin, nullptr);
        InitMono(plugin->GetVST3Processor());
        plugin->GetAudioProcessor()->GetParameters()->Get(kMakeup).SetValue(6.0);
        RunSine(plugin->GetVST3Processor(), 1, 64); // the value reaches the component
        // Set after the last process call, so the bypass state has to be saved from the host's
        // side and not from anything the plug-in processed.
        plugin->GetVST3Processor().SetBypass(true);
        ASSERT_TRUE(plugin->Serialize(state));
        EXPECT_TRUE(state.HasValue("chunk"));
    }
    auto restored = Load(kComp);
    ASSERT_NE(restored, nullptr);
    InitMono(restored->GetVST3Processor());
    ASSERT_TRUE(restored->DeSerialize(state));
    EXPECT_TRUE(restored->GetVST3Processor().IsBypassed());
    EXPECT_NEAR(restored->GetAudioProcessor()->GetParameters()->Get(kMakeup).GetValue(), 6.0, 0.01);

    Serialization::CMemDataObject empty;
    // The other values are present, so the missing chunk is what makes the load fail.
    empty.WriteInt("version", 1);
    empty.WriteBool("bypassed", false);
    EXPECT_FALSE(restored->DeSerialize(empty)); // no chunk
    // The restored processor was bypassed until now. The flag is taken from the stream even though
    // the load as a whole reports failure.
    EXPECT_FALSE(restored->GetVST3Processor().IsBypassed());
}

TEST(VST3PresetFile, PresetFilesRoundTripAndRefuseAnotherClass)
{
    if (!HaveBundles())
        GTEST_SKIP();
    std::string path;
    ASSERT_TRUE(Platform::CreateTempFile("tessik-vst3", path));
    auto plugin = Load(kComp);
    ASSERT_NE(plugin, nullptr);
    auto& makeup = plugin->GetAudioProcessor()->GetParameters()->Get(kMakeup);
    EXPECT_STREQ(plugin->GetPresetFileSaver()->GetFileFilter(), "*.vstpreset");
    InitMono(plugin->GetVST3Processor());
    makeup.SetValue(9.0);
    RunSine(plugin->GetVST3Processor(), 1, 64); // the value reaches the component, whose state is saved
    ASSERT_TRUE(plugin->GetPresetFileSaver()->Save(path.c_str()));
    // Moved away from the saved 9.0, so that the check after loading cannot pass on a value that
    // was simply left in place.
    makeup.SetValue(1.0);
    ASSERT_TRUE(plugin->GetPresetFileLoader()->Load(path.c_str()));
    EXPECT_NEAR(makeup.GetValue(), 9.0, 0.01);
    EXPECT_FALSE(plugin->GetPresetFileLoader()->Load("/nonexistent/x.vstpreset"));

    auto delay = Load(kDelay);
    ASSERT_NE(delay, nullptr);
    // A preset file names the class it was saved from, so a different plug-in must refuse it even
    // though the file is well formed.
    EXPECT_FALSE(delay->GetPresetFileLoader()->Load(path.c_str()));
    (void)Platform::DeleteFile(path.c_str());
}

TEST(VST3PluginAdapter, TheHostNamesItself)
{
    CVST3HostApplication host;
    Steinberg::Vst::String128 name{};
    ASSERT_EQ(host.getName(name), Steinberg::kResultOk);
    // The name is a fixed array of 16-bit characters. It was zeroed beforehand, so the string
    // built from it ends even if the host writes no terminator.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), u"Ostrel's VST3 Host");
}

TEST(VST3PluginAdapter, CategoriesComeFromTheSubCategoriesText)
{
    // After "Fx" the second part decides and further parts are ignored, as with "Mono". An unknown
    // second part gives 0, while a text that starts with neither "Fx" nor "Instrument" gives 14.
    // Case counts, so "fx|delay" falls into that last group and not under 8.
    struct Case
    {
        const char* text;
        int category;
    } cases[] = {{"Fx|Analyzer|Mono", 3}, {"Fx|Dynamics", 4}, {"Fx|Filter", 6},      {"Fx|Distortion", 7},
                 {"Fx|Delay", 8},         {"Fx|Reverb", 9},   {"Fx|Modulation", 10}, {"Instrument|Synth", 1},
                 {"Fx|Generator", 12},    {"Fx|Spatial", 0},  {"Spatial", 14},       {"fx|delay", 14}};
    for (const Case& c : cases)
        EXPECT_EQ(CategoryFromSubCategories(c.text), c.category) << c.text;
}
