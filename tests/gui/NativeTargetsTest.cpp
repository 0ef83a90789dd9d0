// Dialog codes deciding the keys a control wants, the accelerator registry and the key events manager.
#include "GuiTestSupport.h"

#include "gui/KeyEventsManager.h"
#include "gui/NativeTargets.h"
#include "gui/Win32Events.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Messages.h"

#include <gtest/gtest.h>

using namespace Tessik;
using namespace Tessik::GUI;

// Each row hands DialogCodeAcceptsKey a dialog code, the bit mask a control answers to
// WM_GETDLGCODE, and one key, and states whether a control with that code keeps the key.
TEST(NativeTargetsTest, DialogCodesDecideTheKeys)
{
    // DLGC_WANTARROWS is absent here, yet the first row expects the left arrow to be accepted, so
    // one of these two bits must be enough for arrows too.
    const Win::LRESULT edit = Win::DLGC_HASSETSEL | Win::DLGC_WANTCHARS;
    const struct
    {
        Win::LRESULT code;
        Keys::EVirtualKey key;
        bool accepted;
    } cases[] = {
        {edit, Keys::kArrowLeft, true},
        {edit, Keys::kCharacter, true},
        {edit, Keys::kEnter, false},
        {edit, Keys::kEscape, false},
        {edit, Keys::kTab, false},
        {edit | Win::DLGC_WANTTAB, Keys::kTab, true},
        {Win::DLGC_DEFPUSHBUTTON, Keys::kEnter, true},
        {Win::DLGC_DEFPUSHBUTTON, Keys::kSpace, true},
        {Win::DLGC_DEFPUSHBUTTON, Keys::kCharacter, false},
        {Win::DLGC_BUTTON, Keys::kSpace, true},
        {Win::DLGC_WANTALLKEYS, Keys::kEscape, true},
        {Win::DLGC_WANTARROWS, Keys::kArrowDown, true},
        {Win::DLGC_WANTARROWS, Keys::kPageUp, false},
        {0, Keys::kCharacter, false},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so the streamed code and key are what tell
    // the failing row.
    for (const auto& c : cases)
        EXPECT_EQ(DialogCodeAcceptsKey(c.code, c.key), c.accepted) << c.code << " " << c.key;
}

namespace {

struct CountingCommand : Core::ICommand
{
    int runs = 0;
    void Execute() override { ++runs; }
};

} // namespace

// Identifiers are handed out in sequence from 16200, and 's' and 'S' count as two accelerators.
// Removing the first must not shift the numbers of the others, or 16201 would start to run the
// wrong command.
TEST(NativeTargetsTest, AcceleratorIdentifiersStayBoundAfterRemoval)
{
    CAcceleratorRegistry registry;
    CountingCommand save, saveAs, third;
    EXPECT_EQ(registry.AddAccelerator('s', &save), 16200);
    EXPECT_EQ(registry.AddAccelerator('S', &saveAs), 16201);
    EXPECT_EQ(registry.AddAccelerator('q', &third), 16202);
    registry.RemoveAccelerator(16200);
    // Removing an identifier a second time must do nothing, and above all must not take a
    // neighbour with it.
    registry.RemoveAccelerator(16200);
    EXPECT_FALSE(registry.DispatchCommand(16200));
    // 16199 lies just below the first identifier and 16203 just past the last, so both ends of the
    // range are checked.
    EXPECT_FALSE(registry.DispatchCommand(16199));
    EXPECT_FALSE(registry.DispatchCommand(16203));
    EXPECT_TRUE(registry.DispatchCommand(16201));
    EXPECT_TRUE(registry.DispatchCommand(16202));
    EXPECT_EQ(save.runs, 0);
    EXPECT_EQ(saveAs.runs, 1);
    EXPECT_EQ(third.runs, 1);
    EXPECT_NE(registry.GetTable(), nullptr);

    // A widget window hands the accelerator notification to the installed registry.
    EXPECT_EQ(CAcceleratorRegistry::Install(&registry), nullptr);
    const Win::HWND top = GuiTest::MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 100, 100);
    GuiTest::CTestWidget widget;
    ASSERT_TRUE(widget.CreateIn(top));
    // A high word of 1 with a zero lParam marks an accelerator, so this message runs the command.
    // The next one has a high word of 0, as a menu sends, and must not: the count goes from 1 to
    // 2, not to 3.
    Win::SendMessageW(widget.GetWindowHandle(), Win::WM_COMMAND, Win::MAKEWPARAM(16201, 1), 0);
    Win::SendMessageW(widget.GetWindowHandle(), Win::WM_COMMAND, Win::MAKEWPARAM(16201, 0), 0);
    EXPECT_EQ(saveAs.runs, 2);
    // Install returns the registry that was in place before. Putting nullptr back matters because
    // this registry is local to the test.
    EXPECT_EQ(CAcceleratorRegistry::Install(nullptr), &registry);
    widget.Destroy();
    Win::DestroyWindow(top);
}

