// "PCAnalyze" over preset files in a root folder: rows, results text, accuracy and the published value.
#include "actions/PCAnalyzeAction.h"

#include "datamodel/CaptureCustomProperty.h"
#include "tests/actions/SkinActionsFixture.h"

namespace Tessik::AppEngine::ModelActions {
namespace {

class PCAnalyzeActionTest : public Testing::CSkinActionsTest
{
protected:
    PCAnalyzeActionTest()
    {
        std::filesystem::create_directories(folder / "presets" / "sub");
        Preset("presets/one.preset", 0.25, 0.5);
        Preset("presets/sub/two.preset", 0.75, 0.5);
        std::ofstream(folder / "presets" / "broken.preset") << "<Preset";
        std::ofstream(folder / "presets" / "notes.txt") << "x";
    }
    void Preset(const char* name, double a, double b)
    {
        std::ofstream(folder / name) << "<Preset><Params a='" << a << "'/><Params2 b='" << b << "'/></Preset>";
    }
    bool LoadAnalysis(const std::string& attributes)
    {
        return Load("<PARAM id='a' min='0' max='1'/><PARAM id='b' min='0' max='1'/><PROPERTY id='pca' "
                    "exposed='true'/><STRING id='results' exposed='true'/><STRING id='current' exposed='true'/>"
                    "<PARAM id='accuracy' min='0' max='1' default='0.5' exposed='true'/>"
                    "<ACTION id='analyze' type='PCAnalyze' exposed='true' property_id='pca' param_ids='a;b' "
                    "results_string_id='results' accuracy_param_id='accuracy' "
                    "current_file_path_string_id='current' root_path='" +
                    (folder / "presets").string() + "' " + attributes + "/>");
    }
    const CPCAModel* Analysed()
    {
        auto* property = Get<DataModel::Objects::TIConstCaptureCustomProperty>("pca");
        const auto* value = static_cast<const CPCADataPropertyValue*>(
            property->GetValue().GetInterface(CPCADataPropertyValue::ClassId));
        return value != nullptr ? &value->GetModel() : nullptr;
    }
};

TEST_F(PCAnalyzeActionTest, TwoPresetsSpanTheFirstAxis)
{
    ASSERT_TRUE(LoadAnalysis("param_paths='Params/a;Params2/b' wildcards='*.preset'"));
    Run("analyze");
    const CPCAModel* analysed = Analysed();
    ASSERT_NE(analysed, nullptr);
    ASSERT_EQ(analysed->GetRowsCount(), 2);
    EXPECT_NEAR(Value("accuracy"), 1, 1e-12);
    // "name;x;y" per row in the file system's order: x is 0 for one file and 1 for the other, whatever the
    // sign of the axis, and y does not vary.
    const std::string zero = "0.00000000000000000000", one = "1.00000000000000000000";
    const std::string text = Text("results");
    const bool oneAtZero = text.find("one;" + zero + ";" + zero + "\n") != std::string::npos;
    EXPECT_NE(text.find(oneAtZero ? "one;" + zero + ";" + zero + "\n" : "one;" + one + ";" + zero + "\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(oneAtZero ? "two;" + one + ";" + zero + "\n" : "two;" + zero + ";" + zero + "\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.size(), 2 * (4 + 2 * 23));
    EXPECT_NE(Text("current").find("/presets/"), std::string::npos);
}

TEST_F(PCAnalyzeActionTest, FilesThatDoNotFitAreSkipped)
{
    struct Case
    {
        const char* attributes;
        int rows;
    };
    const Case cases[] = {
        {"param_paths='Params/a;Params2/b;'", 0}, // one entry more than the values
        {"param_paths='Params/a;Params2/b' wildcards='sub/*'", 1},
        {"param_paths='Params/a;Params2/b' wildcards='*.txt'", 0},
        // A missing attribute reads the parameter's default; an empty entry the next entry's value.
        {"param_paths=';Params/a'", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        ASSERT_TRUE(LoadAnalysis(c.attributes));
        Run("analyze");
        ASSERT_NE(Analysed(), nullptr);
        EXPECT_EQ(Analysed()->GetRowsCount(), c.rows);
        if (c.rows == 0) {
            EXPECT_EQ(Text("results"), "");
            EXPECT_EQ(Value("accuracy"), 0);
        }
        Unload();
    }
}

} // namespace
} // namespace Tessik::AppEngine::ModelActions
