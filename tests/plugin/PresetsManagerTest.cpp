/*
 * Drives a plug-in instance's presets manager against real files in a temporary tree: the two
 * lists, selection, the default preset, saving, and how refused files are reported. Files that a
 * test itself puts in the factory or user folder are written before the CInstance is built from
 * that tree's settings. One index runs through both lists, factory presets first, so a user
 * preset's index is the factory count plus its place in the user list. A preset's effect shows in
 * parameter 1, whose default is 1.0, and the presets written here give it other values.
 */
#include "InternalsFixture.h"

#include "dsp/MIDIEvent.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

namespace {

using namespace StateTesting;

// Keeps the order of the list, so a comparison with an expected vector checks sorting as well as
// content.
std::vector<std::string> Names(const Plugin::IPresets& presets)
{
    std::vector<std::string> names;
    for (int i = 0; i < presets.GetCount(); ++i)
        names.emplace_back(presets.Get(i).GetName());
    return names;
}

// A file that cannot be opened reads as an empty string, so a search that expects no match needs a
// separate check that the file was written.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class PresetsManagerTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so one test's files never show up in
    // another's lists.
    CPresetFolders folders;
};

TEST_F(PresetsManagerTest, UserPresetsListSubFoldersFirstAndEachTopFolderIsABank)
{
    folders.MakeBanks();
    CInstance instance(folders.settings);
    auto& internals = *instance.internals;
    EXPECT_EQ(Names(internals.GetPresets().GetFactoryPresets()), (std::vector<std::string>{"One", "Three", "Two"}));
    EXPECT_EQ(Names(internals.GetPresets().GetUserPresets()), (std::vector<std::string>{"x", "y", "z"}));
    // Three factory presets take the indices 0 to 2, so the user sections start at 3 (x), 4 (y)
    // and 5 (z).
    EXPECT_EQ(internals.GetPresets().GetUserPresetSectionStarts(), (std::vector<int>{3, 4, 5}));
    const Plugin::IPresetsFolder& tree = internals.GetPresets().GetUserPresetsTree();
    ASSERT_EQ(tree.GetSubFolders().GetCount(), 2);
    EXPECT_STREQ(tree.GetSubFolders().Get(1).GetName(), "B");
    // The tree holds places in the user list, not combined indices: y is item 1 here but has the
    // index 3 + 1 = 4 when selected.
    EXPECT_EQ(tree.GetSubFolders().Get(1).GetItems().Get(0), 1);
    EXPECT_EQ(tree.GetItems().Get(0), 2);

    struct Case
    {
        int bank, program, index;
        const char* name;
    };
    // Bank 0 is the factory list and the banks after it are the user sections in order; presets
    // directly in the user folder come last, as bank 3. The case for bank 2 has to stay last,
    // because the refusals below expect its index 4 to be still current.
    for (const Case& c : {Case{3, 0, 5, "z"}, Case{1, 0, 3, "x"}, Case{0, 1, 1, "Three"}, Case{2, 0, 4, "y"}}) {
        internals.GetPresets().SelectPresetByBankAndProgram(c.bank, c.program);
        EXPECT_EQ(internals.GetPresets().GetCurrentPresetIndex(), c.index) << c.bank;
        EXPECT_EQ(instance.Name(), c.name) << c.bank;
        EXPECT_EQ(internals.GetMIDIMapping().GetCurrentBank(), c.bank) << c.bank;
    }
    // Past the end of a bank, a missing bank or negative numbers change nothing.
    for (auto [bank, program] :
         {std::pair{2, 1}, std::pair{4, 0}, std::pair{-1, 0}, std::pair{0, -1}, std::pair{0, 3}}) {
        // Bounds count within a bank, not over the whole list: bank 2 program 1 would otherwise
        // reach 4 + 1 = 5 (z), and bank 0 program 3 would reach 3 (x).
        internals.GetPresets().SelectPresetByBankAndProgram(bank, program);
        EXPECT_EQ(internals.GetPresets().GetCurrentPresetIndex(), 4) << bank << " " << program;
    }
}

