// The common dialogs: descriptions in, provider requests out and answers back; the default provider's
// argument vectors, run against a fake dialog program on PATH that records them.
#include "platform/win/Dialogs.h"

#include "ScriptedMessageBoxes.h"
#include "ShellTestSupport.h"

#include "platform/win/GdiObjects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Tessik::Win;
using namespace ShellTest;

namespace {

// Takes the provider's place for as long as it lives: requests are kept for the test to inspect,
// and the members set beforehand are the reply. It restores the provider it found, so nested
// instances must end in reverse order, as locals do.
struct ScriptedDialogs : IDialogProvider
{
    std::vector<FileDialogRequest> files;
    std::vector<std::string> folders;
    DialogAnswer answer = DialogAnswer::Chosen;
    std::string path;
    std::vector<COLORREF> previews;
    COLORREF colour = 0;
    // No RGB() value has its top byte set, so this shows that ChooseColour has not run.
    COLORREF initial = 0xFFFFFFFF;

    ScriptedDialogs() { previous = SetDialogProvider(this); }
    ~ScriptedDialogs() override { SetDialogProvider(previous); }

    // The path is written whatever the answer is, so a cancelled or failed request also carries
    // one, which the caller has to ignore.
    DialogAnswer ChooseFile(const FileDialogRequest& request, std::string* chosen) override
    {
        files.push_back(request);
        *chosen = path;
        return answer;
    }
    // Keeps the start folder alone; the owner and the title are not recorded.
    DialogAnswer ChooseFolder(HWND, const std::string&, const std::string& folder, std::string* chosen) override
    {
        folders.push_back(folder);
        *chosen = path;
        return answer;
    }
    DialogAnswer ChooseColour(HWND, COLORREF start, IColourPreview* preview, COLORREF* chosen) override
    {
        initial = start;
        // The previews are played before the answer is given, as if the user tried several colours
        // first. The preview pointer is used unchecked, so a test that fills the list must come
        // through a call that supplies one.
        for (COLORREF each : previews)
            preview->Preview(each);
        *chosen = colour;
        return answer;
    }
    IDialogProvider* previous = nullptr;
};

// The framework's file dialog description: 520-unit buffers, the NT 4 size, a double-zero filter list.
struct OpenDescription
{
    // The description points into these two arrays, so an OpenDescription must stay where it is: a
    // copy would still refer to the first object's buffers.
    char16_t file[520] = {};
    char16_t title[520] = {};
    OPENFILENAMEW description;
    OpenDescription(const std::u16string& start, DWORD flags)
    {
        // Copies no terminator; the zeroed array supplies it, which means the start text must be
        // shorter than 520 units.
        std::copy(start.begin(), start.end(), file);
        description.lStructSize = OPENFILENAME_SIZE_VERSION_400;
        description.lpstrFile = file;
        description.nMaxFile = 520;
        description.lpstrFileTitle = title;
        description.nMaxFileTitle = 520;
        // Name and pattern alternate, each closed by a zero. The literal's own terminator follows
        // the last written zero and makes the double zero that ends the list.
        description.lpstrFilter = u"Presets Files (*.preset)\0*.preset\0All (*.*)\0*.*;*\0";
        // Counted from 1, so this picks "All (*.*)". The request counts from 0 and is expected to
        // hold 1.
        description.nFilterIndex = 2;
        description.lpstrDefExt = u"preset";
        description.lpstrTitle = u"Load Preset";
        description.Flags = flags;
    }
};

} // namespace

