// "Sequence" and "ScanDirectory" through whole MODEL documents, and the typed lookup's messages.
#include "tests/skin/model/ActionFixture.h"

#include "core/DynamicObject.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureObjectIds.h"
#include "skin/parser/SkinCollection.h"

#include <filesystem>
#include <fstream>

namespace Tessik::AppEngine::ActionTesting {

using DataModel::Objects::TIConstCaptureString;

// A folder tree of its own, with the items of a collection read back as "name|relative_path|path|absolute_path".
class ModelActionsTest : public ActionModelFixture
{
protected:
    // Registers a probe action type and makes a scratch folder for this test alone. A document
    // element with type='Probe' then raises a run count the test can read.
    ModelActionsTest()
    {
        // The raw pointer is kept after registration so that tests can read the run count. This
        // class's destructor does not delete it.
        probes = new CProbeActionFactory();
        factory.AddCustomActionFactory("Probe", probes, true);
        static int counter = 0;
        // The process id separates test processes running side by side and the counter separates
        // tests within one, so two tests in one process get "scan-<pid>-0" and "scan-<pid>-1".
        root = std::filesystem::temp_directory_path() /
               ("scan-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(root);
    }
    ~ModelActionsTest() override
    {
        // With an error code remove_all reports failure instead of throwing, and an exception
        // leaving a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // A trailing slash asks for an empty folder, anything else for a file holding one byte. Paths
    // are relative to the root and must not be empty, since the last character is read.
    void MakeFiles(std::initializer_list<const char*> paths)
    {
        for (const char* path : paths) {
            const std::filesystem::path full = root / path;
            if (std::string(path).back() == '/') {
                std::filesystem::create_directories(full);
            } else {
                // Opening an output stream does not create folders, so "sub/deep/d.preset" needs
                // "sub/deep" made first.
                std::filesystem::create_directories(full.parent_path());
                std::ofstream(full) << "x";
            }
        }
    }

    // Builds a collection with no items and four strings per item. With a count of zero, items
    // found after a run come from the scan.
    static std::string Collection(const char* id)
    {
        return std::string("<COLLECTION id='") + id +
               "' count='0'><STRING id='$item_id$.name'/>"
               "<STRING id='$item_id$.relative_path'/><STRING id='$item_id$.path'/>"
               "<STRING id='$item_id$.absolute_path'/></COLLECTION>";
    }

    // Loads a scan action "scan" with the attributes over the collections "files" and "dirs" and runs it.
    bool LoadScan(const std::string& attributes, const std::string& extra = "")
    {
        // The extra elements go before the action. The attributes are pasted in as they stand, so
        // callers bring their own quotes.
        return Load(Model(Collection("files") + Collection("dirs") + extra + "<ACTION id='scan' type='ScanDirectory' " +
                          attributes + " exposed='true'/>"));
    }

    std::string Item(const char* collection, int index, const char* field)
    {
        const std::string id = std::string(collection) + "[" + std::to_string(index) + "]." + field;
        auto* text = Get<TIConstCaptureString>(id.c_str());
        return text != nullptr ? text->GetValue() : "<none>";
    }

    std::vector<std::string> Names(const char* collection)
    {
        std::vector<std::string> names;
        // The cast reaches the item count. If the collection is missing the loop does not start,
        // so it reads the same as an empty one.
        auto* items = dynamic_cast<CSkinCollectionBase*>(Get<DataModel::IConstCollection>(collection));
        for (int i = 0; items != nullptr && i < items->GetCount(); ++i)
            names.push_back(Item(collection, i, "relative_path"));
        return names;
    }

    // There is no null check: the action must have been loaded before this is called.
    void Run(const char* id) { Get<DataModel::Objects::IConstAction>(id)->Execute(); }

    CProbeActionFactory* probes;
    std::filesystem::path root;
};

TEST_F(ModelActionsTest, SequenceRunsItsActionsInOrderAndSkipsMissingOnes)
{
    // The load reports failure because two of the four names do not resolve: "missing" is no
    // object and "p" is a parameter. The sequence is created all the same with what is left, "a"
    // twice, which makes two runs.
    ASSERT_FALSE(Load(Model("<ACTION id='a' type='Probe' target_id='p' exposed='true'/><PARAM id='p' exposed='true'/>"
                            "<ACTION id='seq' type='Sequence' action_ids='a;missing;p;a' exposed='true'/>")));
    EXPECT_TRUE(Logged("missing: Unknown identifier (object does not exist)."));
    EXPECT_TRUE(Logged("p: Unknown action identifier (wrong object type)."));
    auto* sequence = Get<DataModel::Objects::IConstAction>("seq");
    ASSERT_NE(sequence, nullptr);
    sequence->Execute();
    EXPECT_EQ(probes->runs, 2);
}

// Running "outer" starts "seq", which runs the probe once and passes over both itself and "outer"
// because they are still running. Control returns to "outer", which runs the probe a second time.
TEST_F(ModelActionsTest, ASequenceThatNamesItselfRunsOnce)
{
    ASSERT_TRUE(Load(Model("<ACTION id='a' type='Probe' target_id='p' exposed='true'/><PARAM id='p' exposed='true'/>"
                           "<ACTION id='seq' type='Sequence' action_ids='a;seq;outer' exposed='true'/>"
                           "<ACTION id='outer' type='Sequence' action_ids='seq;a' exposed='true'/>")));
    auto* outer = Get<DataModel::Objects::IConstAction>("outer");
    ASSERT_NE(outer, nullptr);
    outer->Execute();
    EXPECT_EQ(probes->runs, 2) << "the inner sequence's probe, then the outer one's";
    // The mark that stops re-entry must be cleared when a run ends, or the count would stay at 2.
    outer->Execute();
    EXPECT_EQ(probes->runs, 4) << "a finished sequence runs again";
}

// An absent list and an empty one are refused with the same message.
TEST_F(ModelActionsTest, SequenceNeedsItsList)
{
    ExpectFailures({{"<ACTION id='seq' type='Sequence' exposed='true'/>",
                     "cannot create action: action_ids attribute should be a valid list of actions identifiers"},
                    {"<ACTION id='seq' type='Sequence' action_ids='' exposed='true'/>",
                     "cannot create action: action_ids attribute should be a valid list of actions identifiers"}});
}

TEST_F(ModelActionsTest, ScanListsSortedDepthFirstWithFilters)
{
    // The names cover the filter edges: an extension in capitals, no extension at all, nested
    // folders, and a folder with a dot in its name.
    MakeFiles({"b.preset", "a.PRESET", "noext", "sub/c.preset", "sub/deep/d.preset", "a.b/", "z.txt"});
    struct Case
    {
        const char* attributes;
        std::vector<std::string> files;
        std::vector<std::string> dirs;
    };
    // Wildcards apply to folders as well: "*.preset" lists none, yet the scan still descends into
    // "sub". File types leave the folder list alone. "*.*" also admits "noext", which has no dot,
    // and recursive='yes' does not count as true, so "sub/c.preset" is absent there.
    const Case cases[] = {
        // Folders are listed before their contents; both lists are sorted by name.
        {"recursive='true' wildcards='*.*'",
         {"a.PRESET", "b.preset", "noext", "sub/c.preset", "sub/deep/d.preset", "z.txt"},
         {"a.b", "sub", "sub/deep"}},
        {"", {"a.PRESET", "b.preset", "noext", "z.txt"}, {"a.b", "sub"}},
        // "*" covers the separator, and the match ignores letter case.
        {"recursive='1' wildcards='*.preset'", {"a.PRESET", "b.preset", "sub/c.preset", "sub/deep/d.preset"}, {}},
        // File types compare with exact case; "*" alone admits files without an extension.
        {"file_types='*.preset;*'", {"b.preset", "noext"}, {"a.b", "sub"}},
        {"recursive='yes' file_types='*.preset'", {"b.preset"}, {"a.b", "sub"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        ASSERT_TRUE(LoadScan(std::string("root_path='") + root.string() +
                             "' files_collection_id='files' "
                             "dirs_collection_id='dirs' " +
                             c.attributes));
        Run("scan");
        EXPECT_EQ(Names("files"), c.files);
        EXPECT_EQ(Names("dirs"), c.dirs);
        // The next case loads the same identifiers into the same model, so the objects of this one
        // have to go first.
        factory.Reset();
        model.Clear();
    }
}

TEST_F(ModelActionsTest, ScanFillsEveryItemPath)
{
    MakeFiles({"sub/c.preset", "a.b/"});
    const std::string top = root.string();
    // One root is a path not expected to exist, and the directory string leads back to the root
    // through "sub/..". The load still succeeds and each entry appears once. Both collection
    // attributes name "files", so folders and files share a list.
    ASSERT_TRUE(LoadScan("root_path='/nowhere;" + top +
                             "' directory_string_id='dir' recursive='true' "
                             "files_collection_id='files' dirs_collection_id='files'",
                         "<STRING id='dir' default='" + top + "/sub/..'/>"));
    Run("scan");
    // One list in scan order; extensions are cut from folder names too.
    ASSERT_EQ(Names("files"), (std::vector<std::string>{"a.b", "sub", "sub/c.preset"}));
    EXPECT_EQ(Item("files", 0, "name"), "a");
    EXPECT_EQ(Item("files", 2, "name"), "c");
    // The absolute path begins with the root as plainly written, without a "sub/.." part.
    EXPECT_EQ(Item("files", 2, "absolute_path"), top + "/sub/c.preset");
    EXPECT_EQ(Item("files", 2, "path"), "sub/c.preset");
}

TEST_F(ModelActionsTest, ScanDoesNotFollowLinksAndRescansWholesale)
{
    MakeFiles({"one/x.preset", "two.preset"});
    // The link leads from inside the tree back to its top. A scan that followed it would list
    // "one/loop/two.preset" and go round again.
    std::filesystem::create_directory_symlink(root, root / "one" / "loop");
    ASSERT_TRUE(LoadScan("root_path='" + root.string() +
                         "' recursive='true' file_extensions='true' "
                         "files_collection_id='files'"));
    Run("scan");
    EXPECT_EQ(Names("files"), (std::vector<std::string>{"one/x.preset", "two.preset"}));
    // With file_extensions='true' the name keeps its extension, which is otherwise cut off.
    EXPECT_EQ(Item("files", 1, "name"), "two.preset");
    std::filesystem::remove(root / "two.preset");
    // The second run replaces the list instead of adding to it, so the deleted file disappears and
    // one item remains.
    Run("scan");
    EXPECT_EQ(Names("files"), (std::vector<std::string>{"one/x.preset"}));
}

// An unresolved file collection makes the load itself fail, before any scan is run.
TEST_F(ModelActionsTest, ScanNeedsItsFileCollection)
{
    EXPECT_FALSE(LoadScan("files_collection_id='nothing'"));
    EXPECT_TRUE(Logged("nothing: Unknown identifier (object does not exist)."));
}

} // namespace Tessik::AppEngine::ActionTesting