TEST_F(PresetsManagerTest, NamesAreFileStemsInStemOrderAndOnlyTheExactExtensionCounts)
{
    // The names tell the possible orders apart. By whole file name "Lead-1.preset" would come
    // before "Lead.preset", since '-' sorts below '.', but by stem "Lead" is first. Capitals sort
    // before small letters, only the last extension is cut from "a.b.preset", and ".preset" has an
    // empty stem.
    for (const char* name : {"lead.preset", "Lead-1.preset", "Lead.preset", ".preset", "Upper.PRESET", "a.b.preset"})
        folders.Preset(std::string("user/") + name);
    CInstance instance(folders.settings);
    EXPECT_EQ(Names(instance.internals->GetPresets().GetUserPresets()),
              (std::vector<std::string>{"", "Lead", "Lead-1", "a.b", "lead"}));
}

TEST_F(PresetsManagerTest, NextAndPreviousWrapAroundBothLists)
{
    for (const char* name : {"f1", "f2", "f3"})
        folders.Preset(std::string("factory/") + name + ".preset");
    folders.Preset("user/u1.preset");
    folders.Preset("user/u2.preset");
    CInstance instance(folders.settings);
    auto& internals = *instance.internals;
    // There is no default preset in these folders, so nothing is selected at the start. A step
    // back from -1 must land on the last of the 3 + 2 presets, index 4, and not on -2.
    ASSERT_EQ(internals.GetPresets().GetCurrentPresetIndex(), -1);
    internals.GetPresets().PreviousPreset();
    EXPECT_EQ(internals.GetPresets().GetCurrentPresetIndex(), 4);
    EXPECT_EQ(instance.Name(), "u2");
    internals.GetPresets().NextPreset();
    EXPECT_EQ(internals.GetPresets().GetCurrentPresetIndex(), 0);
    internals.GetPresets().PreviousPreset();
    EXPECT_EQ(internals.GetPresets().GetCurrentPresetIndex(), 4);
    // The value comes from the file, which shows that the step loaded u2 and did not just move the
    // index.
    EXPECT_DOUBLE_EQ(instance.Param(1), 5.0);
}

TEST_F(PresetsManagerTest, WithoutPresetsNextOnlyMovesTheIndexAndNotifies)
{
    CInstance instance(folders.settings);
    // Counts the notifications, so a step that notifies twice fails as well as one that stays
    // quiet.
    struct CPresetsCounter : Tessik::Core::INotify
    {
        int count = 0;
        void Notify() override { ++count; }
    } counter;
    instance.internals->GetPresets().GetPresetChangedEvent().AddListener(&counter);
    instance.internals->GetPresets().NextPreset();
    // The counter is declared after the instance and so is destroyed before it; left registered,
    // the event would keep a pointer to a dead listener.
    instance.internals->GetPresets().GetPresetChangedEvent().RemoveListener(&counter);
    // The index goes from -1 to 0 although no preset has that index, while the name stays that of
    // the default values.
    EXPECT_EQ(instance.internals->GetPresets().GetCurrentPresetIndex(), 0);
    EXPECT_EQ(instance.Name(), "Default Settings");
    EXPECT_EQ(counter.count, 1);
}

TEST_F(PresetsManagerTest, TheDefaultPresetOfANewInstance)
{
    struct Case
    {
        std::vector<const char*> files;
        const char* path; // relative to the tree, "" for none
        int index;
        double gain;
    };
    const Case cases[] = {
        // The user's own wins over the factory one; one in a user sub-folder does not count.
        {{"factory/Default.preset", "user/Default.preset"}, "user/Default.preset", 1, 6.0},
        {{"factory/Default.preset", "user/Sub/Default.preset"}, "factory/Default.preset", 0, 5.0},
        {{"factory/Other.preset"}, "", -1, 1.0},
    };
    for (const Case& c : cases) {
        // Each case needs a tree of its own, as a default preset left by the case before would
        // decide the next one. The fixture's folders are not used here.
        CPresetFolders tree;
        tree.Folder("user/Sub");
        // The gain marks where a file came from: 6.0 for paths that begin with "user/", 5.0 for
        // factory ones. A wrong choice of file therefore shows in the parameter too.
        for (const char* file : c.files)
            tree.Preset(file, std::string(file).rfind("user/", 0) == 0 ? 6.0 : 5.0);
        CInstance instance(tree.settings);
        const std::string expected = *c.path != 0 ? tree.tree.Path(c.path) : "";
        EXPECT_EQ(instance.Path(), expected);
        EXPECT_EQ(instance.Name(), *c.path != 0 ? "Default" : "Default Settings");
        // The user's default has index 1 in the first case because the factory's default takes
        // index 0.
        EXPECT_EQ(instance.internals->GetPresets().GetCurrentPresetIndex(), c.index);
        EXPECT_DOUBLE_EQ(instance.Param(1), c.gain);
    }
}

