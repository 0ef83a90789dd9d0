// Against the plug-ins Debian installs (lsp-plugins-vst, dpf-plugins-vst, zam-plugins); skipped where they
// are missing.
#include "pluginhost/vst2/VSTPluginPropertyValue.h"

#include "core/ObjectsFactory.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/CaptureString.h"
#include "datamodel/NamedObjectsFactory.h"
#include "dsp/AudioStream.h"
#include "serialization/MemDataObject.h"
#include "tests/pluginhost/vst2/HostingFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <unistd.h>

namespace Tessik::Tests {
namespace {

namespace VST = Audio::VSTHost;
using Audio::DSP::CAudioStream;
using Audio::DSP::IAudioStream;

constexpr char kLspFolder[] = "/usr/lib/vst/lsp-plugins";
constexpr char kLspEqualizer[] = "/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so";
constexpr char kDpfEqualizer[] = "/usr/lib/vst/3BandEQ-vst.so";

// Each test asks this before it loads a plug-in, so a machine without the package reports a skip
// instead of a failure. Presence on disk is the whole check; whether the module can be loaded is
// left to the test itself.
bool Installed(const char* path)
{
    return std::filesystem::exists(path);
}

// Every plug-in the iterator lists in the module files right inside the folder.
// Every plug-in the iterator lists in the module files right inside the folder whose names start with
// prefix (loading all 135 LSP modules would take half a minute).
std::set<std::string> Discover(const char* folder, const std::string& prefix)
{
    // A set, so a name that several modules report counts once in the size the caller compares.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // rfind with start position 0 can match only at the very beginning, which makes it a
        // starts-with test; an empty prefix therefore accepts every .so file. Subfolders are not
        // entered, because directory_iterator does not recurse.
        if (entry.path().extension() != ".so" || entry.path().filename().string().rfind(prefix, 0) != 0)
            continue;
        // One module file may hold several plug-ins, so the iterator is walked to its end instead
        // of taking its first entry.
        VST::CVSTPluginIterator plugins(entry.path().c_str());
        for (plugins.GoToFirst(); !plugins.IsEnd(); plugins.GoToNext())
            names.insert(plugins.GetCurrent().GetName());
    }
    return names;
}

TEST(VSTInstalledPlugins, DiscoveryOfTheSettingsFoldersFindsLspAndDpfPlugins)
{
    if (!Installed(kLspEqualizer) || !Installed(kDpfEqualizer))
        GTEST_SKIP() << "lsp-plugins-vst or dpf-plugins-vst missing";
    VST::CVSTPluginPropertyValue value;
    // Two folders in one string, separated by a semicolon; the count of 2 below shows that the
    // string was split. The LSP folder lies inside the first one but needs its own entry, since
    // Discover stays on one level.
    CFolderPreferences preferences("vst_plugins_paths", "/usr/lib/vst;/usr/lib/vst/lsp-plugins");
    static_cast<Audio::PluginHost::IPreferencesConnect&>(value).Connect(preferences);
    System::CRootPaths& roots = value.GetRootFolders();
    ASSERT_EQ(roots.GetCount(), 2);
    std::set<std::string> found;
    // The folder with "lsp" in its path is narrowed to the equalizer modules to keep the test
    // quick, while the other is scanned with an empty prefix. merge moves over the names that
    // found does not hold yet.
    for (int i = 0; i < roots.GetCount(); ++i)
        found.merge(
            Discover(roots.GetPath(i), std::strstr(roots.GetPath(i), "lsp") != nullptr ? "para-equalizer-x16" : ""));
    EXPECT_GT(found.size(), 20u);
    // Looks for a part of the name, so the plug-ins may report longer names than the texts asked
    // for below.
    const auto has = [&](const char* part) {
        for (const std::string& name : found)
            if (name.find(part) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(has("Parametric Equalizer")) << "LSP";
    EXPECT_TRUE(has("3 Band EQ")) << "DPF";
}

TEST(VSTInstalledPlugins, AnLspPluginProcessesNoiseWithItsParametersMapped)
{
    if (!Installed(kLspEqualizer))
        GTEST_SKIP() << "lsp-plugins-vst missing";
    // Held as the skin holds it: a property value given the host's audio set-up.
    VST::CVSTPluginPropertyValue value;
    ASSERT_TRUE(value.Load(kLspEqualizer, 0));
    Audio::PluginHost::AudioInitInfo host;
    host.sampleRate = 48000.0;
    host.maxBlockSize = 512;
    host.inputChannels = 2;
    host.outputChannels = 2;
    value.Init(host);
    // A plain pointer into the plug-in that value holds, so value has to stay alive and keep this
    // plug-in until the last block is processed.
    Audio::Plugin::IAudioProcessor* processor = value.GetPlugin()->GetAudioProcessor();
    const auto& params = *processor->GetParameters();
    ASSERT_GT(params.GetCount(), 10);
    EXPECT_STRNE(params.Get(0).GetInfo().GetName(), "");
    EXPECT_EQ(processor->GetDefaultIOConfiguration()->GetInputs().GetCount(), 2);
    // Once the plug-in has been given its set-up, the callback answers with the host's 48000. A
    // null effect gets the default 44100 instead, as VSTPluginAdapterTest checks.
    EXPECT_EQ(VST::VSTHostCallback(dynamic_cast<VST::CVSTPluginAdapter&>(*value.GetPlugin()).GetEffect(),
                                   VST2::audioMasterGetSampleRate, 0, 0, nullptr, 0.0f),
              48000);

    // Processing is started before the first block. The streams have two channels of 512 samples,
    // matching the channel counts and the maximum block size passed to Init.
    processor->StartProcessing();
    CStreams in(2, 512);
    CStreams out(2, 512);
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    double energy = 0.0;
    // 40 blocks of 512 samples are 20480 frames, about 0.43 seconds at 48 kHz, which leaves time
    // for output that starts late.
    for (int block = 0; block < 40; ++block) {
        for (int c = 0; c < 2; ++c)
            for (float& sample : in.Channel(c))
                sample = noise(random);
        Audio::DSP::CFilterProcessData data;
        data.inputs = &in;
        data.outputs = &out;
        data.sampleCount = 512;
        processor->Process(data);
        for (int c = 0; c < 2; ++c)
            for (float sample : out.Channel(c)) {
                // Stops at the first infinity or NaN, before it can enter the sum and hide where
                // it came from.
                ASSERT_TRUE(std::isfinite(sample));
                energy += sample * sample;
            }
    }
    // A low bar that rules out silence. Noise spread evenly over -0.5 to 0.5 has a mean square of
    // 1/12, so 40960 samples passed through unchanged would sum to about 3413.
    EXPECT_GT(energy, 1.0);
}

TEST(VSTInstalledPlugins, StateAndPresetFilesRoundTrip)
{
    if (!Installed(kLspEqualizer))
        GTEST_SKIP() << "lsp-plugins-vst missing";
    std::unique_ptr<VST::CVSTPluginAdapter> plugin(VST::LoadVSTPlugin(kLspEqualizer, 0));
    ASSERT_NE(plugin, nullptr);
    auto& params = *plugin->GetAudioProcessor()->GetParameters();
    int index = 0;
    while (index < params.GetCount() && std::string(params.Get(index).GetInfo().GetName()).empty())
        ++index;
    // Takes the sixth parameter, or the first when the plug-in has fewer than six.
    auto& param = params.Get(params.GetCount() > 5 ? 5 : 0);
    const double original = param.GetValue();
    // Picks a value on the far side of the middle, at least 0.3 away from the start: 0.3 becomes
    // 0.8, and 0.5 becomes 0.2.
    const double changed = original < 0.5 ? 0.8 : 0.2;
    param.SetValue(changed);
    // Read back instead of reusing changed, because a plug-in may round to its own steps. The
    // later checks compare with what it really took.
    const double set = param.GetValue();
    EXPECT_NE(set, original);

    Serialization::CMemDataObject state;
    ASSERT_TRUE(plugin->Serialize(state));
    // mkdtemp replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vst2lspXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    ASSERT_TRUE(plugin->GetPresetFileSaver()->Save((folder + "/p.fxp").c_str()));
    ASSERT_TRUE(plugin->GetPresetFileSaver()->Save((folder + "/b.fxb").c_str()));

    for (const char* file : {"/p.fxp", "/b.fxb"}) {
        // Puts the old value back before each load, so that a loader which reports success without
        // applying the file is caught.
        param.SetValue(original);
        EXPECT_TRUE(plugin->GetPresetFileLoader()->Load((folder + file).c_str())) << file;
        EXPECT_NEAR(param.GetValue(), set, 1e-6) << file;
    }
    param.SetValue(original);
    ASSERT_TRUE(plugin->DeSerialize(state));
    EXPECT_NEAR(param.GetValue(), set, 1e-6);
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST(VSTInstalledPlugins, DpfPluginsEnterThroughMain)
{
    if (!Installed(kDpfEqualizer))
        GTEST_SKIP() << "dpf-plugins-vst missing";
    std::unique_ptr<VST::CVSTPluginAdapter> plugin(VST::LoadVSTPlugin(kDpfEqualizer, 0));
    ASSERT_NE(plugin, nullptr);
    EXPECT_STREQ(plugin->GetProductInfo()->GetName(), "3 Band EQ");
    EXPECT_GT(plugin->GetAudioProcessor()->GetParameters()->GetCount(), 0);
    Serialization::CMemDataObject state;
    EXPECT_TRUE(plugin->Serialize(state));
    EXPECT_TRUE(plugin->DeSerialize(state));
}

TEST(VSTInstalledPlugins, ThePropertyValueSavesARelativePathAndLoadsItBack)
{
    if (!Installed(kDpfEqualizer))
        GTEST_SKIP() << "dpf-plugins-vst missing";
    VST::CVSTPluginPropertyValue value;
    CFolderPreferences preferences("vst_plugins_path", "/usr/lib/vst");
    static_cast<Audio::PluginHost::IPreferencesConnect&>(value).Connect(preferences);
    ASSERT_TRUE(value.Load(kDpfEqualizer, 0));
    EXPECT_NE(value.GetPluginID(), 0);
    Serialization::CMemDataObject saved;
    ASSERT_TRUE(value.Serialize(saved));
    char* path = nullptr;
    // ReadString hands over an array that the caller frees with delete[].
    ASSERT_TRUE(saved.ReadString("path", path));
    // The stored path has lost both the configured folder and the extension:
    // /usr/lib/vst/3BandEQ-vst.so becomes 3BandEQ-vst.
    EXPECT_STREQ(path, "3BandEQ-vst");
    delete[] path;
    EXPECT_TRUE(saved.HasValue(VST::CVSTPluginPropertyValue::StateKey(value.GetPluginID()).c_str()));

    VST::CVSTPluginPropertyValue restored;
    // The folder has to be known before DeSerialize, since the saved path is relative and the full
    // one checked below is built from it.
    static_cast<Audio::PluginHost::IPreferencesConnect&>(restored).Connect(preferences);
    EXPECT_TRUE(restored.DeSerialize(saved));
    EXPECT_STREQ(restored.GetPath(), kDpfEqualizer);
    EXPECT_NE(restored.GetPluginRef(), nullptr);
    EXPECT_TRUE(restored.Equals(value));
}

} // namespace
} // namespace Tessik::Tests
