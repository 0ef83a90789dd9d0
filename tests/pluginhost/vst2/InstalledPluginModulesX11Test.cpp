// Every plug-in module Debian's packages installed (DPF, Zam and LSP as VST 2, Zam as VST 3), through the loaders
// that "Load VST..." and "Load VST3..." use: it loads, takes the host's set-up, processes noise into finite
// samples, gives back a changed parameter when its saved state is restored, and opens its editor in a window
// of ours under Xvfb. A family whose package is missing is skipped with a message. The LSP package has 135
// modules of one code base: a few stand for it unless TESSIK_ALL_INSTALLED_PLUGINS is set.
#include "pluginhost/vst/VST3PluginPropertyValue.h"
#include "pluginhost/vst2/VSTPluginPropertyValue.h"

#include "dsp/IOConfiguration.h"
#include "serialization/MemDataObject.h"
#include "tests/pluginhost/vst2/HostingFixtures.h"

#include "tests/pluginhost/EditorX11Support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Tessik::Tests {
namespace {

namespace fs = std::filesystem;

struct CFamily
{
    const char* name;
    const char* package;
    const char* folder;
    const char* prefix;    // file names that start with it, "" for any
    const char* extension; // ".so" for VST 2, ".vst3" for VST 3 bundles
    bool skipPrefix;       // the prefix names what to leave out instead
    bool vst3;
    int sample; // how many stand for the family, 0 for all
};

const CFamily kFamilies[] = {
    {"DPF VST 2", "dpf-plugins-vst", "/usr/lib/vst", "Za", ".so", true, false, 0},
    {"Zam VST 2", "zam-plugins", "/usr/lib/vst", "Za", ".so", false, false, 0},
    {"LSP VST 2", "lsp-plugins-vst", "/usr/lib/vst/lsp-plugins", "", ".so", false, false, 4},
    {"Zam VST 3", "zam-plugins", "/usr/lib/vst3", "Za", ".vst3", false, true, 0},
};

std::vector<std::string> ModulesOf(const CFamily& family)
{
    std::vector<std::string> modules;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(family.folder, error)) {
        const std::string name = entry.path().filename().string();
        const bool prefixed = name.rfind(family.prefix, 0) == 0;
        // LSP's shared code lies beside its plug-ins as one more module, which is no plug-in.
        const bool library = name.rfind("lsp-plugins-", 0) == 0;
        if (entry.path().extension() == family.extension && prefixed != family.skipPrefix && !library)
            modules.push_back(entry.path().string());
    }
    std::sort(modules.begin(), modules.end());
    if (family.sample > 0 && modules.size() > static_cast<std::size_t>(family.sample) &&
        std::getenv("TESSIK_ALL_INSTALLED_PLUGINS") == nullptr) {
        // Spread over the list, so that the sample holds different kinds of plug-in.
        std::vector<std::string> sample;
        const std::size_t step = modules.size() / static_cast<std::size_t>(family.sample);
        for (std::size_t i = 0; i < modules.size() && sample.size() < static_cast<std::size_t>(family.sample);
             i += step)
            sample.push_back(modules[i]);
        modules.swap(sample);
    }
    return modules;
}

// The first writable parameter with a range, or -1.
int ChangeableParameter(const Audio::Plugin::IAudioProcessorParams& params)
{
    for (int i = 0; i < params.GetCount(); ++i)
        if (params.Get(i).GetInfo().GetMax() != params.Get(i).GetInfo().GetMin())
            return i;
    return -1;
}

