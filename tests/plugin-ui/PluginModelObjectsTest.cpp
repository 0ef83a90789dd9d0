// The plug-in's constants and "dsp." objects: the constant table with and without sources, and a model file
// of the plug-in that reads a constant and gets the objects it names, and only those.
#include "../core/TempTree.h"
#include "core/EventProvider.h"
#include "datamodel/CaptureParam.h"
#include "dsp/FilterProductInfo.h"
#include "plugin-ui/AudioPluginModel.h"
#include "plugin-ui/PluginSkinConstants.h"
#include "plugin/GUIConnections.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinModel.h"
#include "tests/plugin-ui/FakeDataPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

namespace Plugin = Tessik::Audio::Plugin;
using Tessik::Containers::CNamedAttributes;

// A double that stays fixed for the object's life. The interface also demands a change event, so
// one is kept and handed out, but nothing in the class notifies it.
class CConstantValue : public Tessik::Core::TIConstValue<double>
{
public:
    explicit CConstantValue(double value) : m_value(value) {}
    double GetValue() const override { return m_value; }
    Tessik::Core::IEventProvider& GetValueChangedEvent() const override { return m_changed; }

private:
    double m_value;
    // Mutable because GetValueChangedEvent is const and still returns a reference through which
    // listeners can subscribe.
    mutable Tessik::Core::CEventProvider m_changed;
};

struct CObjectsPaths : Tessik::Testing::CFakeDataPaths
{
    // The model path lies inside the temporary tree but is not created here: a test that loads it
    // writes the file first. The user data folder is plain text for comparison and need not exist.
    explicit CObjectsPaths(const TempTree& tree)
    {
        model = tree.Path("model.model");
        data = settings = tree.Root();
        userData = "/home/user/Varnolux";
    }
};

TEST(PluginSkinConstantsTest, EachConstantIsDefinedFromItsSourceAndCountsOfMissingListsAreZero)
{
    const char* const counts[] = {
        "PLUGIN_INPUT_PARAMS_COUNT",          "PLUGIN_INPUT_STRINGS_COUNT",           "PLUGIN_INPUT_CURVES_COUNT",
        "PLUGIN_INPUT_SURFACES_COUNT",        "PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT", "PLUGIN_OUTPUT_PARAMS_COUNT",
        "PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT", "PLUGIN_OUTPUT_STRINGS_COUNT",          "PLUGIN_OUTPUT_CURVES_COUNT",
        "PLUGIN_OUTPUT_SURFACES_COUNT",       "PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT"};
    // Apart from the format name no source is set, which separates constants that fall back to "0"
    // from those that stay undefined.
    Plugin::CGUIConnections empty;
    empty.SetFormatName("VST");
    CNamedAttributes constants;
    Plugin::ExposePluginConstants(empty, constants);
    for (const char* name : counts)
        EXPECT_STREQ(constants.GetValue(name), "0") << name;
    // Unlike the list counts, these have no fallback: without a source the lookup gives a null
    // pointer, not "0" or an empty text.
    for (const char* name : {"PLUGIN_AUDIO_INPUTS_COUNT", "PLUGIN_AUDIO_OUTPUTS_COUNT", "PLUGIN_NAME", "PLUGIN_VERSION",
                             "PLUGIN_DATA_PATH"})
        EXPECT_EQ(constants.GetValue(name), nullptr) << name;
    EXPECT_STREQ(constants.GetValue("PLUGIN_FORMAT"), "VST");
    EXPECT_STREQ(constants.GetValue("PLUGIN_HAS_CPU_METER"), "0");
    EXPECT_STREQ(constants.GetValue("PLUGIN_HAS_TRANSPORT_CONTROL"), "0");
    EXPECT_STREQ(constants.GetValue("PLUGIN_HAS_AUDIO_IO_CONFIG"), "0");

    TempTree tree;
    CObjectsPaths paths(tree);
    const Tessik::Audio::DSP::CFilterProductInfo product("Maker", "Analyser", "2.12", "(c) Maker");
    Plugin::CGUIConnections full;
    full.productInfo = &product;
    full.dataPaths = &paths;
    CNamedAttributes described;
    // Set beforehand to prove that exposing replaces an existing entry: "stale" must become
    // "Analyser".
    described.SetValue("PLUGIN_NAME", "stale");
    Plugin::ExposePluginConstants(full, described);
    EXPECT_STREQ(described.GetValue("PLUGIN_NAME"), "Analyser");
    EXPECT_STREQ(described.GetValue("PLUGIN_VERSION"), "2.12");
    EXPECT_STREQ(described.GetValue("PLUGIN_COPYRIGHT"), "(c) Maker");
    EXPECT_STREQ(described.GetValue("PLUGIN_MANUFACTURER"), "Maker");
    EXPECT_STREQ(described.GetValue("PLUGIN_USER_DOCUMENTS_PATH"), "/home/user/Varnolux");
    EXPECT_STREQ(described.GetValue("PLUGIN_DATA_PATH"), tree.Root().c_str());
}

TEST(PluginModelObjectsTest, AModelFileReadsTheConstantsAndGetsTheDspObjectsItUses)
{
    TempTree tree;
    CObjectsPaths paths(tree);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the model is asked for. The link names "dsp.sample_rate", and that mention is what
    // brings the object into the model.
    std::ofstream(paths.model) << "<MODEL><PARAM id='format' default='$PLUGIN_HAS_CPU_METER$' max='10'/>"
                                  "<PARAM_LINK from='dsp.sample_rate' to='rate'/><PARAM id='rate' max='200000'/>"
                                  "</MODEL>";
    // Both values and the connections are declared before the model holder, so the pointers handed
    // over stay valid for as long as it exists.
    const CConstantValue rate(48000.0);
    const CConstantValue block(512.0);
    Plugin::CGUIConnections connections;
    connections.dataPaths = &paths;
    connections.sampleRate = &rate;
    connections.maxBlockSize = &block;
    Plugin::CAudioPluginModel models(&Plugin::NoModelHook);
    models.Connect(&connections);
    Tessik::AppEngine::ISkinModel* model = models.GetModel();
    ASSERT_NE(model, nullptr);
    auto* published = Tessik::AppEngine::LookupObject<Tessik::DataModel::Objects::TIConstCaptureParam>(
        model->GetExposedObjects(), "dsp.sample_rate", false);
    ASSERT_NE(published, nullptr);
    EXPECT_STREQ(published->GetInfo().GetName(), "Sample Rate");
    EXPECT_STREQ(published->GetInfo().GetUnit(), "Hz");
    // The connections do offer a block size, so a null result here comes from the file not naming
    // the object and not from a missing source.
    EXPECT_EQ(Tessik::AppEngine::LookupObject<Tessik::DataModel::Objects::TIConstCaptureParam>(
                  model->GetExposedObjects(), "dsp.max_block_size", false),
              nullptr)
        << "not used by the file";
    // Disconnects while the connections and the values behind them are still alive.
    models.Connect(nullptr);
}

} // namespace
