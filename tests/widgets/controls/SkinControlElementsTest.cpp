// The control elements loaded from skins: each builds its widget bound to the named parameter or action,
// reads its attributes, finds its state images by the suffix rules and publishes its states; driven with the
// input injector through the skin's own host.
#include "../SkinElementsFixture.h"

#include "datamodel/Action.h"
#include "graphics/ResourcesManager.h"
#include "gui/Menu.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "skin/ui/SkinUIFactory.h"
#include "tests/platform/win/ShellTestSupport.h"
#include "widgets/controls/ActionButton.h"
#include "widgets/controls/ImageGroupBox.h"
#include "widgets/controls/InvisibleControls.h"
#include "widgets/controls/NativeCheckBox.h"
#include "widgets/controls/NativeEditBox.h"
#include "widgets/controls/NativePushButton.h"
#include "widgets/controls/ParamButtons.h"
#include "widgets/controls/ParamKnob.h"
#include "widgets/controls/ParamMenuButton.h"
#include "widgets/controls/ParamSlider.h"
#include "widgets/controls/ParamText.h"
#include "widgets/controls/SkinControlElements.h"

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>

using namespace Tessik;
using namespace Tessik::Testing;
namespace Widgets = Tessik::DataModel::GUIWidgets;
namespace Objects = Tessik::DataModel::Objects;

namespace {

// Adds to the skin fixture the control elements, a resources manager for their images and a folder
// of generated pictures. A test writes its images, loads a skin that names them by absolute path,
// and then looks up the built widgets by their index among the root's children.
class SkinControlElementsTest : public CSkinElementsFixture
{
protected:
    SkinControlElementsTest()
    {
        // The control elements are registered in the vocabulary first, because the factory made
        // next is given that vocabulary to build from.
        AppEngine::AddControlElementFamilies(vocabulary);
        MakeResourcedFactory();
        // The running test's name is part of the folder, so tests do not overwrite each other's
        // images. The closing slash lets the helpers append a bare file name.
        m_folder = ::testing::TempDir() + "skin-controls-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        std::filesystem::create_directories(m_folder);
    }
    ~SkinControlElementsTest() override
    {
        // The skin goes before its image files. It also has to go in this body, while the
        // resources manager is still alive: members of this class are destroyed before those of
        // the base, which holds the factory.
        Unload();
        std::filesystem::remove_all(m_folder);
    }
    void MakeResourcedFactory()
    {
        factory = std::make_unique<AppEngine::CSkinUIFactory>(&log, &parser, widget, &resources, nullptr, vocabulary);
    }
    // The old skin is unloaded first, then the scale is set, and the new factory is made last, so
    // the next load starts at the new scale with nothing left from the one before.
    void Reload(double scale)
    {
        Unload();
        widget.skinUI.scale = scale;
        MakeResourcedFactory();
    }
    // A plain-coloured PNG; the path is absolute.
    std::string Png(const char* name, int width, int height, double red, double green, double blue)
    {
        const std::string path = m_folder + name;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, red, green, blue);
        cairo_paint(cr);
        // The context is released before the surface is written, so no drawing is pending on it.
        // The colour has no alpha argument and therefore fills the picture fully opaque.
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, path.c_str());
        cairo_surface_destroy(surface);
        return path;
    }
    // A PNG whose left half has one colour and alpha, its right half another.
    std::string HalvesPng(const char* name, int width, int height, const double (&left)[4], const double (&right)[4])
    {
        const std::string path = m_folder + name;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        // The halves start at 0 and at width / 2 and are both width / 2 wide, so the width should
        // be even. With 41 the columns 0 to 39 are painted and column 40 stays transparent, as a
        // new ARGB surface is.
        for (const auto& [x, c] : {std::pair{0, left}, std::pair{width / 2, right}}) {
            cairo_set_source_rgba(cr, c[0], c[1], c[2], c[3]);
            cairo_rectangle(cr, x, 0, width / 2, height);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, path.c_str());
        cairo_surface_destroy(surface);
        return path;
    }
    template <class W>
    W& Widget(size_t index)
    {
        // The index counts the root's children in the skin's order. The check is an EXPECT because
        // the ASSERT macros return without a value and cannot be used in a function that returns a
        // reference; the index in the message tells which child had another type.
        auto* typed = dynamic_cast<W*>(&Child(index));
        EXPECT_NE(typed, nullptr) << index;
        return *typed;
    }
    // The centre of a child of the root, on the screen.
    Core::C2DPoint Centre(size_t index)
    {
        // The injected mouse works in screen coordinates, so the window's origin is added to the
        // child's position. A child at (0, 0) of 20 by 20 gives (kLeft + 10, kTop + 10).
        const Core::C2DPoint position = GUI::PositionOfLight(Child(index));
        const Core::C2DSize size = GUI::SizeOfLight(Child(index));
        return Core::C2DPoint(kLeft + position.x + size.width / 2, kTop + position.y + size.height / 2);
    }

    GUI::CResourcesManager resources;
    std::string m_folder;
};

// The default is the middle of the range, so tests can tell a reset (0.5) from a value they set
// themselves, such as 0.25 or 0.9.
const char* const kGain = "<MODEL><PARAM id='gain' min='0' max='1' default='0.5'/></MODEL>";

// Follows one knob in both directions: a write to the parameter shows in the published value, and
// a drag of the knob writes the parameter.
TEST_F(SkinControlElementsTest, KnobFollowsItsParameterAndTheMouseMovesIt)
{
    ASSERT_TRUE(Load(std::string(kGain) + "<USE ids='k.pushed;k.value'/>" +
                     "<IMAGE_PARAM_KNOB id='k' param_id='gain' images_count='5' pixel_range='100' image='" +
                     Png("knob.png", 20, 100, 0.2, 0.3, 0.8) + "'/>"));
    auto& knob = Widget<Widgets::CGUIImageParamKnob>(0);
    // The picture is a vertical strip of 20 by 100 pixels with five frames, so the knob takes the
    // size of one frame, 20 by 20.
    EXPECT_EQ(GUI::SizeOfLight(knob).width, 20);
    EXPECT_EQ(GUI::SizeOfLight(knob).height, 20);
    EXPECT_EQ(knob.GetKnobGraphics().GetFramesCount(), 5);
    auto* gain = AppEngine::GetParam(Model().GetExposedObjects(), "gain", false);
    ASSERT_NE(gain, nullptr);
    gain->SetValue(0.25);
    EXPECT_DOUBLE_EQ(Value("k.value"), 0.25);

    Show();
    const Core::C2DPoint centre = Centre(0);
    Inject::MoveMouse(centre.x, centre.y);
    Inject::PressButton(Win::Detail::MouseButton::Left);
    EXPECT_DOUBLE_EQ(Value("k.pushed"), 1);
    // Half of the 100 pixel range upwards adds 0.5 to the 0.25 set above. The range is given in
    // the skin, not left at its default of 60, which would give another value.
    Inject::MoveMouse(centre.x, centre.y - 50);
    EXPECT_DOUBLE_EQ(gain->GetValue(), 0.75);
    Inject::ReleaseButton(Win::Detail::MouseButton::Left);
    EXPECT_DOUBLE_EQ(Value("k.pushed"), 0);
}