namespace {

struct KeyFilter : IKeyEventFilter
{
    explicit KeyFilter(Keys::EVirtualKey k) : key(k) {}
    bool Accepts(const IKeyEvent& event) override { return event.GetKeyCode() == key; }
    Keys::EVirtualKey key;
};

struct KeyListener : Core::TIArgNotify<const IKeyEvent&>
{
    int calls = 0;
    void Notify(const IKeyEvent&) override { ++calls; }
};

} // namespace

// Entries are found by the address of their filter, and an entry without listeners stays until a
// later walk drops it.
TEST(NativeTargetsTest, KeyEventsManagerByFilterWithLazyRemoval)
{
    CKeyEventsManager manager;
    CWin32NativeEvent enterMessage(nullptr, Win::WM_KEYDOWN, Win::VK_RETURN, 1);
    CWin32NativeEvent spaceMessage(nullptr, Win::WM_KEYDOWN, Win::VK_SPACE, 1);
    const CWin32KeyEvent enter(&enterMessage);
    const CWin32KeyEvent space(&spaceMessage);
    EXPECT_FALSE(manager.Accepts(enter));

    // Both filters accept the same key but are separate objects, so they must get separate events.
    KeyFilter enterFilter(Keys::kEnter), alsoEnter(Keys::kEnter);
    KeyListener first, second, everything;
    auto& event = manager.AddFilter(&enterFilter);
    EXPECT_EQ(&manager.GetKeyEvent(&enterFilter), &event);
    EXPECT_NE(&manager.GetKeyEvent(&alsoEnter), &event);
    event.AddListener(first);
    manager.GetKeyEvent(&alsoEnter).AddListener(second);
    EXPECT_TRUE(manager.IsWanted(enter));
    EXPECT_FALSE(manager.IsWanted(space));
    // One enter event reaches both entries, since both filters accept it, while space matches
    // neither. That leaves each listener at exactly one call.
    manager.Dispatch(enter);
    manager.Dispatch(space);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);

    // A null filter stands for every key, which is why space becomes acceptable now.
    manager.GetKeyEvent(nullptr).AddListener(everything);
    EXPECT_TRUE(manager.Accepts(space));
    manager.Notify(space);
    EXPECT_EQ(everything.calls, 1);

    // Listeners gone: the entries drop at the next walk and a later request makes a fresh event.
    event.RemoveListener(&first);
    manager.GetKeyEvent(&alsoEnter).RemoveListener(&second);
    manager.GetKeyEvent(nullptr).RemoveListener(&everything);
    // This walk drops the empty entries, so the earlier event reference must not be used after it.
    EXPECT_FALSE(manager.Accepts(enter));
    auto& fresh = manager.GetKeyEvent(&enterFilter);
    fresh.AddListener(first);
    manager.Notify(enter);
    EXPECT_EQ(first.calls, 2);
}

TEST(NativeTargetsTest, ListenerRemovingItselfWhileNotifiedIsSafe)
{
    CKeyEventsManager manager;
    struct SelfRemoving : Core::TIArgNotify<const IKeyEvent&>
    {
        CKeyEventsManager* manager = nullptr;
        int calls = 0;
        void Notify(const IKeyEvent& event) override
        {
            ++calls;
            manager->GetKeyEvent(nullptr).RemoveListener(this);
            // The walk that would drop the entry runs while it notifies.
            manager->Accepts(event);
        }
    } listener;
    listener.manager = &manager;
    KeyListener after;
    manager.GetKeyEvent(nullptr).AddListener(listener);
    // This listener sits behind the self-removing one in the same event, so a removal that made
    // the walk skip an element would show here.
    manager.GetKeyEvent(nullptr).AddListener(after);
    CWin32NativeEvent message(nullptr, Win::WM_KEYDOWN, Win::VK_TAB, 1);
    const CWin32KeyEvent tab(&message);
    manager.Notify(tab);
    manager.Notify(tab);
    // Two notifications are sent: the first listener sees one of them, the second sees both.
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(after.calls, 2);
}