// Follows one description through the wrapper in both directions, then a save description, then
// the ways a call can fail. The provider's list grows with each call that reaches it, so files[0]
// is the open request and files[1] the save request.
TEST(DialogsTest, FileDescriptionsBecomeRequestsAndAnswersComeBack)
{
    ScriptedDialogs dialogs;
    dialogs.path = "/home/u/My \"Best\" -preset";
    // A last part of "." names no file: the folder becomes the part before it and the file name
    // stays empty.
    OpenDescription open(u"/home/u/Presets/.", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
    ASSERT_TRUE(GetOpenFileNameW(&open.description));
    ASSERT_EQ(dialogs.files.size(), 1u);
    const FileDialogRequest& request = dialogs.files[0];
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.title, "Load Preset");
    EXPECT_EQ(request.folder, "/home/u/Presets");
    EXPECT_EQ(request.fileName, "");
    EXPECT_TRUE(request.mustExist);
    EXPECT_EQ(request.filterIndex, 1);
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[1], (std::pair<std::string, std::string>{"All (*.*)", "*.*;*"}));
    // The default extension is added to a name without one.
    EXPECT_EQ(std::u16string(open.file), u"/home/u/My \"Best\" -preset.preset");
    EXPECT_EQ(std::u16string(open.title), u"My \"Best\" -preset.preset");
    // "/home/u/" has 8 units, so the name starts at 8. The name without its extension has 17,
    // which puts the dot at 25 and the extension at 26.
    EXPECT_EQ(open.description.nFileOffset, 8);
    EXPECT_EQ(open.description.nFileExtension, 26);

    // A file name with its folder; the save dialog asks before overwriting.
    OpenDescription save(u"/home/u/Presets/Old.preset", OFN_OVERWRITEPROMPT);
    dialogs.path = "/home/u/New.preset";
    ASSERT_TRUE(GetSaveFileNameW(&save.description));
    // The start text is split at its last slash into a folder and a suggested name.
    EXPECT_EQ(dialogs.files[1].folder, "/home/u/Presets");
    EXPECT_EQ(dialogs.files[1].fileName, "Old.preset");
    EXPECT_TRUE(dialogs.files[1].save && dialogs.files[1].overwritePrompt);
    EXPECT_EQ(std::u16string(save.file), u"/home/u/New.preset");

    // A cancel is no error; a failure and a short buffer are.
    dialogs.answer = DialogAnswer::Cancelled;
    EXPECT_FALSE(GetOpenFileNameW(&open.description));
    // The call returns FALSE for a cancel and for an error alike; the extended error is what tells
    // them apart.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    dialogs.answer = DialogAnswer::Failed;
    EXPECT_FALSE(GetOpenFileNameW(&open.description));
    EXPECT_NE(CommDlgExtendedError(), 0u);
    dialogs.answer = DialogAnswer::Chosen;
    // "/home/u/New.preset" needs 18 units and a terminator, which do not fit in 10.
    open.description.nMaxFile = 10;
    EXPECT_FALSE(GetOpenFileNameW(&open.description));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // The buffer is still too short here, so this also shows that a wrong structure size is
    // reported ahead of it.
    open.description.lStructSize = 100;
    EXPECT_FALSE(GetOpenFileNameW(&open.description));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

namespace {

// The hook is a plain function without a pointer to the test, so what it sees is collected in
// globals.
std::vector<UINT> g_hookMessages;
std::vector<COLORREF> g_hookColours;

// Notes each message, and on WM_COMMAND reads the current colour in two ways, through the call and
// through the record behind the window property, which must agree.
UINT_PTR ColourHook(HWND dialog, UINT message, WPARAM, LPARAM)
{
    g_hookMessages.push_back(message);
    if (message == WM_COMMAND) {
        COLORREF current = 0;
        EXPECT_TRUE(GetChooseColorCurrent(dialog, &current));
        // The record behind the dialog's property holds the same colour at offset 40.
        const auto* record = static_cast<const BYTE*>(GetPropA(dialog, MAKEINTATOM(0xA000)));
        COLORREF fromRecord = 0;
        // The record is reached as raw bytes, so the colour is copied out rather than read through
        // a cast pointer.
        std::memcpy(&fromRecord, record + 40, sizeof fromRecord);
        EXPECT_EQ(fromRecord, current);
        g_hookColours.push_back(current);
    }
    // Zero tells the dialog that the hook has not handled the message itself.
    return 0;
}

// Sets the start folder once the dialog reports that it is ready. TRUE says that the data is a
// path string and not an item list; with no data the selection is left alone.
int FolderCallback(HWND window, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED && data)
        SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

} // namespace

