// The edit box over the layer's edit control: the string binding writes every change, the parameter
// binding writes on Enter or focus loss (parsed, clamped, formatted again), each focus is one gesture,
// changes made without keys (paste, undo) are committed too, and the owner's colours paint the box.
#include "NativeControlsTestSupport.h"

#include "datamodel/CaptureString.h"
#include "gui/Cursor.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Controls.h"
#include "widgets/controls/NativeEditBox.h"

#include <string>
#include <vector>

using namespace ControlsTest;
using Tessik::DataModel::GUIWidgets::CGUISysParamTextEditBox;
using Tessik::DataModel::GUIWidgets::CGUISysStringEditBox;
using Tessik::DataModel::Objects::CCaptureString;

namespace {

struct Values : Core::INotify
{
    explicit Values(CCaptureString& s) : string(s) { s.GetValueChangedEvent().AddListener(*this); }
    void Notify() override { seen.push_back(string.GetValue()); }
    CCaptureString& string;
    std::vector<std::string> seen;
};

class NativeEditBoxTest : public HostFixture
{
protected:
    template <class Box>
    void Place(Box& box)
    {
        box.SetPosition(Core::C2DPoint(10, 10));
        box.SetSize(Core::C2DSize(120, 23));
        ASSERT_TRUE(box.Create(&m_host));
    }
    // Another control to move the focus to.
    void PlaceOther()
    {
        m_other.SetPosition(Core::C2DPoint(150, 10));
        m_other.SetSize(Core::C2DSize(60, 23));
        ASSERT_TRUE(m_other.Create(&m_host));
    }
    void TearDown() override
    {
        m_other.Destroy();
        HostFixture::TearDown();
    }
    GuiTest::CTestWidget m_other;
};

} // namespace

TEST_F(NativeEditBoxTest, TheStringBindingWritesEveryChangeInOneGesturePerFocus)
{
    CCaptureString string("x");
    CaptureCounter gestures(string);
    CGUISysStringEditBox box(&string);
    Place(box);
    PlaceOther();
    EXPECT_STREQ(box.GetText(), "x");
    Core::C2DSize size;
    EXPECT_EQ(CGUISysStringEditBox().GetSize(size), Core::C2DSize(75, 23));
    EXPECT_EQ(Win::GetWindowLongW(box.GetWindowHandle(), Win::GWL_EXSTYLE) & Win::WS_EX_CLIENTEDGE,
              static_cast<Win::LONG>(Win::WS_EX_CLIENTEDGE));
    EXPECT_TRUE(box.IsTabStop());
    ASSERT_NE(box.GetCursor(), nullptr);
    EXPECT_EQ(box.GetCursor()->GetKind(), 12);

    Values values(string);
    ClickAt(20, 20);
    Inject::TypeKey(Win::VK_END);
    Inject::TypeText("ab");
    EXPECT_EQ(values.seen, (std::vector<std::string>{"xa", "xab"}));
    EXPECT_EQ(gestures.begin.count, 1);
    EXPECT_EQ(gestures.end.count, 0);
    // Enter ends the gesture and begins the next; leaving the box ends it.
    Inject::TypeKey(Win::VK_RETURN);
    EXPECT_EQ(gestures.begin.count, 2);
    EXPECT_EQ(gestures.end.count, 1);
    Inject::TypeKey(Win::VK_BACK);
    EXPECT_STREQ(string.GetValue(), "xa");
    Win::SetFocus(m_other.GetWindowHandle());
    Inject::Pump();
    EXPECT_EQ(gestures.begin.count, 2);
    EXPECT_EQ(gestures.end.count, 2);
    EXPECT_EQ(values.seen.size(), 3u);

    // The model's own change shows.
    string.SetValue("new");
    EXPECT_STREQ(box.GetText(), "new");
    EXPECT_EQ(gestures.begin.count, 2);
}

