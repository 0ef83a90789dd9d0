// The state of the two analyser plug-ins as a host stores it: program and bank chunks ("Preset" XML and one
// zero byte) carry every parameter into a new instance; older and foreign chunks.
#include "tools/VST2Host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace Tessik::Tools;
using namespace Tessik::VST2;

struct CStateDeliverable
{
    const char* path;
    const char* testCopy;
    int hostInputs; // "Bypass" and the filter's input parameters; the outputs follow them
};

class VarnoluxStateTest : public ::testing::TestWithParam<CStateDeliverable>
{
protected:
    void Load(CVST2Host& host)
    {
        std::string error;
        ASSERT_TRUE(host.Load(GetParam().path, error)) << error;
    }
    // Every input parameter but "Bypass" (0) moved away from where it starts.
    static std::vector<float> Edit(CVST2Host& host)
    {
        std::vector<float> values;
        for (int i = 0; i < GetParam().hostInputs; ++i) {
            if (i > 0)
                host.SetParameter(i, host.GetParameter(i) < 0.5f ? 0.75f : 0.25f);
            values.push_back(host.GetParameter(i));
        }
        return values;
    }
    static std::vector<float> Values(CVST2Host& host)
    {
        std::vector<float> values;
        for (int i = 0; i < GetParam().hostInputs; ++i)
            values.push_back(host.GetParameter(i));
        return values;
    }
    static std::vector<char> Chunk(const std::string& text) { return std::vector<char>(text.begin(), text.end() + 1); }
};

TEST_P(VarnoluxStateTest, ProgramAndBankChunksCarryEveryParameter)
{
    for (bool isPreset : {true, false}) {
        CVST2Host source;
        Load(source);
        const std::vector<float> edited = Edit(source);
        const std::vector<char> chunk = source.GetChunk(isPreset);
        ASSERT_GT(chunk.size(), 1u);
        EXPECT_EQ(chunk.back(), 0) << "the text and one zero byte";
        EXPECT_NE(std::string(chunk.data()).find("<Preset version=\"4\""), std::string::npos);

        CVST2Host target;
        Load(target);
        ASSERT_TRUE(target.SetChunk(chunk, isPreset));
        const std::vector<float> restored = Values(target);
        ASSERT_EQ(restored.size(), edited.size());
        for (std::size_t i = 0; i < restored.size(); ++i)
            EXPECT_NEAR(restored[i], edited[i], 1e-6) << target.ParameterName(static_cast<int>(i));
    }
}

TEST_P(VarnoluxStateTest, OlderAndForeignChunks)
{
    CVST2Host host;
    Load(host);
    host.SetParameter(1, 0.25f);
    const float edited = host.GetParameter(1);
    // Not a state: refused, nothing changes.
    for (const char* text : {"<Skin/>", "<Preset version=\"4\"><inputParams count=\"2\" p1=\"", ""})
        EXPECT_FALSE(host.SetChunk(Chunk(text))) << text;
    EXPECT_FLOAT_EQ(host.GetParameter(1), edited);
    // A state without values of its own returns every parameter to its default; version 1 had no strings.
    CVST2Host fresh;
    Load(fresh);
    ASSERT_TRUE(host.SetChunk(Chunk("<Preset version=\"1\"><inputParams count=\"1\"/></Preset>")));
    EXPECT_FLOAT_EQ(host.GetParameter(1), fresh.GetParameter(1));
}

// The built folder copied into a VST path as a user installs it: the library and "<name> data" beside it.
class CInstalledCopy
{
public:
    explicit CInstalledCopy(const std::string& library)
    {
        const std::filesystem::path built = std::filesystem::path(library).parent_path();
        // Named for the build folder too: a library stays loaded from its path after its host unloads it, so a
        // test copy installed where a deliverable was would be that deliverable.
        m_root = std::filesystem::temp_directory_path() /
                 ("varnolux-install-" + std::to_string(::getpid()) + "-" + built.parent_path().filename().string());
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
        std::filesystem::copy(built, m_root / built.filename(), std::filesystem::copy_options::recursive);
        m_library = m_root / built.filename() / std::filesystem::path(library).filename();
    }
    ~CInstalledCopy() { std::filesystem::remove_all(m_root); }
    std::string Library() const { return m_library.string(); }
    std::filesystem::path Data(const std::string& relative) const
    {
        return m_library.parent_path() / (m_library.stem().string() + " data") / relative;
    }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_library;
};