// The first half sends two previews through the colour hook; the second passes a start folder in
// through the browse callback and gets the chosen one back as an item list.
TEST(DialogsTest, ColourPreviewsReachTheHookAndFoldersComeBackAsItemLists)
{
    ScriptedDialogs dialogs;
    dialogs.previews = {RGB(10, 20, 30), RGB(40, 50, 60)};
    dialogs.colour = RGB(40, 50, 60);
    COLORREF custom[16] = {};
    CHOOSECOLORW colour;
    // With CC_RGBINIT this field works both ways: the start colour goes in and the chosen colour
    // comes out.
    colour.rgbResult = RGB(1, 2, 3);
    colour.lpCustColors = custom;
    colour.Flags = CC_FULLOPEN | CC_ENABLEHOOK | CC_ANYCOLOR | CC_RGBINIT;
    colour.lpfnHook = ColourHook;
    g_hookMessages.clear();
    ASSERT_TRUE(ChooseColorW(&colour));
    EXPECT_EQ(dialogs.initial, RGB(1, 2, 3));
    EXPECT_EQ(colour.rgbResult, RGB(40, 50, 60));
    // One WM_INITDIALOG and then one WM_COMMAND for each of the two previews. The lists are
    // compared before the next ChooseColorW, since the provider plays its previews again there.
    EXPECT_EQ(g_hookMessages, (std::vector<UINT>{WM_INITDIALOG, WM_COMMAND, WM_COMMAND}));
    EXPECT_EQ(g_hookColours, dialogs.previews);
    dialogs.answer = DialogAnswer::Cancelled;
    EXPECT_FALSE(ChooseColorW(&colour));
    EXPECT_EQ(colour.rgbResult, RGB(40, 50, 60));

    dialogs.answer = DialogAnswer::Chosen;
    // The provider deals in UTF-8 and the API in UTF-16, so the accented letter checks the
    // conversion on the way back.
    dialogs.path = "/home/u/Sk\u00efns";
    char16_t display[MAX_PATH];
    BROWSEINFOW browse;
    browse.pszDisplayName = display;
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
    browse.lpfn = FolderCallback;
    // The description has no field for a start folder. The text goes to FolderCallback as its
    // data, returns with BFFM_SETSELECTIONW and ends up in dialogs.folders.
    browse.lParam = reinterpret_cast<LPARAM>(u"/home/u/Start");
    PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&browse);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(dialogs.folders, (std::vector<std::string>{"/home/u/Start"}));
    char16_t path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListW(list, path));
    EXPECT_EQ(std::u16string(path), u"/home/u/Sk\u00efns");
    EXPECT_EQ(std::u16string(display), u"Sk\u00efns");
    // The list belongs to the caller, who frees it with CoTaskMemFree. A cancelled call returns
    // null and leaves nothing to free.
    CoTaskMemFree(list);
    dialogs.answer = DialogAnswer::Cancelled;
    EXPECT_EQ(SHBrowseForFolderW(&browse), nullptr);
}

// Two hex digits per channel, four per channel and the rgb() and rgba() forms must parse;
// "#0a0a1414ffff" comes down to 10, 20, 255. Five digits, a channel of 300, an empty text and
// trailing text must be refused.
TEST(DialogsTest, ColoursParse)
{
    const struct
    {
        const char* text;
        bool ok;
        COLORREF colour;
    } cases[] = {
        {"#0a14ff", true, RGB(10, 20, 255)},
        {"#0a0a1414ffff", true, RGB(10, 20, 255)},
        {"rgb(1,2,3)", true, RGB(1, 2, 3)},
        {"rgba(1,2,3,0.5)", true, RGB(1, 2, 3)},
        {"rgb(1,2,300)", false, 0},
        {"#12345", false, 0},
        {"", false, 0},
        {"rgb(1,2,3) extra", false, 0},
    };
    for (const auto& c : cases) {
        COLORREF colour = 0;
        EXPECT_EQ(Detail::ParseColour(c.text, &colour), c.ok) << c.text;
        // What a refused text leaves in the colour is not compared.
        if (c.ok) {
            EXPECT_EQ(colour, c.colour) << c.text;
        }
    }
}