TEST_F(SkinControlElementsTest, KnobAttributesReachItsControls)
{
    struct Case
    {
        double scale;
        const char* attributes;
        double pixelRange;
        bool horizontal;
    };
    // The pixel range grows with the skin's scale and is rounded: 101 * 1.5 = 151.5 becomes 152.
    // The last row shows that the orientation is matched with its case, since a capital letter
    // leaves the knob vertical.
    const std::vector<Case> cases = {
        {1, "", 60, false},
        {1.5, "pixel_range='100'", 150, false},
        {1.5, "pixel_range='101' orientation='horizontal'", 152, true},
        {1, "orientation='Horizontal'", 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // The scale is read while the skin is built, so a case needs a reload and not just a new
        // attribute.
        Reload(c.scale);
        ASSERT_TRUE(Load(std::string(kGain) + "<INVISIBLE_PARAM_KNOB param_id='gain' width='10' height='10' " +
                         c.attributes + "/>"));
        auto& knob = Widget<Widgets::CGUIInvisibleParamKnob>(0);
        EXPECT_DOUBLE_EQ(knob.GetMouseControl().GetPixelRange(), c.pixelRange);
        EXPECT_EQ(knob.GetMouseControl().IsHorizontal(), c.horizontal);
        EXPECT_EQ(GUI::SizeOfLight(knob).width, static_cast<int>(10 * c.scale));
    }
}

TEST_F(SkinControlElementsTest, StateImagesFallBackToTheLessSpecificFile)
{
    // Each state's file has its own width, so the catalog tells which file a state got.
    const std::string knob = Png("k.png", 10, 20, 0, 0, 1);
    // This path is not kept, because the skin does not name the file: it has to be found through
    // the suffix added to the name of the main image. The pushed image has an unrelated name and
    // is reached through its attribute.
    Png("k_hover.png", 11, 22, 0, 1, 0);
    const std::string pushed = Png("other.png", 12, 24, 1, 0, 0);
    ASSERT_TRUE(Load(std::string(kGain) + "<IMAGE_PARAM_KNOB param_id='gain' image='" + knob + "' image_pushed='" +
                     pushed + "'/>"));
    const auto& catalog = Widget<Widgets::CGUIImageParamKnob>(0).GetKnobGraphics().GetFilmStrip().GetCatalog();
    namespace State = Widgets::PushableWidget;
    // Disabled and focused have neither a file nor an attribute of their own and fall back to the
    // normal image, 10 pixels wide. The hover file does not stand in for the focused state.
    const std::vector<std::pair<int, int>> widths = {{State::kNormal, 10},
                                                     {State::kDisabled, 10},
                                                     {State::kMouseOver, 11},
                                                     {State::kFocused, 10},
                                                     {State::kPushed, 12}};
    for (const auto& [slot, width] : widths)
        EXPECT_EQ(catalog.GetImageSize(slot).width, width) << slot;
}

// Two buttons on one parameter compare an explicit loop setting with the default, and a published
// state that the skin may write with one that it can only read.
TEST_F(SkinControlElementsTest, ButtonsPublishLoopAndPushedAndStepTheirParameter)
{
    ASSERT_TRUE(Load("<MODEL><PARAM id='mode' min='0' max='2' type='integer'/></MODEL>"
                     "<USE ids='b.loop;c.loop;c.pushed'/>"
                     "<INVISIBLE_PARAM_BUTTON id='b' param_id='mode' width='20' height='20' loop='0'/>"
                     "<INVISIBLE_PARAM_BUTTON id='c' param_id='mode' width='20' height='20'/>"));
    EXPECT_DOUBLE_EQ(Value("b.loop"), 0);
    EXPECT_DOUBLE_EQ(Value("c.loop"), 1);
    EXPECT_FALSE(Widget<Widgets::CGUIInvisibleParamButton>(0).GetUserControl().IsLoop());
    // The published loop state works both ways: writing it through the model must change the
    // button that was loaded with loop='0'.
    AppEngine::GetParam(Model().GetExposedObjects(), "b.loop", false)->SetValue(1);
    EXPECT_TRUE(Widget<Widgets::CGUIInvisibleParamButton>(0).GetUserControl().IsLoop());
    // Read-only: the skin cannot push the button.
    EXPECT_EQ(AppEngine::GetParam(Model().GetExposedObjects(), "c.pushed", false), nullptr);
    EXPECT_TRUE(Exists("c.pushed"));

    Show();
    const Core::C2DPoint centre = Centre(0);
    // The clock moves on so that this click cannot be paired with an earlier one as a double
    // click. The parameter then steps from 0 to 1 within its range of 0 to 2.
    Inject::AdvanceClock(2000);
    Inject::Click(centre.x, centre.y);
    EXPECT_DOUBLE_EQ(Value("mode"), 1);
}

TEST_F(SkinControlElementsTest, ActionButtonsBindTheNamedActions)
{
    // The two sequences name each other, which gives the model two valid actions without any real
    // command. The test compares the bindings and runs neither. The first button has both action
    // attributes, and the expectation below is that action wins over action_id.
    ASSERT_TRUE(Load(
        "<MODEL><ACTION id='a' type='Sequence' action_ids='b'/><ACTION id='b' type='Sequence' action_ids='a'/></MODEL>"
        "<INVISIBLE_ACTION_BUTTON action='a' action_id='b' width='10' height='10'/>"
        "<INVISIBLE_ACTION_BUTTON right_click_action_id='b' width='10' height='10'/>"));
    auto* a = AppEngine::GetAction(Model().GetExposedObjects(), "a", false);
    auto* b = AppEngine::GetAction(Model().GetExposedObjects(), "b", false);
    auto& both = Widget<Widgets::CGUIInvisibleActionButton>(0);
    // A button with just a right-click action must leave its left binding empty, so the two
    // bindings are checked apart.
    auto& right = Widget<Widgets::CGUIInvisibleActionButton>(1);
    EXPECT_EQ(both.GetLeftBinding().GetAction(), a);
    EXPECT_EQ(both.GetRightBinding().GetAction(), nullptr);
    EXPECT_TRUE(both.IsEnabled());
    EXPECT_EQ(right.GetLeftBinding().GetAction(), nullptr);
    EXPECT_EQ(right.GetRightBinding().GetAction(), b);
}

// A parameter control with a right-click action gives it the right click, run at the release, and keeps
// the parameter's value; without one a knob or a button still resets to the default.
TEST_F(SkinControlElementsTest, ARightClickActionReplacesTheRightButtonReset)
{
    struct CCount : Core::ICommand
    {
        void Execute() override { ++runs; }
        int runs = 0;
    };
    // Every control is tried with and without an action. The toggle switch differs from the other
    // two: without an action its right click leaves the value alone, so resets is false in both of
    // its rows.
    const struct
    {
        const char* tag;
        bool bound;
        bool resets;
    } cases[] = {{"INVISIBLE_PARAM_KNOB", true, false},          {"INVISIBLE_PARAM_KNOB", false, true},
                 {"INVISIBLE_PARAM_BUTTON", true, false},        {"INVISIBLE_PARAM_BUTTON", false, true},
                 {"INVISIBLE_PARAM_TOGGLE_SWITCH", true, false}, {"INVISIBLE_PARAM_TOGGLE_SWITCH", false, false}};
    CCount count;
    Objects::CAction counting(&count, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << (c.bound ? " with" : " without") << " an action");
        // The order matters between passes: the old skin goes first, then its window, and then
        // comes a new factory for the next load.
        Unload();
        TearDownWindow();
        MakeResourcedFactory();
        // The named action is only bound; the test then binds one that counts its runs.
        ASSERT_TRUE(Load("<MODEL><PARAM id='gain' min='0' max='1' default='0.5'/>"
                         "<ACTION id='menu' type='Sequence' action_ids='other'/>"
                         "<ACTION id='other' type='Sequence' action_ids='menu'/></MODEL><" +
                         std::string(c.tag) + " param_id='gain' width='10' height='10'" +
                         (c.bound ? " right_click_action_id='menu'" : "") + "/>"));
        Show();
        // The knob keeps its right click in the mouse control, while the button and the toggle
        // switch keep it in the user control, so the type has to be found before the common checks
        // can run.
        Widgets::CRightClickAction* rightClick = nullptr;
        if (auto* knob = dynamic_cast<Widgets::CGUIInvisibleParamKnob*>(&Child(0)))
            rightClick = &knob->GetMouseControl().GetRightClick();
        else if (auto* button = dynamic_cast<Widgets::CGUIInvisibleParamButton*>(&Child(0)))
            rightClick = &button->GetUserControl().GetRightClick();
        else if (auto* toggle = dynamic_cast<Widgets::CGUIInvisibleParamToggleSwitch*>(&Child(0)))
            rightClick = &toggle->GetUserControl().GetRightClick();
        ASSERT_NE(rightClick, nullptr);
        EXPECT_EQ(rightClick->GetBinding().GetAction(),
                  c.bound ? AppEngine::GetAction(Model().GetExposedObjects(), "menu", false) : nullptr);
        // The sequence from the skin has done its part once the binding is checked. Putting the
        // counting action in its place makes a run visible as a number.
        if (c.bound)
            rightClick->GetBinding().Connect(&counting);
        auto* param = AppEngine::GetParam(Model().GetExposedObjects(), "gain", false);
        ASSERT_NE(param, nullptr);
        // A value other than the default of 0.5 is needed here, otherwise a reset and an untouched
        // parameter would look the same at the end.
        param->SetValue(0.25);
        count.runs = 0;
        const Core::C2DPoint centre = Centre(0);
        Inject::AdvanceClock(2000);
        Inject::MoveMouse(centre.x, centre.y);
        // Press and release are injected apart because the action must wait for the release. A
        // single click could not show at which of the two it ran.
        Inject::PressButton(Win::Detail::MouseButton::Right);
        EXPECT_EQ(count.runs, 0) << "not at the press";
        Inject::ReleaseButton(Win::Detail::MouseButton::Right);
        EXPECT_EQ(count.runs, c.bound ? 1 : 0);
        EXPECT_DOUBLE_EQ(param->GetValue(), c.resets ? 0.5 : 0.25);
    }
    // The last skin may still be bound to the local counting action, so it has to be unloaded
    // before that action leaves its scope.
    Unload();
}