TEST_P(VarnoluxStateTest, TheInstalledFolderIsReadAsTheDataFolder)
{
    CInstalledCopy installed(GetParam().path);
    for (const char* folder : {"Presets", "Skins", "Model", "About"})
        EXPECT_TRUE(std::filesystem::is_directory(installed.Data(folder))) << folder;

    // A factory "Default.preset" is the state a new instance starts from.
    CVST2Host source;
    Load(source);
    const std::vector<float> edited = Edit(source);
    const std::vector<char> chunk = source.GetChunk(true);
    std::ofstream(installed.Data("Presets/Default.preset")) << chunk.data();
    CVST2Host host;
    std::string error;
    ASSERT_TRUE(host.Load(installed.Library(), error)) << error;
    const std::vector<float> started = Values(host);
    ASSERT_EQ(started.size(), edited.size());
    for (std::size_t i = 1; i < started.size(); ++i)
        EXPECT_NEAR(started[i], edited[i], 1e-6) << host.ParameterName(static_cast<int>(i));
}

// Files that would block a reader (FIFOs nobody writes to) where the constructor reads: it returns, and the
// instance starts from the default values.
TEST_P(VarnoluxStateTest, FIFOsInTheDataFolderNeverHangTheEntryPoint)
{
    CVST2Host fresh;
    Load(fresh);
    const std::vector<float> defaults = Values(fresh);
    for (const char* file :
         {"Presets/Default.preset", "Model/model.model", "Model/shared.model", "Model/global.model"}) {
        CInstalledCopy installed(GetParam().path);
        std::filesystem::remove(installed.Data(file));
        ASSERT_EQ(mkfifo(installed.Data(file).c_str(), 0600), 0) << file;
        CVST2Host host;
        std::string error;
        ASSERT_TRUE(host.Load(installed.Library(), error)) << file << ": " << error;
        EXPECT_EQ(Values(host), defaults) << file;
    }
}

// Model files whose scripts would hold the entry point forever (an endless loop, recursion or a command in a
// global initialiser, a script or an XML file that is a FIFO): the load ends within its budget, the model is refused
// and the instance starts from the default values. The test copy runs them to a short budget; the product's own
// budgets are the ones it replaces.
TEST_P(VarnoluxStateTest, HostileModelScriptsAreRefusedWithinABound)
{
    CVST2Host fresh;
    Load(fresh);
    const std::vector<float> defaults = Values(fresh);
    CInstalledCopy installed(GetParam().testCopy);
    // Held until the end, so that every host of the cases loads this library, with the budgets set here.
    const std::unique_ptr<void, int (*)(void*)> library(dlopen(installed.Library().c_str(), RTLD_NOW), &dlclose);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto exchange =
        reinterpret_cast<void (*)(int*, int*)>(dlsym(library.get(), "VarnoluxTestExchangeScriptBudgets"));
    ASSERT_NE(exchange, nullptr) << "the test build of the plug-in exports its budget hook";
    int modelMs = 300;
    int userInterfaceMs = 300;
    exchange(&modelMs, &userInterfaceMs);
    EXPECT_EQ(modelMs, 3000) << "the product's budget of a model's scripts";
    EXPECT_EQ(userInterfaceMs, 200) << "and of a skin's on the user-interface thread";
    const std::string fifoXml = installed.Data("Model/fifo.xml").string();
    const struct
    {
        const char* name;
        std::string script;
        const char* model = "<MODEL>";
    } cases[] = {
        {"loop", "<SCRIPT script='int Spin() { while (true) {} return 0; } int spun = Spin();'/>"},
        // An endless loop of arithmetic that runs as machine code, and the same interpreted.
        {"JIT loop", "<SCRIPT script='int Spin() { int i = 0; while (true) { i = i * 3 + 1; i ^= i >> 3; i -= 5; } "
                     "return i; } int spun = Spin();'/>"},
        {"interpreted loop",
         "<SCRIPT script='int Spin() { int i = 0; while (true) { i = i * 3 + 1; i ^= i >> 3; i -= 5; } "
         "return i; } int spun = Spin();'/>",
         "<MODEL script_jit_enabled='false'>"},
        {"command", "<SCRIPT script='int slept = system(\"sleep 100\");'/>"},
        {"recursion", "<SCRIPT script='int Deep(int n) { return Deep(n + 1) + 1; } int deep = Deep(0);'/>"},
        {"script FIFO", "<SCRIPT src='fifo.as'/>"},
        {"XML FIFO", "<SCRIPT script='XmlNode@ node = XmlParseFile(\"" + fifoXml + "\"); string name = node.name;'/>"},
    };
    std::filesystem::create_directories(installed.Data("Model"));
    for (const char* fifo : {"Model/fifo.as", "Model/fifo.xml"})
        ASSERT_EQ(mkfifo(installed.Data(fifo).c_str(), 0600), 0) << fifo;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(installed.Data("Model/model.model"))
            << c.model << "<PARAM id='gain' min='0' max='1' default='0'/>" << c.script << "</MODEL>";
        const auto start = std::chrono::steady_clock::now();
        auto loaded = std::async(std::launch::async, [&] {
            auto host = std::make_unique<CVST2Host>();
            std::string error;
            return host->Load(installed.Library(), error) ? std::move(host) : nullptr;
        });
        if (loaded.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "the model load did not end";
            std::_Exit(1);
        }
        const std::unique_ptr<CVST2Host> host = loaded.get();
        // The host's wait for the entry point, for the record of the budgets.
        RecordProperty(std::string("load_ms_") + c.name,
                       static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - start)
                                            .count()));
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(Values(*host), defaults);
    }
}