// A default preset that does not parse is refused whole: the instance starts from the default values, never
// from what its parameters held before any value was set. A partial one fills in the defaults.
TEST_F(PresetsManagerTest, AnUnreadableDefaultPresetLeavesTheDefaultValues)
{
    // Opens 5000 nested elements and closes none, so the text is never well formed and a reader
    // that recurses for each level is put to the test.
    auto deep = [] {
        std::string text = "<Preset version=\"4\">";
        for (int i = 0; i < 5000; ++i)
            text += "<a>";
        return text;
    };
    struct Case
    {
        const char* name;
        std::string content; // "link": a dangling symbolic link, "fifo": a FIFO nobody writes to
        double gain;
    };
    // The random bytes are given with a length because they contain a zero byte, which would end a
    // plain C string. The truncated text already holds the digit 6 when it breaks off, so a gain
    // of 1.0 shows that nothing read before the break is kept. The partial preset sets only p1,
    // and parameter 2 must then come from its default.
    const Case cases[] = {
        {"empty", "", 1.0},
        {"random", std::string("\x93\x01<\xff\x00Pre&set\x7f", 12), 1.0},
        {"truncated", "<Preset version=\"4\"><inputParams count=\"3\" p1=\"6", 1.0},
        {"deeply nested", deep(), 1.0},
        {"dangling link", "link", 1.0},
        {"FIFO", "fifo", 1.0},
        {"partial", "<Preset version=\"4\"><inputParams count=\"3\" p1=\"6\"/></Preset>", 6.0},
        {"empty preset", "<Preset/>", 1.0},
    };
    for (const char* folder : {"user/", "factory/"}) {
        for (const Case& c : cases) {
            CPresetFolders tree;
            const std::string path = tree.tree.Path(std::string(folder) + "Default.preset");
            // Opening a FIFO for reading normally waits until somebody opens it for writing, so a
            // loader that opens one like a regular file would hang this test instead of failing an
            // expectation.
            if (c.content == "link")
                tree.tree.Link(tree.tree.Path("missing.preset"), std::string(folder) + "Default.preset");
            else if (c.content == "fifo")
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            else
                std::ofstream(path, std::ios::binary) << c.content;
            CInstance instance(tree.settings);
            // Building the instance has already read the default preset once. Zero is neither the
            // default nor a value from the files, so the expected 1.0 or 6.0 and 2.0 can only come
            // from the call below.
            instance.SetParam(1, 0.0);
            instance.SetParam(2, 0.0);
            // True is expected for the refused files as well: falling back to the default values
            // counts as a success.
            EXPECT_TRUE(instance.internals->GetPresets().LoadDefaultPreset());
            EXPECT_DOUBLE_EQ(instance.Param(1), c.gain) << folder << c.name;
            EXPECT_DOUBLE_EQ(instance.Param(2), 2.0) << folder << c.name;
        }
    }
}

// Folders that reach themselves through symbolic links are listed once, not once per path through the loop.
TEST_F(PresetsManagerTest, LinkLoopsInThePresetsFolderAreNotFollowed)
{
    folders.Preset("user/Mine.preset");
    // Again leads back to the user folder by its full path and Here by a relative one, so
    // following either would find Mine a second time. Loop points at itself and resolves to
    // nothing, which leaves two links that can count as sub-folders.
    folders.tree.Link(folders.User(), "user/Again");
    folders.tree.Link(".", "user/Here");
    folders.tree.Link("Loop", "user/Loop");
    CInstance instance(folders.settings);
    EXPECT_EQ(Names(instance.internals->GetPresets().GetUserPresets()), (std::vector<std::string>{"Mine"}));
    EXPECT_EQ(instance.internals->GetPresets().GetUserPresetsTree().GetSubFolders().GetCount(), 2);
}

TEST_F(PresetsManagerTest, TheDefaultPresetRuleIsDecidedOnceByTheFactoryDefault)
{
    struct Case
    {
        const char* file;
        int rule;
        int expected;
    };
    // Rule 2 is settled while the instance is built: it becomes 1 when "Factory Presets" in the
    // factory folder holds a Default.preset, and 0 otherwise. A rule given as 0 stays 0 even with
    // that file there.
    for (const Case& c : {Case{"factory/Factory Presets/Default.preset", 2, 1}, Case{"factory/Default.preset", 2, 0},
                          Case{"factory/Other.preset", 2, 0}, Case{"factory/Factory Presets/Default.preset", 0, 0}}) {
        CPresetFolders tree;
        // The folder exists in every case, so it is the file in it that decides and not the
        // folder.
        tree.Folder("factory/Factory Presets");
        tree.Preset(c.file);
        CInstance instance(tree.settings, c.rule);
        EXPECT_EQ(instance.internals->GetDescription().GetOptions().defaultPresetRule, c.expected) << c.file;
    }
}