TEST_F(SkinControlElementsTest, GroupBoxHoldsItsChildrenAndItsNineParts)
{
    const std::string corner = Png("box_top_left.png", 6, 6, 0.3, 0.3, 0.3);
    // No file called box.png is written. The name serves as the base from which the part names are
    // formed, so the corner is found as box_top_left.png and becomes part 0, 6 pixels wide.
    ASSERT_TRUE(Load(std::string(kGain) + "<IMAGE_GROUP_BOX image='" + m_folder + "box.png' width='60' height='40'>" +
                     "<INVISIBLE_PARAM_KNOB param_id='gain' width='10' height='10'/></IMAGE_GROUP_BOX>"));
    auto& box = Widget<Widgets::CGUIImageGroupBox>(0);
    EXPECT_EQ(box.GetBoxGraphics().GetPartSize(0).width, 6);
    // The iterator is made for the caller, who has to delete it, hence the unique_ptr. It must be
    // moved to the first child before its end or its value is asked for.
    std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget*>> children(box.CreateChildrenIterator());
    children->GoToFirst();
    ASSERT_FALSE(children->IsEnd());
    EXPECT_NE(dynamic_cast<Widgets::CGUIInvisibleParamKnob*>(children->GetValue()), nullptr);
}

} // namespace

namespace {

// A strip of frames that each show a bar at their own angle, so the knob's frame is visible.
std::string KnobStrip(const std::string& path, int size, int frames)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size * frames);
    cairo_t* cr = cairo_create(surface);
    for (int frame = 0; frame < frames; ++frame) {
        const double cx = size / 2.0, cy = size / 2.0 + frame * size;
        // A radius one pixel short of the half size keeps the disc's edge inside its own frame.
        // Its colour comes out near 64, 77, 102 in bytes, the values the rendering test searches
        // for.
        cairo_arc(cr, cx, cy, size / 2.0 - 1, 0, 6.2832);
        cairo_set_source_rgb(cr, 0.25, 0.3, 0.4);
        cairo_fill(cr);
        // The pointer sweeps 4.712 radians, three quarters of a turn, over the frames. With nine
        // frames, frame 4 gets -3.927 + 2.356 = -1.571, which points straight up because y grows
        // downwards.
        const double angle = -3.927 + 4.712 * frame / (frames - 1);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + std::cos(angle) * size * 0.4, cy + std::sin(angle) * size * 0.4);
        cairo_set_source_rgb(cr, 1, 0.8, 0.2);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return path;
}

