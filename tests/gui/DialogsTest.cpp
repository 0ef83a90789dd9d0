// The file, colour and folder dialogs over a scripted dialog provider: the descriptions they build, the
// paths they return, live colour previews and the folder they open on.
#include "platform/win/Dialogs.h"
#include "gui/ColorDialog.h"
#include "gui/FileDialog.h"
#include "platform/win/ScriptedMessageBoxes.h"
#include "platform/win/Version.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::GUI::Dialogs;

namespace {

// Null gives an empty string, so callers that must tell null from empty keep a separate flag.
std::string Utf8(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text); // the tests' own texts are ASCII
    return out;
}

// Stands in for the system dialogs: it records what it is asked and answers from its public
// fields. It installs itself when built and puts the previous provider back when destroyed, so
// instances have to be destroyed in reverse order of creation.
struct ScriptedDialogs : Win::IDialogProvider
{
    ScriptedDialogs() { m_previous = Win::SetDialogProvider(this); }
    ~ScriptedDialogs() override { Win::SetDialogProvider(m_previous); }

    Win::DialogAnswer ChooseFile(const Win::FileDialogRequest& request, std::string* path) override
    {
        files.push_back(request);
        *path = chosenPath;
        // The path is filled in even when the answer is Cancelled or Failed, so the tests also
        // prove that the dialog classes ignore it then.
        return answer;
    }
    Win::DialogAnswer ChooseFolder(Win::HWND, const std::string&, const std::string& folder, std::string* path) override
    {
        folders.push_back(folder);
        *path = chosenPath;
        return answer;
    }
    Win::DialogAnswer ChooseColour(Win::HWND, Win::COLORREF initial, Win::IColourPreview* preview,
                                   Win::COLORREF* colour) override
    {
        initials.push_back(initial);
        if (during) {
            // The callback is taken out before it runs, because it may open another dialog and so
            // re-enter this method. Left in place, it would be called again from inside itself
            // without end.
            auto run = std::move(during);
            during = nullptr;
            run();
        }
        // Previews and the chosen colour are read after the callback, which may have replaced them
        // for this outer call.
        for (Win::COLORREF c : previews)
            preview->Preview(c);
        *colour = chosenColour;
        return answer;
    }

    Win::DialogAnswer answer = Win::DialogAnswer::Chosen;
    std::string chosenPath;
    Win::COLORREF chosenColour = 0;
    std::vector<Win::COLORREF> previews;
    std::function<void()> during;
    std::vector<Win::FileDialogRequest> files;
    std::vector<std::string> folders;
    std::vector<Win::COLORREF> initials;

private:
    Win::IDialogProvider* m_previous;
};

// What the dialog was given, copied while it runs.
struct Seen
{
    std::string file, initialFolder, defaultExtension, title;
    // Utf8 turns null and an empty text into the same string; these flags keep the difference.
    bool hasInitialFolder = false, hasTitle = false, hasDefaultExtension = false;
    Win::DWORD flags = 0, filterIndex = 0, structSize = 0;
};

// Wraps a file dialog class and copies the description its Run receives, while the buffers behind
// the pointers are still alive.
template <class Base>
class CWatchedDialog : public Base
{
public:
    Seen seen;

protected:
    bool Run(Win::OPENFILENAMEW& description) override
    {
        // The base runs first, so the copy shows the description as the dialog left it. The path
        // test cancels its dialogs and compares the text still in the file buffer.
        const bool result = Base::Run(description);
        seen.structSize = description.lStructSize;
        seen.file = Utf8(description.lpstrFile);
        seen.hasInitialFolder = description.lpstrInitialDir != nullptr;
        seen.initialFolder = Utf8(description.lpstrInitialDir);
        seen.hasTitle = description.lpstrTitle != nullptr;
        seen.title = Utf8(description.lpstrTitle);
        seen.hasDefaultExtension = description.lpstrDefExt != nullptr;
        seen.defaultExtension = Utf8(description.lpstrDefExt);
        seen.flags = description.Flags;
        seen.filterIndex = description.nFilterIndex;
        return result;
    }
};

struct ColourLog : IColorDialogCallback
{
    void OnColorChanged(const Core::CColor& colour) override { colours.push_back(colour); }
    std::vector<Core::CColor> colours;
};

