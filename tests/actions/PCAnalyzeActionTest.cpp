// "PCAnalyze" over preset files in a root folder: rows, results text, accuracy and the published value.
#include "actions/PCAnalyzeAction.h"

#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/Collection.h"
#include "tests/actions/SkinActionsFixture.h"

namespace Tessik::AppEngine::ModelActions {
namespace {

// Runs the analysis, projection and synthesis actions on small preset files and checks what they
// leave in the model. The constructor writes the files into the folder that the base fixture has
// made, each test loads a model whose actions name their inputs and outputs by id, and Run starts
// an action. Results are read back through the same ids, while Analysed reaches the decomposition
// held by the property. The folder and the loaded model are shared state: files must be written
// before the run, and a test that loads twice unloads in between.
class PCAnalyzeActionTest : public Testing::CSkinActionsTest
{
protected:
    PCAnalyzeActionTest()
    {
        // The directories have to exist first, since an output stream creates none and would drop
        // the preset without a word.
        std::filesystem::create_directories(folder / "presets" / "sub");
        Preset("presets/one.preset", 0.25, 0.5);
        Preset("presets/sub/two.preset", 0.75, 0.5);
        // Matches '*.preset' but stops inside its opening tag, so a run over that pattern has to
        // pass it by; notes.txt is kept out by the pattern itself.
        std::ofstream(folder / "presets" / "broken.preset") << "<Preset";
        std::ofstream(folder / "presets" / "notes.txt") << "x";
    }
    void Preset(const char* name, double a, double b)
    {
        // The two values sit in different elements, so the paths Params/a and Params2/b each have
        // to be followed to an element of their own.
        std::ofstream(folder / name) << "<Preset><Params a='" << a << "'/><Params2 b='" << b << "'/></Preset>";
    }
    // The given text is pasted into the ACTION element, so it must consist of whole attributes in
    // single quotes.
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
    // Asks the property's value for the concrete class by its ClassId and gives null when that
    // interface is not there. The cast holds because the identifier and the target type belong to
    // the same class. The pointer leads into the value the property holds at this moment, so call
    // this after Run.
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
    // The rows (0.25, 0.5) and (0.75, 0.5) have the mean (0.5, 0.5), so the scatter is 2 * 0.0625
    // = 0.125 along a and 0 along b, and the first axis explains everything.
    EXPECT_NEAR(Value("accuracy"), 1, 1e-12);
    // "name;x;y" per row in the file system's order: x is 0 for one file and 1 for the other, whatever the
    // sign of the axis, and y does not vary.
    const std::string zero = "0.00000000000000000000", one = "1.00000000000000000000";
    const std::string text = Text("results");
    // The line found for one.preset decides which line two.preset must have. If one.preset appears
    // in neither form, the flag is false and the next check fails.
    const bool oneAtZero = text.find("one;" + zero + ";" + zero + "\n") != std::string::npos;
    EXPECT_NE(text.find(oneAtZero ? "one;" + zero + ";" + zero + "\n" : "one;" + one + ";" + zero + "\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(oneAtZero ? "two;" + one + ";" + zero + "\n" : "two;" + zero + ";" + zero + "\n"),
              std::string::npos)
        << text;
    // A row is 4 characters of name and separator plus two numbers of 22 characters, each followed
    // by a separator or line end: 4 + 2 * 23 = 50, so 100 for both. A row from a skipped file
    // would show here.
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
        // A run without rows still writes its outputs: accuracy goes from its default 0.5 to 0.
        if (c.rows == 0) {
            EXPECT_EQ(Text("results"), "");
            EXPECT_EQ(Value("accuracy"), 0);
        }
        Unload();
    }
}

// The files listed in a collection are analysed; the collection keeps only the accepted ones, and the results
// collection gets one item per file.
TEST_F(PCAnalyzeActionTest, CollectionsListTheFilesAndReceiveThePlanePositions)
{
    const std::string presets = (folder / "presets").string();
    // The $item_id$ in a template becomes the item's own id, so the strings are reached as
    // files[0].path or out[0].name. The out collection starts with no items, so the two found at
    // the end were added by the run.
    ASSERT_TRUE(Load("<PARAM id='a' min='0' max='1'/><PARAM id='b' min='0' max='1'/><PROPERTY id='pca' "
                     "exposed='true'/><COLLECTION id='files' count='3'><STRING id='$item_id$.path'/></COLLECTION>"
                     "<COLLECTION id='out' count='0'><STRING id='$item_id$.name'/><PARAM id='$item_id$.x' min='0' "
                     "max='1'/><PARAM id='$item_id$.y' min='0' max='1'/></COLLECTION>"
                     "<ACTION id='analyze' type='PCAnalyze' exposed='true' property_id='pca' param_ids='a;b' "
                     "param_paths='Params/a;Params2/b' io_files_collection_id='files' results_collection_id='out' "
                     "root_path='" +
                     presets + "'/>"));
    // One path is relative to root_path and one is absolute, with the unreadable file between
    // them. After the run the absolute path has moved from slot 2 to slot 1, and both paths keep
    // the form they were given in.
    SetText("files[0].path", "one.preset");
    SetText("files[1].path", "broken.preset");
    SetText("files[2].path", (presets + "/sub/two.preset").c_str());
    Run("analyze");
    ASSERT_EQ(Analysed()->GetRowsCount(), 2);
    EXPECT_EQ(Get<DataModel::IConstCollection>("files")->GetCount(), 2);
    EXPECT_EQ(Text("files[0].path"), "one.preset");
    EXPECT_EQ(Text("files[1].path"), presets + "/sub/two.preset");
    ASSERT_EQ(Get<DataModel::IConstCollection>("out")->GetCount(), 2);
    EXPECT_EQ(Text("out[0].name"), "one");
    EXPECT_EQ(Text("out[1].name"), "two");
    EXPECT_EQ(Value("out[0].x") + Value("out[1].x"), 1);
    EXPECT_EQ(Value("out[0].y"), 0);
}

// Three presets over three parameters; c is locked, d is beyond the analysed variables.
TEST_F(PCAnalyzeActionTest, ProjectAndSynthesizeMoveBetweenPresetsAndThePlane)
{
    std::filesystem::remove(folder / "presets" / "sub" / "two.preset");
    std::ofstream(folder / "presets" / "p1.preset") << "<P><V a='0.1' b='0.2' c='0.9'/></P>";
    std::ofstream(folder / "presets" / "p2.preset") << "<P><V a='0.8' b='0.3' c='0.1'/></P>";
    std::ofstream(folder / "presets" / "p3.preset") << "<P><V a='0.4' b='0.9' c='0.5'/></P>";
    // The pattern 'p?.preset' picks the three presets written here and leaves out one.preset and
    // broken.preset. The synth action sets ignore_locked_params to false and so writes the locked
    // c as well; it also lists d as a fourth id, where the analysis has three variables.
    ASSERT_TRUE(Load("<PARAM id='a' min='0' max='1' exposed='true'/><PARAM id='b' min='0' max='1' exposed='true'/>"
                     "<PARAM id='c' min='0' max='1' default='0.3' locked='true' exposed='true'/>"
                     "<PARAM id='d' min='0' max='1' default='0.7' exposed='true'/>"
                     "<PARAM id='x' min='0' max='1' exposed='true'/><PARAM id='y' min='0' max='1' exposed='true'/>"
                     "<PARAM id='closest' min='-1' max='10' exposed='true'/><PROPERTY id='pca' exposed='true'/>"
                     "<ACTION id='analyze' type='PCAnalyze' exposed='true' property_id='pca' param_ids='a;b;c' "
                     "param_paths='V/a;V/b;V/c' wildcards='p?.preset' root_path='" +
                     (folder / "presets").string() +
                     "'/><ACTION id='project' type='PCProject' exposed='true' property_id='pca' x_param_id='x' "
                     "y_param_id='y' param_ids='a;b;c'/><ACTION id='synth' type='PCSynthesize' exposed='true' "
                     "property_id='pca' x_param_id='x' y_param_id='y' param_ids='a;b;c;d' "
                     "closest_item_param_id='closest' ignore_locked_params='false'/><ACTION id='synthKeep' "
                     "type='PCSynthesize' exposed='true' property_id='pca' x_param_id='x' y_param_id='y' "
                     "param_ids='a;b;c'/>"));
    Run("analyze");
    ASSERT_NE(Analysed(), nullptr);
    ASSERT_EQ(Analysed()->GetRowsCount(), 3);
    // Each preset projected and synthesized again comes back as itself.
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // Rows are taken from the analysis itself, so the checks do not depend on the order in
        // which the files were found. Three points always lie in one plane, so the two axes behind
        // x and y lose nothing and the values return within rounding.
        const Eigen::MatrixXd& data = Analysed()->GetData();
        SetValue("a", data(row, 0));
        SetValue("b", data(row, 1));
        SetValue("c", data(row, 2));
        Run("project");
        EXPECT_GE(Value("x"), 0);
        EXPECT_LE(Value("x"), 1);
        // Overwritten so that the values read after synth are the ones it wrote. The plane holds
        // nothing about d, which goes from 0.1 to its default 0.7.
        SetValue("a", 0.5);
        SetValue("b", 0.5);
        SetValue("c", 0.5);
        SetValue("d", 0.1);
        Run("synth");
        EXPECT_NEAR(Value("a"), data(row, 0), 1e-9);
        EXPECT_NEAR(Value("b"), data(row, 1), 1e-9);
        EXPECT_NEAR(Value("c"), data(row, 2), 1e-9);
        EXPECT_EQ(Value("d"), 0.7);
        // The analysed point nearest to (x, y) is the row just projected, so its index, 0 to 2, is
        // expected.
        EXPECT_EQ(Value("closest"), row);
    }
    // The locked parameter keeps its value by default.
    SetValue("c", 0.42);
    Run("synthKeep");
    EXPECT_EQ(Value("c"), 0.42);

    // One gesture over a drag of x and y together.
    auto* a = Get<DataModel::Objects::TICaptureParam>("a");
    auto* x = Get<DataModel::Objects::TICaptureParam>("x");
    auto* y = Get<DataModel::Objects::TICaptureParam>("y");
    // Both x and y hold a: the first capture takes it and only the end of the last one releases
    // it, so ending x alone must leave a captured.
    x->BeginCapture();
    y->BeginCapture();
    EXPECT_TRUE(a->IsCaptured());
    x->EndCapture();
    EXPECT_TRUE(a->IsCaptured());
    y->EndCapture();
    EXPECT_FALSE(a->IsCaptured());
}

} // namespace
} // namespace Tessik::AppEngine::ModelActions
