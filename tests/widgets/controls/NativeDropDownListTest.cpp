// The drop-down list over the layer's combo box: one item per position of the parameter, formatted like
// its text; the selection follows the value; a mouse choice is written inside the gesture its
// CBN_SELENDOK began, which always ends; no selection and a one-item list write position 0.
#include "NativeControlsTestSupport.h"

#include "platform/win/Controls.h"
#include "widgets/controls/NativeDropDownList.h"

#include <string>
#include <vector>

using namespace ControlsTest;
using Tessik::DataModel::GUIWidgets::CGUISysParamDropDownList;

namespace {

class NativeDropDownListTest : public HostFixture
{
protected:
    void Place(CGUISysParamDropDownList& list)
    {
        list.SetPosition(Core::C2DPoint(10, 10));
        list.SetSize(Core::C2DSize(120, 23));
        ASSERT_TRUE(list.Create(&m_host));
    }
    static std::vector<std::string> Items(CGUISysParamDropDownList& list)
    {
        std::vector<std::string> items;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            char text[64] = {};
            Win::SendMessageW(list.GetWindowHandle(), Win::CB_GETLBTEXT, static_cast<Win::WPARAM>(i),
                              reinterpret_cast<Win::LPARAM>(text));
            items.emplace_back(text);
        }
        return items;
    }
    // Opens the list with the mouse and clicks item index.
    static void ChooseWithMouse(CGUISysParamDropDownList& list, int index)
    {
        Win::RECT field;
        Win::GetWindowRect(list.GetWindowHandle(), &field);
        Inject::Click(field.right - 5, field.top + 5);
        Win::RECT dropped;
        Win::SendMessageW(list.GetWindowHandle(), Win::CB_GETDROPPEDCONTROLRECT, 0,
                          reinterpret_cast<Win::LPARAM>(&dropped));
        const int itemHeight = (dropped.bottom - dropped.top - 2) / list.GetItemCount();
        Inject::Click(dropped.left + 10, dropped.top + 1 + itemHeight * index + itemHeight / 2);
    }
    // A reflected notification as the control sends it.
    static void Notify(CGUISysParamDropDownList& list, Win::WORD code)
    {
        Win::SendMessageW(Win::GetParent(list.GetWindowHandle()), Win::WM_COMMAND, static_cast<Win::WPARAM>(code) << 16,
                          reinterpret_cast<Win::LPARAM>(list.GetWindowHandle()));
    }
};

} // namespace

TEST_F(NativeDropDownListTest, ItemsStandForThePositionsAndTheSelectionFollowsTheValue)
{
    auto steps = MakeParam(1, 0.0, 4.0, 3.0, "%.0f");
    CGUISysParamDropDownList list(steps.get());
    Place(list);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(list.GetSelectedIndex(), 3);
    steps->SetValue(1.0);
    EXPECT_EQ(list.GetSelectedIndex(), 1);

    // The texts are the parameter's own, with its unit; a new template rebuilds them.
    auto five = MakeParam(1, 0.0, 100.0, 60.0, "%.0f");
    five->GetWritableInfo().SetUnit("%");
    CGUISysParamDropDownList percent(nullptr);
    Place(percent);
    EXPECT_EQ(percent.GetItemCount(), 0);
    percent.Connect(five.get());
    EXPECT_EQ(percent.GetItemCount(), 101);
    EXPECT_EQ(percent.GetSelectedIndex(), 60);
    EXPECT_EQ(Items(percent)[25], "25 %");
    // The number format was chosen without a parameter: one decimal.
    percent.GetFormatter().SetFormat("{value}!");
    EXPECT_EQ(Items(percent)[25], "25.0!");
    EXPECT_EQ(percent.GetSelectedIndex(), 60);
    Save("native-drop-down-list.png");
}