namespace {

// A fake dialog program in a folder of its own, first on PATH: it records its arguments (each ended by a
// zero byte) and its view of LD_PRELOAD / LD_LIBRARY_PATH, waits for the gate when there is one, prints
// the answer and exits with the given code.
class FakeDialogProgram : public ::testing::Test
{
protected:
    // The script finds the first two files and the gate through environment variables, so these
    // paths are the link between the test and the program it starts.
    std::string folder, argsFile, envFile, gate;
    std::string savedPath;
    // Null means that the variable was not set, which TearDown must tell from an empty value. The
    // text itself is copied to libraryPath, because a later setenv may invalidate what getenv
    // returned.
    const char* savedLibraryPath = nullptr;
    std::string libraryPath;

    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/tessik-dialogs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        argsFile = folder + "/args";
        envFile = folder + "/env";
        gate = folder + "/gate";
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        if ((savedLibraryPath = std::getenv("LD_LIBRARY_PATH")))
            libraryPath = savedLibraryPath;
        setenv("FAKE_ARGS", argsFile.c_str(), 1);
        setenv("FAKE_ENV", envFile.c_str(), 1);
        // Gives the child something to inherit, so that "unset" in its record proves the variable
        // was removed for it.
        setenv("LD_LIBRARY_PATH", "/nowhere", 1);
        unsetenv("FAKE_GATE");
        unsetenv("FAKE_EXIT");
    }
    void TearDown() override
    {
        setenv("PATH", savedPath.c_str(), 1);
        if (savedLibraryPath)
            setenv("LD_LIBRARY_PATH", libraryPath.c_str(), 1);
        else
            unsetenv("LD_LIBRARY_PATH");
        for (const char* name : {"FAKE_ARGS", "FAKE_ENV", "FAKE_ANSWER", "FAKE_GATE", "FAKE_EXIT"})
            unsetenv(name);
        // rmdir removes only an empty folder. Names that a test did not create simply fail to
        // unlink, but a test that adds another file has to list it here.
        for (const char* name : {"/zenity", "/kdialog", "/args", "/env", "/gate"})
            unlink((folder + name).c_str());
        rmdir(folder.c_str());
    }
    // Writes the same script under the given name, so one fake can pass for either program, and
    // makes its folder the whole PATH.
    void Install(const char* name)
    {
        const std::string path = folder + "/" + name;
        std::ofstream script(path);
        // Uses shell builtins alone, since PATH leads nowhere else. The form ${NAME-unset} prints
        // "unset" for a missing variable but nothing for an empty one. Reading from the gate
        // blocks until someone writes a line to it.
        script << "#!/bin/sh\n"
                  "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$FAKE_ARGS\"\n"
                  "printf '%s|%s' \"${LD_PRELOAD-unset}\" \"${LD_LIBRARY_PATH-unset}\" > \"$FAKE_ENV\"\n"
                  "if [ -n \"$FAKE_GATE\" ]; then read line < \"$FAKE_GATE\"; fi\n"
                  "printf '%s\\n' \"$FAKE_ANSWER\"\n"
                  "exit ${FAKE_EXIT:-0}\n";
        // The file must be complete and closed first: Linux refuses to run a program that is still
        // open for writing.
        script.close();
        chmod(path.c_str(), 0755);
        setenv("PATH", folder.c_str(), 1); // the script needs nothing else
    }
    // Cuts the record at its zero bytes, so spaces, quotes and empty arguments survive: "a", zero,
    // zero gives "a" and "". The script's "$@" leaves out the program's own name, so it is missing
    // here too.
    std::vector<std::string> Arguments() const
    {
        std::ifstream in(argsFile);
        std::stringstream all;
        all << in.rdbuf();
        std::vector<std::string> arguments;
        std::string text = all.str(), one;
        for (char c : text) {
            if (c == 0) {
                arguments.push_back(one);
                one.clear();
            } else {
                one += c;
            }
        }
        return arguments;
    }
    // The script writes its two values on one line without a newline, so a single getline reads
    // them both.
    std::string Environment() const
    {
        std::ifstream in(envFile);
        std::string text;
        std::getline(in, text);
        return text;
    }
};

} // namespace

