// The fine-edit dialogs over a stand-in edit box: every way of closing ends the one gesture the window
// began, also deleting the dialog with its window open; the title comes from the description; the box
// follows the control to another parameter while open.
#include "widgets/FineEditDialog.h"
#include "tests/datamodel/Listeners.h"
#include "tests/widgets/FakeEditBox.h"

#include "platform/win/Focus.h"
#include "platform/win/Input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Tessik;
using DataModel::GUIWidgets::CFineEditDialog;
using DataModel::GUIWidgets::CGUISysParamFineEditDialog;
using DataModel::GUIWidgets::CGUISysStringFineEditDialog;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureString;
namespace Inject = Tessik::Win::Injector;

namespace {

using WidgetTest::FakeEditBox;

// Metadata holding one "display_name" text.
class DisplayName : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    explicit DisplayName(const char* text) : m_text(text) {}
    void* CreateObject(const char* name, const char*, int) const override
    {
        // The cast to the interface has to come before the pointer becomes void*: the receiver can
        // only cast back to the type that went in, and another base of the object may lie at
        // another address.
        return std::string(name) == "display_name" ? static_cast<DataModel::Objects::TIConstCaptureString*>(&m_text)
                                                   : nullptr;
    }
    // The object handed out is a member, so there is nothing to free.
    bool ReleaseObject(void*, const char*) const override { return true; }
    Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }
    // The copy is built from the text and does not refer back to this object; the caller gets a
    // new object to own.
    IClonableNamedObjectsFactory* Clone() const override { return new DisplayName(m_text.GetValue()); }

private:
    // Mutable because CreateObject is const but returns a plain void*.
    mutable CCaptureString m_text;
};

// Gives each test a visible, active window of its own, which also serves as the place the focus
// can move to when a dialog is to lose it.
class FineEditDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 100, 100, 240, 120);
        Win::SetActiveWindow(top);
        Inject::Pump();
    }
    void TearDown() override
    {
        // A test may already have destroyed the window.
        if (Win::IsWindow(top))
            Win::DestroyWindow(top);
        Inject::Pump();
    }
    // As the openers do.
    static bool Open(CFineEditDialog& dialog, int x, int y)
    {
        // Hidden until it is created, placed and topmost, so the window first appears at its final
        // position. The result of Create is kept and returned after the pump, when the pending
        // messages have been handled.
        dialog.SetVisible(false);
        const bool created = dialog.Create(nullptr);
        dialog.SetPosition(Core::C2DPoint(x, y));
        dialog.SetTopMost();
        dialog.SetVisible(true);
        Inject::Pump();
        return created;
    }

    Win::HWND top = nullptr;
};

} // namespace

// Runs the same checks for four ways of closing. Every case has a fresh parameter and fresh
// counters, so a count of 1 belongs to that case alone.
TEST_F(FineEditDialogTest, EveryCloseEndsTheOneGesture)
{
    const struct
    {
        const char* how;
        // Receives both objects because Return is signalled by the box while closing the window is
        // a call on the dialog; the other two ways act through keyboard and focus.
        std::function<void(CFineEditDialog&, FakeEditBox&)> close;
    } cases[] = {
        {"return", [](CFineEditDialog&, FakeEditBox& box) { box.enter.Notify(); }},
        {"escape", [](CFineEditDialog&, FakeEditBox&) { Inject::TypeKey(Win::VK_ESCAPE); }},
        {"click elsewhere", [this](CFineEditDialog&, FakeEditBox&) { Win::SetFocus(top); }},
        {"window closed", [](CFineEditDialog& dialog, FakeEditBox&) { dialog.Destroy(); }},
    };
    for (const auto& c : cases) {
        CCaptureParam param;
        param.GetWritableInfo().SetName("Gain");
        DataModel::Controls::CParamControl control(&param);
        Tests::CCountingListener begins, ends;
        param.GetBeginCaptureEvent().AddListener(begins);
        param.GetEndCaptureEvent().AddListener(ends);
        // The test never deletes the box and touches it only while the dialog is alive.
        auto* box = new FakeEditBox;
        {
            // The inner scope destroys the dialog after it was closed. The counts checked behind
            // it show that the destructor does not end the gesture a second time.
            CGUISysParamFineEditDialog dialog(control, box);
            ASSERT_TRUE(Open(dialog, 150, 130)) << c.how;
            EXPECT_TRUE(Win::IsWindow(dialog.GetWindowHandle())) << c.how;
            EXPECT_STREQ(dialog.GetTitle(), "Gain");
            EXPECT_EQ(box->param, &param);
            EXPECT_EQ(box->selected, 1);
            EXPECT_EQ(Win::GetFocus(), box->widget.GetWindowHandle()) << c.how;
            EXPECT_EQ(begins.count, 1) << c.how;
            EXPECT_EQ(ends.count, 0) << c.how;
            Core::C2DSize size;
            box->widget.GetSize(size);
            // The dialog widens the box from its own 75 to 110 and leaves the height of 23.
            EXPECT_EQ(size, Core::C2DSize(110, 23));

            c.close(dialog, *box);
            Inject::Pump();
            EXPECT_FALSE(dialog.IsCreated()) << c.how;
            EXPECT_EQ(ends.count, 1) << c.how;
            // Closing unbinds the box but does not delete it, otherwise this read would be
            // invalid.
            EXPECT_EQ(box->param, nullptr) << c.how;
        }
        EXPECT_EQ(begins.count, 1) << c.how;
        EXPECT_EQ(ends.count, 1) << c.how;
        EXPECT_FALSE(param.IsCaptured()) << c.how;
        // The listeners were declared after the parameter and are destroyed before it, so they are
        // taken off its events first.
        param.GetBeginCaptureEvent().RemoveListener(&begins);
        param.GetEndCaptureEvent().RemoveListener(&ends);
        // Puts the focus back on the plain window, so the next case again has to show that opening
        // moves it to the box.
        Win::SetFocus(top);
    }
}

