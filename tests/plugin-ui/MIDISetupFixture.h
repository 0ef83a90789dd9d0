// The editor's window for the set-up command and dialog tests, with a recording capture and a log of
// what happened in which order: 'b' and 'e' for the capture's begin and end, 's' for a change of the
// setting, 'g' for a change of the use-global flag, 'x' for the edit-started event.
#pragma once

#include "tests/widgets/ControlsFixture.h"

#include "datamodel/Capture.h"
#include "datamodel/Value.h"
#include "plugin/MIDICCSetting.h"
#include "plugin/MIDIController.h"

#include <functional>
#include <string>
#include <vector>

namespace SetupTest {

using namespace Tessik;
namespace Plugin = Tessik::Audio::Plugin;
namespace Inject = Tessik::Win::Injector;

struct COrderMark : Core::INotify
{
    COrderMark(std::string& t, char m) : text(t), mark(m) {}
    void Notify() override { text += mark; }
    std::string& text;
    char mark;
};

// Keys that choose the item at a position of a popup menu (the arrows also stop on greyed items).
inline std::vector<std::function<void()>> ChooseItem(int position)
{
    std::vector<std::function<void()>> keys(static_cast<std::size_t>(position) + 1, ShellTest::Key(Win::VK_DOWN));
    keys.push_back(ShellTest::Key(Win::VK_RETURN));
    return keys;
}

class SetupFixture : public WidgetTest::ControlsFixture
{
protected:
    void SetUp() override
    {
        WidgetTest::ControlsFixture::SetUp();
        capture.GetBeginCaptureEvent().AddListener(begin);
        capture.GetEndCaptureEvent().AddListener(end);
        setting.GetChangedEvent().AddListener(settingMark);
        useGlobal.SetValue(true);
        useGlobal.GetValueChangedEvent().AddListener(globalMark);
    }
    void TearDown() override
    {
        setting.GetChangedEvent().RemoveListener(&settingMark);
        WidgetTest::ControlsFixture::TearDown();
    }
    // Runs the command while the script plays its keys in the menu loop.
    template <class Command>
    void ChooseFrom(Command& command, std::vector<std::function<void()>> keys)
    {
        ShellTest::CScript script;
        script.steps = std::move(keys);
        const std::size_t count = script.steps.size();
        script.Start();
        command.Execute();
        EXPECT_EQ(script.Played(), count);
        Inject::Pump();
    }

    // A left click in the middle of a native control.
    static void ClickCentre(const GUI::CWidget& widget)
    {
        Win::RECT rect;
        Win::GetWindowRect(widget.GetWindowHandle(), &rect);
        Inject::AdvanceClock(2000);
        Inject::Click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        Inject::Pump();
    }

    Core::CCapture capture;
    Plugin::CMIDICCMessage message;
    Plugin::CMIDICCSetting setting;
    Core::TValue<bool> useGlobal;
    std::string order;
    COrderMark begin{order, 'b'};
    COrderMark end{order, 'e'};
    COrderMark settingMark{order, 's'};
    COrderMark globalMark{order, 'g'};
};

} // namespace SetupTest