// Every text the plug-in shows a host for an input parameter, with its label or without, reads back through the
// host's text path as the value it showed: its display text again, and the position the extension answers.
TEST_P(VarnoluxStateTest, EveryInputParametersDisplayTextReadsBackAsItsValue)
{
    CVST2Host host;
    Load(host);
    for (int i = 1; i < GetParam().hostInputs; ++i) {
        const std::string name = host.ParameterName(i);
        const std::string label = host.ParameterLabel(i);
        for (const float position : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f}) {
            host.SetParameter(i, position);
            const std::string shown = host.ParameterDisplay(i);
            const float stored = host.GetParameter(i);
            for (const std::string& text : {shown, label.empty() ? shown : shown + " " + label}) {
                host.SetParameter(i, stored < 0.5f ? 1.0f : 0.0f);
                EXPECT_TRUE(host.StringToParameter(i, text)) << name << ": " << text;
                EXPECT_EQ(host.ParameterDisplay(i), shown) << name << ": " << text;
                std::vector<char> buffer(text.begin(), text.end());
                buffer.resize(128, 0);
                ASSERT_EQ(host.Dispatch(effVendorSpecific, effString2Parameter, i, buffer.data()), 0xBEEF)
                    << name << ": " << text;
                host.SetParameter(i, static_cast<float>(std::atof(buffer.data())));
                EXPECT_EQ(host.ParameterDisplay(i), shown) << name << ": " << text << " at " << buffer.data();
            }
        }
    }
}