TEST_F(NativeEditBoxTest, TheParamBindingWritesOnEnterOrFocusLossAndShowsTheParamsText)
{
    const struct
    {
        const char* typed;
        bool enter; // else the focus leaves
        double value;
        const char* shown;
        bool fineEdit = false;
    } cases[] = {
        {"0.25", true, 0.25, "0.25"},
        {"abc", true, 0.5, "0.50"}, // not a number: the value stays and its text comes back
        // The fine-edit window's box keeps it on Return, selected and marked; leaving the box brings the
        // value's text back.
        {"abc", true, 0.5, "abc", true},
        {"abc", false, 0.5, "0.50", true},
        {"7", false, 1.0, "1.00"}, // above the maximum: clamped
        {"-3", true, 0.0, "0.00"},
        {"nan", false, 0.5, "0.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto param = MakeParam(2, 0.0, 1.0, 0.5);
        CaptureCounter gestures(*param);
        CGUISysParamTextEditBox box(param.get());
        box.SetRefusesUnreadableText(c.fineEdit);
        Place(box);
        PlaceOther();
        EXPECT_STREQ(box.GetText(), "0.50");
        ClickAt(20, 20);
        box.SelectAll();
        Inject::TypeText(c.typed);
        // Nothing is written while the user types.
        EXPECT_EQ(param->GetValue(), 0.5);
        EXPECT_STREQ(box.GetText(), c.typed);
        if (c.enter)
            Inject::TypeKey(Win::VK_RETURN);
        else
            Win::SetFocus(m_other.GetWindowHandle());
        Inject::Pump();
        EXPECT_EQ(param->GetValue(), c.value);
        EXPECT_STREQ(box.GetText(), c.shown);
        const bool refused = c.fineEdit && c.enter;
        EXPECT_EQ(box.IsRefused(), refused);
        if (refused) {
            Win::DWORD start = 1, end = 0;
            Win::SendMessageW(box.GetWindowHandle(), Win::EM_GETSEL, reinterpret_cast<Win::WPARAM>(&start),
                              reinterpret_cast<Win::LPARAM>(&end));
            EXPECT_EQ(start, 0u);
            EXPECT_EQ(end, 3u);
            // Typing again takes the mark away.
            Inject::TypeText("1");
            Inject::Pump();
            EXPECT_FALSE(box.IsRefused());
            Win::SetFocus(m_other.GetWindowHandle());
            Inject::Pump();
        }
        EXPECT_EQ(gestures.begin.count, c.enter && !refused ? 2 : 1);
        EXPECT_EQ(gestures.end.count, 1);
        box.Destroy();
        m_other.Destroy();
    }
}

TEST_F(NativeEditBoxTest, EnterWithoutTypingWritesNothingAndCopyingKeepsWhatWasTyped)
{
    auto param = MakeParam(2, 0.0, 1.0, 0.5);
    Counter written;
    param->GetValueChangedEvent().AddListener(written);
    CGUISysParamTextEditBox box(param.get());
    Counter enters;
    box.GetEnterEvent().AddListener(enters);
    Place(box);
    ClickAt(20, 20);
    Inject::TypeKey(Win::VK_RETURN);
    EXPECT_EQ(enters.count, 1);
    EXPECT_EQ(written.count, 0);
    EXPECT_TRUE(param->IsCaptured());

    // Ctrl+C after typing must not forget the typed text.
    box.SelectAll();
    Inject::TypeText("0.75");
    Inject::TypeKey('A', Inject::kControl);
    Inject::TypeKey('C', Inject::kControl);
    Inject::TypeKey(Win::VK_RETURN);
    EXPECT_EQ(param->GetValue(), 0.75);
    EXPECT_EQ(enters.count, 2);
    Win::OpenClipboard(nullptr);
    Win::EmptyClipboard();
    Win::CloseClipboard();
}

TEST_F(NativeEditBoxTest, ChangesMadeWithoutKeysAreCommittedToo)
{
    // Paste, undo and clear reach the control as messages of their own (the context menu sends them).
    const struct
    {
        const char* name;
        std::function<void(Win::HWND)> change;
        double value;
    } cases[] = {
        {"replace",
         [](Win::HWND edit) {
             Win::SendMessageW(edit, Win::EM_SETSEL, 0, -1);
             Win::SendMessageW(edit, Win::EM_REPLACESEL, Win::TRUE, reinterpret_cast<Win::LPARAM>("0.8"));
         },
         0.8},
        {"undo",
         [](Win::HWND edit) {
             Win::SendMessageW(edit, Win::EM_SETSEL, 0, -1);
             Win::SendMessageW(edit, Win::EM_REPLACESEL, Win::TRUE, reinterpret_cast<Win::LPARAM>("0.9"));
             Win::SendMessageW(edit, Win::WM_UNDO, 0, 0);
             Win::SendMessageW(edit, Win::EM_SETSEL, 0, -1);
             Win::SendMessageW(edit, Win::EM_REPLACESEL, Win::TRUE, reinterpret_cast<Win::LPARAM>("0.3"));
         },
         0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto param = MakeParam(2, 0.0, 1.0, 0.5);
        CGUISysParamTextEditBox box(param.get());
        Place(box);
        PlaceOther();
        ClickAt(20, 20);
        c.change(box.GetWindowHandle());
        Win::SetFocus(m_other.GetWindowHandle());
        Inject::Pump();
        EXPECT_EQ(param->GetValue(), c.value);
        box.Destroy();
        m_other.Destroy();
    }
}

TEST_F(NativeEditBoxTest, AModelChangeReplacesUncommittedTextAndAFreshBoxShowsTheValue)
{
    auto param = MakeParam(2, 0.0, 1.0, 0.5);
    CGUISysParamTextEditBox box;
    box.GetControl().Connect(param.get());
    EXPECT_STREQ(box.GetText(), "");
    Place(box);
    EXPECT_STREQ(box.GetText(), "0.50");
    ClickAt(20, 20);
    box.SelectAll();
    Inject::TypeText("0.1");
    param->SetValue(0.6);
    EXPECT_STREQ(box.GetText(), "0.60");
    // What replaced the typing is not the user's: leaving writes nothing.
    Win::SetFocus(m_host.GetWindowHandle());
    Inject::Pump();
    EXPECT_EQ(param->GetValue(), 0.6);
}

TEST_F(NativeEditBoxTest, TheOwnersColoursPaintTheBox)
{
    CCaptureString string("Colours");
    CGUISysStringEditBox box(&string);
    box.SetBackgroundColor(Core::CColor(0x20, 0x40, 0x80));
    box.SetTextBackgroundColor(Core::CColor(0x20, 0x40, 0x80));
    box.SetTextColor(Core::CColor(0xFF, 0xFF, 0x00));
    box.SetClientEdge(false);
    Place(box);
    EXPECT_EQ(Win::GetWindowLongW(box.GetWindowHandle(), Win::GWL_EXSTYLE) & Win::WS_EX_CLIENTEDGE, 0);
    Save("native-edit-box.png");
    // Inside the box, away from the text.
    EXPECT_EQ(PixelAt(10 + 115, 10 + 18), 0x204080u);
    // A new background shows at the next paint.
    box.SetBackgroundColor(Core::CColor(0x10, 0x90, 0x10));
    Win::InvalidateRect(box.GetWindowHandle(), nullptr, Win::TRUE);
    EXPECT_EQ(PixelAt(10 + 115, 10 + 18), 0x109010u);
}
