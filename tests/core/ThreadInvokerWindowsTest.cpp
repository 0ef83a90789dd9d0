// The window-based invokers on one thread: binding rules, the invocation message's checks, detach and
// discard, the hidden windows and the class registry.
#include "core/ThreadInvokerWindows.h"
#include "InvokerFixtures.h"
#include "core/Win32WindowClassManager.h"

#include "core/Module.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::GUI;
using InvokerFixtures::Counters;
using InvokerFixtures::CountingCommand;
using InvokerFixtures::PumpPending;

TEST(ThreadInvokerWindowsTest, MainInvokerFailsUntilBoundAndKeepsItsWindowOnOneThread)
{
    CMainThreadInvoker invoker;
    Counters counters;
    EXPECT_FALSE(invoker.HasWindow());
    EXPECT_FALSE(invoker.IsInvokerThread());
    // Both calls pass true, so the refused commands are deleted by the invoker: two deletions and
    // no runs.
    EXPECT_FALSE(invoker.Invoke(new CountingCommand(counters), true));
    EXPECT_FALSE(invoker.InvokeAsync(new CountingCommand(counters), true));
    EXPECT_EQ(counters.runs, 0);
    EXPECT_EQ(counters.deletions, 2);

    invoker.BindToCurrentThread();
    ASSERT_TRUE(invoker.HasWindow());
    const Win::HWND window = invoker.GetWindow();
    // Binding again on the same thread keeps the existing window, so handles already given out
    // stay valid.
    invoker.BindToCurrentThread();
    EXPECT_EQ(invoker.GetWindow(), window);
    EXPECT_TRUE(invoker.IsInvokerThread());
    EXPECT_EQ(Win::GetParent(window), nullptr); // message-only

    // On its own thread Invoke runs at once; InvokeAsync when the queue is pumped.
    EXPECT_TRUE(invoker.Invoke(new CountingCommand(counters), true));
    EXPECT_EQ(counters.runs, 1);
    // Lives on the stack and is passed with false, so the invoker must not delete it. The three
    // deletions counted at the end are the two refused commands and the one invoked directly.
    CountingCommand kept(counters);
    EXPECT_TRUE(invoker.InvokeAsync(&kept, false));
    EXPECT_EQ(counters.runs, 1);
    PumpPending();
    EXPECT_EQ(counters.runs, 2);
    EXPECT_EQ(counters.deletions, 3);
}

TEST(ThreadInvokerWindowsTest, InvocationMessagesAreCheckedBeforeAnythingIsRead)
{
    CMainThreadInvoker invoker;
    invoker.BindToCurrentThread();
    Counters counters;
    ASSERT_TRUE(invoker.InvokeAsync(new CountingCommand(counters), true));
    Win::MSG msg;
    // Peeking without removal yields the record in wParam and leaves the message in the queue. The
    // test can then replay the record by hand and still have the original delivered later.
    ASSERT_TRUE(Win::PeekMessageW(&msg, nullptr, WM_INVOKE, WM_INVOKE, Win::PM_NOREMOVE));
    const Win::HWND window = invoker.GetWindow();
    // A foreign WM_APP + 1 with another tag, or no record, does nothing and answers 0.
    EXPECT_EQ(Win::SendMessageW(window, WM_INVOKE, msg.wParam, 0x1234), 0);
    // The return value tells whether the message was recognised, not whether a command ran: false
    // for a missing record, true below for a record that is no longer pending.
    EXPECT_FALSE(invoker.OnInvokeMessage(0, kInvocationTag));
    EXPECT_EQ(counters.runs, 0);
    // The right message runs it once; a late copy finds it no longer pending and reads nothing.
    EXPECT_EQ(Win::SendMessageW(window, WM_INVOKE, msg.wParam, kInvocationTag), 0);
    EXPECT_EQ(counters.runs, 1);
    EXPECT_TRUE(invoker.OnInvokeMessage(msg.wParam, kInvocationTag));
    // Delivers the original message, whose command has already run and been deleted through the
    // copy sent by hand.
    PumpPending();
    EXPECT_EQ(counters.runs, 1);
    EXPECT_EQ(counters.deletions, 1);
    // A record that was never the invoker's is not read either.
    int unrelated = 0;
    // The tag is right but the address is that of an int. It may only be compared with the pending
    // records, since reading through it as a record would be invalid.
    EXPECT_TRUE(invoker.OnInvokeMessage(reinterpret_cast<Win::WPARAM>(&unrelated), kInvocationTag));
}