// A host's text by the parameter's kind: a switch and a list read their own labels and their index, a number
// without a unit refuses one, a number with a unit reads its own and the same unit with another prefix. The
// dispatcher's opcode and the extension that answers the position read alike.
TEST_P(VarnoluxStateTest, HostTextsAreReadByTheParametersKind)
{
    CVST2Host host;
    Load(host);
    const auto indexOf = [&](const std::string& name) {
        for (int i = 0; i < GetParam().hostInputs; ++i)
            if (host.ParameterName(i) == name)
                return i;
        return -1;
    };
    const struct
    {
        const char* parameter;
        const char* text;
        bool accepted;
        const char* shown; // the display text after it; unchanged when refused
    } cases[] = {
        {"Bypass", "On", true, "On"},
        {"Bypass", "1", true, "On"},
        {"Bypass", "0.6", true, "On"},
        {"Bypass", "0.4", true, "Off"},
        {"Bypass", "1 Hz", false, nullptr},
        {"Center Pitch Reverse", "On", true, "On"},
        {"Center Pitch Reverse", "off", true, "Off"},
        {"Center Pitch Reverse", "1", true, "On"},
        {"Center Pitch Reverse", "0.6", true, "On"},
        {"Center Pitch Reverse", "0.4", true, "Off"},
        {"Center Pitch Reverse", "On dB", false, nullptr},
        {"Center Pitch Reverse", "1 s", false, nullptr},
        {"Center Pitch Reverse", "Maybe", false, nullptr},
        {"Reset Average", "1", true, "1"},
        {"Reset Average", "0", true, "0"},
        {"Reset Average", "5 Hz", false, nullptr},
        {"Reset Average", "1 apples", false, nullptr},
        {"Precision", "7", true, "7"},
        {"Precision", "9.4", true, "9"},
        {"Precision", "5 Hz", false, nullptr},
        {"Release", "250 ms", true, "250.0"},
        {"Release", "0.25 s", true, "250.0"},
        {"Release", "250 Hz", false, nullptr},
        {"Stereo Mode", "M-S", true, "M-S"},
        {"Stereo Mode", "L-R", true, "L-R"},
        {"Stereo Mode", "1", true, "M-S"},
        {"Stereo Mode", "0", true, "L-R"},
        {"Stereo Mode", "1 s", false, nullptr},
        {"Stereo Mode", "-40 dB", false, nullptr},
        {"Stereo Mode", "Mid", false, nullptr},
    };
    for (const auto& c : cases) {
        const int index = indexOf(c.parameter);
        if (index < 0) {
            // The mono build has no stereo mode.
            EXPECT_STREQ(c.parameter, "Stereo Mode");
            continue;
        }
        SCOPED_TRACE(std::string(c.parameter) + ": '" + c.text + "'");
        for (const bool extension : {false, true}) {
            // From the other end of the range, so that an accepted text always moves the value.
            host.SetParameter(index, 0.0f);
            if (c.shown != nullptr && host.ParameterDisplay(index) == c.shown)
                host.SetParameter(index, 1.0f);
            const float before = host.GetParameter(index);
            bool accepted = false;
            if (extension) {
                std::vector<char> buffer(c.text, c.text + std::strlen(c.text));
                buffer.resize(128, 0);
                accepted = host.Dispatch(effVendorSpecific, effString2Parameter, index, buffer.data()) == 0xBEEF;
                if (accepted)
                    host.SetParameter(index, static_cast<float>(std::atof(buffer.data())));
            } else {
                accepted = host.StringToParameter(index, c.text);
            }
            EXPECT_EQ(accepted, c.accepted) << (extension ? "extension" : "opcode");
            if (c.accepted)
                EXPECT_EQ(host.ParameterDisplay(index), c.shown) << (extension ? "extension" : "opcode");
            else
                EXPECT_EQ(host.GetParameter(index), before) << (extension ? "extension" : "opcode");
        }
    }
    // A switch's text of a position reads as that position does.
    for (const char* parameter : {"Bypass", "Center Pitch Reverse", "Stereo Mode"}) {
        const int index = indexOf(parameter);
        if (index < 0)
            continue;
        for (const float position : {0.0f, 0.25f, 0.49f, 0.51f, 0.6f, 1.0f}) {
            host.SetParameter(index, position);
            const std::string shown = host.ParameterDisplay(index);
            const float stored = host.GetParameter(index);
            host.SetParameter(index, position < 0.5f ? 1.0f : 0.0f);
            char text[32];
            std::snprintf(text, sizeof(text), "%g", position);
            ASSERT_TRUE(host.StringToParameter(index, text)) << parameter << ": " << text;
            EXPECT_EQ(host.ParameterDisplay(index), shown) << parameter << ": " << text;
            EXPECT_EQ(host.GetParameter(index), stored) << parameter << ": " << text;
        }
    }
}