TEST_F(SkinControlElementsTest, AnImageButtonTakesTheMouseWhereItsMouseMaskIsOpaque)
{
    // Dark but opaque on the left, transparent on the right; the mouse mask file is white where it takes the mouse.
    constexpr double kDark[4] = {0.1, 0.1, 0.35, 1}, kClear[4] = {0, 0, 0, 0}, kWhite[4] = {1, 1, 1, 1};
    const std::string plain = Png("plain.png", 40, 20, kDark[0], kDark[1], kDark[2]);
    // The mask's left half is opaque white and its right half transparent. It is found by its name
    // beside plain.png, and no attribute in the cases mentions it.
    HalvesPng("plain_mouse_mask.png", 40, 20, kWhite, kClear);
    const std::string cut = HalvesPng("cut.png", 40, 20, kDark, kClear);
    const struct
    {
        std::string attributes;
        bool left, right, transparent;
    } cases[] = {
        {"image='" + cut + "' opaque_mouse_mask='true'", true, true, true},
        {"image='" + plain + "' ignore_mouse_mask_file='true'", true, true, false},
        // The mouse mask file found beside the image.
        {"image='" + plain + "'", true, false, false},
        // An image with transparency is its own mouse mask, through its alpha.
        {"image='" + cut + "'", true, false, true},
        // Without a mask file beside it, an image is not its own mask.
        {"image='" + plain + "' ignore_mask_file='false'", true, false, false},
    };
    // Remembers whether an earlier case has shown a window. The exchange below returns false on
    // the first pass and true afterwards, so the teardown is skipped while there is no window yet.
    bool shown = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        // Each skin is loaded before its host is shown, as a skin is.
        if (std::exchange(shown, true))
            TearDownWindow();
        Reload(1.0);
        ASSERT_TRUE(Load("<MODEL><ACTION id='go' type='Sequence' action_ids='go'/></MODEL>"
                         "<IMAGE_ACTION_BUTTON action_id='go' " +
                         c.attributes + "/>"));
        Show();
        auto& button = Widget<Widgets::CGUIImageActionButton>(0);
        ASSERT_EQ(GUI::SizeOfLight(button), Core::C2DSize(40, 20));
        EXPECT_EQ(button.GetImageGraphics().IsTransparent(), c.transparent);
        // The button is 40 pixels wide, so 10 pixels to either side of its centre hits the middle
        // of the left half and of the right half.
        const Core::C2DPoint centre = Centre(0);
        for (const auto& [dx, hit] : {std::pair{-10, c.left}, std::pair{10, c.right}}) {
            // Without this step the second press could count as the second half of a double click
            // and not as a press of its own.
            Inject::AdvanceClock(2000);
            Inject::MoveMouse(centre.x + dx, centre.y);
            Inject::PressButton();
            EXPECT_EQ(button.GetState().IsPushed(), hit) << dx;
            // Released away from the button, so that its action does not run.
            Inject::MoveMouse(kLeft + 110, kTop + 70);
            Inject::ReleaseButton();
            EXPECT_FALSE(button.GetState().IsPushed()) << dx;
        }
    }
}