TEST_F(PresetsManagerTest, SavingToTheUserDefaultKeepsTheProgramChangeKeys)
{
    CInstance instance(folders.settings);
    const std::string mine = folders.User() + "Mine.preset";
    const std::string defaults = folders.User() + "Default.preset";
    // Both saves have to succeed before the files are searched, since a missing file would read as
    // empty and pass the first search below.
    ASSERT_TRUE(instance.internals->GetPresets().SavePreset(mine.c_str(), nullptr));
    ASSERT_TRUE(instance.internals->GetPresets().SavePreset(defaults.c_str(), nullptr));
    EXPECT_EQ(ReadFile(mine).find("MIDIProgramChangeChannel"), std::string::npos);
    EXPECT_NE(ReadFile(defaults).find("MIDIProgramChangeChannel"), std::string::npos);
    EXPECT_EQ(Names(instance.internals->GetPresets().GetUserPresets()), (std::vector<std::string>{"Default", "Mine"}));
    // The preset saved last is the current one. Default sorts before Mine and there are no factory
    // presets, so its index is 0.
    EXPECT_EQ(instance.internals->GetPresets().GetCurrentPresetIndex(), 0);
    instance.internals->GetPresets().RemoveDefaultPreset();
    EXPECT_EQ(Names(instance.internals->GetPresets().GetUserPresets()), (std::vector<std::string>{"Mine"}));
}

TEST_F(PresetsManagerTest, LoadingAFileOutsideTheFoldersNamesItWithoutAnIndex)
{
    CInstance instance(folders.settings);
    // The file lies in the root of the tree, beside the factory and user folders, so neither list
    // contains it.
    folders.Preset("Elsewhere.preset", 8.0);
    ASSERT_TRUE(
        instance.internals->GetPresets().LoadPresetFile(folders.tree.Path("Elsewhere.preset").c_str(), nullptr));
    EXPECT_EQ(instance.internals->GetPresets().GetCurrentPresetIndex(), -1);
    EXPECT_EQ(instance.Name(), "Elsewhere");
    EXPECT_DOUBLE_EQ(instance.Param(1), 8.0);
    // A missing or foreign file changes nothing.
    std::ofstream(folders.tree.Path("Foreign.preset")) << "<Skin/>";
    EXPECT_FALSE(instance.internals->GetPresets().LoadPresetFile(folders.tree.Path("Foreign.preset").c_str(), nullptr));
    EXPECT_FALSE(instance.internals->GetPresets().LoadPresetFile(folders.tree.Path("Missing.preset").c_str(), nullptr));
    // The path is still that of the last good load, so a refusal does not clear the current
    // preset.
    EXPECT_EQ(instance.Path(), folders.tree.Path("Elsewhere.preset"));
}

// The messages a load wrote, with their types.
class CRecordingLog : public Tessik::Core::IMessageLog
{
public:
    // The text is copied into a string, so the record does not depend on how long the caller keeps
    // its buffer.
    void LogMessage(int type, const char* text, int) override { messages.emplace_back(type, text); }
    std::vector<std::pair<int, std::string>> messages;
};