// A host's text and a stored state hold only values the parameter can take: what is no number is refused or
// returns to the default, and what lies outside the range is limited to it.
TEST_P(VarnoluxStateTest, HostTextsAndStatesOutsideTheRangeAreRefusedOrLimited)
{
    CVST2Host host;
    Load(host);
    // Release, in ms.
    int release = 1;
    while (release < GetParam().hostInputs && host.ParameterName(release) != "Release")
        ++release;
    ASSERT_LT(release, GetParam().hostInputs);
    ASSERT_EQ(host.ParameterLabel(release), "ms");
    host.SetParameter(release, 0.5f);
    const float middle = host.GetParameter(release);
    for (const char* text : {"nan", "250 apples", "1 Hz"}) {
        EXPECT_FALSE(host.StringToParameter(release, text)) << text;
        EXPECT_EQ(host.GetParameter(release), middle) << text;
    }
    for (const char* text : {"inf", "1e400"}) {
        EXPECT_TRUE(host.StringToParameter(release, text)) << text;
        EXPECT_EQ(host.GetParameter(release), 1.0f) << text;
    }
    EXPECT_TRUE(host.StringToParameter(release, "-1e308"));
    EXPECT_EQ(host.GetParameter(release), 0.0f);
    ASSERT_TRUE(host.StringToParameter(release, "250"));
    const float ms250 = host.GetParameter(release);
    ASSERT_TRUE(host.StringToParameter(release, "0.25 s"));
    EXPECT_EQ(host.GetParameter(release), ms250) << "a unit with another prefix";

    // A state: its text with the release replaced.
    CVST2Host fresh;
    Load(fresh);
    const float defaultRelease = fresh.GetParameter(release);
    const std::vector<char> chunk = host.GetChunk(true);
    const std::string text(chunk.data());
    const std::string key = " p" + std::to_string(release) + "=\"";
    const std::size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << text;
    const std::size_t end = text.find('"', at + key.size());
    for (const auto& [stored, expected] : std::vector<std::pair<std::string, float>>{
             {"nan", defaultRelease}, {"inf", defaultRelease}, {"-1e308", 0.0f}, {"1e300", 1.0f}}) {
        const std::string edited = text.substr(0, at + key.size()) + stored + text.substr(end);
        ASSERT_TRUE(host.SetChunk(Chunk(edited), true)) << stored;
        EXPECT_EQ(host.GetParameter(release), expected) << stored;
        const std::string written(host.GetChunk(true).data());
        EXPECT_EQ(written.find(key + stored + "\""), std::string::npos) << written;
    }
}

// A host's "-0" is zero, shown and saved without a sign; a stored zoom that is no number opens the editor at full
// size (not at its smallest), one outside the zoom's range at the nearer end.
TEST_P(VarnoluxStateTest, ANegativeZeroIsZeroAndAZoomThatIsNoNumberIsTheFullSize)
{
    CVST2Host host;
    Load(host);
    int offset = 1;
    while (offset < GetParam().hostInputs && host.ParameterName(offset) != "Offset")
        ++offset;
    ASSERT_LT(offset, GetParam().hostInputs);
    ASSERT_TRUE(host.StringToParameter(offset, "-0"));
    EXPECT_EQ(host.ParameterDisplay(offset), "+0.0");
    const std::string saved(host.GetChunk(true).data());
    EXPECT_NE(saved.find(" p" + std::to_string(offset) + "=\"0\""), std::string::npos) << saved;

    const std::string text(host.GetChunk(false).data());
    const std::string key = "skinZoom=\"";
    const std::size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << text;
    const std::size_t end = text.find('"', at + key.size());
    const auto withZoom = [&](const std::string& zoom) {
        return text.substr(0, at + key.size()) + zoom + text.substr(end);
    };
    for (const auto& [stored, expected] :
         std::vector<std::pair<std::string, std::string>>{{"nan", "1"},
                                                          {"inf", "1"},
                                                          {"1e400", "1"},
                                                          {"abc", "1"},
                                                          {"0.5", "0.69999999999999995559"},
                                                          {"3", "2"},
                                                          {"1.25", "1.25"}}) {
        // From another zoom than the one expected.
        ASSERT_TRUE(host.SetChunk(Chunk(withZoom("1.5")), false));
        ASSERT_TRUE(host.SetChunk(Chunk(withZoom(stored)), false)) << stored;
        const std::string written(host.GetChunk(false).data());
        EXPECT_NE(written.find(key + expected + "\""), std::string::npos) << stored << ": " << written;
    }
}

INSTANTIATE_TEST_SUITE_P(Deliverables, VarnoluxStateTest,
                         ::testing::Values(CStateDeliverable{VARNOLUX_STEREO_PLUGIN, VARNOLUX_STEREO_TEST_PLUGIN, 22},
                                           CStateDeliverable{VARNOLUX_MONO_PLUGIN, VARNOLUX_MONO_TEST_PLUGIN, 21}));

} // namespace
