// VIEW_3D and its 3-D objects loaded from skins: the viewer over its object tree, the objects' settings and
// exposures, and the messages of misplaced elements; drawn through the recording GL table, no context needed.
#include "../SkinElementsFixture.h"

#include "../../graphics/GlRecording.h"
#include "graphics/GUI3DObjectViewer.h"
#include "skin/parser/AppScriptEngine.h"
#include "widgets/viewers/Skin3DElements.h"

using namespace Tessik;
using namespace Tessik::Testing;

namespace {

// What the engines made by CRecordingScripts were asked for; a script command counts its runs.
struct CScriptRecord
{
    // Stands in for a compiled script: it keeps the arguments it was created with for a test to
    // compare, and running it only counts, so the script text is not interpreted.
    struct CScript : Core::ICommand
    {
        void Execute() override { ++runs; }
        std::string text, owner, section;
        int line = 0, runs = 0;
    };
    // One entry per RequireAPI call, repeats included, so comparing the whole list also shows that
    // an API was asked for just once.
    std::vector<std::string> apis;
    // Owned by the skin model.
    std::vector<CScript*> scripts;
};

// Reports success for each load and compile step without doing anything, so a failed load in these
// tests does not come from the engine. Only RequireAPI and CreateScriptCommand leave a trace, both
// in the record held by the factory.
class CRecordingEngine : public virtual AppEngine::IAppScriptEngine
{
public:
    explicit CRecordingEngine(CScriptRecord& record) : m_record(record) {}
    bool LoadScriptFile(const char*, Core::IMessageLog*) override { return true; }
    bool LoadScriptText(const char*, const char*, Core::IMessageLog*, int) override { return true; }
    bool RequireAPI(const char* name) override
    {
        m_record.apis.push_back(name);
        return true;
    }
    // The new command goes to the caller, while the record keeps a plain pointer to the same
    // object for the test to read. Commands are listed in order of creation, and a pointer is good
    // only as long as the object's owner keeps it.
    Core::ICommand* CreateScriptCommand(const char* text, const char* owner, const char* section, int line) override
    {
        auto* script = new CScriptRecord::CScript;
        script->text = text, script->owner = owner, script->section = section, script->line = line;
        m_record.scripts.push_back(script);
        return script;
    }
    bool CompileScripts(Core::IMessageLog*) override { return true; }
    bool DeclareObjectClass(const char*, const char*) override { return true; }
    bool PreCompileScriptModel(Runtime::IConstDynamicObjectsDictionary&, Core::IMessageLog*) override { return true; }
    bool BuildScriptModel(Runtime::IConstDynamicObjectsDictionary&, Core::IMessageLog*) override { return true; }
    void Disconnect() override {}

private:
    // Refers into the CRecordingScripts object that made this engine, so that object has to live
    // for as long as calls may still be recorded.
    CScriptRecord& m_record;
};

// The engines it creates share one record, so a test finds their commands and APIs in one place
// whichever engine was asked.
class CRecordingScripts : public virtual AppEngine::IAppScriptEngineFactory
{
public:
    AppEngine::IAppScriptEngine* Create(const AppEngine::ScriptEngineSettings*) override
    {
        return new CRecordingEngine(record);
    }
    CScriptRecord record;
};

class Skin3DElementsTest : public CSkinElementsFixture
{
protected:
    Skin3DElementsTest()
    {
        AppEngine::AddView3DElementFamilies(vocabulary);
        MakeFactory(vocabulary);
    }
    // Loads without the fixture's failure on error lines: the tests check the messages themselves.
    bool LoadQuietly(const std::string& content) { return LoadString("<SKIN>" + content + "</SKIN>"); }
    // Curves over the model curve "c" (see kModel), told apart by their count of positions.
    static std::string Curves(int count, const std::string& more = "", const std::string& inner = "")
    {
        // Both axes use curve 'c', so the position count alone tells objects apart in a drawing: 3
        // positions give a line block of 4 vertices. The text in more is pasted in as attributes,
        // the text in inner as child elements.
        return "<XY_CURVES_3D x_curve_id='c' y_curve_id='c' positions_count='" + std::to_string(count) + "' " + more +
               ">" + inner + "</XY_CURVES_3D>";
    }
    static constexpr const char* kModel = "<MODEL><CURVE id='c'/></MODEL>";
    GUI::OpenGL::CGUI3DObjectViewer* Viewer(size_t index = 0)
    {
        // Counts only the widgets that are 3-D viewers, in the order they stand in the list, so
        // index 1 is the second viewer however many other widgets lie between. With too few
        // viewers the result is null.
        size_t seen = 0;
        for (GUI::IWidget* created : widget.skinUI.widgets)
            if (auto* viewer = dynamic_cast<GUI::OpenGL::CGUI3DObjectViewer*>(created))
                if (seen++ == index)
                    return viewer;
        return nullptr;
    }
    // The vertex counts of the line blocks, in drawing order.
    std::vector<size_t> DrawnLines()
    {
        // Draws the object tree of the first viewer directly, so a viewer must have been loaded.
        // The drawing's side effects happen too, such as running a render script.
        GlTest::ScopedRecording recording;
        Viewer()->GetRootObject().Draw();
        std::vector<size_t> counts;
        for (const GlTest::Block& block : recording->blocks)
            if (block.mode == GL_LINES)
                counts.push_back(block.vertices.size());
        return counts;
    }
};

TEST_F(Skin3DElementsTest, ViewerTakesItsViewpointAndDefaults)
{
    // The first viewer leaves out x_ratio and transform.tz, so the values 1 and -2 checked below
    // are defaults, next to attributes that were read. The second has no attributes at all.
    ASSERT_TRUE(Load("<VIEW_3D id='v' width='80' height='60' y_ratio='0.5' transform.rx='90' transform.ty='1.5'/>"
                     "<VIEW_3D/>"));
    auto* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_FLOAT_EQ(viewer->GetXRatio(), 1.0f);
    EXPECT_FLOAT_EQ(viewer->GetYRatio(), 0.5f);
    EXPECT_FLOAT_EQ(viewer->GetRotationX(), 90.0f);
    EXPECT_FLOAT_EQ(viewer->GetTranslationY(), 1.5f);
    EXPECT_FLOAT_EQ(viewer->GetTranslationZ(), -2.0f);
    Core::C2DSize size;
    EXPECT_EQ(viewer->GetSize(size), Core::C2DSize(80, 60));
    // A second viewer after the first has closed is not nested.
    ASSERT_NE(Viewer(1), nullptr);
    EXPECT_FLOAT_EQ(Viewer(1)->GetTranslationZ(), -2.0f);
}

TEST_F(Skin3DElementsTest, MisplacedElementsLogAndTheSkinLoadsOn)
{
    struct Case
    {
        std::string skin;
        std::vector<std::string> errors;
        size_t lines;
    };
    // A refused inner viewer leaves the outer one open, so the curves after it still draw one line
    // block. In the second case the four objects before the viewer are each refused with the same
    // message, and the viewer that follows them stays empty. In the third only the script object
    // is lost.
    const Case cases[] = {
        {"<VIEW_3D><VIEW_3D/>" + Curves(3) + "</VIEW_3D>", {"Cannot instantiate a 3D viewer within another"}, 1},
        {"<GRID_3D/>" + Curves(3) + "<COLOR_SURFACE_3D/><GL_OBJECT_3D render_script='x'/><VIEW_3D/>",
         std::vector<std::string>(4, "Cannot create 3D Object outside of a 3D Viewer"), 0},
        {"<VIEW_3D><GL_OBJECT_3D render_script='x'/>" + Curves(3) + "</VIEW_3D>",
         {"no script engine available, cannot use script."},
         1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.skin);
        Unload();
        // Messages of the case before would otherwise be counted among this one's errors.
        log.lines.clear();
        MakeFactory(vocabulary);
        LoadQuietly(kModel + test.skin);
        std::vector<std::string> errors;
        // Keeps errors that mention 3D, and lines of whatever severity that mention a script,
        // since the message about the missing engine has no "3D" in it. General load failures
        // contain neither word and drop out.
        for (const auto& line : log.lines)
            if (line.type == Core::IMessageLog::Error && line.text.find("3D") != std::string::npos)
                errors.push_back(line.text);
            else if (line.text.find("script") != std::string::npos)
                errors.push_back(line.text);
        EXPECT_EQ(errors, test.errors);
        ASSERT_NE(Viewer(), nullptr);
        EXPECT_EQ(DrawnLines().size(), test.lines);
    }
}

TEST_F(Skin3DElementsTest, SiblingsDrawInReverseAndChildrenInsideTheirParent)
{
    // In reverse order the object of 6 positions comes first with 10 vertices, and the hidden one
    // of 4 is passed over. Then the object of 3 draws its 4 vertices, directly followed by its
    // child of 5 with 8, and the object of 2 ends with 2.
    ASSERT_TRUE(Load(kModel + ("<VIEW_3D>" + Curves(2) + Curves(3, "", Curves(5)) + Curves(4, "visible='false'") +
                               Curves(6, "opacity='0.5' x_position='1'") + "</VIEW_3D>")));
    // Lines of n positions have 2n - 2 vertices; the hidden one draws nothing.
    EXPECT_EQ(DrawnLines(), (std::vector<size_t>{10, 4, 8, 2}));
}

TEST_F(Skin3DElementsTest, ExposedViewpointAndObjectSettings)
{
    ASSERT_TRUE(Load("<MODEL><SURFACE id='f'/></MODEL>"
                     "<USE ids='v.transform.rx;v.x_ratio;v.transform.tz;v.vendor;s.draw_style'/>"
                     "<VIEW_3D id='v' transform.tz.min='-50'>"
                     "<COLOR_SURFACE_3D id='s' surface_id='f' draw_style='points'/></VIEW_3D>"));
    auto* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_DOUBLE_EQ(Value("v.x_ratio"), 1.0);
    EXPECT_DOUBLE_EQ(Value("v.transform.tz"), -2.0);
    auto* tz = AppEngine::GetConstParam(Model().GetExposedObjects(), "v.transform.tz", false);
    ASSERT_NE(tz, nullptr);
    EXPECT_DOUBLE_EQ(tz->GetInfo().GetMin(), -50.0);
    EXPECT_DOUBLE_EQ(tz->GetInfo().GetMax(), 0.0);
    auto* rx = AppEngine::GetParam(Model().GetExposedObjects(), "v.transform.rx", false);
    ASSERT_NE(rx, nullptr);
    // Writing the exposed parameter has to reach the viewer itself, which the next check reads
    // back.
    rx->SetValue(90.0);
    EXPECT_FLOAT_EQ(viewer->GetRotationX(), 90.0f);
    EXPECT_EQ(Text("v.vendor"), "");
    // Points are drawable, yet the object offers only wireframe and solid.
    EXPECT_DOUBLE_EQ(Value("s.draw_style"), 0.0);
    // The style was read as 0, which lies below the offered range of 1 to 2: the range describes
    // the choices and does not clamp the loaded value.
    auto* style = AppEngine::GetConstParam(Model().GetExposedObjects(), "s.draw_style", false);
    ASSERT_NE(style, nullptr);
    EXPECT_DOUBLE_EQ(style->GetInfo().GetMin(), 1.0);
    EXPECT_DOUBLE_EQ(style->GetInfo().GetMax(), 2.0);
    // Both are settings of loaded elements, but USE does not name them, so they are not exposed.
    EXPECT_FALSE(Exists("v.transform.tx"));
    EXPECT_FALSE(Exists("s.opacity"));
}

TEST_F(Skin3DElementsTest, ObjectOpacityAndVisibilityAreExposed)
{
    ASSERT_TRUE(Load(kModel + ("<USE ids='a.opacity;a.visible'/><VIEW_3D>" +
                               Curves(3, "id='a' opacity='0.25' visible='false'") + "</VIEW_3D>")));
    EXPECT_DOUBLE_EQ(Value("a.opacity"), 0.25);
    EXPECT_DOUBLE_EQ(Value("a.visible"), 0.0);
    EXPECT_TRUE(DrawnLines().empty());
    // Showing the object through its parameter brings back its one line: 3 positions, so 2 * 3 - 2
    // = 4 vertices.
    AppEngine::GetParam(Model().GetExposedObjects(), "a.visible", false)->SetValue(1.0);
    EXPECT_EQ(DrawnLines(), std::vector<size_t>{4});
}

TEST_F(Skin3DElementsTest, ScriptObjectDrawsThroughItsRenderScript)
{
    CRecordingScripts scripts;
    // Set before loading, because the model creates its engine from this factory while the skin
    // loads.
    Model().SetScriptEngineFactory(&scripts);
    // The parameter's script brings the engine in before the 3-D object asks for it.
    LoadQuietly("<MODEL><PARAM id='p' on_value_changed_script='x();'/></MODEL><USE ids='g.Invalidate'/>\n"
                "<VIEW_3D>\n<GL_OBJECT_3D id='g' render_script='drawIt();' requires='p'/>"
                "<GL_OBJECT_3D render_script=''/></VIEW_3D>");
    // An empty script fails its element, and so the load, after the other elements were built.
    EXPECT_EQ(log.Texts(Core::IMessageLog::Error),
              (std::vector<std::string>{"render_script attribute is empty", "Fatal error: skin loading failed"}));
    EXPECT_EQ(scripts.record.apis, std::vector<std::string>{"OpenGL"});
    // One command belongs to the parameter and one to the render script; the empty script made
    // none. The render script was created last, so it is at the back of the list.
    ASSERT_EQ(scripts.record.scripts.size(), 2u);
    const CScriptRecord::CScript& render = *scripts.record.scripts.back();
    EXPECT_EQ(render.text, "drawIt();");
    EXPECT_EQ(render.owner, "g");
    // Two line breaks precede the element in the skin text, so its line, counted from zero, is 2.
    EXPECT_EQ(render.line, 2);
    // Called for the drawing alone, which should run the render script once; the returned counts
    // are not needed.
    DrawnLines();
    EXPECT_EQ(render.runs, 1);
    auto* invalidate = AppEngine::GetAction(Model().GetExposedObjects(), "g.Invalidate", false);
    ASSERT_NE(invalidate, nullptr);
    EXPECT_STREQ(invalidate->GetInfo().GetName(), "Invalidate");
    // Unloading disconnects the object first: a draw then runs nothing.
    widget.skinUI.model.Disconnect();
    DrawnLines();
    EXPECT_EQ(render.runs, 1);
    // The factory is a local of this test while the model belongs to the fixture and outlives it,
    // so the model must let go of the pointer here.
    Model().SetScriptEngineFactory(nullptr);
}

TEST_F(Skin3DElementsTest, PersistentViewpointNamesAllSixTransforms)
{
    ASSERT_TRUE(Load("<MODEL/><VIEW_3D id='v' persistent_viewpoint='true'/>"));
    // No USE element names these, so persistent_viewpoint alone both exposes the six transforms
    // and enters them among the persistent objects.
    for (const char* name :
         {"v.transform.tx", "v.transform.ty", "v.transform.tz", "v.transform.rx", "v.transform.ry", "v.transform.rz"}) {
        EXPECT_TRUE(Exists(name)) << name;
        EXPECT_NE(Model().GetPersistentObjects().GetObject(name), nullptr) << name;
    }
}

} // namespace
