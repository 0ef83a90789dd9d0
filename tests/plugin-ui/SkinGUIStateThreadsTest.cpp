// The editor's state written by a host thread while the window's thread changes skins: the host gets the state
// the window's thread last completed, never waits for that thread, and writes the state itself without a window.
#include "tests/plugin-ui/SkinGUIFixture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <set>
#include <thread>
#include <tuple>

namespace {

// The parts of a written state the tests compare. There is no equality operator, so two choices
// count as equal when neither is less than the other.
struct CWrittenChoice
{
    bool useDefault = true;
    std::string skinFile;
    bool modified = false;
    bool hasSkinState = false;
    bool operator<(const CWrittenChoice& other) const
    {
        // Compares field by field in this order, which gives std::set a strict ordering and makes
        // it drop repeated states.
        return std::tie(useDefault, skinFile, modified, hasSkinState) <
               std::tie(other.useDefault, other.skinFile, other.modified, other.hasSkinState);
    }
};

// An entry missing from the state leaves the default in place: useDefault true, no skin file, not
// modified.
CWrittenChoice SerializeChoice(const Plugin::CAudioPluginSkinGUI& gui)
{
    CMemDataObject state;
    gui.Serialize(state);
    CWrittenChoice choice;
    state.ReadBool("useDefault", &choice.useDefault);
    char* text = nullptr;
    if (state.ReadString("skinFile", text)) {
        Core::CCharString file;
        // Takes over the text that ReadString allocated, so it is released with this local; the
        // choice gets its own copy first.
        file.Adopt(text);
        choice.skinFile = file.GetCString();
    }
    state.ReadBool("changedSincePresetLoaded", &choice.modified);
    choice.hasSkinState = state.HasValue("skin");
    return choice;
}

CWrittenChoice SerializeChoiceOnAnotherThread(const Plugin::CAudioPluginSkinGUI& gui)
{
    CWrittenChoice choice;
    // The calling thread is blocked in join and handles no messages. If Serialize needed the
    // window's thread to act, this would hang instead of returning.
    std::thread([&] { choice = SerializeChoice(gui); }).join();
    return choice;
}

// Runs the hook on the window's thread while a file dialog is up (the editor's lock is held then).
class CHookedDialogs : public CScriptedDialogs
{
public:
    Win::DialogAnswer ChooseFile(const Win::FileDialogRequest& request, std::string* path) override
    {
        // Runs before the scripted answer is returned, so at that moment the editor does not yet
        // know which file was chosen.
        if (hook)
            hook();
        return CScriptedDialogs::ChooseFile(request, path);
    }
    std::function<void()> hook;
};

// The four states the skin tests accept as complete. Files in the factory folder are written with
// a placeholder: Skins/a.xml under the test tree becomes %FACTORY_SKINS_PATH%/a.xml. The first is
// the state before any choice; going back to the global skin gives the second, which is marked
// modified.
const CWrittenChoice kGlobalUnchanged{true, "", false, true};
const CWrittenChoice kGlobalChanged{true, "", true, true};
const CWrittenChoice kSkinA{false, "%FACTORY_SKINS_PATH%/a.xml", true, true};
const CWrittenChoice kSkinB{false, "%FACTORY_SKINS_PATH%/b.xml", true, true};

TEST_F(AudioPluginSkinGUITest, AHostThreadWritesOnlyStatesTheWindowsThreadCompletedWhileItChangesSkins)
{
    Write("Skins/default.xml", Skin(320, 200));
    Write("Skins/a.xml", Skin(300, 180));
    Write("Skins/b.xml", Skin(400, 240));
    Connect();
    ASSERT_TRUE(gui->Open(parent));

    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    // Only the host thread touches the set until join; this thread reads it afterwards, so it
    // needs no lock.
    std::set<CWrittenChoice> seen;
    std::thread host([&] {
        while (!done.load()) {
            seen.insert(SerializeChoice(*gui));
            reads.fetch_add(1);
        }
    });
    // Bounded: the host thread needs no help from this one to write.
    for (int round = 0; round < 500 && (round < 10 || reads.load() < 20); ++round) {
        // At least 10 rounds run, then more until the host has written 20 states, and never over
        // 500. With 25 reads after round 3, the loop still goes on to round 10.
        EXPECT_TRUE(gui->GetSkinChoice().SelectSkin(tree.Path("Skins/a.xml").c_str()));
        EXPECT_TRUE(gui->GetSkinChoice().SelectSkin(tree.Path("Skins/b.xml").c_str()));
        gui->GetSkinChoice().UseGlobalSkin();
        Pump();
    }
    // Ends on a known choice, so the checks after the join can expect exactly kSkinB.
    EXPECT_TRUE(gui->GetSkinChoice().SelectSkin(tree.Path("Skins/b.xml").c_str()));
    done.store(true);
    host.join();

    // Without at least one read the set would be empty and the loop below would pass without
    // checking anything.
    EXPECT_GE(reads.load(), 1);
    const std::set<CWrittenChoice> completed{kGlobalUnchanged, kGlobalChanged, kSkinA, kSkinB};
    for (const CWrittenChoice& choice : seen) {
        EXPECT_TRUE(completed.count(choice) == 1) << "a state half changed: useDefault " << choice.useDefault
                                                  << ", skin '" << choice.skinFile << "', modified " << choice.modified;
    }
    EXPECT_FALSE(SerializeChoiceOnAnotherThread(*gui) < kSkinB) << "the last choice, at once";
    EXPECT_FALSE(kSkinB < SerializeChoiceOnAnotherThread(*gui));

    // Without a window the host thread writes the state itself, and a state it reads applies at once.
    gui->Close();
    // The join makes the restored choice visible here, and no messages are pumped before it is
    // checked, so the state cannot be waiting in a queue.
    std::thread([this] { Restore({{"skinFile", "%FACTORY_SKINS_PATH%/a.xml"}}, false, 1.0); }).join();
    EXPECT_STREQ(gui->GetSkinChoice().GetSkinFile(), tree.Path("Skins/a.xml").c_str());
    const CWrittenChoice closed = SerializeChoiceOnAnotherThread(*gui);
    EXPECT_FALSE(closed.useDefault);
    EXPECT_EQ(closed.skinFile, kSkinA.skinFile);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(AudioPluginSkinGUITest, AHostThreadWritesTheStateWhileTheWindowsThreadHoldsADialogOpen)
{
    Write("Skins/default.xml", Skin(320, 200));
    Write("Skins/a.xml", Skin(300, 180));
    CHookedDialogs hooked;
    Win::IDialogProvider* previous = Win::SetDialogProvider(&hooked);
    Connect();
    ASSERT_TRUE(gui->Open(parent));

    std::future<CWrittenChoice> fromHost;
    bool hostFinishedDuringDialog = false;
    CWrittenChoice fromWindow;
    hooked.hook = [&] {
        // The future lives outside the hook because one from std::async waits in its destructor.
        // As a local it would keep the dialog open until the host thread finished, and a blocked
        // host would hang the test.
        fromHost = std::async(std::launch::async, [this] { return SerializeChoice(*gui); });
        // A host that waits for the lock gives false after 20 seconds; the dialog then ends and
        // the test fails with a message instead of deadlocking.
        hostFinishedDuringDialog = fromHost.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        // The window's own thread writes through the lock it already holds.
        fromWindow = SerializeChoice(*gui);
    };
    hooked.answers = {tree.Path("Skins/a.xml")};
    gui->GetSkinChoice().LoadSkinForPreset();
    // The hooked provider is a local and its hook refers to other locals, so the fixture's
    // provider is put back before they go.
    Win::SetDialogProvider(previous);

    EXPECT_TRUE(hostFinishedDuringDialog) << "the host thread waited for the dialog";
    const CWrittenChoice duringDialog = fromHost.get();
    EXPECT_TRUE(duringDialog.useDefault) << "the state before the dialog, not the half-made choice";
    EXPECT_FALSE(duringDialog.modified);
    EXPECT_TRUE(fromWindow.hasSkinState);
    // Once the dialog has returned, the choice is complete and another thread reads it in full.
    EXPECT_FALSE(SerializeChoiceOnAnotherThread(*gui) < kSkinA);
    EXPECT_FALSE(kSkinA < SerializeChoiceOnAnotherThread(*gui));
}

} // namespace
