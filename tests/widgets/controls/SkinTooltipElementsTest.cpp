// TOOLTIP and PARAM_TOOLTIP in skins: the tips of the widgets of one container share one tooltip window,
// "shared" false makes a window of its own that the tips after it share, and the texts follow their objects.
#include "../SkinElementsFixture.h"

#include "platform/win/Controls.h"
#include "widgets/controls/NativeTooltip.h"
#include "widgets/controls/SkinControlElements.h"

#include <memory>
#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::Testing;
using Tessik::GUI::Widgets::CTooltipBase;

namespace {

class SkinTooltipElementsTest : public CSkinElementsFixture
{
protected:
    SkinTooltipElementsTest()
    {
        Inject::UseInjectedClock(41000000);
        AppEngine::AddControlElementFamilies(vocabulary);
        MakeFactory(vocabulary);
    }
    ~SkinTooltipElementsTest() override
    {
        // As the skin data does: the bindings are cut off, then native widgets, the tooltips among them, go
        // before the light widgets they watch.
        factory.reset();
        widget.skinUI.model.Disconnect();
        for (auto& command : widget.skinUI.commands)
            command->Execute();
        widget.skinUI.commands.clear();
        for (GUI::IWidget*& each : widget.skinUI.widgets)
            if (dynamic_cast<CTooltipBase*>(each) != nullptr) {
                delete each;
                each = nullptr;
            }
        std::erase(widget.skinUI.widgets, nullptr);
        Unload();
        TearDownWindow();
        Inject::RestoreClock();
    }
    std::vector<CTooltipBase*> Tooltips()
    {
        std::vector<CTooltipBase*> found;
        for (GUI::IWidget* each : widget.skinUI.widgets)
            if (auto* tip = dynamic_cast<CTooltipBase*>(each))
                found.push_back(tip);
        return found;
    }
    // The centre of the index-th knob of the pad, in the host.
    Core::C2DPoint Knob(size_t index)
    {
        GUI::ILightWidget& pad = Child(0);
        std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget*>> it(pad.CreateChildrenIterator());
        it->GoToFirst();
        for (size_t i = 0; i < index && !it->IsEnd(); ++i)
            it->GoToNext();
        const GUI::ILightWidget& knob = *it->GetValue();
        Core::C2DPoint at = GUI::PositionOfLight(pad);
        at += GUI::PositionOfLight(knob);
        const Core::C2DSize size = GUI::SizeOfLight(knob);
        return Core::C2DPoint(at.x + size.width / 2, at.y + size.height / 2);
    }
    std::string TextAt(const CTooltipBase& tip, const Core::C2DPoint& point) { return TextAt(tip, point.x, point.y); }
    // The mouse rests over a point of the host until the tip's delay passed; the text its tool then has.
    std::string TextAt(const CTooltipBase& tip, int x, int y)
    {
        Inject::MoveMouse(kLeft + x, kTop + y);
        Inject::MoveMouse(kLeft + x + 1, kTop + y);
        Inject::AdvanceClock(1000);
        Inject::Pump();
        char16_t buffer[128] = {};
        Win::TOOLINFOW info{};
        info.hwnd = host.GetWindowHandle();
        info.uId = reinterpret_cast<Win::UINT_PTR>(host.GetWindowHandle());
        info.lpszText = buffer;
        Win::SendMessageW(tip.GetWindowHandle(), Win::TTM_GETTEXTW, 128, reinterpret_cast<Win::LPARAM>(&info));
        return std::string(buffer, buffer + std::char_traits<char16_t>::length(buffer));
    }
};

TEST_F(SkinTooltipElementsTest, TipsShareTheContainersWindowUnlessTheyAskForTheirOwn)
{
    ASSERT_TRUE(Load("<MODEL><PARAM id='gain' min='0' max='10' default='2.5'/><STRING id='name' default='Left'/>"
                     "</MODEL><PAD width='120' height='40'><ROW>"
                     "<KNOB width='30' height='30'><TOOLTIP string_id='name' tip_style='balloon'/></KNOB>"
                     "<KNOB width='30' height='30'><PARAM_TOOLTIP param_id='gain'/></KNOB>"
                     "<KNOB width='30' height='30'><TOOLTIP text='Alone' shared='false'/></KNOB>"
                     "</ROW></PAD><TOOLTIP text='Top'/>"));
    const std::vector<CTooltipBase*> tips = Tooltips();
    // The last window made serves what follows in the enclosing hosts: the skin's own tip joins the second.
    ASSERT_EQ(tips.size(), 2u);
    // The first knob's window took the second knob's tip; the knobs' own areas come when the windows open.
    EXPECT_EQ(tips[0]->GetAreaCount(), 1u);
    EXPECT_EQ(tips[1]->GetAreaCount(), 1u);

    Show();
    widget.skinUI.openList.SetEnabled(true);
    widget.skinUI.openList.Execute();
    EXPECT_EQ(tips[0]->GetAreaCount(), 2u);
    EXPECT_EQ(tips[1]->GetAreaCount(), 2u);
    EXPECT_EQ(Win::GetWindowLongW(tips[0]->GetWindowHandle(), Win::GWL_STYLE) & 0x40, 0x40) << "balloon";
    EXPECT_EQ(Win::GetWindowLongW(tips[1]->GetWindowHandle(), Win::GWL_STYLE) & 0x40, 0) << "plain";
    EXPECT_EQ(TextAt(*tips[0], Knob(0)), "Left");
    EXPECT_EQ(TextAt(*tips[0], Knob(1)), "2.5");
    AppEngine::GetParam(Model().GetExposedObjects(), "gain", false)->SetValue(7.3);
    Core::C2DPoint beside = Knob(1);
    beside += Core::C2DPoint(1, 1);
    EXPECT_EQ(TextAt(*tips[0], beside), "7.3");
    EXPECT_EQ(TextAt(*tips[1], Knob(2)), "Alone");
    EXPECT_EQ(TextAt(*tips[1], 115, 75), "Top");
}

} // namespace