TEST_F(SkinControlElementsTest, SmallSkinRendersAtBothScales)
{
    // Nine frames at a size of 32 give a strip of 32 by 288 pixels, which matches images_count='9'
    // in the skin below.
    KnobStrip(m_folder + "knob.png", 32, 9);
    Png("button.png", 40, 40, 0.2, 0.6, 0.3);
    Png("go.png", 48, 20, 0.7, 0.3, 0.2);
    Png("go_hover.png", 48, 20, 0.9, 0.5, 0.3);
    Png("track.png", 60, 6, 0.35, 0.35, 0.4);
    Png("track_selected.png", 60, 6, 0.95, 0.7, 0.2);
    Png("thumb.png", 8, 16, 0.9, 0.9, 0.92);
    // The nine parts of the frame are small flat tiles: darker corners, slightly lighter edges and
    // a light centre. Their greys stay clear of the knob's face colour in at least one channel, so
    // the pixel count at the end is not fed by them.
    for (const auto& [part, shade] : std::vector<std::pair<const char*, double>>{{"top_left", 0.3},
                                                                                 {"top", 0.4},
                                                                                 {"top_right", 0.3},
                                                                                 {"left", 0.4},
                                                                                 {"center", 0.85},
                                                                                 {"right", 0.4},
                                                                                 {"bottom_left", 0.3},
                                                                                 {"bottom", 0.4},
                                                                                 {"bottom_right", 0.3}})
        Png((std::string("frame_") + part + ".png").c_str(), 4, 4, shade, shade, shade + 0.05);
    // The skin nests a group box and a column in a row, so one load covers layout, inherited text
    // settings, a knob, a text, two buttons and a slider together. The hover and selected images
    // are not named and must be found by suffix.
    const std::string skin =
        std::string("<MODEL><PARAM id='gain' min='0' max='10' default='7.5'/><PARAM id='on' type='boolean'/>"
                    "<ACTION id='go' type='Sequence' action_ids='go'/></MODEL>"
                    "<ROW spacing='6' margin='6' text_color='#202020' font_size='11'>"
                    "<IMAGE_GROUP_BOX image='") +
        m_folder + "frame.png' margin='6'><COLUMN spacing='4'>" +
        "<IMAGE_PARAM_KNOB param_id='gain' images_count='9' image='" + m_folder + "knob.png'/>" +
        "<PARAM_TEXT param_id='gain' width='40' value_format='.1'/></COLUMN></IMAGE_GROUP_BOX>" +
        "<COLUMN spacing='4'><IMAGE_PARAM_BUTTON param_id='on' images_count='2' image='" + m_folder +
        "button.png'/><IMAGE_ACTION_BUTTON action_id='go' image='" + m_folder + "go.png'/>" +
        "<IMAGE_PARAM_SLIDER param_id='gain' orientation='horizontal' image='" + m_folder + "track.png' thumb_image='" +
        m_folder + "thumb.png'/></COLUMN></ROW>";
    for (const double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        Reload(scale);
        // The root gets its scaled size before the skin is loaded: 160 by 90 at scale 1, and 240
        // by 135 at 1.5. The window and the host below use the same sums, so nothing is cut off.
        root.SetSize(Core::C2DSize(static_cast<int>(160 * scale), static_cast<int>(90 * scale)));
        ASSERT_TRUE(Load(skin));
        Win::HWND top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, kLeft, kTop,
                                                 static_cast<int>(160 * scale), static_cast<int>(90 * scale));
        ASSERT_TRUE(host.CreateIn(top));
        host.SetPosition(Core::C2DPoint(0, 0));
        host.SetSize(Core::C2DSize(static_cast<int>(160 * scale), static_cast<int>(90 * scale)));
        Inject::Pump();
        const std::string path =
            ShellTest::SavePicture({top}, "skin-controls-" + std::to_string(static_cast<int>(scale * 100)) + ".png");
        std::printf("picture: %s\n", path.c_str());
        // The knob's face colour is on screen, inside the group box's light centre.
        cairo_surface_t* picture = ShellTest::Picture(top);
        ASSERT_NE(picture, nullptr);
        int faces = 0;
        for (int y = 0; y < cairo_image_surface_get_height(picture); ++y)
            for (int x = 0; x < cairo_image_surface_get_width(picture); ++x) {
                // Red is read without a mask, so a pixel matches only if its top byte is zero. The
                // tolerance of less than 3 per channel absorbs the rounding of the face colour,
                // for example 0.3 * 255 = 76.5 against 77.
                const std::uint32_t pixel = ShellTest::Pixel(picture, x, y);
                faces += std::abs(static_cast<int>(pixel >> 16) - 64) < 3 &&
                                 std::abs(static_cast<int>(pixel >> 8 & 0xFF) - 77) < 3 &&
                                 std::abs(static_cast<int>(pixel & 0xFF) - 102) < 3
                             ? 1
                             : 0;
            }
        // At scale 1 the disc has a radius of 15 and covers about 700 pixels, less those under the
        // pointer. The limit of 100 therefore leaves room for smoothing and still fails if the
        // knob is not drawn.
        EXPECT_GT(faces, 100);
        // The host is a child of the top window and is destroyed first. The pump then clears the
        // remaining messages before the next scale makes new windows.
        host.Destroy();
        Win::DestroyWindow(top);
        Inject::Pump();
    }
}

} // namespace

namespace {

TEST_F(SkinControlElementsTest, NativeEditBoxAndButtonTakeTheirAttributes)
{
    ASSERT_TRUE(Load("<MODEL><STRING id='s' default='abc'/><ACTION id='a' type='Sequence' action_ids='a'/>"
                     "<PARAM id='g' min='0' max='10' default='2.5'/></MODEL>"
                     "<USE ids='b.font_size'/>"
                     "<TEXT_EDIT_BOX string_id='s' change_on_type='true' background_color='#202020' width='80'/>"
                     "<TEXT_EDIT_BOX string_id='s'/><PARAM_TEXT_EDIT_BOX param_id='g'/>"
                     "<SYSTEM_ACTION_BUTTON id='b' action='a' default_button='true' font_size='14'/>"
                     "<SYSTEM_ACTION_BUTTON action_id='a'/>"));
    // Native controls are collected from the skin's own widget list and not from the root's
    // children. The list is walked in order, so index 0 is the element with attributes and index 1
    // the plain one that shows the defaults.
    std::vector<Widgets::CGUISysStringEditBox*> boxes;
    std::vector<Widgets::CGUISysActionButton*> buttons;
    Widgets::CGUISysParamTextEditBox* paramBox = nullptr;
    for (GUI::IWidget* native : widget.skinUI.widgets) {
        if (auto* box = dynamic_cast<Widgets::CGUISysStringEditBox*>(native))
            boxes.push_back(box);
        if (auto* box = dynamic_cast<Widgets::CGUISysParamTextEditBox*>(native))
            paramBox = box;
        if (auto* button = dynamic_cast<Widgets::CGUISysActionButton*>(native))
            buttons.push_back(button);
    }
    // The counts are asserted because the lines below index into both vectors and would read past
    // the end if an element had not been built.
    ASSERT_EQ(boxes.size(), 2u);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_STREQ(boxes[0]->GetControl().GetValue(), "abc");
    EXPECT_TRUE(boxes[0]->GetChangeOnType());
    // Committed when editing ends unless the skin asks otherwise.
    EXPECT_FALSE(boxes[1]->GetChangeOnType());
    // This button was declared with action and the other with action_id; the short name must bind
    // the same way.
    EXPECT_EQ(buttons[0]->GetControl().GetAction(), AppEngine::GetAction(Model().GetExposedObjects(), "a", false));
    // Outside a window the button only looks like the default one.
    EXPECT_TRUE(buttons[0]->IsDefault());
    EXPECT_FALSE(buttons[1]->IsDefault());
    EXPECT_DOUBLE_EQ(Value("b.font_size"), 14);

    // The parameter's box shows its text and writes what is typed.
    ASSERT_NE(paramBox, nullptr);
    EXPECT_STREQ(paramBox->GetControl().GetValue(), "2.5");
    // The box is set to a text, and the number is then read back from the model, so the check
    // covers the whole way through the parsing to the parameter.
    paramBox->GetControl().SetValue("7");
    EXPECT_DOUBLE_EQ(Value("g"), 7);
}

} // namespace

