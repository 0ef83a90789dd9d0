// Object files through whole MODEL documents: saving, loading with its checks, the dialog forms, the
// error boxes of failed transfers, an action that cannot bind among bound ones, and saved metadata read back.
#include "actions/ObjectFileActions.h"
#include "actions/GUIActions.h"
#include "actions/ObjectSerialization.h"

#include "tests/actions/SkinActionsFixture.h"
#include "tests/platform/win/ScriptedMessageBoxes.h"

#include "core/CStringUtils.h"
#include "core/DynamicObjectsDictionary.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/MetadataItems.h"
#include "datamodel/ModelValueSerializerFactory.h"

#include <map>
#include <memory>
#include <sstream>

namespace Tessik::AppEngine::GUIActions {
namespace {

// A file that cannot be opened gives the same empty string as an empty one, so a failed save shows
// up in the searches below as text not found.
std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test loads a small document, runs its actions by id and compares the values, the files and
// the recorded error boxes. The action types are registered in the constructor, so the factory has
// them before a test body loads its document.
class ObjectFileActionsTest : public Testing::CSkinActionsTest
{
protected:
    ObjectFileActionsTest() { RegisterGUIActionTypes(factory); }

    // A parameter, a string and a curve, with one save and one load action on each path attribute given.
    bool LoadWith(const std::string& actions)
    {
        // The defaults 2 and "text" are what the tests expect to find after a refused load. The &&
        // stops at a failed Load, so Wake is then not called and a test that wants to go on must
        // call it itself.
        return Load("<PARAM exposed='true' id='p' min='0' max='10' default='2' "
                    "locked='false'/><STRING exposed='true' id='s' default='text'/><STRING exposed='true' id='file' "
                    "default=''/>" +
                    actions) &&
               Wake();
    }
    // The result is pasted unescaped into single-quoted XML attributes, so names passed here must
    // hold no quote or ampersand.
    std::string Path(const char* name) const { return (folder / name).string(); }
};

TEST_F(ObjectFileActionsTest, SavedParameterLoadsBackWithItsTypesAndMetadata)
{
    ASSERT_TRUE(LoadWith("<ACTION id='save' type='SaveObject' exposed='true' object_id='p' applicative_type='preset' "
                         "file_path='" +
                         Path("p.xml") + "'/>"));
    // 7 differs from the default 2, so a later document that shows 7 can have it only from the
    // file.
    SetValue("p", 7);
    Run("save");
    const std::string text = FileText(folder / "p.xml");
    EXPECT_NE(text.find("<Export"), std::string::npos) << text;
    EXPECT_NE(text.find("applicative_type=\"preset\""), std::string::npos) << text;
    EXPECT_NE(text.find("data_type=\"{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}\""), std::string::npos) << text;
    // The scalar value is an attribute of the root, its metadata a child element.
    EXPECT_NE(text.find("<content.meta"), std::string::npos) << text;
    // The closing quote is left out of the search, so 7 matches however many decimals are written
    // after it.
    EXPECT_NE(text.find("content=\"7"), std::string::npos) << text;
    // The file stays on disk while the model goes, which lets the cases below declare the same ids
    // again.
    Unload();

    struct Case
    {
        const char* object;
        const char* type;
        bool loads;
    };
    // The file carries the type "preset". The same type loads and an empty one accepts it, while
    // "other" is refused. The last row names no type and still fails, because the kind of value in
    // the file does not fit a string.
    const Case cases[] = {
        {"p", "preset", true},
        {"p", "", true},
        {"p", "other", false},
        {"s", "", false}, // a parameter's file into a string
    };
    // Every pass loads the document anew, so p starts at 2 again and no case sees the result of
    // the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + c.type);
        // Declared inside the loop, so the count of one box below concerns this load alone.
        ScriptedMessageBoxes boxes;
        ASSERT_TRUE(LoadWith(std::string("<ACTION id='load' type='LoadObject' exposed='true' object_id='") + c.object +
                             "' applicative_type='" + c.type + "' file_path='" + Path("p.xml") + "'/>"));
        Run("load");
        if (c.loads) {
            EXPECT_EQ(Value("p"), 7);
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            // Both possible targets are checked, as a refused load must leave p and s alike at
            // their defaults.
            EXPECT_EQ(Value("p"), 2);
            EXPECT_EQ(Text("s"), "text");
            ASSERT_EQ(boxes.shown.size(), 1U);
            EXPECT_EQ(boxes.shown[0].text, "Could not load data from file.");
            EXPECT_EQ(boxes.shown[0].caption, "Load File Error");
        }
        // Expected to be 1 after successful and refused loads alike; the next test starts it from
        // 0.
        EXPECT_EQ(Value("alive"), 1);
        Unload();
    }
}

TEST_F(ObjectFileActionsTest, BadFilesAndTheFilePathTypeLeaveTheObjectAlone)
{
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // any load. It breaks off inside the tag and cannot be parsed as XML.
    std::ofstream(folder / "broken.xml") << "<Export content=";
    std::ofstream(folder / "other.xml") << "<Root content='5'/>";
    struct Case
    {
        // The attributes complete the load action; p and s are the values expected afterwards, and
        // error tells whether one box must appear.
        std::string attributes;
        double p;
        std::string s;
        bool error;
    };
    const Case cases[] = {
        {"object_id='p' file_path='" + Path("broken.xml") + "'", 2, "text", true},
        {"object_id='p' file_path='" + Path("missing.xml") + "'", 2, "text", true},
        // Any root name, no type texts: the content alone decides.
        {"object_id='p' file_path='" + Path("other.xml") + "'", 5, "text", false},
        // The path only; the file is not read.
        {"object_id='s' applicative_type='system::filepath' file_path='" + Path("broken.xml") + "'", 2,
         Path("broken.xml"), false},
        {"object_id='s' applicative_type='system::filepath' file_path_string_id='file'", 2, "/elsewhere/x.wav", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        ScriptedMessageBoxes boxes;
        ASSERT_TRUE(LoadWith("<ACTION id='load' type='LoadObject' exposed='true' " + c.attributes + "/>"));
        // This must follow the load, which gives the string its empty default, and precede the
        // run, because the last case takes its path from it.
        SetText("file", "/elsewhere/x.wav");
        SetValue("alive", 0);
        Run("load");
        EXPECT_EQ(Value("p"), c.p);
        EXPECT_EQ(Text("s"), c.s);
        EXPECT_EQ(boxes.shown.size(), c.error ? 1U : 0U);
        // Left at 0 when it was 0.
        EXPECT_EQ(Value("alive"), 0);
        Unload();
    }
}

TEST_F(ObjectFileActionsTest, AFailedSaveKeepsTheOldFileAndSaysSo)
{
    // The word "old" is the witness: if a failing save opened or emptied the target first, it
    // would be gone.
    std::ofstream(folder / "keep.xml") << "old";
    ScriptedMessageBoxes boxes;
    // An action has no value to write; the folder of the second path does not exist.
    ASSERT_TRUE(LoadWith(
        "<ACTION id='noop' type='OpenUrl' exposed='true'/><ACTION id='bad' type='SaveObject' exposed='true' "
        "object_id='noop' file_path='" +
        Path("keep.xml") + "'/><ACTION id='nowhere' type='SaveObject' exposed='true' object_id='p' file_path='" +
        Path("none/p.xml") + "'/><ACTION id='good' type='SaveObject' exposed='true' object_id='s' file_path='" +
        Path("keep.xml") + "'/>"));
    // This save and the good one below share a path, so the later success shows that the object,
    // not the location, made this one fail.
    Run("bad");
    Run("nowhere");
    EXPECT_EQ(FileText(folder / "keep.xml"), "old");
    // An assertion rather than an expectation, since the next lines index the second box and would
    // read past the end if it were absent.
    ASSERT_EQ(boxes.shown.size(), 2U);
    EXPECT_EQ(boxes.shown[1].text, "Could not save data to file.");
    EXPECT_EQ(boxes.shown[1].caption, "Save File Error");
    // The same recorder is still running, so an unchanged count of 2 shows that a successful save
    // raises no box.
    Run("good");
    EXPECT_NE(FileText(folder / "keep.xml").find("content=\"text\""), std::string::npos);
    EXPECT_EQ(boxes.shown.size(), 2U);
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
}

TEST_F(ObjectFileActionsTest, RootFoldersResolveLoadsWhereTheFileIsAndSavesUnderThePreferredRoot)
{
    std::filesystem::create_directories(folder / "one");
    std::filesystem::create_directories(folder / "two");
    // The file exists under the second root alone, so the load has to look beyond the first one to
    // find it.
    std::ofstream(folder / "two" / "p.xml") << "<Export content='4'/>";
    // The roots are joined by a semicolon and the index counts from 0: 1 means "two", and the
    // default -1 prefers neither.
    const std::string roots = "root_path='" + Path("one") + ";" + Path("two") + "' root_path_index_param_id='root'";
    ASSERT_TRUE(LoadWith("<PARAM id='root' min='-1' max='3' default='-1'/><ACTION id='load' type='LoadObject' "
                         "exposed='true' object_id='p' file_path='p.xml' " +
                         roots +
                         "/><ACTION id='save' type='SaveObject' exposed='true' object_id='p' "
                         "file_path='q.xml' " +
                         roots + "/>"));
    Run("load");
    EXPECT_EQ(Value("p"), 4);
    // With the index at -1 and no q.xml anywhere yet, the save goes to the first root.
    Run("save");
    EXPECT_TRUE(std::filesystem::exists(folder / "one" / "q.xml"));
    // By now one/q.xml exists, yet the save must follow the index to "two": an existing file does
    // not attract a save as it attracts a load.
    SetValue("root", 1);
    Run("save");
    EXPECT_TRUE(std::filesystem::exists(folder / "two" / "q.xml"));
}

TEST_F(ObjectFileActionsTest, DialogFormsSetTheirResultFromTheChoice)
{
    Testing::CScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
    const std::string out = Path("presets");
    // The result starts at 0.5, which no outcome uses, so a later 0 or 1 was written by an action.
    // The load dialog names a string id that does not exist, and the document must load all the
    // same.
    ASSERT_TRUE(LoadWith("<PARAM id='done' min='0' max='1' default='0.5'/><ACTION id='save' "
                         "type='DisplayObjectSaveDialog' exposed='true' object_id='p' file_types='*.preset;*.xml' "
                         "result_param_id='done' title='Save' default_path='" +
                         out +
                         "'/><ACTION id='load' type='DisplayObjectLoadDialog' exposed='true' object_id='p' "
                         "result_param_id='done' file_path_string_id='none'/>"));
    // No choice has been scripted yet, so this run acts as a cancelled dialog: the result becomes
    // 0 and nothing is saved, but the default folder has been created.
    Run("save");
    EXPECT_EQ(Value("done"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(out));
    EXPECT_TRUE(std::filesystem::is_empty(out));
    ASSERT_EQ(dialogs.files.size(), 1U);
    EXPECT_TRUE(dialogs.files[0].save);
    // Taken from the first pattern: "*.preset;*.xml" gives "preset".
    EXPECT_EQ(dialogs.files[0].defaultExtension, "preset");
    EXPECT_EQ(dialogs.files[0].folder, out);
    EXPECT_EQ(dialogs.files[0].title, "Save");

    // Both dialogs answer with this path from here on, so the load reads what the save wrote.
    dialogs.chosen = out + "/a.preset";
    SetValue("p", 9);
    Run("save");
    EXPECT_EQ(Value("done"), 1);
    // Moves p away from 9, so that the value found after the load must come from the file.
    SetValue("p", 1);
    Run("load");
    EXPECT_EQ(Value("p"), 9);
    EXPECT_TRUE(dialogs.files.back().mustExist);
    // The load action gives no file_types, and its first filter then accepts any name.
    EXPECT_EQ(dialogs.files.back().filters[0].first, "*");

    // Chosen but not saved: the result still says "chosen", and the error box says the rest.
    dialogs.chosen = out + "/missing/b.preset";
    // The folder "missing" does not exist, and unlike the default folder it is not created for a
    // chosen path, so the write fails.
    Run("save");
    EXPECT_EQ(Value("done"), 1);
    // The recorder has covered the whole test, so this also shows that the cancelled and the
    // successful runs raised no box.
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_EQ(boxes.shown[0].caption, "Save File Error");
}

TEST_F(ObjectFileActionsTest, BindingNeedsTheObjectAndEveryNamedHelper)
{
    EXPECT_FALSE(LoadWith("<ACTION id='load' type='LoadObject' exposed='true' object_id='none'/>"));
    EXPECT_TRUE(Logged("none: Unknown identifier (object does not exist)."));
    Unload();
    // Here the helper exists but is a string, where a parameter is needed; the message therefore
    // differs from the one for an absent id.
    EXPECT_FALSE(LoadWith("<ACTION id='save' type='SaveObject' exposed='true' object_id='p' "
                          "root_path_index_param_id='s'/>"));
    EXPECT_TRUE(Logged("s: Unknown parameter identifier (wrong object type)."));
}

} // namespace
} // namespace Tessik::AppEngine::GUIActions

namespace Tessik::AppEngine::GUIActions {
namespace {

TEST_F(ObjectFileActionsTest, AnActionThatCannotBindFailsTheModelAndTheOthersAroundItStillRun)
{
    const std::string file = Path("p.xml");
    // The failing action sits between the two good ones, so stopping at the first failure would
    // leave the load unbound, and undoing the earlier ones would lose the save.
    EXPECT_FALSE(LoadWith("<ACTION id='save' type='SaveObject' exposed='true' object_id='p' file_path='" + file +
                          "'/><ACTION id='broken' type='LoadObject' exposed='true' object_id='none'/>"
                          "<ACTION id='load' type='LoadObject' exposed='true' object_id='p' file_path='" +
                          file + "'/>"));
    EXPECT_TRUE(Logged("none: Unknown identifier (object does not exist)."));
    // LoadWith skips waking after a failed load, so the model is woken here before its actions
    // run.
    Wake();
    ScriptedMessageBoxes boxes;
    SetValue("p", 7);
    Run("save");
    SetValue("p", 3);
    Run("load");
    EXPECT_EQ(Value("p"), 7) << "the actions before and after the failed one are bound";
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ObjectFileActionsTest, TheMetadataOfASavedObjectReadsBackItsValues)
{
    const std::string file = Path("p.xml");
    ASSERT_TRUE(LoadWith("<ACTION id='save' type='SaveObject' exposed='true' object_id='p' file_path='" + file +
                         "'/><ACTION id='load' type='LoadObject' exposed='true' object_id='p' file_path='" + file +
                         "'/>"));
    const Runtime::INamedObjectsFactory* metadata =
        Get<DataModel::Objects::TIConstCaptureParam>("p")->GetInfo().GetMetadata();
    ASSERT_NE(metadata, nullptr);
    // The assertion leaves just the lambda: a null parameter is reported and the test goes on. The
    // handle is fetched on each call and dropped at its end.
    const auto setLocked = [metadata](double value) {
        Serialization::TLockedParam locked = Serialization::GetLockedParam(metadata);
        ASSERT_NE(locked, nullptr);
        locked->SetValue(value);
    };
    // The file receives locked 1 and p 7; both are then changed, to 0 and 3, so finding 1 and 7
    // again proves that the load restored metadata and value together.
    setLocked(1);
    SetValue("p", 7);
    Run("save");
    setLocked(0);
    SetValue("p", 3);
    Run("load");
    EXPECT_EQ(Value("p"), 7);
    // -1 is neither of the values set, so a read that reports success without writing would be
    // noticed.
    double locked = -1;
    ASSERT_TRUE(DataModel::ReadMetadataNumber(metadata, "locked", locked));
    EXPECT_EQ(locked, 1) << "the saved metadata value, not the one set since";
}

// Metadata over parameters of its own; a clone shares them. An item's description is its parameter's, so an
// item can carry metadata in turn.
class CParamsMetadata : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    // Enters the parameter under one name in both containers, which the lookups rely on. The
    // maximum is raised to 10 first, so the test's values lie within range when set. The reference
    // returned lets the caller attach metadata or change the value later.
    DataModel::Objects::CCaptureParam& Add(const char* name, double value)
    {
        auto* param = new DataModel::Objects::CCaptureParam();
        param->GetWritableInfo().SetMax(10);
        param->SetValue(value);
        m_shared->params[name] = param;
        m_shared->items.AddObject(
            name, Serialization::CModelValueSerializerFactory().CreateParamSerializer(param, true), true);
        return *param;
    }
    // Hands out pointers to objects that already exist, despite its name. The description comes
    // from the parameter itself, so metadata attached after Add is seen too; other interfaces come
    // from the serializer stored under the same name.
    void* CreateObject(const char* name, const char* interfaceId, int) const override
    {
        // A null name goes straight to the end iterator, because building the map's string key
        // from null would be undefined.
        const auto found = name != nullptr ? m_shared->params.find(name) : m_shared->params.end();
        if (found == m_shared->params.end() || interfaceId == nullptr)
            return nullptr;
        if (Core::StrEquals(interfaceId, Runtime::TypeIdOf<DataModel::IConstObjectInfo>)) {
            // Bound to the interface type before the address becomes a void pointer, which carries
            // no type and so allows no later adjustment to a base class.
            const DataModel::IConstObjectInfo& info = found->second->GetInfo();
            return const_cast<DataModel::IConstObjectInfo*>(&info);
        }
        return m_shared->items.GetObject(name)->GetInterface(interfaceId);
    }
    // There is nothing to free, since CreateObject made nothing.
    bool ReleaseObject(void*, const char*) const override { return true; }
    Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        return m_shared->items.CreateIdsIterator();
    }
    // The implicit copy constructor copies the shared pointer, not the parameters, so a value
    // loaded through a clone is visible through the references the test holds.
    IClonableNamedObjectsFactory* Clone() const override { return new CParamsMetadata(*this); }

private:
    struct CShared
    {
        Runtime::CDynamicObjectsDictionary items;
        std::map<std::string, DataModel::Objects::CCaptureParam*> params;
    };
    std::shared_ptr<CShared> m_shared = std::make_shared<CShared>();
};

// Exposes one identifier: the model then publishes no sub-objects of the metadata that it would own.
class COnlyIdentifier : public virtual AppEngine::ISkinModelExposure
{
public:
    // Stores the pointer without copying the text, so the identifier must outlive this object; the
    // test passes a literal.
    explicit COnlyIdentifier(const char* id) : m_id(id) {}
    void ExposeObjects(const char*) override {}
    bool IsExposed(const char* identifier) const override { return Core::StrEquals(identifier, m_id); }
    void TransferExposures(ISkinModelExposure&, const char*, const char*) const override {}

private:
    const char* m_id;
};

// A metadata value with metadata of its own is saved with it, under its name followed by ".meta", and read
// back; one whose own description is not persistent is left out.
TEST_F(ObjectFileActionsTest, MetadataOfMetadataRoundTrips)
{
    // Builds two levels: the object has outer as metadata, whose "locked" carries "level" and
    // whose "note" carries "persistent". Level starts at 3 and note at 4.
    CParamsMetadata ofLocked;
    DataModel::Objects::CCaptureParam& level = ofLocked.Add("level", 3);
    CParamsMetadata ofNote;
    // The value 0 marks the description of note as not persistent, which keeps note out of the
    // saved file.
    ofNote.Add("persistent", 0);
    CParamsMetadata outer;
    outer.Add("locked", 0).GetWritableInfo().SetMetadata(&ofLocked);
    DataModel::Objects::CCaptureParam& note = outer.Add("note", 4);
    note.GetWritableInfo().SetMetadata(&ofNote);
    DataModel::Objects::CCaptureParam object;
    object.GetWritableInfo().SetMax(10);
    object.GetWritableInfo().SetMetadata(&outer);
    const COnlyIdentifier only("m");
    // Done before the load, because the actions look up "m" when they bind and the document does
    // not declare it.
    ASSERT_TRUE(model.ExposeParam("m", &object, &only, 0));

    const std::string file = Path("m.xml");
    ASSERT_TRUE(Load("<ACTION id='save' type='SaveObject' exposed='true' object_id='m' file_path='" + file +
                     "'/><ACTION id='load' type='LoadObject' exposed='true' object_id='m' file_path='" + file + "'/>"));
    ASSERT_TRUE(Wake());
    ScriptedMessageBoxes boxes;
    // Changed from 3 to 5 so that the file must hold the current value, not the one given at
    // construction.
    level.SetValue(5);
    Run("save");
    const std::string text = FileText(file);
    EXPECT_NE(text.find("<locked.meta"), std::string::npos) << text;
    EXPECT_NE(text.find("level=\"5"), std::string::npos) << text;
    EXPECT_EQ(text.find("note="), std::string::npos) << text;
    // Both values now differ from those at the time of the save: level must return to 5, while
    // note must keep 9.
    level.SetValue(1);
    note.SetValue(9);
    Run("load");
    EXPECT_EQ(level.GetValue(), 5);
    EXPECT_EQ(note.GetValue(), 9) << "a value that is not saved is not read";
    // A file without the inner metadata reads it as missing, as a missing outer metadata is read: the load is
    // a full restore, so the value goes back to its default.
    std::string withoutInner = text;
    const std::string::size_type start = withoutInner.find("<locked.meta");
    ASSERT_NE(start, std::string::npos);
    // Cuts from the tag's opening bracket through its "/>", the added 2 covering those two
    // characters. This relies on the element holding attributes alone, with no child elements.
    withoutInner.erase(start, withoutInner.find("/>", start) + 2 - start);
    // Opening the stream truncates the old file, and the temporary closes it before the next load.
    std::ofstream(file) << withoutInner;
    level.SetValue(7);
    Run("load");
    // Compared with the parameter's own default, not with 3, which Add set as a value.
    EXPECT_EQ(level.GetValue(), level.GetInfo().GetDefault());
    EXPECT_TRUE(boxes.shown.empty());
    // The model lets go of the parameter before it goes.
    Unload();
}

} // namespace
} // namespace Tessik::AppEngine::GUIActions