class DialogsTest : public ::testing::Test
{
protected:
    // The system version is shared by the whole process, so tests that lower it must not pass it
    // on to the next one.
    void TearDown() override { Win::Detail::SetSystemVersion(10, 0); }
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(DialogsTest, TheFileDescriptionPassesTheFolderByTheSystemVersion)
{
    const struct
    {
        int major, minor;
        const char* folder;
        const char* name;
        const char* file;
        const char* initialFolder; // null: none
    } cases[] = {
        {10, 0, "/presets/", nullptr, "/presets/.", nullptr},
        {6, 1, "/presets", "/presets/My.preset", "/presets/My.preset", nullptr},
        {6, 0, "/presets", nullptr, "", "/presets"},
        {6, 0, nullptr, "/presets//x/../My.preset", "/presets/My.preset", "/presets/"},
        {6, 0, nullptr, "My.preset", "My.preset", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder ? c.folder : "-") + " " + (c.name ? c.name : "-"));
        Win::Detail::SetSystemVersion(static_cast<Win::BYTE>(c.major), static_cast<Win::BYTE>(c.minor));
        CWatchedDialog<CFileOpenDialog> dialog;
        dialog.SetInitialDirectory(c.folder);
        dialog.SetFileName(c.name);
        dialogs.answer = Win::DialogAnswer::Cancelled;
        // Starts as a non-null dummy, so the null check below proves that a cancelled Show writes
        // the pointer.
        char* path = reinterpret_cast<char*>(1);
        EXPECT_FALSE(dialog.Show(static_cast<Win::HWND>(nullptr), &path));
        EXPECT_EQ(path, nullptr);
        EXPECT_EQ(dialog.seen.file, c.file);
        EXPECT_EQ(dialog.seen.hasInitialFolder, c.initialFolder != nullptr);
        if (c.initialFolder) {
            EXPECT_EQ(dialog.seen.initialFolder, c.initialFolder);
        }
    }
}

TEST_F(DialogsTest, FiltersFlagsTitleAndDefaultExtension)
{
    std::vector<std::pair<Core::CCharString, Core::CCharString>> two = {{"A", "*.a"}, {"B", "*.b"}};
    const std::string list = CFileDialog::BuildFilterList(two);
    // The length is passed because the text contains nulls. Each label and pattern ends in one,
    // which makes 2 + 4 + 2 + 4 = 12 bytes, and two more close the list: 14.
    EXPECT_EQ(list, std::string("A\0*.a\0B\0*.b\0\0\0", 14));

    CWatchedDialog<CFileSaveDialog> save;
    save.AddFilter("Presets Files (*.preset)", "*.preset");
    save.AddFilter("All", "*");
    save.SetDefaultExtension("preset");
    save.SetTitle("Save Preset");
    dialogs.chosenPath = "/tmp/x.preset";
    char* path = nullptr;
    ASSERT_TRUE(save.Show(static_cast<Win::HWND>(nullptr), &path));
    // Show hands over an array that the caller must free with delete[].
    delete[] path;
    EXPECT_EQ(save.seen.structSize, 136u);
    EXPECT_EQ(save.seen.flags, Win::OFN_HIDEREADONLY | Win::OFN_FILEMUSTEXIST | Win::OFN_OVERWRITEPROMPT);
    // The filter index counts from 1, so this selects the first filter added.
    EXPECT_EQ(save.seen.filterIndex, 1u);
    EXPECT_EQ(save.seen.title, "Save Preset");
    EXPECT_EQ(save.seen.defaultExtension, "preset");
    ASSERT_EQ(dialogs.files.size(), 1u);
    const Win::FileDialogRequest& request = dialogs.files[0];
    EXPECT_TRUE(request.save && request.overwritePrompt && request.mustExist);
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0], (std::pair<std::string, std::string>("Presets Files (*.preset)", "*.preset")));

    CWatchedDialog<CFileOpenDialog> open;
    open.SetFileMustExist(false);
    open.SetTitle(nullptr);
    ASSERT_TRUE(open.Show(static_cast<Win::HWND>(nullptr), &path));
    delete[] path;
    // Switching the must-exist rule off removes its flag, which the save dialog above carried
    // without asking for it.
    EXPECT_EQ(open.seen.flags, Win::OFN_HIDEREADONLY);
    EXPECT_FALSE(open.seen.hasTitle);
    EXPECT_FALSE(open.seen.hasDefaultExtension);
    EXPECT_FALSE(dialogs.files.back().save);
}

TEST_F(DialogsTest, ALongPathComesBackWholeAndOnlyRealErrorsShowABox)
{
    // Catches message boxes in a list, so the test can count them and read their texts.
    ScriptedMessageBoxes boxes;
    // Far beyond 520 bytes, with characters of several bytes each.
    std::string longPath = "/";
    for (int i = 0; i < 40; ++i)
        longPath += "Préréglages-ü/";
    // The leading slash, 40 folders of 17 bytes and this name of 19 bytes make 700 bytes in UTF-8.
    longPath += "Mon réglage.preset";
    dialogs.chosenPath = longPath;
    CFileOpenDialog open;
    char* path = nullptr;
    ASSERT_TRUE(open.Show(static_cast<Win::HWND>(nullptr), &path));
    EXPECT_EQ(std::string(path), longPath);
    delete[] path;

    dialogs.answer = Win::DialogAnswer::Cancelled;
    EXPECT_FALSE(open.Show(static_cast<Win::HWND>(nullptr), &path));
    EXPECT_EQ(path, nullptr);
    EXPECT_TRUE(boxes.shown.empty());

    dialogs.answer = Win::DialogAnswer::Failed;
    open.SetFileName("/presets/a.preset");
    // Under 6.1 the folder is part of the file name, which is why the message below reports the
    // directory as NULL.
    Win::Detail::SetSystemVersion(6, 1);
    EXPECT_FALSE(open.Show(static_cast<Win::HWND>(nullptr), &path));
    EXPECT_EQ(path, nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "System File Dialog Error");
    const std::string& text = boxes.shown[0].text;
    // Finding the text at position 0 is a starts-with test. What follows the error code is not
    // compared until the closing bracket.
    EXPECT_EQ(text.rfind("Failed to Open File Dialog. Error code:2 / ", 0), 0u) << text;
    EXPECT_NE(text.find(")\nFile:/presets/a.preset\nDirectory:NULL"), std::string::npos) << text;
}