// Here nothing closes the window before the delete, so the destructor alone has to remove it,
// release the string and send the single end event.
TEST_F(FineEditDialogTest, DeletedWhileOpenEndsTheGestureOnce)
{
    CCaptureString string("text");
    string.GetWritableInfo().SetName("Preset name");
    Tests::CCountingListener begins, ends;
    string.GetBeginCaptureEvent().AddListener(begins);
    string.GetEndCaptureEvent().AddListener(ends);
    auto* dialog = new CGUISysStringFineEditDialog(string, new FakeEditBox);
    ASSERT_TRUE(Open(*dialog, 120, 120));
    EXPECT_STREQ(dialog->GetTitle(), "Preset name");
    EXPECT_TRUE(string.IsCaptured());
    // Saved now because the dialog cannot be asked for it after the delete.
    const Win::HWND window = dialog->GetWindowHandle();
    delete dialog;
    Inject::Pump();
    EXPECT_FALSE(Win::IsWindow(window));
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);
    EXPECT_FALSE(string.IsCaptured());
    string.GetBeginCaptureEvent().RemoveListener(&begins);
    string.GetEndCaptureEvent().RemoveListener(&ends);
}

// With both a name, "gain_1", and a "display_name" in the metadata, the title must be the latter.
// The dialog is still open when the test ends and is destroyed before the control and parameter it
// uses.
TEST_F(FineEditDialogTest, ADisplayNameTitlesTheDialog)
{
    CCaptureParam param;
    param.GetWritableInfo().SetName("gain_1");
    const DisplayName metadata("Input gain");
    param.GetWritableInfo().SetMetadata(&metadata); // cloned
    DataModel::Controls::CParamControl control(&param);
    CGUISysParamFineEditDialog dialog(control, new FakeEditBox);
    ASSERT_TRUE(Open(dialog, 150, 130));
    EXPECT_STREQ(dialog.GetTitle(), "Input gain");
}

// The dialog is bound to the control, not to a parameter, so reconnecting the control must rebind
// the box and hand over the capture without closing the window.
TEST_F(FineEditDialogTest, TheBoxFollowsTheControlToAnotherParameter)
{
    CCaptureParam first, second;
    DataModel::Controls::CParamControl control(&first);
    auto* box = new FakeEditBox;
    CGUISysParamFineEditDialog dialog(control, box);
    ASSERT_TRUE(Open(dialog, 150, 130));
    EXPECT_EQ(box->param, &first);
    Core::C2DPoint position;
    EXPECT_EQ(dialog.GetPosition(position), Core::C2DPoint(150, 130));
    EXPECT_TRUE(Win::IsWindowVisible(dialog.GetWindowHandle()));
    control.Connect(&second);
    EXPECT_EQ(box->param, &second);
    // The held gesture moves with it rather than staying open on the first one.
    EXPECT_FALSE(first.IsCaptured());
    EXPECT_TRUE(second.IsCaptured());
    // The gesture began on the first parameter but has to end on the second, the one connected at
    // closing time.
    dialog.Destroy();
    Inject::Pump();
    EXPECT_EQ(box->param, nullptr);
    EXPECT_FALSE(second.IsCaptured());
}
