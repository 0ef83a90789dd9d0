// The message box and opening actions through whole MODEL documents: scripted boxes, a recording opener.
#include "actions/GUIActions.h"

#include "core/DynamicObject.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureObjectIds.h"
#include "platform/kernel/ShellOpen.h"
#include "platform/win/Dialogs.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"
#include "tests/actions/SkinActionsFixture.h"
#include "tests/datamodel/QueueInvoker.h"
#include "tests/platform/win/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Tessik::AppEngine::GUIActions {
namespace {

// RecordOpening is a free function with no object to write to, so its record lives in a
// function-local static. That static outlives each test, which is why the fixture's constructor
// and the loops clear it.
std::vector<std::vector<std::string>>& Opened()
{
    static std::vector<std::vector<std::string>> opened;
    return opened;
}

// Starts nothing: keeps the argument vector the desktop opener would start.
bool RecordOpening(const char* path, const char* application)
{
    // The vector comes from the same helper the desktop opener uses, so the expected values cover
    // the program name as well as the target, for example "xdg-open" followed by the path.
    Opened().push_back(Platform::ShellOpenArguments(path, application, false));
    return true;
}

// "Count" actions count their runs by identifier.
std::vector<std::string>& Runs()
{
    // Identifiers are kept in the order the actions ran, so a comparison with the whole vector
    // also catches an action that ran twice or one that should have stayed idle.
    static std::vector<std::string> runs;
    return runs;
}

class CCountAction : public CBaseCustomAction
{
public:
    // Building a std::string from a null pointer is undefined, so a missing identifier is stored
    // as an empty one.
    explicit CCountAction(const char* id) : m_id(id != nullptr ? id : "") {}
    void Execute() override { Runs().push_back(m_id); }
    // Nothing is looked up in the model, so a Load that fails never fails because of this action.
    bool Bind(IAppModelConnect&) override { return true; }
    void Unbind() override {}

private:
    std::string m_id;
};

class CCountActionFactory : public CBaseCustomActionFactory
{
public:
    // The factory has no state, so a new instance is a complete clone.
    ICustomActionFactory* Clone() const override { return new CCountActionFactory(); }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
    {
        // The "id" read here is the ACTION element's own identifier, so a run of button action
        // "b0" appears in Runs() as "b0".
        return new CCountAction(attributes.GetValue("id"));
    }
};

class GUIActionsTest : public Testing::CSkinActionsTest
{
protected:
    // Prepares a real file, docs/a.txt, because relative paths are resolved against files that
    // exist on disk. Both static records are emptied here, since an earlier test in the same
    // process may have filled them.
    GUIActionsTest()
    {
        std::filesystem::create_directories(folder / "docs");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before any action looks for it.
        std::ofstream(folder / "docs" / "a.txt") << "x";
        Opened().clear();
        Runs().clear();
        // RecordOpening takes the place of the desktop opener, so no test starts a program.
        RegisterGUIActionTypes(factory, &RecordOpening);
        factory.AddCustomActionFactory("Count", new CCountActionFactory(), true);
    }
};

using Arguments = std::vector<std::string>;

TEST_F(GUIActionsTest, OpenUrlHandsTheDesktopAnArgumentVectorOfAllowedLinksOnly)
{
    const std::string docs = (folder / "docs").string();
    struct Case
    {
        std::string body;
        std::vector<Arguments> opened;
    };
    // An empty list means that nothing may be opened. The scheme is matched without regard to
    // case, so "FILE:" passes, and "&amp;" reaches the opener as "&". A named application replaces
    // "xdg-open" with its path normalised, and "-x" becomes "./-x" so that the program can't take
    // it for an option. With the roots "/nowhere" and docs, "a.txt" is not found under the first
    // and comes from the second.
    const Case cases[] = {
        {"url='https://example.org/a?b=1&amp;c'", {{"xdg-open", "https://example.org/a?b=1&c"}}},
        {"url='FILE:///tmp/x'", {{"xdg-open", "FILE:///tmp/x"}}},
        {"url='javascript:alert(1)'", {}},
        {"url='smb://host/share'", {}},
        {"url=''", {}},
        // Quotes and shell syntax stay inside the one argument.
        {"url_string_id='u'", {{"xdg-open", "http://x/\"; rm -rf ~ \""}}},
        {"url='-x' application='/usr/bin/../bin/viewer'", {{"/usr/bin/viewer", "./-x"}}},
        // A relative path opens the first existing file under the roots; a link is left as it is.
        {"url='a.txt' root_path='/nowhere;" + docs + "'", {{"xdg-open", docs + "/a.txt"}}},
        {"url='http://h/a.txt' root_path='" + docs + "'", {{"xdg-open", "http://h/a.txt"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Opened().clear();
        // The string "u" is declared for every case, though only the url_string_id case reads it.
        // Its &quot; entities become plain quotes when the XML is parsed.
        ASSERT_TRUE(Load("<STRING id='u' default='http://x/&quot;; rm -rf ~ &quot;'/>"
                         "<ACTION id='open' type='OpenUrl' exposed='true' " +
                         c.body + "/>"));
        Run("open");
        EXPECT_EQ(Opened(), c.opened);
        // Each case loads a document with the same identifiers, so the previous one is dropped
        // first.
        factory.Reset();
        model.Clear();
    }
}

TEST_F(GUIActionsTest, OpenDirectoryOpensTheFolderOfAFile)
{
    const std::string docs = (folder / "docs").string();
    struct Case
    {
        std::string body;
        std::vector<Arguments> opened;
    };
    // A file gives its parent folder, and a trailing slash is removed, so ".../docs/a.txt" and
    // ".../docs/" both open docs. A relative folder found under the root is opened itself, not its
    // parent.
    const Case cases[] = {
        {"url='" + docs + "/a.txt'", {{"xdg-open", docs}}},
        {"url='" + docs + "/'", {{"xdg-open", docs}}},
        {"url='docs' root_path='" + folder.string() + "'", {{"xdg-open", docs}}},
        {"url=''", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Opened().clear();
        ASSERT_TRUE(Load("<ACTION id='open' type='OpenDirectory' exposed='true' " + c.body + "/>"));
        Run("open");
        EXPECT_EQ(Opened(), c.opened);
        factory.Reset();
        model.Clear();
    }
}

TEST_F(GUIActionsTest, MessageBoxButtonsResultAndCloseButton)
{
    struct Case
    {
        const char* attributes;
        int answer;
        std::string buttons;
        Win::UINT type;
        double result;
        std::vector<std::string> runs;
    };
    // The result is the index of the button: IDCUSTOM1 gives 0 and IDCUSTOM2 gives 1. IDCANCEL
    // stands for the button named by close_button, so "button1" gives 1 and runs b1, while "other"
    // names no button, gives -1 and runs nothing. The box without buttons gives 0 but leaves b0
    // alone, even though button0_action_id is set. The default style is information.
    const Case cases[] = {
        // No "button1": the list stops there.
        {"button0='Yes' button2='No' button2_action_id='b2'",
         Win::IDCUSTOM1,
         "Yes",
         Win::MB_CUSTOMBUTTONS | Win::MB_ICONINFORMATION,
         0,
         {"b0"}},
        {"button0='A' button1='B' close_button='button1' style='warning'",
         Win::IDCANCEL,
         "A\nB",
         Win::MB_CUSTOMBUTTONS | Win::MB_ICONWARNING,
         1,
         {"b1"}},
        {"button0='A' button1='B' style='none'", Win::IDCUSTOM2, "A\nB", Win::MB_CUSTOMBUTTONS, 1, {"b1"}},
        {"button0='A' close_button='other'",
         Win::IDCANCEL,
         "A",
         Win::MB_CUSTOMBUTTONS | Win::MB_ICONINFORMATION,
         -1,
         {}},
        // Without buttons the box has its OK button, whatever closes it.
        {"style='error'", Win::IDCANCEL, "", Win::MB_OK | Win::MB_ICONERROR, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        Runs().clear();
        ScriptedMessageBoxes boxes;
        boxes.answers = {c.answer};
        // The parameter's minimum of -1 leaves room for the result that means no button.
        ASSERT_TRUE(Load(std::string("<PARAM id='r' min='-1' max='3' default='9'/><ACTION id='b0' type='Count'/>"
                                     "<ACTION id='b1' type='Count'/><ACTION id='b2' type='Count'/>"
                                     "<ACTION id='box' type='DisplayMessageBox' exposed='true' title='T' "
                                     "message='M' result_param_id='r' button0_action_id='b0' "
                                     "button1_action_id='b1' ") +
                         c.attributes + "/>"));
        Run("box");
        // This must be an ASSERT, because the lines below index the first entry.
        ASSERT_EQ(boxes.shown.size(), 1U);
        EXPECT_EQ(boxes.shown[0].text, "M");
        EXPECT_EQ(boxes.shown[0].caption, "T");
        EXPECT_EQ(boxes.shown[0].buttons, c.buttons);
        EXPECT_EQ(boxes.shown[0].type, c.type);
        EXPECT_EQ(Get<DataModel::Objects::TIConstCaptureParam>("r")->GetValue(), c.result);
        EXPECT_EQ(Runs(), c.runs);
        factory.Reset();
        model.Clear();
    }
}

// Boxes that time out at once, keeping the time-outs asked for.
struct CTimingOutBoxes : ScriptedMessageBoxes
{
    int ShowTimedCustomMessageBox(Win::HWND owner, const char* text, const char* caption, Win::UINT type,
                                  const char* buttons, int defaultButton, int timeoutMs) override
    {
        timeouts.push_back(timeoutMs);
        // The base class records the box in "shown", and its scripted answer is ignored. The
        // return value depends on the time-out alone: 3000 gives IDTIMEOUT, and 0 gives the first
        // button.
        ShowCustomMessageBox(owner, text, caption, type, buttons, defaultButton);
        return timeoutMs > 0 ? Win::IDTIMEOUT : Win::IDCUSTOM1;
    }
    std::vector<int> timeouts;
};

TEST_F(GUIActionsTest, MessageBoxTimeOutActsAsTheCloseButton)
{
    struct Case
    {
        const char* attributes;
        int timeout;
        std::string buttons;
        double result;
        std::vector<std::string> runs;
    };
    // The attribute is in seconds and the box takes milliseconds, so "3" arrives as 3000. A
    // time-out without close_button gives -1 and runs nothing. Without buttons, the timed box gets
    // the list "OK", where the untimed one gets an empty list. A time-out of 0 never expires, so
    // the first button answers and b0 runs.
    const Case cases[] = {
        {"timeout='3' button0='A' button1='B' close_button='button1'", 3000, "A\nB", 1, {"b1"}},
        {"timeout='2' button0='A'", 2000, "A", -1, {}},
        {"timeout='1'", 1000, "OK", -1, {}},
        {"timeout='0' button0='A'", 0, "A", 0, {"b0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        Runs().clear();
        CTimingOutBoxes boxes;
        ASSERT_TRUE(Load(std::string("<PARAM id='r' min='-1' max='3' default='9'/><ACTION id='b0' type='Count'/>"
                                     "<ACTION id='b1' type='Count'/><ACTION id='box' type='DisplayMessageBox' "
                                     "exposed='true' result_param_id='r' button0_action_id='b0' "
                                     "button1_action_id='b1' ") +
                         c.attributes + "/>"));
        Run("box");
        // Comparing with a one-element vector also proves that the box was shown just once.
        EXPECT_EQ(boxes.timeouts, std::vector<int>{c.timeout});
        ASSERT_EQ(boxes.shown.size(), 1U);
        EXPECT_EQ(boxes.shown[0].buttons, c.buttons);
        EXPECT_EQ(Value("r"), c.result);
        EXPECT_EQ(Runs(), c.runs);
        Unload();
    }
}

TEST_F(GUIActionsTest, FileOpenDialogStartsUnderTheRootThatHoldsThePathAndAnswersRelative)
{
    const std::string top = folder.string();
    // The root that holds the files comes second, so a match must report index 1; a result of 0
    // would mean the search stopped at "/nowhere".
    const std::string bound = "file_path_string_id='path' file_name_string_id='name' result_param_id='done' "
                              "root_path_index_param_id='root' title='Pick' root_path='/nowhere;" +
                              top + "'";
    struct Case
    {
        std::string chosen;
        std::string path;
        std::string name;
        double root;
    };
    // A file under the second root is written relative to it, with root index 1. A file outside
    // both roots keeps its absolute path and gives -1. The name loses its extension either way:
    // "b.txt" gives "b".
    const Case cases[] = {
        {top + "/docs/b.txt", "docs/b.txt", "b", 1},
        {"/elsewhere/c.txt", "/elsewhere/c.txt", "c", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        Testing::CScriptedDialogs dialogs;
        dialogs.chosen = c.chosen;
        ASSERT_TRUE(Load(DialogObjects("docs/a.txt", "") +
                         "<ACTION id='open' type='DisplayFileOpenDialog' "
                         "exposed='true' file_types='*.txt;*.md' " +
                         bound + "/>"));
        Run("open");
        ASSERT_EQ(dialogs.files.size(), 1U);
        const Win::FileDialogRequest& request = dialogs.files[0];
        EXPECT_FALSE(request.save);
        EXPECT_TRUE(request.mustExist);
        // The initial "docs/a.txt" is resolved under the root that holds it, then split into the
        // folder and the file name.
        EXPECT_EQ(request.folder, top + "/docs");
        EXPECT_EQ(request.fileName, "a.txt");
        EXPECT_EQ(request.title, "Pick");
        ASSERT_EQ(request.filters.size(), 1U);
        // The whole pattern list forms one filter, and the list itself serves as its label.
        EXPECT_EQ(request.filters[0], std::make_pair(std::string("*.txt;*.md"), std::string("*.txt;*.md")));
        EXPECT_EQ(Text("path"), c.path);
        EXPECT_EQ(Text("name"), c.name);
        EXPECT_EQ(Value("root"), c.root);
        EXPECT_EQ(Value("done"), 1);
        factory.Reset();
        model.Clear();
    }
}

TEST_F(GUIActionsTest, FileSaveDialogStartsWithTheNameInTheDefaultFolder)
{
    const std::string out = (folder / "out").string();
    // No chosen path is set, so both dialogs end as cancelled.
    Testing::CScriptedDialogs dialogs;
    ASSERT_TRUE(Load(DialogObjects("", "preset1") +
                     "<ACTION id='save' type='DisplayFileSaveDialog' exposed='true' "
                     "file_types='*.preset;*.xml' file_path_string_id='path' file_name_string_id='name' "
                     "result_param_id='done' default_path='" +
                     out +
                     "/'/><ACTION id='plain' "
                     "type='DisplayFileSaveDialog' exposed='true'/>"));
    Run("save");
    Run("plain");
    ASSERT_EQ(dialogs.files.size(), 2U);
    EXPECT_TRUE(dialogs.files[0].save);
    EXPECT_FALSE(dialogs.files[0].mustExist);
    EXPECT_EQ(dialogs.files[0].folder, out);
    EXPECT_EQ(dialogs.files[0].fileName, "preset1");
    // The extension comes from the first pattern, so "*.preset;*.xml" gives "preset". Without
    // file_types it is "*".
    EXPECT_EQ(dialogs.files[0].defaultExtension, "preset");
    EXPECT_EQ(dialogs.files[1].defaultExtension, "*");
    // The fixture creates only docs, so the action itself made this folder, and it did so although
    // the dialog was cancelled.
    EXPECT_TRUE(std::filesystem::is_directory(out));
    // Cancelled: only the outcome is written.
    EXPECT_EQ(Value("done"), 0);
    EXPECT_EQ(Text("path"), "");
    EXPECT_EQ(Text("name"), "preset1");
}

TEST_F(GUIActionsTest, FolderDialogResolvesAndAnswersRelative)
{
    const std::string top = folder.string();
    Testing::CScriptedDialogs dialogs;
    dialogs.chosen = top + "/other";
    ASSERT_TRUE(Load("<STRING id='path' default='docs'/><ACTION id='pick' type='DisplayFolderSelectDialog' "
                     "exposed='true' file_path_string_id='path' root_path='" +
                     top + "'/>"));
    Run("pick");
    // The relative "docs" is made absolute under the root for the dialog, and the answer is made
    // relative again, so top + "/other" is stored as "other".
    EXPECT_EQ(dialogs.folders, (std::vector<std::string>{top + "/docs"}));
    EXPECT_EQ(Text("path"), "other");
}

TEST_F(GUIActionsTest, BindingFailuresNameTheKind)
{
    // The message box needs its objects; the opening actions bind whatever is missing.
    EXPECT_FALSE(Load("<STRING id='s'/><ACTION id='box' type='DisplayMessageBox' exposed='true' "
                      "result_param_id='s'/>"));
    // The string "s" exists but is no parameter, so the message gives the kind that was wanted and
    // the reason it did not fit.
    EXPECT_TRUE(Logged("s: Unknown writable parameter identifier (wrong object type)."));
    factory.Reset();
    model.Clear();
    // Emptied so that the next check can't be met by an entry from the first load.
    log.entries.clear();
    // A missing identifier is logged, yet the load succeeds.
    EXPECT_TRUE(Load("<ACTION id='open' type='OpenUrl' exposed='true' url_string_id='none'/>"));
    EXPECT_TRUE(Logged("none: Unknown identifier (object does not exist)."));
    factory.Reset();
    model.Clear();
    // The reverse mismatch: a parameter where the dialog needs a writable string to store the
    // path.
    EXPECT_FALSE(Load("<PARAM id='p'/><ACTION id='pick' type='DisplayFolderSelectDialog' exposed='true' "
                      "file_path_string_id='p'/>"));
    EXPECT_TRUE(Logged("p: Unknown writable string identifier (wrong object type)."));
}

} // namespace
} // namespace Tessik::AppEngine::GUIActions