TEST_F(DialogsTest, ColourPreviewsAreReportedOnceAndACancelRestoresTheInitialColour)
{
    const Core::CColor initial(10, 20, 30);
    // A COLORREF keeps red in its lowest byte and blue in the third.
    const Win::COLORREF red = 0x0000FF, green = 0x00FF00;
    dialogs.previews = {red, red, green, green, red};
    dialogs.chosenColour = green;
    CColorDialog dialog;
    {
        ColourLog log;
        EXPECT_TRUE(dialog.Show(nullptr, &log));
        EXPECT_EQ(dialogs.initials.back(), 0u);
        // The five previews shrink to red, green, red because a repeat of the last colour is
        // dropped. The chosen green then follows as the fourth entry.
        EXPECT_EQ(log.colours, (std::vector<Core::CColor>{{255, 0, 0}, {0, 255, 0}, {255, 0, 0}, {0, 255, 0}}));
    }
    dialog.SetInitialColor(&initial);
    dialogs.answer = Win::DialogAnswer::Cancelled;
    {
        ColourLog log;
        EXPECT_FALSE(dialog.Show(nullptr, &log));
        // The components 10, 20, 30 are 0x0A, 0x14, 0x1E, and red goes into the lowest byte.
        EXPECT_EQ(dialogs.initials.back(), Win::COLORREF(0x1E140A));
        // On a cancel the initial colour comes last, so a listener that followed the previews ends
        // where it began.
        EXPECT_EQ(log.colours, (std::vector<Core::CColor>{{255, 0, 0}, {0, 255, 0}, {255, 0, 0}, initial}));
    }
    dialog.SetInitialColor(nullptr);
    dialogs.previews.clear();
    {
        ColourLog log;
        EXPECT_FALSE(dialog.Show(nullptr, &log));
        // With neither an initial colour nor a preview, a cancel has nothing to undo and reports
        // nothing.
        EXPECT_TRUE(log.colours.empty());
    }
}

TEST_F(DialogsTest, TwoColourDialogsOpenAtOnceKeepTheirOwnPreviews)
{
    // A second plug-in instance opens its dialog while the first one is still open.
    CColorDialog first, second;
    ColourLog firstLog, secondLog;
    // Runs inside first.Show, so the second dialog opens and closes while the first is still
    // waiting for its answer.
    dialogs.during = [&] {
        dialogs.previews = {0x0000FF};
        dialogs.chosenColour = 0x0000FF;
        EXPECT_TRUE(second.Show(nullptr, &secondLog));
        // Set after the second dialog has closed: the outer call reads these on its return, and
        // they must reach the first log only.
        dialogs.previews = {0x00FF00};
        dialogs.chosenColour = 0x00FF00;
    };
    EXPECT_TRUE(first.Show(nullptr, &firstLog));
    // Red appears twice because the final choice is reported even when it equals the last preview.
    EXPECT_EQ(secondLog.colours, (std::vector<Core::CColor>{{255, 0, 0}, {255, 0, 0}}));
    EXPECT_EQ(firstLog.colours, (std::vector<Core::CColor>{{0, 255, 0}, {0, 255, 0}}));
}

TEST_F(DialogsTest, TheFolderDialogOpensOnTheNormalisedFolder)
{
    CFolderSelectDialog dialog;
    dialogs.chosenPath = "/home/user/Presets";
    char* result = nullptr;
    ASSERT_TRUE(dialog.Show(nullptr, &result));
    EXPECT_STREQ(result, "/home/user/Presets");
    delete[] result;
    // With no directory set, the provider receives an empty folder.
    EXPECT_EQ(dialogs.folders.back(), "");

    dialog.SetInitialDirectory("/home//user/./Skins/");
    // The doubled slash, the "." step and the trailing slash are removed when the directory is
    // set.
    EXPECT_STREQ(dialog.GetInitialDirectory(), "/home/user/Skins");
    dialogs.answer = Win::DialogAnswer::Cancelled;
    EXPECT_FALSE(dialog.Show(nullptr, &result));
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(dialogs.folders.back(), "/home/user/Skins");
    dialog.SetInitialDirectory(nullptr);
    // Null clears the directory, and the getter then returns an empty string instead of null.
    EXPECT_STREQ(dialog.GetInitialDirectory(), "");
}