TEST(ThreadInvokerWindowsTest, DetachRunsPendingOnceAndDiscardRunsNothing)
{
    CMainThreadInvoker invoker;
    invoker.BindToCurrentThread();
    Counters counters;
    ASSERT_TRUE(invoker.InvokeAsync(new CountingCommand(counters), true));
    ASSERT_TRUE(invoker.InvokeAsync(new CountingCommand(counters), true));
    const Win::HWND window = invoker.GetWindow();
    // Pending commands run inside this call, so the counts are already complete before the queue
    // is pumped.
    invoker.DetachWindow();
    EXPECT_EQ(counters.runs, 2);
    EXPECT_EQ(counters.deletions, 2);
    PumpPending(); // the queued messages find nothing pending
    EXPECT_EQ(counters.runs, 2);
    // Refused while detached, and deleted as the third command. The discarded one below brings the
    // count to four.
    EXPECT_FALSE(invoker.InvokeAsync(new CountingCommand(counters), true));

    // Detaching did not destroy the window, so the same handle can be attached again.
    invoker.AttachWindow(window);
    ASSERT_TRUE(invoker.InvokeAsync(new CountingCommand(counters), true));
    // The message for this command stays in the queue, and the pump that follows must find no
    // record for it.
    invoker.DiscardPending();
    PumpPending();
    EXPECT_EQ(counters.runs, 2);
    EXPECT_EQ(counters.deletions, 4);

    // A window that is gone fails at once and still releases an owned command.
    Win::DestroyWindow(window);
    // The invoker still holds the handle of the destroyed window, so the call has to notice that
    // by itself.
    EXPECT_FALSE(invoker.Invoke(new CountingCommand(counters), true));
    EXPECT_EQ(counters.deletions, 5);
    // Lets go of the dead handle before the invoker is destroyed.
    invoker.AttachWindow(nullptr);
}