namespace {

TEST_F(SkinControlElementsTest, ParamTextControlColoursFollowTheStateBefore)
{
    namespace State = Widgets::PushableWidget;
    ASSERT_TRUE(
        Load(std::string(kGain) +
             "<COLUMN text_color='#101010'>"
             "<PARAM_TEXT_CONTROL param_id='gain' text_color_hover='#00ff00'/>"
             "<PARAM_TEXT_CONTROL param_id='gain' text_color_hover='#00ff00' text_color_focus='#0000ff'"
             " text_color_disabled='#808080'/></COLUMN>"
             "<SYSTEM_PARAM_CHECKBOX param_id='gain' button_style='1'/><SYSTEM_PARAM_CHECKBOX param_id='gain'/>"));
    const Core::CColor normal(0x10, 0x10, 0x10), green(0, 255, 0), blue(0, 0, 255), grey(0x80, 0x80, 0x80);
    // The first control sets just a hover colour, and focused and pushed take it over. The second
    // also sets a focus colour, and pushed then takes that one and not the hover colour. Disabled
    // falls back to the normal colour inherited from the column unless it has its own.
    const struct
    {
        size_t index;
        std::vector<Core::CColor> colours; // disabled, normal, focused, mouse over, pushed
    } cases[] = {{0, {normal, normal, green, green, green}}, {1, {grey, normal, blue, green, blue}}};
    for (const auto& c : cases) {
        // Layout cells hold no widgets: the texts are the root's children.
        auto* text = dynamic_cast<Widgets::CGUIParamTextControl*>(&Child(c.index));
        ASSERT_NE(text, nullptr);
        EXPECT_NE(text->GetBinding().GetParam(), nullptr);
        // The state's number is also the index into the expected colours, so the table must keep
        // the order of the states from disabled to pushed.
        for (int state = State::kDisabled; state <= State::kPushed; ++state)
            EXPECT_EQ(text->GetTextGraphics().GetStateTextColor(static_cast<State::EStateValue>(state)),
                      c.colours[static_cast<size_t>(state)])
                << c.index << " " << state;
    }
    // The check boxes are native and come from the widget list in skin order: the first has
    // button_style='1' and looks like a push button, the second keeps the usual look.
    std::vector<bool> pushLike;
    for (GUI::IWidget* native : widget.skinUI.widgets)
        if (auto* box = dynamic_cast<Widgets::CGUISysParamCheckBox*>(native))
            pushLike.push_back(box->IsPushLike());
    EXPECT_EQ(pushLike, (std::vector<bool>{true, false}));
}

} // namespace

namespace {

TEST_F(SkinControlElementsTest, SlidersAndLinearMetersTakeTheirCourseImages)
{
    const std::string track = Png("track.png", 100, 8, 0.3, 0.3, 0.3);
    Png("track_selected.png", 100, 8, 0.9, 0.6, 0.2);
    const std::string thumb = Png("thumb.png", 10, 20, 0.9, 0.9, 0.9);
    // Both elements use the same track file. The slider also has a thumb and a positions count,
    // while the meter has neither and only shows the parameter.
    ASSERT_TRUE(Load(std::string(kGain) + "<USE ids='s.pushed;m.value'/>" +
                     "<IMAGE_PARAM_SLIDER id='s' param_id='gain' orientation='horizontal' positions_count='5' image='" +
                     track + "' thumb_image='" + thumb + "'/>" +
                     "<IMAGE_PARAM_LINEAR_METER id='m' param_id='gain' image='" + track +
                     "' orientation='horizontal'/>"));
    auto& slider = Widget<Widgets::CSkinLinearParamSlider>(0);
    // The selected track was found by its suffix.
    EXPECT_EQ(slider.GetSliderGraphics().GetTrack().GetSelectedImages().GetImageSize(1).width, 100);
    // The sizes are lower bounds because the thumb is 20 pixels high against the track's 8 and may
    // make the slider larger than its track.
    EXPECT_GE(GUI::SizeOfLight(slider).width, 100);
    EXPECT_GE(GUI::SizeOfLight(slider).height, 8);
    EXPECT_DOUBLE_EQ(Value("s.pushed"), 0);
    // The write goes to the parameter and is read back through the meter's published value, so the
    // meter has to follow a change made elsewhere.
    AppEngine::GetParam(Model().GetExposedObjects(), "gain", false)->SetValue(0.25);
    EXPECT_DOUBLE_EQ(Value("m.value"), 0.25);
    // A meter's value is read-only.
    EXPECT_EQ(AppEngine::GetParam(Model().GetExposedObjects(), "m.value", false), nullptr);

    // The slider's course draws its positions count: the track stops at the nearest of five positions.
    Widgets::CMultiBitmapLinearDrawer& course = slider.GetSliderGraphics().GetTrack();
    EXPECT_EQ(course.GetPositionsCount(), 5);
    // Five positions lie at 0, 0.25, 0.5, 0.75 and 1, so 0.3 is reported as 0.25. The exact ratio
    // is kept behind it: once a count of -1 makes the course continuous, 0.3 comes back.
    course.SetRatio(0.3f);
    EXPECT_FLOAT_EQ(course.GetRatio(), 0.25f);
    course.SetPositionsCount(-1);
    EXPECT_FLOAT_EQ(course.GetRatio(), 0.3f);
}

} // namespace

namespace {

TEST_F(SkinControlElementsTest, MenuButtonListsThePositionsOfItsParameter)
{
    ASSERT_TRUE(Load("<MODEL><PARAM id='mode' min='0' max='3' type='integer'/></MODEL><USE ids='b.pushed'/>"
                     "<INVISIBLE_PARAM_MENU_BUTTON id='b' param_id='mode' width='30' height='12'/>"));
    auto& button = Widget<Widgets::CGUIInvisibleParamDropDownList>(0);
    ASSERT_NE(button.GetBinding().GetParam(), nullptr);
    GUI::CMenu menu;
    // An integer range from 0 to 3 has four positions, both ends included. The menu is filled
    // directly, without a click, so no popup has to be opened or closed.
    EXPECT_EQ(button.GetMenuAction().FillMenu(menu), 4);
    EXPECT_EQ(menu.GetItemCount(), 4);
    EXPECT_DOUBLE_EQ(Value("b.pushed"), 0);
    EXPECT_EQ(GUI::SizeOfLight(button).width, 30);
}

} // namespace

