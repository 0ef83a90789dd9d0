// What the native-widget tests share: a plain recording window class for parents and controls, a
// child-window widget with replaceable targets, and a DPI scope that restores the layer afterwards.
#pragma once

#include "core/Command.h"
#include "gui/NativeWidget.h"
#include "platform/win/Dpi.h"
#include "platform/win/InputInjector.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <functional>
#include <map>
#include <vector>

namespace GuiTest {

using namespace Tessik;

struct Received
{
    Win::HWND window;
    Win::UINT message;
    Win::WPARAM wParam;
    Win::LPARAM lParam;
};

// Every message of windows of the class "GuiTestPlain"; an answer per message number may be set.
struct Recorder
{
    static Recorder& Get()
    {
        static Recorder recorder;
        return recorder;
    }
    std::vector<Received> received;
    std::map<Win::UINT, Win::LRESULT> answers;
    std::function<void(Win::HWND, Win::UINT)> onMessage;

    static Win::LRESULT Procedure(Win::HWND window, Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
    {
        Recorder& self = Get();
        self.received.push_back({window, message, wParam, lParam});
        if (self.onMessage)
            self.onMessage(window, message);
        auto answer = self.answers.find(message);
        if (answer != self.answers.end())
            return answer->second;
        return Win::DefWindowProcW(window, message, wParam, lParam);
    }
    int Count(Win::HWND window, Win::UINT message) const
    {
        int count = 0;
        for (const Received& r : received)
            count += r.window == window && r.message == message;
        return count;
    }
    void Reset()
    {
        received.clear();
        answers.clear();
        onMessage = nullptr;
    }
};

inline Win::HWND MakePlainWindow(Win::DWORD style, Win::HWND parent, int x, int y, int width, int height)
{
    Win::WNDCLASSEXA record;
    record.cbSize = sizeof record;
    record.lpfnWndProc = &Recorder::Procedure;
    record.lpszClassName = "GuiTestPlain";
    Win::RegisterClassExA(&record);
    return Win::CreateWindowExA(0, "GuiTestPlain", "", style, x, y, width, height, parent, nullptr, nullptr, nullptr);
}

// A child-window widget; the test may install its own targets.
class CTestWidget : public GUI::CWidget
{
public:
    bool Create(GUI::IWidget* parent) override { return CreateChildWindow(parent, false, false, 0); }
    bool CreateIn(Win::HWND parent) { return CreateChildWindow(parent, false, false, 0); }
    GUI::IMouseTarget* GetMouseTarget() override { return mouse ? mouse : GUI::CWidget::GetMouseTarget(); }
    GUI::IKeyboardTarget* GetKeyboardTarget() override
    {
        return keyboard ? keyboard : GUI::CWidget::GetKeyboardTarget();
    }
    GUI::IMouseTarget* mouse = nullptr;
    GUI::IKeyboardTarget* keyboard = nullptr;
};

// A command that counts its runs and, in a counter of the test's, its deletion.
struct CountedCommand : Core::ICommand
{
    explicit CountedCommand(int& d) : deaths(d) {}
    ~CountedCommand() override { ++deaths; }
    void Execute() override { ++runs; }
    int& deaths;
    int runs = 0;
};

// The thread's awareness and the monitor's DPI for one test.
class CDpiScope
{
public:
    CDpiScope(Win::DPI_AWARENESS_CONTEXT context, Win::UINT monitorDpi)
        : m_previous(Win::SetThreadDpiAwarenessContext(context))
    {
        Win::Detail::SetMonitorDpi(monitorDpi);
    }
    ~CDpiScope()
    {
        Win::Detail::SetMonitorDpi(96);
        Win::SetThreadDpiAwarenessContext(m_previous ? m_previous : Win::DPI_AWARENESS_CONTEXT_UNAWARE);
    }
    CDpiScope(const CDpiScope&) = delete;
    CDpiScope& operator=(const CDpiScope&) = delete;

private:
    Win::DPI_AWARENESS_CONTEXT m_previous;
};

} // namespace GuiTest
