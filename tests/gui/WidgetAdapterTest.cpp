// Foreign windows as widgets: one adapter per window, living as long as the window (also when it is
// destroyed inside one of its own messages), the child iterator with and without wrapping, and the
// window invoker dropping its calls when unbound, and the adapter's own invoker running calls from other threads
// on the window's thread.
#include "GuiTestSupport.h"

#include "gui/WidgetAdapter.h"
#include "gui/Win32Helpers.h"
#include "gui/Win32WindowThreadInvoker.h"
#include "platform/win/Messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace Tessik;
using namespace Tessik::GUI;
using GuiTest::CTestWidget;
using GuiTest::MakePlainWindow;
using GuiTest::Recorder;

namespace {

std::vector<IWidget*> Walk(IWidget& parent, bool wrap)
{
    std::unique_ptr<Containers::IConstValueIterator<IWidget*>> children(parent.CreateChildrenIterator(wrap));
    std::vector<IWidget*> widgets;
    for (children->GoToFirst(); !children->IsEnd(); children->GoToNext())
        widgets.push_back(children->GetValue());
    return widgets;
}

} // namespace

TEST(WidgetAdapterTest, OneAdapterPerForeignWindowForItsLifetime)
{
    Recorder::Get().Reset();
    const Win::HWND top = MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 300, 200);
    const Win::HWND foreign = MakePlainWindow(Win::WS_CHILD, top, 10, 10, 50, 50);
    IWidget* adapter = GetWidgetFromHandle(foreign);
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(GetWidgetFromHandle(foreign), adapter);
    EXPECT_EQ(GetWidgetFromHandle(nullptr), nullptr);
    // Messages still reach the window's own procedure.
    Win::SendMessageW(foreign, Win::WM_USER + 5, 0, 0);
    EXPECT_EQ(Recorder::Get().Count(foreign, Win::WM_USER + 5), 1);

    CTestWidget widget;
    widget.SetSize(Core::C2DSize(20, 20));
    ASSERT_TRUE(widget.CreateIn(top));
    EXPECT_EQ(GetWidgetFromHandle(widget.GetWindowHandle()), &widget);
    // The root widget of a widget in a foreign window is that window's adapter; a top-level has none.
    EXPECT_EQ(widget.GetRootWidget(), GetWidgetFromHandle(top));
    EXPECT_EQ(GetWidgetFromHandle(top)->GetRootWidget(), nullptr);

    // Destroyed from inside one of its own messages: the adapter waits for that message to return.
    Recorder::Get().onMessage = [](Win::HWND window, Win::UINT message) {
        if (message == Win::WM_USER + 9)
            Win::DestroyWindow(window);
    };
    Win::SendMessageW(foreign, Win::WM_USER + 9, 0, 0);
    Recorder::Get().onMessage = nullptr;
    EXPECT_FALSE(Win::IsWindow(foreign));
    EXPECT_EQ(GetWidgetFromHandle(foreign), nullptr);
    widget.Destroy();
    Win::DestroyWindow(top);
}

TEST(WidgetAdapterTest, ChildrenFromTheBottomWithAndWithoutWrapping)
{
    const Win::HWND top = MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 300, 200);
    IWidget& parent = *GetWidgetFromHandle(top);
    CTestWidget first;
    CTestWidget second;
    ASSERT_TRUE(first.CreateIn(top));
    const Win::HWND foreignBetween = MakePlainWindow(Win::WS_CHILD, top, 0, 0, 5, 5);
    ASSERT_TRUE(second.CreateIn(top));
    const Win::HWND foreignLast = MakePlainWindow(Win::WS_CHILD, top, 0, 0, 5, 5);
    // A new child goes to the bottom of its siblings: the walk starts with the last one created.
    EXPECT_EQ(Walk(parent, false), (std::vector<IWidget*>{&second, &first}));
    const std::vector<IWidget*> wrapped = Walk(parent, true);
    ASSERT_EQ(wrapped.size(), 4u);
    EXPECT_EQ(wrapped[0]->GetWindowHandle(), foreignLast);
    EXPECT_EQ(wrapped[1], &second);
    EXPECT_EQ(wrapped[2]->GetWindowHandle(), foreignBetween);
    EXPECT_EQ(wrapped[3], &first);

    const Win::HWND empty = MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 10, 10);
    MakePlainWindow(Win::WS_CHILD, empty, 0, 0, 5, 5);
    EXPECT_TRUE(Walk(*GetWidgetFromHandle(empty), false).empty());
    EXPECT_EQ(Walk(*GetWidgetFromHandle(empty), true).size(), 1u);
    first.Destroy();
    second.Destroy();
    Win::DestroyWindow(empty);
    Win::DestroyWindow(top);
}