namespace {

// The controls that edit like a knob, as skins declare them, with the opener of their fine-edit dialog.
struct CKnobFamilyCase
{
    const char* name;
    std::string element;
    std::function<Widgets::CParamFineEditOpener&(GUI::ILightWidget&)> opener;
};

template <class W>
std::function<Widgets::CParamFineEditOpener&(GUI::ILightWidget&)> OpenerOf()
{
    // The return type is spelled out because a lambda would otherwise deduce a value and try to
    // copy the opener. The cast is to a reference, so a widget of another class throws
    // std::bad_cast and does not yield null.
    return [](GUI::ILightWidget& widget) -> Widgets::CParamFineEditOpener& {
        return dynamic_cast<W&>(widget).GetFineEditOpener();
    };
}

// Runs the family of knob-like controls on the injected clock, where time passes by request. Tests
// load a case, call ShowAt, use the control, and finish with Hide before they unload the skin.
class KnobFamilyTest : public SkinControlElementsTest
{
protected:
    // Clicks far apart in time are no double click.
    KnobFamilyTest() { Inject::UseInjectedClock(5000000); }
    ~KnobFamilyTest() override { Inject::RestoreClock(); }
    std::vector<CKnobFamilyCase> Cases()
    {
        // The pictures are written anew on each call into the test's own folder, so they exist
        // before the elements that name them are loaded. The invisible slider in the list shares
        // its widget class, and so its opener type, with the invisible knob.
        const std::string knob = Png("knob.png", 30, 60, 0.2, 0.3, 0.8);
        const std::string track = Png("track.png", 80, 8, 0.35, 0.35, 0.4);
        const std::string thumb = Png("thumb.png", 8, 16, 0.9, 0.9, 0.92);
        return {
            {"image knob", "<IMAGE_PARAM_KNOB param_id='gain' image='" + knob + "'",
             OpenerOf<Widgets::CGUIImageParamKnob>()},
            {"parameter text", "<PARAM_TEXT_CONTROL param_id='gain' width='50' height='20'",
             OpenerOf<Widgets::CGUIParamTextControl>()},
            {"image slider",
             "<IMAGE_PARAM_SLIDER param_id='gain' orientation='horizontal' image='" + track + "' thumb_image='" +
                 thumb + "'",
             OpenerOf<Widgets::CSkinLinearParamSlider>()},
            {"invisible knob", "<INVISIBLE_PARAM_KNOB param_id='gain' width='30' height='30'",
             OpenerOf<Widgets::CGUIInvisibleParamKnob>()},
            {"invisible slider",
             "<INVISIBLE_PARAM_SLIDER param_id='gain' width='80' height='20' orientation='horizontal'",
             OpenerOf<Widgets::CGUIInvisibleParamKnob>()},
        };
    }
    // The skin's host in a window of its own at (kLeft, kTop).
    Win::HWND ShowAt(double scale)
    {
        const int width = static_cast<int>(160 * scale), height = static_cast<int>(90 * scale);
        Win::HWND top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, kLeft, kTop, width, height);
        // The function returns the window, which rules out an ASSERT here. The host is created
        // before it is placed, and the pump lets the new windows handle their messages before any
        // input arrives.
        EXPECT_TRUE(host.CreateIn(top));
        host.SetPosition(Core::C2DPoint(0, 0));
        host.SetSize(Core::C2DSize(width, height));
        Inject::Pump();
        return top;
    }
    void Hide(Win::HWND top)
    {
        // The host goes before the window that contains it.
        host.Destroy();
        Win::DestroyWindow(top);
        Inject::Pump();
    }
    void DoubleClick(const Core::C2DPoint& point)
    {
        // The jump separates this gesture from an earlier click. No time is added between the two
        // presses that follow, so they fall within the double-click time.
        Inject::AdvanceClock(2000);
        Inject::MoveMouse(point.x, point.y);
        Inject::PressButton();
        Inject::ReleaseButton();
        Inject::PressButton();
        Inject::ReleaseButton();
        Inject::Pump();
    }
    static bool IsOpen(const Widgets::CParamFineEditOpener& opener)
    {
        // The dialog object can exist without a window, so a pointer alone does not mean open: its
        // window must have been created as well.
        return opener.GetDialog() != nullptr && opener.GetDialog()->IsCreated();
    }
};

TEST_F(KnobFamilyTest, ADoubleClickAndTheEKeyOpenTheFineEditDialogUnlessTheSkinTurnsItOff)
{
    for (const CKnobFamilyCase& c : Cases()) {
        for (const bool enabled : {true, false}) {
            for (const double scale : {1.0, 1.5}) {
                SCOPED_TRACE(std::string(c.name) + (enabled ? "" : " off") + " at " + std::to_string(scale));
                // The switched-off dialog is tried at scale 1 alone. That leaves three runs for
                // each control: on at both scales, and off at one.
                if (!enabled && scale != 1.0)
                    continue;
                // 150 %: the skin's scale and the display's.
                GuiTest::CDpiScope dpi(Win::DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2,
                                       static_cast<Win::UINT>(96 * scale));
                // The display scale above is set before the skin is built and the window is made,
                // and it stays in force until the end of this pass. At 1.5 it is 144 dots per
                // inch.
                Reload(scale);
                ASSERT_TRUE(
                    Load(std::string(kGain) + c.element + (enabled ? "" : " fine_edit_dialog_enabled='false'") + "/>"));
                const Win::HWND top = ShowAt(scale);
                // The reference points into the loaded widget and is good until the unload at the
                // end of the pass.
                Widgets::CParamFineEditOpener& opener = c.opener(Child(0));
                // The double click at 100 %, where the screen's pixels are the skin's.
                if (scale == 1.0) {
                    DoubleClick(Centre(0));
                    EXPECT_EQ(IsOpen(opener), enabled);
                    // Focus back on the window closes the dialog.
                    Win::SetFocus(top);
                    Inject::Pump();
                    EXPECT_FALSE(IsOpen(opener));
                }
                // The key goes to the focused control, and the focus was moved to the window just
                // before, so it has to be given back to the control first.
                Child(0).SetFocus(true);
                Inject::TypeText("e");
                Inject::Pump();
                EXPECT_EQ(IsOpen(opener), enabled);
                if (IsOpen(opener)) {
                    // The picture is taken while the dialog is still open, as Return closes it
                    // below. Both windows are passed so that the dialog is seen in its place over
                    // the control.
                    const std::string path =
                        ShellTest::SavePicture({top, opener.GetDialog()->GetWindowHandle()},
                                               std::string("fine-edit-") + c.name + "-" +
                                                   std::to_string(static_cast<int>(scale * 100)) + ".png");
                    std::printf("picture: %s\n", path.c_str());
                    // Return writes the typed value.
                    Inject::TypeText("0.75");
                    Inject::TypeKey(Win::VK_RETURN);
                    Inject::Pump();
                    EXPECT_DOUBLE_EQ(AppEngine::GetParam(Model().GetExposedObjects(), "gain", false)->GetValue(), 0.75);
                    EXPECT_FALSE(IsOpen(opener));
                }
                Hide(top);
                Unload();
            }
        }
    }
}

