// The capture action renders a second instance of the hosted plug-in, made from a copy of the property's
// value, into the documents folder, and leaves the live plug-in alone.
#include "HostedSkin.h"

#include "core/ObjectsFactory.h"
#include "pluginhost/ImpulseCaptureAction.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

using namespace Tessik;

// Copies its inputs to its outputs.
class CPassThroughProcessor : public Tests::CFakeProcessor
{
public:
    using CFakeProcessor::CFakeProcessor;
    void Process(const Audio::DSP::CFilterProcessData& block) override
    {
        // Keeps the block on record; the loop below then writes the outputs.
        CFakeProcessor::Process(block);
        for (int c = 0; c < block.outputs->GetCount(); ++c) {
            // Expects both buses to be present, with at least as many inputs as outputs; the
            // plug-in below provides 2 of each.
            const float* in = block.inputs->Get(c).GetConstData();
            float* out = block.outputs->Get(c).GetData();
            for (int i = 0; i < block.sampleCount; ++i)
                out[i] = in[i];
        }
    }
};

// Made by the object-factory registry, as a built-in value's reload does.
class CPassThroughPlugin : public Tests::CFakeHostedPlugin
{
public:
    // The same identifier appears in the hosted value and in the type registration below, which is
    // what lets a copy of the value find this class again.
    static constexpr char ClassId[] = "{6A1D3C0E-2B77-4F19-9E5A-0C4B8D2E7F13}";
    // The processor records into this class's own public history, not into the shared one passed
    // to the base, so a test can read it straight from the live plug-in.
    CPassThroughPlugin() : CFakeHostedPlugin(std::make_shared<Tests::CFakeHistory>()), m_processor(history, 2, 2)
    {
        // Counts across all instances, because a test has no pointer to the copy the action makes.
        ++made;
    }
    Audio::Plugin::IAudioProcessor* GetAudioProcessor() override { return &m_processor; }

    Tests::CFakeHistory history;
    static inline int made = 0;

private:
    CPassThroughProcessor m_processor;
};

} // namespace

// Stands outside the unnamed namespace, since a template can only be specialised in a namespace
// that encloses it, and before the factory below, which needs the identifier.
template <>
struct Tessik::Runtime::TTypeId<CPassThroughPlugin>
{
    static constexpr const char* Id = CPassThroughPlugin::ClassId;
};
// Instantiating the factory explicitly also brings its static members into the program, though
// nothing here mentions the factory by name.
template class Tessik::Runtime::TStaticFactory<CPassThroughPlugin, Tessik::Audio::Plugin::IAudioPlugin>;

namespace {

// HOME in a fresh temporary folder for the test's duration.
class CCaptureHome
{
public:
    CCaptureHome()
        : folder(std::filesystem::temp_directory_path() /
                 ("irAction-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())))
    {
        // Clears what an interrupted run with the same seed may have left, so the captures start
        // in an empty folder.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Keep("HOME", folder.string().c_str());
        Keep("XDG_CONFIG_HOME", (folder / "config").string().c_str());
        // Removed rather than redirected, so an outer setting cannot take the documents folder
        // away from the temporary HOME.
        Keep("XDG_DOCUMENTS_DIR", nullptr);
    }
    // A copy would restore the environment and delete the folder a second time.
    CCaptureHome(const CCaptureHome&) = delete;
    CCaptureHome& operator=(const CCaptureHome&) = delete;
    ~CCaptureHome()
    {
        for (const auto& [name, value] : m_saved)
            if (value.first)
                ::setenv(name.c_str(), value.second.c_str(), 1);
            else
                ::unsetenv(name.c_str());
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;

private:
    void Keep(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // The old value is copied before the variable changes, since the pointer from getenv may
        // not survive that. The flag tells a variable that was empty from one that was not set.
        m_saved[name] = {old != nullptr, old != nullptr ? old : ""};
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }

    std::map<std::string, std::pair<bool, std::string>> m_saved;
};

TEST(ImpulseCaptureActionTest, ACopyOfTheHostedPluginIsRenderedIntoTheDocumentsFolder)
{
    // Comes first so that the environment is redirected before anything looks for a folder, and
    // restored last.
    CCaptureHome home;
    Tests::CHostedSkin skin;
    // Kept as a raw pointer so that its history can be checked after the captures.
    auto* live = new CPassThroughPlugin();
    live->level = 7;
    Audio::PluginHost::CBuiltInPluginPropertyValue value;
    value.SetBuiltInPlugin(live, CPassThroughPlugin::ClassId);
    skin.property.SetValue(value);
    Tests::CCaptureParam rate, block;
    rate.GetWritableInfo().SetMax(200000);
    rate.SetValue(1000);
    block.GetWritableInfo().SetMax(8192);
    // No usable block length is given, and a capture is still expected.
    block.SetValue(0);
    skin.model.AddParam("rate", rate);
    skin.model.AddParam("block", block);

    Audio::PluginHost::CCapturePluginAsImpulseAction action;
    action.SetIdentifiers("plugin", "rate", "block");
    ASSERT_TRUE(action.Bind(skin.model));
    const int madeBefore = CPassThroughPlugin::made;
    action.Execute();
    // Exactly one new instance per capture, made through the registry.
    EXPECT_EQ(CPassThroughPlugin::made, madeBefore + 1);
    ASSERT_FALSE(action.GetLastCapture().empty());
    EXPECT_EQ(std::filesystem::path(action.GetLastCapture()).parent_path().filename(), "Documents");
    // A pass-through response is one frame of one channel: a 44-byte header and one float.
    EXPECT_EQ(std::filesystem::file_size(action.GetLastCapture()), 48u) << action.GetLastCapture();
    // Neither initialised nor started: the rendering ran on the copy alone.
    EXPECT_EQ(live->history.starts, 0);
    EXPECT_EQ(live->history.inits, 0);

    // The next capture takes the next name and keeps the first file.
    const std::string first = action.GetLastCapture();
    action.Execute();
    EXPECT_NE(action.GetLastCapture(), first);
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(action.GetLastCapture()));
    action.Unbind();
}

TEST(ImpulseCaptureActionTest, NothingIsCapturedWithoutABoundPropertyOrAHostedPlugin)
{
    Tests::CHostedSkin skin;
    skin.Unload();
    Audio::PluginHost::CCapturePluginAsImpulseAction action;
    // The model has no object called "missing" or "block", so Bind has to fail.
    action.SetIdentifiers("plugin", "missing", "block");
    EXPECT_FALSE(action.Bind(skin.model));
    // Running an action that failed to bind must do nothing, which the empty capture path shows.
    action.Execute();
    EXPECT_TRUE(action.GetLastCapture().empty());
}

} // namespace