// Runs the three kinds of dialog through the public calls and the default provider, down to a real
// child process, and compares what the process received.
TEST_F(FakeDialogProgram, ZenityGetsItsArgumentsUnharmedAndItsAnswerComesBack)
{
    Install("zenity");
    std::string program;
    ASSERT_EQ(Detail::FindDialogProgram(&program), Detail::DialogProgram::Zenity);
    EXPECT_EQ(program, folder + "/zenity");

    setenv("FAKE_ANSWER", "/home/u/a \"b\" -c/-My Preset.preset", 1);
    // A shell would change the quotes, the spaces and $(name), and a careless split would break at
    // " -c". The same text is expected below as one argument.
    char16_t file[520] = u"/home/u/a \"b\" -c/-Old $(name).preset";
    OPENFILENAMEW save;
    save.lpstrFile = file;
    save.nMaxFile = 520;
    save.lpstrFilter = u"Presets Files (*.preset)\0*.preset\0Banks\0*.bank; *.fxb\0";
    save.nFilterIndex = 2;
    save.lpstrTitle = u"-Save 'it'";
    save.Flags = OFN_OVERWRITEPROMPT;
    ASSERT_TRUE(GetSaveFileNameW(&save));
    EXPECT_EQ(std::u16string(file), u"/home/u/a \"b\" -c/-My Preset.preset");
    // The second filter was selected, so it comes first, and its "*.bank; *.fxb" is now parted by
    // a space. Joining title and value with "=" keeps the leading dash of "-Save" from looking
    // like an option.
    EXPECT_EQ(Arguments(),
              (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite", "--title=-Save 'it'",
                                        "--filename=/home/u/a \"b\" -c/-Old $(name).preset",
                                        "--file-filter=Banks | *.bank *.fxb",
                                        "--file-filter=Presets Files (*.preset) | *.preset"}));
    EXPECT_EQ(Environment(), "unset|unset");

    // Cancel (exit 1) and a broken program (exit 5).
    setenv("FAKE_EXIT", "1", 1);
    EXPECT_FALSE(GetSaveFileNameW(&save));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    setenv("FAKE_EXIT", "5", 1);
    EXPECT_FALSE(GetSaveFileNameW(&save));
    EXPECT_NE(CommDlgExtendedError(), 0u);
    // Back to exit code 0 for the dialogs that follow.
    unsetenv("FAKE_EXIT");

    setenv("FAKE_ANSWER", "rgb(12,34,56)", 1);
    CHOOSECOLORW colour;
    colour.rgbResult = RGB(255, 0, 16);
    colour.Flags = CC_RGBINIT;
    ASSERT_TRUE(ChooseColorW(&colour));
    EXPECT_EQ(colour.rgbResult, RGB(12, 34, 56));
    // The script overwrites its record on each run, so this is the colour dialog's call alone. Red
    // 255, green 0 and blue 16 give ff, 00 and 10.
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"--color-selection", "--show-palette", "--color=#ff0010"}));

    setenv("FAKE_ANSWER", "/home/u/-Skins", 1);
    char16_t display[MAX_PATH];
    BROWSEINFOW browse;
    browse.pszDisplayName = display;
    PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&browse);
    ASSERT_NE(list, nullptr);
    CoTaskMemFree(list);
    // Neither a title nor a start folder was given, so no argument stands for them.
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"--file-selection", "--directory"}));
}