// The fine-edit window reads every text the editor prints of a value: the knob's own "4500.0 ms", a settings
// table's prefixed "4.50k ms", a unit with another prefix; what no place prints leaves the value.
TEST_F(KnobFamilyTest, TheFineEditWindowReadsTheTextsTheTablesPrint)
{
    // A k multiplies by 1000 with or without the unit after it, and 4.5 s is converted to the
    // parameter's ms as 4500. The last two rows carry a unit that does not fit and must leave the
    // 300 set before typing.
    const struct
    {
        const char* text;
        double value;
    } typed[] = {{"4500.0 ms", 4500}, {"4.50k ms", 4500}, {"4.5k", 4500},   {"4.5 s", 4500},
                 {"250 ms", 250},     {"4.5 ms", 4.5},    {"4.5k Hz", 300}, {"1 apples", 300}};
    ASSERT_TRUE(Load("<MODEL><PARAM id='time' min='0' max='5000' default='300' unit='ms'/></MODEL>"
                     "<INVISIBLE_PARAM_KNOB param_id='time' width='30' height='30'/>"));
    const Win::HWND top = ShowAt(1.0);
    Widgets::CParamFineEditOpener& opener = OpenerOf<Widgets::CGUIInvisibleParamKnob>()(Child(0));
    Objects::TICaptureParam* time = AppEngine::GetParam(Model().GetExposedObjects(), "time", false);
    ASSERT_NE(time, nullptr);
    for (const auto& t : typed) {
        SCOPED_TRACE(t.text);
        // The start value is restored for each text. Without it a refused text would show the
        // result of the row before, and three 4500 rows in a row could pass without a write.
        time->SetValue(300);
        Child(0).SetFocus(true);
        Inject::TypeText("e");
        Inject::Pump();
        ASSERT_TRUE(IsOpen(opener));
        Inject::TypeText(t.text);
        // An accepted text is written and closes the window; the focus change after the check
        // deals with the window that stays open, so the next row opens a new one.
        Inject::TypeKey(Win::VK_RETURN);
        Inject::Pump();
        EXPECT_DOUBLE_EQ(time->GetValue(), t.value);
        // A refused text keeps the window open: focus on the window closes it.
        Win::SetFocus(top);
        Inject::Pump();
    }
    Hide(top);
    Unload();
}

// Counts the writes of the parameter that change its value.
struct CWriteCounter : Core::INotify
{
    void Notify() override { ++writes; }
    int writes = 0;
};

TEST_F(KnobFamilyTest, EachSliderHasOneResetKeyAndAResetClickIsOneWrite)
{
    const std::string track = Png("track.png", 80, 8, 0.35, 0.35, 0.4);
    const std::string thumb = Png("thumb.png", 8, 16, 0.9, 0.9, 0.92);
    const std::string sliders[] = {
        "<IMAGE_PARAM_SLIDER param_id='gain' orientation='horizontal' image='" + track + "' thumb_image='" + thumb +
            "'",
        "<INVISIBLE_PARAM_SLIDER param_id='gain' width='80' height='20' orientation='horizontal'"};
    // The first row has no attribute and shows the default, where Alt resets and Ctrl does not.
    // The second swaps them, which proves that naming a key replaces the default and does not add
    // to it.
    struct
    {
        const char* attribute;
        Win::UINT resetKey;
        Win::UINT otherKey;
    } const keys[] = {{"", Win::VK_MENU, Win::VK_CONTROL},
                      {" reset_modifier_key='ctrl'", Win::VK_CONTROL, Win::VK_MENU}};
    for (const std::string& slider : sliders) {
        for (const auto& key : keys) {
            SCOPED_TRACE(slider.substr(0, 24) + key.attribute);
            // The scale does not change between the passes, so the skin is unloaded and the
            // factory made again without the scaling step of Reload.
            Unload();
            MakeResourcedFactory();
            ASSERT_TRUE(Load(std::string(kGain) + slider + key.attribute + "/>"));
            const Win::HWND top = ShowAt(1.0);
            auto* gain = AppEngine::GetParam(Model().GetExposedObjects(), "gain", false);
            ASSERT_NE(gain, nullptr);
            CWriteCounter counter;
            gain->GetValueChangedEvent().AddListener(counter);
            const Core::C2DPoint position = GUI::PositionOfLight(Child(0));
            const Core::C2DSize size = GUI::SizeOfLight(Child(0));
            // Near the left end of the track, away from the thumb at the default.
            const Core::C2DPoint left(kLeft + position.x + 8, kTop + position.y + size.height / 2);
            // The modifier is held around the whole click, from before the press until after the
            // release. The counter starts at zero here, so the write that prepares the value is
            // not counted.
            const auto clickWith = [&](Win::UINT modifier) {
                counter.writes = 0;
                Inject::AdvanceClock(2000);
                Inject::MoveMouse(left.x, left.y);
                Inject::PressKey(modifier);
                Inject::PressButton();
                Inject::ReleaseButton();
                Inject::ReleaseKey(modifier);
                Inject::Pump();
            };
            // The reset key resets without a jump first.
            gain->SetValue(0.9);
            clickWith(key.resetKey);
            EXPECT_DOUBLE_EQ(gain->GetValue(), 0.5);
            // A jump to the clicked point followed by the reset would also end at 0.5, but with
            // two writes. The count tells the two apart.
            EXPECT_EQ(counter.writes, 1);
            // The other modifier is no reset: the press jumps to the point, and a drag would go on from there.
            clickWith(key.otherKey);
            // The point is 8 pixels into a slider about 80 pixels long, near a tenth of the range,
            // so a limit of 0.2 leaves room for the thumb's width.
            EXPECT_LT(gain->GetValue(), 0.2);
            EXPECT_EQ(counter.writes, 1);
            // The counter belongs to this pass while the parameter lives until the skin is
            // unloaded, so the listener is removed before the pass ends.
            gain->GetValueChangedEvent().RemoveListener(&counter);
            Hide(top);
        }
    }
}

} // namespace