// A file refused as a preset is reported to the presets' message log with its path and reason, and nothing
// goes to the standard error: a host's console (or a fuzzer's) is not the report of a preset load.
TEST_F(PresetsManagerTest, ARefusedPresetIsReportedToTheMessageLogAndNotOnStandardError)
{
    std::ofstream(folders.tree.Path("Foreign.preset")) << "<Skin/>";
    std::ofstream(folders.tree.Path("Broken.preset")) << "<Preset version=\"4\"><inputParams";
    std::ofstream(folders.tree.Path("user/Default.preset")) << "<Preset";
    // The capture starts before the instance exists because the broken user default is read while
    // it is built.
    testing::internal::CaptureStderr();
    {
        CInstance instance(folders.settings);
        CRecordingLog log;
        // SetMessageLog hands back the log it replaces, which is how the default log and, further
        // down, this one are recognised.
        EXPECT_EQ(instance.internals->GetPresets().SetMessageLog(&log), &instance.internals->GetReports())
            << "the plug-in's log by default";
        struct Case
        {
            const char* file;
            const char* reason;
        };
        for (const Case& c : {Case{"Foreign.preset", "its root element is not \"Preset\""},
                              Case{"Broken.preset", nullptr}, Case{"Missing.preset", nullptr}}) {
            // Cleared for each file, so the size of 1 below means exactly one message per refusal.
            log.messages.clear();
            const std::string path = folders.tree.Path(c.file);
            EXPECT_FALSE(instance.internals->GetPresets().LoadPresetFile(path.c_str(), nullptr)) << c.file;
            ASSERT_EQ(log.messages.size(), 1u) << c.file;
            EXPECT_EQ(log.messages[0].first, Tessik::Core::IMessageLog::Error) << c.file;
            const std::string& text = log.messages[0].second;
            EXPECT_EQ(text.rfind("The preset '" + path + "' was not loaded: ", 0), 0u) << text;
            // The fixed words around the path are 12 + 18 = 30 characters, so a text longer than
            // the path by more than 32 has at least three characters of reason.
            if (c.reason != nullptr)
                EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            else
                EXPECT_GT(text.size(), path.size() + 32) << "a reason follows: " << text;
        }
        // The log is destroyed before the instance, so it has to be detached here.
        EXPECT_EQ(instance.internals->GetPresets().SetMessageLog(nullptr), &log);
        EXPECT_FALSE(
            instance.internals->GetPresets().LoadPresetFile(folders.tree.Path("Foreign.preset").c_str(), nullptr))
            << "refused without a log too";
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nor for the default preset read at the start";
}

// What the plug-in refuses on its own reaches its one log: a preset that a MIDI program change or a preset step
// names, and a restored value outside its range, as the editor takes them.
TEST_F(PresetsManagerTest, RefusalsOfProgramChangesStepsAndRestoredValuesReachThePluginsLog)
{
    folders.Preset("factory/f1.preset");
    std::ofstream(folders.tree.Path("factory/f2.preset")) << "<Skin/>";
    CInstance instance(folders.settings);
    Plugin::CPluginReports& reports = instance.internals->GetReports();
    // Drops what building the instance may have reported, so that the counts below cover one
    // refusal each.
    reports.TakeUnshown();
    const std::string refused = "The preset '" + folders.tree.Path("factory/f2.preset") + "' was not loaded: ";

    // Program 1 of bank 0 on the program-change channel.
    auto& midi = instance.internals->GetMIDIMapping();
    midi.SetProgramChangeChannel(0);
    Tessik::Audio::MIDI::CMIDIEvent change;
    // 0xC0 is the MIDI status byte of a program change on channel 0, the channel set above; the
    // next byte is the program. Program 1 of the factory bank is f2, the file with the foreign
    // root.
    change.GetMutableData()[0] = 0xC0;
    change.GetMutableData()[1] = 1;
    change.SetSize(2);
    Plugin::CMIDICCMessageRecord record;
    midi.HandleMIDIEvent(change, record);
    // The event only leaves a request; the load, and with it the report, is due when pending
    // requests are applied.
    instance.internals->GetPresets().ApplyPendingPresetRequests();
    std::vector<std::string> taken = reports.TakeUnshown();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].rfind(refused, 0), 0u) << taken[0];

    // The next preset after the first.
    instance.internals->GetPresets().LoadPresetAtIndex(0);
    ASSERT_EQ(instance.Name(), "f1");
    instance.internals->GetPresets().NextPreset();
    taken = reports.TakeUnshown();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].rfind(refused, 0), 0u) << taken[0];

    // A host's state with a value outside the range and one that is no number.
    testing::internal::CaptureStderr();
    // The restore succeeds as a whole although both values are unusable as they stand: 50 is
    // limited to 10, and "nan" gives way to the default 2.
    ASSERT_TRUE(instance.Restore(R"(<Preset version="4"><inputParams count="3" p1="50" p2="nan"/></Preset>)"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "not the host's console";
    EXPECT_DOUBLE_EQ(instance.Param(1), 10.0);
    EXPECT_DOUBLE_EQ(instance.Param(2), 2.0);
    taken = reports.TakeUnshown();
    ASSERT_EQ(taken.size(), 1u) << "no number is a missing value: the default, without a report";
    EXPECT_EQ(taken[0], "The restored value 50 of 'Gain' lies outside 0 to 10: it is limited to the range");
}

} // namespace