// Checks the argument builders directly and then one real run. PATH holds just the fake's folder,
// so a zenity installed on the machine is not found first.
TEST_F(FakeDialogProgram, KDialogIsTheSecondChoice)
{
    Install("kdialog");
    ASSERT_EQ(Detail::FindDialogProgram(nullptr), Detail::DialogProgram::KDialog);
    FileDialogRequest request;
    request.title = "Load";
    // A folder that starts with a dash would read as an option; it is expected as "./-presets/",
    // with the closing slash marking it as a folder.
    request.folder = "-presets";
    request.filters = {{"Presets Files (*.preset)", "*.preset"}};
    // The builder's list starts with the program's name and has the window to attach to. The
    // recorded run below has neither: the script omits its name, and the request has no owner.
    EXPECT_EQ(Detail::FileDialogArguments(Detail::DialogProgram::KDialog, request, "4242"),
              (std::vector<std::string>{"kdialog", "--attach=4242", "--title=Load", "--getopenfilename", "./-presets/",
                                        "*.preset|Presets Files (*.preset)"}));
    setenv("FAKE_ANSWER", "/home/u/x.preset", 1);
    std::string path;
    EXPECT_EQ(GetDialogProvider()->ChooseFile(request, &path), DialogAnswer::Chosen);
    EXPECT_EQ(path, "/home/u/x.preset");
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"--title=Load", "--getopenfilename", "./-presets/",
                                                     "*.preset|Presets Files (*.preset)"}));
    // The two empty texts leave no argument behind.
    EXPECT_EQ(Detail::FolderDialogArguments(Detail::DialogProgram::KDialog, "", "/a b", ""),
              (std::vector<std::string>{"kdialog", "--getexistingdirectory", "/a b/"}));
    EXPECT_EQ(Detail::ColourDialogArguments(Detail::DialogProgram::KDialog, RGB(1, 2, 3), ""),
              (std::vector<std::string>{"kdialog", "--getcolor", "--default=#010203"}));
}