TEST(WidgetAdapterTest, UnloadingGivesTheWindowBack)
{
    Recorder::Get().Reset();
    const Win::HWND top = MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 100, 100);
    const auto original = Win::GetWindowLongPtrW(top, Win::GWLP_WNDPROC);
    ASSERT_NE(GetWidgetFromHandle(top), nullptr);
    EXPECT_NE(Win::GetWindowLongPtrW(top, Win::GWLP_WNDPROC), original);
    CObjectAdapterList::GetInstance().ReleaseAll();
    EXPECT_EQ(Win::GetWindowLongPtrW(top, Win::GWLP_WNDPROC), original);
    EXPECT_EQ(GetWidgetOfWindow(top), nullptr);
    Win::DestroyWindow(top);
}

struct ThreadRecordingCommand : GuiTest::CountedCommand
{
    using CountedCommand::CountedCommand;
    void Execute() override
    {
        CountedCommand::Execute();
        thread = std::this_thread::get_id();
    }
    std::thread::id thread;
};

TEST(WidgetAdapterTest, AdapterRunsCallsFromOtherThreadsOnTheWindowsThreadUntilDetached)
{
    const Win::HWND top = MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 100, 100);
    const Win::HWND foreign = MakePlainWindow(Win::WS_CHILD, top, 10, 10, 50, 50);
    IWidget* adapter = GetWidgetFromHandle(foreign);
    ASSERT_NE(adapter, nullptr);
    // The invoker's window is no child: the walk over the foreign window's children finds none.
    EXPECT_TRUE(Walk(*adapter, true).empty());

    int deaths = 0;
    auto* posted = new ThreadRecordingCommand(deaths);
    bool accepted = false;
    std::thread([&] { accepted = adapter->GetThreadInvoker().InvokeAsync(posted, true); }).join();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(deaths, 0);
    Win::Injector::Pump();
    EXPECT_EQ(deaths, 1) << "the owned call ran on the pump and was deleted";

    ThreadRecordingCommand kept(deaths);
    EXPECT_TRUE(adapter->GetThreadInvoker().Invoke(&kept, false));
    EXPECT_EQ(kept.runs, 1);
    EXPECT_EQ(kept.thread, std::this_thread::get_id());

    // Posted, then the adapter gives the window back: the call is dropped, never run.
    auto* dropped = new ThreadRecordingCommand(deaths);
    std::thread([&] { accepted = adapter->GetThreadInvoker().InvokeAsync(dropped, true); }).join();
    ASSERT_TRUE(accepted);
    CObjectAdapterList::GetInstance().ReleaseAll();
    EXPECT_EQ(deaths, 2) << "dropped at Detach";
    Win::Injector::Pump();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(GetWidgetOfWindow(foreign), nullptr);
    Win::DestroyWindow(top);
}

TEST(WidgetAdapterTest, WindowInvokerRunsThroughTheWidgetAndRunsQueuedCallsWhenTheWindowGoes)
{
    const Win::HWND top = MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 100, 100);
    CTestWidget widget;
    ASSERT_TRUE(widget.CreateIn(top));
    int deaths = 0;
    GuiTest::CountedCommand kept(deaths);
    EXPECT_TRUE(widget.GetThreadInvoker().InvokeAsync(&kept, false));
    Win::Injector::Pump();
    EXPECT_EQ(kept.runs, 1);
    EXPECT_TRUE(widget.GetThreadInvoker().Invoke(&kept, false));
    EXPECT_EQ(kept.runs, 2);

    // Queued, then the window goes: both calls run once while the window is destroyed, the owned one is
    // deleted, and nothing runs again at the next pump.
    auto* owned = new GuiTest::CountedCommand(deaths);
    EXPECT_TRUE(widget.GetThreadInvoker().InvokeAsync(owned, true));
    EXPECT_TRUE(widget.GetThreadInvoker().InvokeAsync(&kept, false));
    widget.Destroy();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept.runs, 3);
    Win::Injector::Pump();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept.runs, 3);
    EXPECT_FALSE(widget.GetThreadInvoker().InvokeAsync(&kept, false));
    Win::DestroyWindow(top);
}

TEST(WidgetAdapterTest, AWidgetDestroyedWithItsWindowDropsItsQueuedCalls)
{
    const Win::HWND top = MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 100, 100);
    int deaths = 0;
    GuiTest::CountedCommand kept(deaths);
    {
        CTestWidget widget;
        ASSERT_TRUE(widget.CreateIn(top));
        EXPECT_TRUE(widget.GetThreadInvoker().InvokeAsync(&kept, false));
    }
    Win::Injector::Pump();
    EXPECT_EQ(kept.runs, 0) << "nothing is left of the widget to run it on";
    Win::DestroyWindow(top);
}
