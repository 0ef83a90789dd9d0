// The editor's pump: without a budget it drains the queue; with one it stops taking messages once the budget
// is spent, so work that keeps queueing more (a paint slower than the timers) cannot hold the caller.
#include "platform/win/Display.h"
#include "platform/win/InputInjector.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

using namespace Tessik::Win;

namespace {

constexpr UINT kPumpWork = WM_USER + 7;
int g_pumpHandled = 0;
// Each message costs 10 ms of the layer's clock; while wParam is not 0 it queues the next one.
LRESULT PumpWorkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kPumpWork)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    ++g_pumpHandled;
    Injector::AdvanceClock(10);
    if (wParam != 0)
        PostMessageW(hwnd, kPumpWork, wParam - 1, 0);
    return 0;
}

TEST(DisplayPumpTest, ABudgetLeavesEndlessWorkToTheNextCallAndNoBudgetDrainsTheQueue)
{
    Injector::UseInjectedClock(1000000);
    WNDCLASSEXA record{};
    record.cbSize = sizeof record;
    record.lpfnWndProc = PumpWorkProc;
    record.lpszClassName = "DisplayPumpTestClass";
    RegisterClassExA(&record);
    HWND window =
        CreateWindowExA(0, "DisplayPumpTestClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    // A chain far longer than any budget: each call takes what fits in 30 ms (the message that crosses the
    // line still runs to its end), and the rest stays queued.
    g_pumpHandled = 0;
    PostMessageW(window, kPumpWork, 1000, 0);
    PumpMessages(30);
    EXPECT_EQ(g_pumpHandled, 3);
    PumpMessages(30);
    EXPECT_EQ(g_pumpHandled, 6) << "the next call goes on where the last one stopped";

    // Without a budget the pump drains everything, however long it takes.
    PumpMessages();
    EXPECT_EQ(g_pumpHandled, 1001);

    DestroyWindow(window);
    Injector::Pump();
    UnregisterClassA("DisplayPumpTestClass", nullptr);
    Injector::RestoreClock();
}

} // namespace
