// The attributes every widget element understands, and the input states a skin binds to, through a small
// element family: PAD (a decoration) and KNOB (reacts to the mouse), both coloured boxes.
#include "BoxesFixture.h"

#include "graphics/CairoDrawSurface.h"
#include "graphics/GuiPainting.h"
#include "graphics/ResourcesManager.h"
#include "gui/Cursor.h"
#include "gui/LightWidgetAdapter.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "skin/ui/Drawers.h"
#include "skin/ui/WidgetAttributeTables.h"
#include "skin/ui/WidgetInputStates.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>

#include <unistd.h>

using namespace Tessik;
using namespace Tessik::Testing;

namespace {

using WidgetAttributesTest = CBoxesFixture;

// Pins the numbers behind the keywords and what an unknown word gives: 2 for a blend mode, -1 for
// a cursor, no bits for a drag operation and 2 for a buffer mode.
TEST(WidgetAttributeTablesTest, KeywordsMapToTheirNumbers)
{
    using namespace AppEngine::WidgetAttributeTables;
    // Matching is case-sensitive: 'multiply' is 14, but 'Multiply' is unknown and falls back to 2,
    // the number of src_over.
    const std::vector<std::pair<const char*, int>> blends = {
        {"clear", 0}, {"src_over", 2}, {"dst_atop", 10}, {"multiply", 14}, {"value", 28}, {"Multiply", 2}, {"", 2}};
    for (const auto& [name, value] : blends)
        EXPECT_EQ(BlendMode(name), value) << name;
    // 'Ibeam' is written with a capital and 'ibeam' is not found. The -1 lets a caller tell an
    // unknown name from 'normal', which is 0.
    const std::vector<std::pair<const char*, int>> cursors = {
        {"normal", 0}, {"wait", 3}, {"up", 4}, {"size_up_right", 9}, {"Ibeam", 12}, {"open_hand", 13}, {"ibeam", -1}};
    for (const auto& [name, value] : cursors)
        EXPECT_EQ(SystemCursor(name), value) << name;
    // The numbers are bits that are added up: copy is 1, move is 2 and link is 4, so 'Copy;LINK'
    // gives 5. Unlike the other tables this one ignores case. Spaces are not trimmed, so 'copy;
    // link' gives only 1, and unknown words or a closing semicolon add nothing.
    const std::vector<std::pair<const char*, int>> operations = {
        {"copy;move", 3}, {"Copy;LINK", 5}, {"copy; link", 1}, {"", 0}, {"drag;move;", 2}};
    for (const auto& [list, bits] : operations)
        EXPECT_EQ(DragOperations(list), bits) << list;
    EXPECT_EQ(BufferMode("card"), 1);
    EXPECT_EQ(BufferMode("none"), 0);
    EXPECT_EQ(BufferMode("Card"), 2);
    // Null is accepted and treated like an unknown word.
    EXPECT_EQ(BufferMode(nullptr), 2);
}

// The first two rows are the defaults; PAD and KNOB differ only in whether they hear the mouse.
// The switches that are on by default go off for 'false' or '0' but not for 'no', so the KNOB with
// mouse_sensitive='no' stays sensitive and the PAD with visible='no' stays visible. Opacity is
// limited to 0 to 1 as it is for the window.
TEST_F(WidgetAttributesTest, CommonAttributesReachTheWidget)
{
    struct Case
    {
        const char* element;
        bool visible, sensitive, acceptFocus, autoFocus, enabled;
        float opacity;
        int cursor; // 0: the default arrow
    };
    const std::vector<Case> cases = {
        {"<PAD/>", true, false, true, false, true, 1.0f, 0},
        {"<KNOB/>", true, true, true, false, true, 1.0f, 0},
        {"<PAD visible='false' mouse_sensitive='true' opacity='50%'/>", false, true, true, false, true, 0.5f, 0},
        {"<KNOB mouse_sensitive='no' enabled='false' opacity='0.25' cursor='system::hand'/>", true, true, true, false,
         false, 0.25f, 1},
        {"<KNOB mouse_sensitive='0' accept_focus='false' auto_focus='1' opacity='150%'/>", true, false, false, true,
         true, 1.0f, 0},
        {"<PAD opacity='-2' cursor='system::Ibeam' visible='no'/>", true, false, true, false, true, 0.0f, 12},
        {"<PAD opacity='' cursor='system::bogus'/>", true, false, true, false, true, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // What the case before built has to go first, so that Child(0) is this case's box.
        Unload();
        MakeFactory(vocabulary);
        ASSERT_TRUE(Load(c.element));
        GUI::ILightWidget& box = Child(0);
        EXPECT_EQ(box.IsVisible(), c.visible);
        EXPECT_EQ(box.IsMouseSensitive(), c.sensitive);
        EXPECT_EQ(box.AcceptsFocus(), c.acceptFocus);
        EXPECT_EQ(box.HasAutoFocus(), c.autoFocus);
        EXPECT_EQ(box.IsEnabled(), c.enabled);
        EXPECT_FLOAT_EQ(box.GetOpacity(), c.opacity);
        // No cursor object and a cursor of kind 0 both count as the default arrow, so the check
        // does not depend on which of them the loader chose.
        EXPECT_EQ(box.GetCursor() != nullptr ? box.GetCursor()->GetKind() : 0, c.cursor);
    }
    // An unknown cursor name is only worth a warning: the load succeeds and the box keeps the
    // default arrow.
    EXPECT_EQ(log.Texts(Core::IMessageLog::Warning),
              (std::vector<std::string>{"'bogus': unknown system cursor. Using default cursor instead."}));
}

// An element's own redraw_priority wins over the skin's, in both directions. Without one the
// skin's priority decides: at 0 the widget does not update asynchronously, at 2, the number that
// 'high' gives a skin, it does.
TEST_F(WidgetAttributesTest, NativeWidgetsRedrawAtOnceWithAHighPriority)
{
    struct Case
    {
        const char* element;
        int skinPriority;
        bool high;
    } cases[] = {
        {"<PAD system_widget='true'/>", 0, false},
        {"<PAD system_widget='true' redraw_priority='high'/>", 0, true},
        {"<PAD system_widget='true'/>", 2, true},
        {"<PAD system_widget='true' redraw_priority='normal'/>", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        Unload();
        // Set before the load, since the element looks at the skin's priority while it is being
        // built.
        widget.skinUI.refreshPriority = c.skinPriority;
        MakeFactory(vocabulary);
        ASSERT_TRUE(Load(c.element));
        ASSERT_EQ(widget.skinUI.widgets.size(), 1u);
        // The skin UI records plain IWidget pointers; the flag under test is read through the base
        // class of the native widgets.
        auto* native = dynamic_cast<GUI::CWidgetBase*>(widget.skinUI.widgets[0]);
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->IsAsyncUpdate(), c.high);
    }
}

// With light_mode='false' the SKIN element itself stands for the host widget, so the attributes
// written on it must change the host and not a child.
TEST_F(WidgetAttributesTest, TheSkinElementsNativeWidgetTakesTheCommonAttributes)
{
    struct Case
    {
        const char* attributes;
        bool high, visible;
    } cases[] = {
        {"", false, true},
        {"redraw_priority='high'", true, true},
        {"visible='false' opacity='50%'", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        Unload();
        // The host is not built again between cases. Without these three calls the asynchronous
        // update of the second case would still be on in the third.
        host.SetAsyncUpdate(false);
        host.SetVisible(true);
        host.SetOpacity(1);
        // Taken away for the test, so that the skin has just the native host to work on; it is
        // given back after the loop.
        widget.light = nullptr;
        MakeFactory(vocabulary);
        ASSERT_TRUE(LoadString(std::string("<SKIN light_mode='false' ") + c.attributes + "/>"));
        EXPECT_EQ(host.IsAsyncUpdate(), c.high);
        EXPECT_EQ(host.IsVisible(), c.visible);
        // The only hidden case is also the one with opacity='50%', so the visible column serves
        // for both checks.
        EXPECT_FLOAT_EQ(host.GetOpacity(), c.visible ? 1.0f : 0.5f);
    }
    widget.light = &root;
}

// A right-click action is of no use to a widget that does not hear the mouse, so naming one turns
// the sensitivity on. An explicit mouse_sensitive='false' still wins.
TEST_F(WidgetAttributesTest, ASkinWhoseRightClickNamesAnActionHearsTheMouse)
{
    struct Case
    {
        const char* attributes;
        bool sensitive;
    } cases[] = {
        {"", false},
        {"right_click_action='menu'", true},
        {"right_click_action='menu' mouse_sensitive='false'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        Unload();
        // The widget and the root outlive a case. Both go back to their starting state here, or
        // the sensitivity gained in the second case could show up in the third.
        widget.SetRightClickAction(nullptr, false);
        root.SetMouseSensitive(false);
        MakeFactory(vocabulary);
        // The action only has to exist under the name 'menu' for the link to succeed. It lists
        // itself as its one step, which does not matter because the test does not run it.
        ASSERT_TRUE(LoadString(std::string("<SKIN ") + c.attributes +
                               "><MODEL><ACTION id='menu' type='Sequence' action_ids='menu'/></MODEL></SKIN>"))
            << ::testing::PrintToString(log.Texts(Core::IMessageLog::Error));
        EXPECT_EQ(root.IsMouseSensitive(), c.sensitive);
    }
}

TEST_F(WidgetAttributesTest, ACursorFileBecomesTheWidgetsCursor)
{
    // A cursor file of one 32 x 32 entry, hot spot (1, 2); its image bytes need not decode.
    const std::string cursor = Write(std::string("\0\0\2\0\1\0"
                                                 "\x20\x20\0\0\1\0\2\0\x08\0\0\0\x16\0\0\0"
                                                 "\0\0\0\0\0\0\0\0",
                                                 30));
    GUI::CResourcesManager resources;
    // Built by hand because MakeFactory passes no resources manager, and the cursor files are
    // loaded through one.
    factory = std::make_unique<AppEngine::CSkinUIFactory>(&log, &parser, widget, &resources, nullptr, vocabulary);
    ASSERT_TRUE(Load("<PAD cursor='" + cursor + "'/><PAD cursor='" + cursor + ".missing'/>"));
    const GUI::CWidgetCursor* loaded = Child(0).GetCursor();
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->GetHandle(), nullptr);
    // A cursor from a file has no system number; -1 marks it.
    EXPECT_EQ(loaded->GetKind(), -1);
    const GUI::CWidgetCursor* missing = Child(1).GetCursor();
    // A file that is missing is treated like an unknown system name: the load goes on, the box
    // gets the default arrow and a warning names the path.
    EXPECT_EQ(missing != nullptr ? missing->GetKind() : 0, 0);
    EXPECT_EQ(
        log.Texts(Core::IMessageLog::Warning),
        (std::vector<std::string>{"'" + cursor + ".missing': could not load cursor. Using default cursor instead."}));
    // The resources manager is a local of this test, while the factory and the widgets belong to
    // the fixture. They have to be unloaded before the manager goes out of scope.
    Unload();
}

// At scale 2 the first box is 100 x 2 = 200 wide and 9 x 2 = 18 high. The second is 200 wide and
// not the 201 that 100.7 x 2 would give, and '100px' is not read as 100, which would make the
// height 200 instead of 10.
TEST_F(WidgetAttributesTest, SizesAreScaledAndOnlyWholeNumbersCount)
{
    widget.skinUI.scale = 2;
    ASSERT_TRUE(Load("<PAD width='100' height='9'/><PAD width='100.7' height='100px'/>"));
    const std::vector<Core::C2DSize> sizes = {{200, 18}, {200, 10}};
    for (size_t i = 0; i < sizes.size(); ++i) {
        const Core::C2DSize size = GUI::SizeOfLight(Child(i));
        EXPECT_EQ(size.width, sizes[i].width) << i;
        EXPECT_EQ(size.height, sizes[i].height) << i;
    }
}

TEST_F(WidgetAttributesTest, InputStatesExistOnlyWhenUsed)
{
    // The USE element is what asks for the states; it names them by the knob's id, a dot and the
    // state.
    ASSERT_TRUE(Load("<USE ids='k1.mouse_position.y;k1.key_pressed.key;k1.opacity'/><KNOB id='k1'/><KNOB id='k2'/>"));
    EXPECT_TRUE(Exists("k1.mouse_position.y"));
    EXPECT_TRUE(Exists("k1.opacity"));
    // Near misses on purpose: the x beside a y that is used, other states of the same knob, and
    // the used states under the id of the other knob.
    for (const char* id : {"k1.mouse_position.x", "k1.mouse_over", "k1.focus", "k2.mouse_position.y", "k2.opacity"})
        EXPECT_FALSE(Exists(id)) << id;
    // The opacity writes through to the widget.
    auto* opacity = AppEngine::GetParam(Model().GetExposedObjects(), "k1.opacity", false);
    ASSERT_NE(opacity, nullptr);
    opacity->SetValue(0.5);
    EXPECT_FLOAT_EQ(Child(0).GetOpacity(), 0.5f);
}

// Drives the knob with injected input and reads the results through the model, at scale 2 so that
// a missing conversion between pixels and skin units shows.
TEST_F(WidgetAttributesTest, MouseStatesFollowTheMouse)
{
    widget.skinUI.scale = 2;
    ASSERT_TRUE(Load("<USE ids='k.mouse_over;k.mouse_position.x;k.mouse_position.y;k.mouse_screen_position.x;"
                     "k.mouse_down;k.mouse_wheel_up;k.mouse_wheel_down;k.mouse_double_clicked'/>"
                     "<KNOB id='k' width='20' height='20'/>"));
    Show();
    // The 40 x 40 knob is centred in the 120 x 80 root.
    const Core::C2DPoint origin(40, 20);
    // The counters are locals that the model's events refer to, so RemoveListeners has to run
    // before the test ends.
    Counter up, down, doubleClicks;
    Listen("k.mouse_wheel_up", up);
    Listen("k.mouse_wheel_down", down);
    Listen("k.mouse_double_clicked", doubleClicks);

    // The point is 10 pixels right of and 6 below the knob's corner. Divided by the scale of 2
    // that makes the position 5 and 3.
    Inject::MoveMouse(kLeft + origin.x + 10, kTop + origin.y + 6);
    EXPECT_EQ(Value("k.mouse_over"), 1);
    EXPECT_EQ(Value("k.mouse_position.x"), 5);
    EXPECT_EQ(Value("k.mouse_position.y"), 3);
    // The screen position stays in pixels: the same number that was injected comes back, without
    // the division by the scale.
    EXPECT_EQ(Value("k.mouse_screen_position.x"), kLeft + origin.x + 10);

    Inject::PressButton(Win::Detail::MouseButton::Left);
    EXPECT_EQ(Value("k.mouse_down"), 1);
    Inject::ReleaseButton(Win::Detail::MouseButton::Left);
    EXPECT_EQ(Value("k.mouse_down"), 0);

    // Each notch raises an event of its own, and the sign chooses the direction: 3 counts three
    // times for up, -2 counts twice for down and leaves up alone.
    Inject::TurnWheel(3);
    Inject::TurnWheel(-2);
    EXPECT_EQ(up.count, 3);
    EXPECT_EQ(down.count, 2);

    // Two clicks at the same point make one double click; the first by itself does not count.
    Inject::Click(kLeft + origin.x + 10, kTop + origin.y + 6);
    Inject::Click(kLeft + origin.x + 10, kTop + origin.y + 6);
    EXPECT_EQ(doubleClicks.count, 1);

    // The knob covers 40 to 80 across and 20 to 60 down within the root, so this point is well
    // outside it.
    Inject::MoveMouse(kLeft + 190, kTop + 90);
    EXPECT_EQ(Value("k.mouse_over"), 0);
    RemoveListeners();
}

// A typed character and a named key arrive in different ways. A character reports key 0 and puts
// itself into the characters; an arrow key reports its code and leaves the characters empty.
TEST_F(WidgetAttributesTest, KeyStatesFollowTheKeysTheFilterPasses)
{
    ASSERT_TRUE(Load("<USE ids='k.focus;k.key_pressed;k.key_pressed.characters;k.key_pressed.key;"
                     "k.key_released;k.key_released.key'/>"
                     "<KNOB id='k' handled_keys='all' width='20' height='20'/>"));
    Show();
    auto* focus = AppEngine::GetParam(Model().GetExposedObjects(), "k.focus", false);
    ASSERT_NE(focus, nullptr);
    // Two steps are needed: the native window must have the keyboard before the knob inside it can
    // take the focus through its parameter.
    Win::SetFocus(host.GetWindowHandle());
    focus->SetValue(1);
    EXPECT_TRUE(Child(0).HasFocus());
    // The value before any key has come in; KeyName gives no name for it.
    EXPECT_EQ(Value("k.key_pressed.key"), 38);
    Counter pressed, released;
    Listen("k.key_pressed", pressed);
    Listen("k.key_released", released);

    Inject::TypeText("a");
    EXPECT_EQ(Value("k.key_pressed.key"), 0);
    EXPECT_EQ(Text("k.key_pressed.characters"), "a");
    // How many events one typed letter raises is left open, as long as there is at least one. The
    // arrow keys are therefore counted from here on.
    const int afterCharacter = pressed.count;
    EXPECT_GE(afterCharacter, 1);

    Inject::TypeKey(Win::VK_UP);
    Inject::TypeKey(Win::VK_UP);
    EXPECT_EQ(Value("k.key_pressed.key"), GUI::Keys::kArrowUp);
    // The "a" from before must be gone, or a skin would take the arrow key for a typed letter.
    EXPECT_EQ(Text("k.key_pressed.characters"), "");
    // The same key twice leaves the key value unchanged, yet both presses must raise the event.
    EXPECT_EQ(pressed.count - afterCharacter, 2);
    EXPECT_EQ(Value("k.key_released.key"), GUI::Keys::kArrowUp);
    EXPECT_GE(released.count, 2);
    RemoveListeners();
}

TEST_F(WidgetAttributesTest, AListOfHandledKeysPassesTheNamedKeysAndTheTypedCharactersNamed)
{
    ASSERT_TRUE(Load("<USE ids='k.focus;k.key_pressed;k.key_pressed.characters'/>"
                     "<KNOB id='k' handled_keys='Enter;a' width='20' height='20'/>"));
    Show();
    Win::SetFocus(host.GetWindowHandle());
    AppEngine::GetParam(Model().GetExposedObjects(), "k.focus", false)->SetValue(1);
    Counter pressed;
    Listen("k.key_pressed", pressed);
    // Neither 'b' nor the capital 'A' is on the list, so characters are compared with their case;
    // the arrow key is not named either.
    Inject::TypeText("bA");
    Inject::TypeKey(Win::VK_UP);
    EXPECT_EQ(pressed.count, 0);
    Inject::TypeText("a");
    // Exactly one event for the letter here, where the test with handled_keys='all' allows for
    // more.
    EXPECT_EQ(pressed.count, 1);
    EXPECT_EQ(Text("k.key_pressed.characters"), "a");
    Inject::TypeKey(Win::VK_RETURN);
    EXPECT_EQ(pressed.count, 2);
    RemoveListeners();
}

// A key or character message as the filter sees it.
class CKeyEvent : public GUI::IKeyEvent
{
public:
    // The default character is a filler for events that are plain keys; the cases give a real one
    // together with kCharacter.
    CKeyEvent(GUI::Keys::EVirtualKey code, char character = '\xFF') : m_code(code), m_character(character) {}
    GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
    GUI::Keys::EVirtualKey GetKeyCode() const override { return m_code; }
    char GetCharacter() const override { return m_character; }
    // Null, so the filter has to decide from the key code and the single character alone.
    const char* GetCharacters() const override { return nullptr; }
    bool IsKeyDown(int) const override { return false; }
    int GetRepeatCount() const override { return 1; }

private:
    GUI::Keys::EVirtualKey m_code;
    char m_character;
};

TEST(KeysFilterTest, NamesKeysByTheirNamesAndCharactersByThemselves)
{
    using Filter = AppEngine::InputStates::CWidgetKeyEventsWrapper::CKeysFilter;
    using namespace GUI::Keys;
    // Used to show that 'all' lets even an unknown key through, while the gap in 'Enter;;F1' does
    // not. An empty entry must not match, because KeyName returns an empty name for codes that
    // have none.
    const EVirtualKey beyond = kUnknown;
    struct Case
    {
        const char* keys;
        CKeyEvent event;
        bool accepted;
    };
    const Case cases[] = {
        {"Enter;Esc;a", CKeyEvent(kEnter), true},
        {"Enter;Esc;a", CKeyEvent(kEscape), true},
        {"Enter;Esc;a", CKeyEvent(kCharacter, 'a'), true},
        {"Enter;Esc;a", CKeyEvent(kCharacter, 'A'), false},
        {"Enter;Esc;a", CKeyEvent(kSpace), false},
        {"ArrowUp;ArrowDown", CKeyEvent(kArrowDown), true},
        {"ArrowUp;ArrowDown", CKeyEvent(kArrowLeft), false},
        // No key is named "character": each character is its own name.
        {"character", CKeyEvent(kCharacter, 'x'), false},
        {"all", CKeyEvent(kF20), true},
        {"all", CKeyEvent(beyond), true},
        {"Enter;;F1", CKeyEvent(beyond), false},
        {"", CKeyEvent(kEnter), false},
    };
    for (const Case& test : cases) {
        Filter filter(test.keys);
        EXPECT_EQ(filter.Accepts(test.event), test.accepted) << test.keys << " / " << test.event.GetKeyCode();
    }
    // Codes without a name give an empty string and not null, even far out at 99, so the result
    // can be compared directly. kCharacter has no name either, which is why the word 'character'
    // in a list matches nothing.
    EXPECT_STREQ(AppEngine::InputStates::KeyName(kF1), "F1");
    EXPECT_STREQ(AppEngine::InputStates::KeyName(kCharacter), "");
    EXPECT_STREQ(AppEngine::InputStates::KeyName(38), "");
    EXPECT_STREQ(AppEngine::InputStates::KeyName(99), "");
}

TEST_F(WidgetAttributesTest, OpacityAndBlendingShowInThePicture)
{
    ASSERT_TRUE(LoadString("<SKIN width='120' height='80'><ROW><PAD color='#FF0000' width='60' height='40'/>"
                           "<PAD color='#0000FF' width='60' height='40' opacity='50%'/></ROW></SKIN>"));
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 80);
    {
        cairo_t* context = cairo_create(image);
        // A known black ground in full opacity, so that the colour of the half transparent box can
        // be worked out.
        cairo_set_source_rgb(context, 0, 0, 0);
        cairo_paint(context);
        Graphics::CairoDrawSurface surface(context);
        cairo_destroy(context);
        root.GetGraphics()->Draw(surface);
    }
    // Cairo may still hold drawing back; the pixels may be read from memory only after a flush.
    cairo_surface_flush(image);
    // The process id keeps test runs that go on at the same time from writing over each other's
    // picture.
    const std::string path = ::testing::TempDir() + "skin-ui-common-attributes-" + std::to_string(getpid()) + ".png";
    EXPECT_EQ(cairo_surface_write_to_png(image, path.c_str()), CAIRO_STATUS_SUCCESS);
    // The row is centred in the 120 x 80 root: red from (0, 20), blue from (60, 20).
    const Core::C2DPoint red(25, 35), blue(85, 35);
    // Reads the pixel 5 right of and 5 below the given point. For red that is (30, 40) and for
    // blue (90, 40), the centres of the two 60 x 40 boxes and so away from their edges.
    auto pixel = [image](const Core::C2DPoint& at) -> std::uint32_t {
        if (at.x < 0 || at.y < 0 || at.x + 5 >= 120 || at.y + 5 >= 80) {
            ADD_FAILURE() << "outside: " << at.x << "," << at.y;
            return 0;
        }
        auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image));
        // The stride is in bytes and the data is read as 32-bit words, hence the division by 4:
        // with 480 bytes to a row, (30, 40) is word 40 x 480 / 4 + 30 = 4830. The mask drops the
        // alpha and leaves red, green and blue.
        return data[(at.y + 5) * cairo_image_surface_get_stride(image) / 4 + at.x + 5] & 0xFFFFFFu;
    };
    EXPECT_EQ(pixel(red), 0xFF0000u);
    // Half of the blue over the black background.
    const std::uint32_t mixed = pixel(blue);
    EXPECT_EQ(mixed >> 16, 0u);
    // Half of 255 is 127.5; the tolerance of 2 leaves room for rounding in the blending.
    EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 128, 2);
    cairo_surface_destroy(image);
}

} // namespace