TEST(ThreadInvokerWindowsTest, AdapterInvokerRunsThroughAHiddenWindowOwnedByItsParent)
{
    // The host is an ordinary window with default handling. It takes no part in running commands
    // and serves only as the owner of the invoker's hidden window.
    Win::WNDCLASSEXA record;
    record.cbSize = sizeof record;
    record.lpfnWndProc = Win::DefWindowProcW;
    record.lpszClassName = "AdaptedWindowClass";
    Win::RegisterClassExA(&record);
    const Win::HWND host =
        Win::CreateWindowExA(0, "AdaptedWindowClass", "", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(host);
    CWin32ThreadInvoker invoker(host);
    const Win::HWND hidden = invoker.GetHiddenWindow();
    ASSERT_TRUE(hidden);
    EXPECT_EQ(Win::GetWindow(hidden, Win::GW_OWNER), host);
    // The hidden window is tied to the host by ownership only and is not its child.
    EXPECT_EQ(Win::GetParent(hidden), nullptr);
    EXPECT_FALSE(Win::IsWindowEnabled(hidden));
    EXPECT_FALSE(Win::IsWindowVisible(hidden));
    char name[128];
    Win::GetClassNameA(hidden, name, sizeof name);
    EXPECT_STREQ(name, GetThreadInvokerClassName());

    Counters counters;
    EXPECT_TRUE(invoker.Invoke(new CountingCommand(counters), true));
    EXPECT_EQ(counters.runs, 1);

    invoker.SetParentWindow(host);
    // Setting the same parent again keeps the hidden window instead of replacing it.
    EXPECT_EQ(invoker.GetHiddenWindow(), hidden);
    // Without its window nothing reaches a thread.
    invoker.SetParentWindow(nullptr);
    EXPECT_EQ(invoker.GetHiddenWindow(), nullptr);
    EXPECT_FALSE(Win::IsWindow(hidden));
    EXPECT_FALSE(invoker.InvokeAsync(new CountingCommand(counters), true));
    EXPECT_EQ(counters.runs, 1);
    EXPECT_EQ(counters.deletions, 2);

    // Destroying the parent takes the owned window with it: calls fail rather than wait.
    invoker.SetParentWindow(host);
    ASSERT_TRUE(invoker.GetHiddenWindow());
    Win::DestroyWindow(host);
    // The host's destruction came from outside the invoker, which was not told to drop its window.
    // The command is still released, as the third deletion.
    EXPECT_FALSE(invoker.Invoke(new CountingCommand(counters), true));
    EXPECT_EQ(counters.deletions, 3);
}

TEST(ThreadInvokerWindowsTest, ClassNamesStartWithTheModuleHandle)
{
    const System::CModule library(static_cast<const void*>(nullptr));
    char prefix[32];
    // The expected prefix is the handle printed with "%p", so the class names have to use the same
    // text form.
    std::snprintf(prefix, sizeof prefix, "%p", static_cast<void*>(library.GetHandle()));
    EXPECT_EQ(std::string(GetMainThreadInvokerClassName()),
              std::string(prefix) + "::_Tessik_GUI_MainThreadInvokerWindow_");
    EXPECT_EQ(std::string(GetThreadInvokerClassName()), std::string(prefix) + "::_Tessik_GUI_ThreadInvokerWindow64_");
    // Two loaded copies have two handles, hence two names.
    int a = 0, b = 0;
    EXPECT_NE(MakeModuleClassName(&a, "::_Tessik_GUI_FrameWindowClass_"),
              MakeModuleClassName(&b, "::_Tessik_GUI_FrameWindowClass_"));
}

TEST(ThreadInvokerWindowsTest, ClassManagerRecordsOnlyWhatTheSystemAccepted)
{
    CWin32WindowClassManager manager;
    Win::WNDCLASSEXA record;
    record.cbSize = sizeof record;
    record.lpfnWndProc = Win::DefWindowProcW;
    record.lpszClassName = "ManagedClass";
    EXPECT_TRUE(manager.RegisterClass(&record));
    // A second registration under the same name is refused, yet the first one stays recorded.
    EXPECT_FALSE(manager.RegisterClass(&record));
    EXPECT_TRUE(manager.IsRegistered("ManagedClass"));
    Win::WNDCLASSEXA refused = record;
    // The system rejects a record with a zero size, so the manager must look at the result before
    // noting the name.
    refused.cbSize = 0;
    refused.lpszClassName = "RefusedClass";
    EXPECT_FALSE(manager.RegisterClass(&refused));
    EXPECT_FALSE(manager.IsRegistered("RefusedClass"));
    manager.UnregisterAll();
    EXPECT_FALSE(manager.IsRegistered("ManagedClass"));
    Win::WNDCLASSEXA info;
    // Asks the system directly, because the manager's own list could be empty while the class was
    // still registered.
    EXPECT_FALSE(Win::GetClassInfoExA(nullptr, "ManagedClass", &info)); // unregistered from the system too
}

TEST(ThreadInvokerWindowsTest, VersionTest)
{
    // The low byte is the major version and the high byte the minor one: 0x0006 is 6.0, 0x0106 is
    // 6.1, 0x000A is 10.0 and 0x0905 is 5.9. Comparing the raw words would go wrong, since 0x000A
    // is smaller than 0x0106 and 0x0905 is larger.
    EXPECT_FALSE(IsWindows7OrLater(0x0006));
    EXPECT_TRUE(IsWindows7OrLater(0x0106));
    EXPECT_TRUE(IsWindows7OrLater(0x000A));
    EXPECT_FALSE(IsWindows7OrLater(0x0905));
}
