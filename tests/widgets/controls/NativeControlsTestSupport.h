// What the native control tests share: a top-level window with a framework host widget (which reflects
// its children's notifications), parameters made in one line, a counter of a model object's gestures
// and the host's picture for the eye.
#pragma once

#include "gui/GuiTestSupport.h"

#include "datamodel/CaptureParam.h"
#include "datamodel/ParamValueToText.h"
#include "platform/win/Focus.h"
#include "tests/platform/win/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ControlsTest {

using namespace Tessik;
namespace Inject = Tessik::Win::Injector;
using DataModel::Objects::CCaptureParam;

// type: 0 boolean, 1 integer, 2 continuous.
inline std::unique_ptr<CCaptureParam> MakeParam(int type, double min, double max, double value,
                                                const char* format = "%.2f")
{
    auto param = std::make_unique<CCaptureParam>();
    auto& info = param->GetWritableInfo();
    info.SetType(type);
    info.SetMin(min);
    info.SetMax(max);
    info.SetValueToText(new DataModel::Objects::CParamValueToText(format, false, "{value}"), true);
    param->SetValue(value);
    return param;
}

// Counts the begin and end events of a capture.
struct CaptureCounter
{
    explicit CaptureCounter(const Core::IConstCapture& capture)
    {
        capture.GetBeginCaptureEvent().AddListener(begin);
        capture.GetEndCaptureEvent().AddListener(end);
    }
    struct Counter : Core::INotify
    {
        void Notify() override { ++count; }
        int count = 0;
    };
    Counter begin;
    Counter end;
};

struct Counter : Core::INotify
{
    void Notify() override { ++count; }
    int count = 0;
};

class HostFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Inject::UseInjectedClock(21000000);
        m_top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 100, 100, 300, 120);
        Win::SetActiveWindow(m_top);
        m_host.SetSize(Core::C2DSize(300, 120));
        ASSERT_TRUE(m_host.CreateIn(m_top));
    }
    void TearDown() override
    {
        m_host.Destroy();
        Win::DestroyWindow(m_top);
        Inject::Pump();
        Inject::RestoreClock();
        GuiTest::Recorder::Get().Reset();
    }
    // Screen point of a point of the host.
    static Win::POINT OnScreen(int x, int y) { return Win::POINT{100 + x, 100 + y}; }
    void ClickAt(int x, int y) { Inject::Click(100 + x, 100 + y); }
    std::string Save(const char* name) { return ShellTest::SavePicture({m_top}, name); }
    std::uint32_t PixelAt(int x, int y)
    {
        cairo_surface_t* picture = ShellTest::Picture(m_top);
        return picture ? ShellTest::Pixel(picture, x, y) : 0xDEADBEEF;
    }

    Win::HWND m_top = nullptr;
    GuiTest::CTestWidget m_host;
};

} // namespace ControlsTest