TEST_F(NativeDropDownListTest, AMouseChoiceIsWrittenInsideOneGestureThatAlwaysEnds)
{
    auto param = MakeParam(1, 0.0, 4.0, 1.0, "%.0f");
    CaptureCounter gestures(*param);
    std::vector<std::string> order;
    struct Listener : Core::INotify
    {
        Listener(std::vector<std::string>& o, CCaptureParam& p, const char* n) : order(o), param(p), name(n) {}
        void Notify() override { order.push_back(std::string(name) + (param.IsCaptured() ? "+" : "-")); }
        std::vector<std::string>& order;
        CCaptureParam& param;
        const char* name;
    } begin(order, *param, "begin"), value(order, *param, "value"), end(order, *param, "end");
    param->GetBeginCaptureEvent().AddListener(begin);
    param->GetValueChangedEvent().AddListener(value);
    param->GetEndCaptureEvent().AddListener(end);
    CGUISysParamDropDownList list(param.get());
    Place(list);

    ChooseWithMouse(list, 3);
    EXPECT_EQ(param->GetValue(), 3.0);
    EXPECT_EQ(order, (std::vector<std::string>{"begin+", "value+", "end-"}));

    // The item that is selected already: no selection change follows, and the gesture ends all the same.
    order.clear();
    ChooseWithMouse(list, 3);
    Inject::Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"begin+", "end-"}));

    // Keys on the open list step the selection, then Enter accepts it.
    order.clear();
    Inject::TypeKey(Win::VK_F4);
    Inject::TypeKey(Win::VK_DOWN);
    Inject::TypeKey(Win::VK_RETURN);
    Inject::Pump();
    EXPECT_EQ(param->GetValue(), 4.0);
    EXPECT_FALSE(param->IsCaptured());
    EXPECT_EQ(gestures.begin.count, gestures.end.count);

    // A key on the closed list writes without a gesture.
    order.clear();
    Inject::TypeKey(Win::VK_UP);
    EXPECT_EQ(param->GetValue(), 3.0);
    EXPECT_EQ(order, (std::vector<std::string>{"value-"}));
}

TEST_F(NativeDropDownListTest, NoSelectionAndASingleItemWritePositionZero)
{
    auto param = MakeParam(1, 2.0, 6.0, 5.0, "%.0f");
    CGUISysParamDropDownList list(param.get());
    Place(list);
    Win::SendMessageW(list.GetWindowHandle(), Win::CB_SETCURSEL, static_cast<Win::WPARAM>(-1), 0);
    Notify(list, Win::CBN_SELCHANGE);
    EXPECT_EQ(param->GetValue(), 2.0);

    // One position: one item, and choosing it writes a number, not 0 / 0.
    auto single = MakeParam(1, 7.0, 7.0, 7.0, "%.0f");
    CGUISysParamDropDownList one(single.get());
    Place(one);
    EXPECT_EQ(Items(one), (std::vector<std::string>{"7"}));
    EXPECT_EQ(one.GetSelectedIndex(), 0);
    Notify(one, Win::CBN_SELENDOK);
    Notify(one, Win::CBN_SELCHANGE);
    EXPECT_EQ(single->GetValue(), 7.0);
    EXPECT_FALSE(single->IsCaptured());
}

TEST_F(NativeDropDownListTest, ItemsOfTheOwnerStandForEvenlySpreadPositions)
{
    auto param = MakeParam(2, 0.0, 1.0, 0.0);
    CGUISysParamDropDownList list(param.get(), false);
    Place(list);
    EXPECT_EQ(list.GetItemCount(), 0);
    for (const char* text : {"Off", "Low", "Mid", "High", "Full"})
        list.AddItem(text);
    const struct
    {
        int index;
        double value;
    } cases[] = {{3, 0.75}, {0, 0.0}, {4, 1.0}, {2, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        list.SetSelectedIndex(c.index);
        Notify(list, Win::CBN_SELCHANGE);
        EXPECT_EQ(param->GetValue(), c.value);
    }
    param->SetValue(0.6);
    EXPECT_EQ(list.GetSelectedIndex(), 2);
    // A hidden list draws nothing; shown, it draws again.
    list.SetVisible(false);
    EXPECT_FALSE(Win::IsWindowVisible(list.GetWindowHandle()));
    list.SetVisible(true);
    EXPECT_TRUE(Win::IsWindowVisible(list.GetWindowHandle()));
}