class InstalledPluginModules : public X11Test::EditorX11Fixture
{
protected:
    void Check(const CFamily& family, const std::string& module)
    {
        SCOPED_TRACE(module);
        std::unique_ptr<DataModel::Objects::IDynamicPropertyValueLoader> loader;
        if (family.vst3)
            loader = std::make_unique<Audio::VST3Host::CVST3PluginPropertyLoader>();
        else
            loader = std::make_unique<Audio::VSTHost::CVSTPluginPropertyLoader>();
        std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> loaded(loader->Load(module.c_str()));
        ASSERT_NE(loaded, nullptr) << "did not load";
        auto* value = static_cast<Audio::PluginHost::CAudioPluginPropertyValue*>(
            loaded->GetInterface(Audio::PluginHost::CAudioPluginPropertyValue::ClassId));
        ASSERT_NE(value, nullptr);
        Audio::PluginHost::AudioInitInfo host;
        host.sampleRate = 48000.0;
        host.maxBlockSize = 512;
        host.inputChannels = 2;
        host.outputChannels = 2;
        value->Init(host);
        Audio::Plugin::IAudioPlugin* plugin = value->GetPlugin();
        ASSERT_NE(plugin, nullptr);
        Audio::Plugin::IAudioProcessor& processor = *plugin->GetAudioProcessor();

        const Audio::DSP::IIOConfiguration* io = processor.GetCurrentIOConfiguration();
        const int inputs = io != nullptr ? io->GetInputs().GetCount() : 0;
        const int outputs = io != nullptr ? io->GetOutputs().GetCount() : 0;
        processor.StartProcessing();
        CStreams in(inputs, 512);
        CStreams out(outputs, 512);
        std::mt19937 random(3);
        std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
        int notFinite = 0;
        for (int block = 0; block < 8; ++block) {
            for (int c = 0; c < inputs; ++c)
                for (float& sample : in.Channel(c))
                    sample = noise(random);
            Audio::DSP::CFilterProcessData data;
            data.inputs = &in;
            data.outputs = &out;
            data.sampleCount = 512;
            processor.Process(data);
            for (int c = 0; c < outputs; ++c)
                notFinite += static_cast<int>(std::count_if(out.Channel(c).begin(), out.Channel(c).end(),
                                                            [](float s) { return !std::isfinite(s); }));
        }
        processor.StopProcessing();
        EXPECT_EQ(notFinite, 0);

        Audio::Plugin::IAudioProcessorParams& params = *processor.GetParameters();
        Serialization::CMemDataObject state;
        ASSERT_TRUE(plugin->Serialize(state));
        const int changeable = ChangeableParameter(params);
        if (changeable >= 0) {
            DataModel::Objects::TICaptureParam& param = params.Get(changeable);
            const double saved = param.GetValue();
            const double range = std::abs(param.GetInfo().GetMax() - param.GetInfo().GetMin());
            param.SetValue(saved == param.GetInfo().GetMin() ? param.GetInfo().GetMax() : param.GetInfo().GetMin());
            EXPECT_TRUE(plugin->DeSerialize(state));
            EXPECT_NEAR(param.GetValue(), saved, range * 1e-3) << param.GetInfo().GetName();
        } else {
            EXPECT_TRUE(plugin->DeSerialize(state));
        }

        if (Audio::Plugin::IPluginEditor* editor = plugin->GetEditor())
            OpenIdleAndClose(*editor, 4);
    }
};

TEST_F(InstalledPluginModules, EachLoadsProcessesRestoresItsStateAndOpensItsEditor)
{
    int checked = 0;
    for (const CFamily& family : kFamilies) {
        SCOPED_TRACE(family.name);
        const std::vector<std::string> modules = ModulesOf(family);
        if (modules.empty()) {
            std::printf("skipped %s: no modules in %s (%s missing)\n", family.name, family.folder, family.package);
            continue;
        }
        std::printf("%s: %zu modules\n", family.name, modules.size());
        for (const std::string& module : modules) {
            std::printf("  %s\n", module.c_str());
            std::fflush(stdout);
            Check(family, module);
            ++checked;
        }
    }
    if (checked == 0)
        GTEST_SKIP() << "none of dpf-plugins-vst, zam-plugins, lsp-plugins-vst is installed";
}

} // namespace
} // namespace Tessik::Tests