// The program waits at the gate until a step, played by the message loop, opens it. A call that
// blocked without handling messages would therefore not come back.
TEST_F(FakeDialogProgram, TheThreadKeepsHandlingMessagesWhileTheProgramRuns)
{
    Install("zenity");
    // A named pipe: the script's read waits until the step below has written its line.
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    setenv("FAKE_GATE", gate.c_str(), 1);
    setenv("FAKE_ANSWER", "/x", 1);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "DialogsTestOwner";
    RegisterClassExA(&windowClass);
    HWND owner = CreateWindowExA(0, "DialogsTestOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    // Played from inside the dialog's loop: the owner is disabled meanwhile; then the program may answer.
    bool ownerDisabled = false;
    CScript script;
    script.steps = {[&] {
        ownerDisabled = !IsWindowEnabled(owner);
        // The temporary stream is closed at the end of the statement, which sends the line and
        // lets the script go on.
        std::ofstream(gate) << "go\n";
    }};
    script.Start();
    std::string path;
    // Starts at a value other than 0, so that the 0 expected below must come from the run.
    int exitCode = -1;
    EXPECT_TRUE(Detail::RunDialogProgram(owner, folder + "/zenity", {"zenity", "--file-selection"}, &path, &exitCode));
    EXPECT_EQ(exitCode, 0);
    // This level returns the output as printed; the newline is still there, while the file
    // dialog's answer above came without it.
    EXPECT_EQ(path, "/x\n");
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
    UnregisterClassA("DialogsTestOwner", nullptr);
}

namespace {

// Returns a step that types the text one byte at a time: a VK_PACKET press carrying the character,
// then a release without one. Characters of several bytes would be split, so the text should be
// ASCII. It is captured by value because the step runs later.
std::function<void()> Type(const std::string& text)
{
    return [=] {
        for (char c : text) {
            const char one[2] = {c, 0};
            Detail::RawKeyEvent(VK_PACKET, 0, true, false, one);
            Detail::RawKeyEvent(VK_PACKET, 0, false, false, nullptr);
        }
    };
}

struct Previews : IColourPreview
{
    std::vector<COLORREF> seen;
    void Preview(COLORREF colour) override { seen.push_back(colour); }
};

// The layer's own dialogs over a small folder: a.preset, b.txt, Sub/c.preset.
class LayerDialogsTest : public ::testing::Test
{
protected:
    std::string folder;
    HWND owner = nullptr;
    void SetUp() override
    {
        char pattern[] = "/tmp/tessik-own-dialogs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::ofstream(folder + "/a.preset") << "a";
        std::ofstream(folder + "/b.txt") << "b";
        // Has to exist before c.preset is written, as a file stream does not create folders.
        mkdir((folder + "/Sub").c_str(), 0700);
        std::ofstream(folder + "/Sub/c.preset") << "c";
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "LayerDialogsOwner";
        RegisterClassExA(&windowClass);
        owner = CreateWindowExA(0, "LayerDialogsOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                                nullptr, nullptr);
        SetFocus(owner);
    }
    void TearDown() override
    {
        DestroyWindow(owner);
        UnregisterClassA("LayerDialogsOwner", nullptr);
        // Files go before the folders that hold them, and Sub before its parent. New.preset is
        // listed in case a dialog should leave one behind.
        for (const char* name : {"/Sub/c.preset", "/a.preset", "/b.txt", "/New.preset"})
            unlink((folder + name).c_str());
        rmdir((folder + "/Sub").c_str());
        rmdir(folder.c_str());
        Inject::Pump();
    }
    // An open request demands an existing file and a save request asks before replacing one, so
    // the one flag sets both checks.
    FileDialogRequest Request(bool save)
    {
        FileDialogRequest request;
        request.owner = owner;
        request.save = save;
        request.folder = folder;
        request.filters = {{"Presets Files (*.preset)", "*.preset"}, {"All Files", "*.*"}};
        request.mustExist = !save;
        request.overwritePrompt = save;
        return request;
    }
};

} // namespace

// Each block opens a dialog of its own and plays keys into it. The script is set up and started
// before the call, because the call does not return until the dialog is closed.
TEST_F(LayerDialogsTest, FileChooserWalksFoldersAndChecksNames)
{
    std::string path, picture;
    {
        CScript script; // "..", "Sub/", "a.preset": into Sub, then its only file
        // The picture is taken before any key. Down moves from ".." to Sub and Return enters it;
        // there Down passes ".." again and Return takes c.preset.
        script.steps = {[&] { picture = SavePicture({GetActiveWindow()}, "file-dialog.png"); }, Key(VK_DOWN),
                        Key(VK_RETURN), Key(VK_DOWN), Key(VK_RETURN)};
        script.Start();
        EXPECT_EQ(Detail::LayerDialogs().ChooseFile(Request(false), &path), DialogAnswer::Chosen);
        EXPECT_EQ(path, folder + "/Sub/c.preset");
        EXPECT_FALSE(picture.empty());
    }
    {
        ScriptedMessageBoxes boxes;
        CScript script; // a name that is not there is refused; b.txt is shown only under "All Files"
        // The refusal shows one box and leaves the dialog open, so Escape is needed to end it, and
        // the result is a cancel.
        script.steps = {Type("missing.preset"), Key(VK_RETURN), Key(VK_ESCAPE)};
        script.Start();
        EXPECT_EQ(Detail::LayerDialogs().ChooseFile(Request(false), &path), DialogAnswer::Cancelled);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("missing.preset"), std::string::npos);
    }
    {
        ScriptedMessageBoxes boxes;
        boxes.answers = {IDCUSTOM2, IDCUSTOM1}; // keep, then replace
        CScript script;
        // The first Return asks and is told to keep the file, which leads back to the dialog with
        // the name still in place; the second asks again and is told to replace it.
        script.steps = {Type("a.preset"), Key(VK_RETURN), Key(VK_RETURN)};
        script.Start();
        EXPECT_EQ(Detail::LayerDialogs().ChooseFile(Request(true), &path), DialogAnswer::Chosen);
        EXPECT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(path, folder + "/a.preset");
        CScript fresh;
        fresh.steps = {Type("New.preset"), Key(VK_RETURN)};
        fresh.Start();
        EXPECT_EQ(Detail::LayerDialogs().ChooseFile(Request(true), &path), DialogAnswer::Chosen);
        EXPECT_EQ(path, folder + "/New.preset");
        EXPECT_EQ(boxes.shown.size(), 2u); // nothing to replace
    }
    {
        ScriptedMessageBoxes boxes;
        boxes.answers = {IDCUSTOM1};
        CScript script; // "a" means "a.preset", which is there
        FileDialogRequest request = Request(true);
        // Given without a dot. The extension must be added before the check for an existing file,
        // or "a" would pass as a new name.
        request.defaultExtension = "preset";
        script.steps = {Type("a"), Key(VK_RETURN)};
        script.Start();
        EXPECT_EQ(Detail::LayerDialogs().ChooseFile(request, &path), DialogAnswer::Chosen);
        EXPECT_EQ(path, folder + "/a.preset");
        ASSERT_EQ(boxes.shown.size(), 1u);
        // A find from the end limited to position 0 matches just when the text starts with these
        // words.
        EXPECT_EQ(boxes.shown[0].text.rfind("a.preset already exists.", 0), 0u);
    }
    {
        // A provider that asked about "a" alone: the wrapper asks about "a.preset" before taking it.
        ScriptedDialogs dialogs;
        ScriptedMessageBoxes boxes;
        dialogs.path = folder + "/a";
        OpenDescription save(u"", OFN_OVERWRITEPROMPT);
        // Declining makes the whole call return FALSE without an error, like a cancel. The second
        // call is accepted, and with one question for each call two boxes are shown.
        boxes.answers = {IDCUSTOM2};
        EXPECT_FALSE(GetSaveFileNameW(&save.description));
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        boxes.answers = {IDCUSTOM1};
        EXPECT_TRUE(GetSaveFileNameW(&save.description));
        EXPECT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(Tessik::Win::Detail::ToUtf8(save.file, -1), folder + "/a.preset");
    }
    {
        CScript script;
        // Return on Sub gives the folder itself as the answer, where the file chooser above went
        // into it.
        script.steps = {Key(VK_DOWN), Key(VK_RETURN)};
        script.Start();
        EXPECT_EQ(Detail::LayerDialogs().ChooseFolder(owner, "", folder, &path), DialogAnswer::Chosen);
        EXPECT_EQ(path, folder + "/Sub");
    }
}

// Moving the selection reports a colour at once, and Return confirms the last one reported.
TEST_F(LayerDialogsTest, ColourPickerPreviewsWhileChoosing)
{
    Previews previews;
    std::string picture;
    CScript script; // white ends the row of greys: Right goes on to the next row, Down one row further
    script.steps = {Key(VK_RIGHT), Key(VK_DOWN),
                    [&] { picture = SavePicture({GetActiveWindow()}, "colour-dialog.png"); }, Key(VK_RETURN)};
    script.Start();
    COLORREF colour = 0;
    EXPECT_EQ(Detail::LayerDialogs().ChooseColour(owner, RGB(255, 255, 255), &previews, &colour), DialogAnswer::Chosen);
    // Two moves make two previews; neither opening the dialog nor pressing Return adds one.
    ASSERT_EQ(previews.seen.size(), 2u);
    EXPECT_NE(previews.seen[0], RGB(255, 255, 255));
    EXPECT_NE(previews.seen[0], previews.seen[1]);
    EXPECT_EQ(colour, previews.seen[1]);
    EXPECT_FALSE(picture.empty());

    CScript cancel;
    // Escape after a move must still count as a cancel, although a colour was selected on the way.
    cancel.steps = {Key(VK_LEFT), Key(VK_ESCAPE)};
    cancel.Start();
    EXPECT_EQ(Detail::LayerDialogs().ChooseColour(owner, RGB(1, 2, 3), &previews, &colour), DialogAnswer::Cancelled);
}
