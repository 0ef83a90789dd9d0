// The OpenGL widgets without a display: a fake GL back end of the window layer stands for the driver
// (formats, contexts, samples offered) and a recording GL table for the GL calls.
#include "GlRecording.h"

#include "graphics/DrawFunctions.h"
#include "graphics/GLLightWidgetAdapter.h"
#include "graphics/GUI3DObjectViewer.h"
#include "graphics/GuiPainting.h"
#include "graphics/LightWidgets.h"
#include "graphics/OpenGLWidget.h"
#include "gui/GuiTestSupport.h"
#include "platform/win/OpenGL.h"
#include "platform/win/Paint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>

using namespace Tessik;
using namespace Tessik::GUI::OpenGL;

namespace {

// Formats: 1 is the plain one, 100 + n the one with n samples.
struct FakeDriver
{
    // Sample counts for which ChooseArb finds a format; when empty, no multisampled format exists.
    std::set<int> samplesOffered;
    // The format each window was given. An entry also blocks a second format for the same window.
    std::map<Win::HWND, int> formats;
    // Counts formats set and never goes down, so it still tells of a window that has been
    // destroyed since.
    int windowsWithFormat = 0;
    // Contexts alive now: creation adds one, deletion takes one away, and zero at the end means
    // none was left behind.
    int contexts = 0;
    // The number itself is cast to the handle, so it starts at 1: zero would be a null handle,
    // which stands for failure.
    std::uintptr_t nextContext = 1;
    Win::HGLRC current = nullptr;
    Win::HDC currentDC = nullptr;
    int swaps = 0;
    // The functions of the fake back end capture nothing, so the state they share lives in one
    // static object. Tests start afresh by assigning a new FakeDriver to it.
    static FakeDriver& Get()
    {
        static FakeDriver driver;
        return driver;
    }
};

// Walks the name and value pairs up to the zero name and offers a format if the wanted number of
// samples is available: asked for 4 with {2, 4} offered, it gives 104. Finding nothing is still a
// success, with a count of zero, so callers have to look at the count.
Win::BOOL ChooseArb(Win::HDC, const int* attributes, const float*, Win::UINT, int* formats, Win::UINT* count)
{
    *count = 0;
    for (const int* a = attributes; a[0]; a += 2)
        if (a[0] == Win::WGL_SAMPLES_ARB && FakeDriver::Get().samplesOffered.count(a[1])) {
            formats[0] = 100 + a[1];
            *count = 1;
        }
    return Win::TRUE;
}

// The table is static because SetGlBackEnd is given its address, which has to stay valid after
// this function returns.
const Win::Detail::GlBackEnd& FakeBackEnd()
{
    static const Win::Detail::GlBackEnd table = [] {
        Win::Detail::GlBackEnd gl;
        // Zero is the failure value of this call, given here when there is no device context.
        gl.choosePixelFormat = [](Win::HDC dc, const Win::PIXELFORMATDESCRIPTOR*) { return dc ? 1 : 0; };
        gl.setPixelFormat = [](Win::HDC dc, int format, const Win::PIXELFORMATDESCRIPTOR*) -> Win::BOOL {
            auto& driver = FakeDriver::Get();
            const Win::HWND window = Win::WindowFromDC(dc);
            // As on Windows, the pixel format of a window can be set only once. A widget that
            // wants another format therefore needs another window.
            if (!window || format < 1 || driver.formats.count(window))
                return Win::FALSE;
            driver.formats[window] = format;
            ++driver.windowsWithFormat;
            return Win::TRUE;
        };
        gl.createContext = [](Win::HDC dc) -> Win::HGLRC {
            auto& driver = FakeDriver::Get();
            // A context can be made only for a window that already has its format, so the order of
            // the two calls is checked as well.
            if (!driver.formats.count(Win::WindowFromDC(dc)))
                return nullptr;
            ++driver.contexts;
            return reinterpret_cast<Win::HGLRC>(driver.nextContext++);
        };
        gl.makeCurrent = [](Win::HDC dc, Win::HGLRC context) -> Win::BOOL {
            auto& driver = FakeDriver::Get();
            driver.current = context;
            // Releasing the context also clears the device context, whichever one was passed in.
            driver.currentDC = context ? dc : nullptr;
            return Win::TRUE;
        };
        gl.deleteContext = [](Win::HGLRC) -> Win::BOOL {
            --FakeDriver::Get().contexts;
            return Win::TRUE;
        };
        gl.currentContext = [] { return FakeDriver::Get().current; };
        gl.currentDC = [] { return FakeDriver::Get().currentDC; };
        gl.swapBuffers = [](Win::HDC) -> Win::BOOL {
            ++FakeDriver::Get().swaps;
            return Win::TRUE;
        };
        gl.getProcAddress = [](Win::LPCSTR name) -> Win::PROC {
            // Any other name gives null, as for an extension function the driver does not have.
            return std::string(name) == "wglChoosePixelFormatARB" ? reinterpret_cast<Win::PROC>(&ChooseArb) : nullptr;
        };
        return gl;
    }();
    return table;
}

class CParent : public GUI::CWidget
{
public:
    bool Create(GUI::IWidget* parent) override { return CreateChildWindow(parent, true, false, 0); }
    // Takes a bare window handle, since the top window of the fixture is not a widget.
    bool CreateIn(Win::HWND parent) { return CreateChildWindow(parent, true, false, 0); }
};

// Counts the hooks and whether each ran with a context current.
class CCountingWidget : public COpenGLWidgetBase
{
public:
    explicit CCountingWidget(bool multisampling) : COpenGLWidgetBase(multisampling) {}
    int created = 0, destroyed = 0, resized = 0, painted = 0, overlays = 0;
    // Turns false at the first hook that runs without the widget's own context and stays false, so
    // one check at the end covers the hooks before it.
    bool currentInHooks = true;

protected:
    void Check() { currentInHooks = currentInHooks && Win::wglGetCurrentContext() == GetRenderingContext(); }
    void OnGLContextCreated() override { ++created, Check(); }
    // Counted without looking at the current context.
    void OnGLContextDestroy() override { ++destroyed; }
    void ResizeGL() override { ++resized, Check(); }
    void PaintGL() override { ++painted, Check(); }
    void PaintOverlay(const Core::C2DRectangle&) override { ++overlays, Check(); }
};

class OpenGLWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Contexts, formats and counts of the test before are dropped ahead of the first window of
        // this one.
        FakeDriver::Get() = FakeDriver();
        Win::Detail::SetGlBackEnd(&FakeBackEnd());
        m_top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 300, 200);
        ASSERT_TRUE(m_parent.CreateIn(m_top));
    }
    void TearDown() override
    {
        // The windows go while the fake back end is still installed, so whatever they release on
        // the way reaches the fake.
        Win::DestroyWindow(m_top);
        Win::Detail::SetGlBackEnd(nullptr);
    }
    template <class W>
    bool CreateIn(W& widget)
    {
        // The size is set before creation; tests that work out a projection rely on this 200 by
        // 100.
        widget.SetSize(Core::C2DSize(200, 100));
        return widget.Create(&m_parent);
    }
    FakeDriver& Driver() { return FakeDriver::Get(); }

    // Google Test builds a new fixture for each test, so no recorded call carries over from one to
    // the next.
    GlTest::ScopedRecording m_recording;
    Win::HWND m_top = nullptr;
    CParent m_parent;
};

TEST_F(OpenGLWidgetTest, MultisamplingTakesASecondWindowWhenTheDriverOffersIt)
{
    struct Case
    {
        bool wanted;
        const char* extensions;
        std::set<int> offered;
        // What creation must lead to: windows that were given a format, runs of the destroy hook
        // before Create returns, and the format of the window kept. With two windows the first
        // one's context goes through the destroy hook, while the created hook runs once in all.
        int windows, destroyHooks, format;
    };
    const Case cases[] = {
        {true, "GL_ARB_multisample", {2, 4}, 2, 1, 104},
        {true, "GL_ARB_multisample", {2}, 2, 1, 102},
        {true, "GL_ARB_multisample", {}, 1, 0, 1},
        {false, "GL_ARB_multisample", {4}, 1, 0, 1},
        {true, "GL_EXT_other", {4}, 1, 0, 1},
        {true, nullptr, {4}, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wanted << " " << (c.extensions ? c.extensions : "null") << " "
                                        << c.offered.size());
        // The counts add up over windows, so each case needs a driver that starts at zero.
        Driver() = FakeDriver();
        Driver().samplesOffered = c.offered;
        m_recording->extensions = c.extensions;
        CCountingWidget widget(c.wanted);
        ASSERT_TRUE(CreateIn(widget));
        EXPECT_EQ(Driver().windowsWithFormat, c.windows);
        EXPECT_EQ(widget.destroyed, c.destroyHooks);
        EXPECT_EQ(widget.created, 1);
        EXPECT_EQ(widget.GetPixelFormatIndex(), c.format);
        EXPECT_EQ(Driver().formats[widget.GetWindowHandle()], c.format);
        // Where there were two windows, this also shows that the context of the first was deleted.
        EXPECT_EQ(Driver().contexts, 1);
        EXPECT_EQ(Win::wglGetCurrentContext(), nullptr) << "no context is left current";
        EXPECT_TRUE(widget.currentInHooks);
        EXPECT_STREQ(widget.GetGLVendor(), "Test vendor");
        EXPECT_STREQ(widget.GetGLRenderer(), "Test renderer");
        EXPECT_STREQ(widget.GetGLVersion(), "1.1 test");
        widget.Destroy();
        EXPECT_EQ(widget.destroyed, c.destroyHooks + 1);
        EXPECT_EQ(Driver().contexts, 0);
        EXPECT_EQ(widget.GetRenderingContext(), nullptr);
    }
}

TEST_F(OpenGLWidgetTest, ACreateAfterDestructionChoosesTheFormatAfresh)
{
    Driver().samplesOffered = {4};
    CCountingWidget widget(true);
    ASSERT_TRUE(CreateIn(widget));
    widget.Destroy();
    // The driver stops offering samples between the two creations. Format 1 afterwards shows that
    // 104 was not remembered from the first.
    Driver().samplesOffered = {};
    ASSERT_TRUE(widget.Create(&m_parent));
    EXPECT_EQ(widget.GetPixelFormatIndex(), 1);
    EXPECT_EQ(widget.created, 2);
}

TEST_F(OpenGLWidgetTest, PaintingSwapsOnlyWithAContextAndAlwaysValidates)
{
    for (bool withContext : {true, false}) {
        SCOPED_TRACE(withContext);
        Driver() = FakeDriver();
        // Without a back end no context can be made, which stands for a system lacking OpenGL.
        Win::Detail::SetGlBackEnd(withContext ? &FakeBackEnd() : nullptr);
        CCountingWidget widget(true);
        ASSERT_TRUE(CreateIn(widget)) << "the window is made also without OpenGL";
        EXPECT_EQ(widget.GetRenderingContext() != nullptr, withContext);
        EXPECT_EQ(widget.created, withContext ? 1 : 0);
        EXPECT_EQ(widget.resized, withContext ? 1 : 0) << "the first size arrives inside creation";
        Win::InvalidateRect(widget.GetWindowHandle(), nullptr, Win::FALSE);
        // UpdateWindow paints before it returns, so the counts can be checked straight away.
        Win::UpdateWindow(widget.GetWindowHandle());
        EXPECT_EQ(widget.painted, withContext ? 1 : 0);
        EXPECT_EQ(widget.overlays, withContext ? 1 : 0);
        EXPECT_EQ(Driver().swaps, withContext ? 1 : 0);
        Win::RECT update{};
        // An empty update region means the paint was validated. Without that Windows would keep
        // asking for the same paint, also when there is no context to draw with.
        EXPECT_FALSE(Win::GetUpdateRect(widget.GetWindowHandle(), &update, Win::FALSE));
        EXPECT_EQ(Win::wglGetCurrentContext(), nullptr);
        EXPECT_TRUE(widget.currentInHooks);
    }
}

TEST_F(OpenGLWidgetTest, MakeCurrentAndDoneCurrentBracketQueries)
{
    CCountingWidget widget(false);
    ASSERT_TRUE(CreateIn(widget));
    // Creation leaves no context current, so code outside the hooks has to make it current itself
    // and release it afterwards.
    ASSERT_TRUE(widget.MakeCurrent());
    EXPECT_EQ(Win::wglGetCurrentContext(), widget.GetRenderingContext());
    widget.DoneCurrent();
    EXPECT_EQ(Win::wglGetCurrentContext(), nullptr);
}

struct CNotifyCounter : Core::INotify
{
    int count = 0;
    void Notify() override { ++count; }
};

// The delta is given in whole notches, and shift is the one key that can be held.
struct FakeWheel : GUI::IMouseWheelEvent
{
    int delta = 0;
    bool shift = false;
    GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
    int GetWheelDelta() const override { return delta; }
    bool IsKeyDown(int key) const override { return key == GUI::kKeyShift && shift; }
};

TEST_F(OpenGLWidgetTest, TheWheelMovesTheSceneWithinItsDepthRange)
{
    struct Case
    {
        float z;
        int notches;
        bool shift;
        float expected;
    };
    // A notch moves the scene by 0.3, away from the viewer for a positive delta, and with shift by
    // a tenth of that. The result is held between -10 and 0: from -9.9 a notch would reach -10.2
    // and stops at -10.
    for (const Case& c : {Case{-2, 1, false, -2.3f}, Case{-2, 1, true, -2.03f}, Case{-2, -2, false, -1.4f},
                          Case{-10, 1, false, -10}, Case{-9.9f, 1, false, -10}, Case{0, -1, false, 0}}) {
        COpenGLWidget view;
        // The start depth is set before the listeners are added, so it does not count as a change.
        view.SetTranslationZ(c.z);
        CNotifyCounter changes, captures;
        view.GetTranslationZChangedEvent().AddListener(changes);
        view.GetCapture().GetEndCaptureEvent().AddListener(captures);
        FakeWheel wheel;
        wheel.delta = c.notches;
        wheel.shift = c.shift;
        view.GetMouseTarget()->OnMouseWheel(wheel);
        EXPECT_FLOAT_EQ(view.GetTranslationZ(), c.expected) << c.z << " " << c.notches;
        // At a limit the depth stays as it was and no change is announced, yet the capture still
        // ends once for the turn of the wheel.
        EXPECT_EQ(changes.count, c.expected != c.z ? 1 : 0) << c.z << " " << c.notches;
        EXPECT_EQ(captures.count, 1);
        // The counters are declared after the view and destroyed before it, so they have to be
        // taken off its events first.
        view.GetTranslationZChangedEvent().RemoveListener(&changes);
        view.GetCapture().GetEndCaptureEvent().RemoveListener(&captures);
    }
}

TEST_F(OpenGLWidgetTest, RotationsAreDegreesOutsideAndResetNotifiesEveryEvent)
{
    COpenGLWidget view;
    CNotifyCounter rotation;
    view.GetRotationXChangedEvent().AddListener(rotation);
    view.SetRotationX(90);
    // Near rather than equal, to allow for rounding on the way in and out.
    EXPECT_NEAR(view.GetRotationX(), 90.0f, 1e-4);
    view.SetRotationX(90);
    EXPECT_EQ(rotation.count, 1) << "the same degrees again";
    view.GetRotationXChangedEvent().RemoveListener(&rotation);

    view.SetDefaultTranslationZ(-2);
    view.SetDefaultRotationY(30);
    CNotifyCounter all;
    for (Core::IEventProvider* event :
         {&view.GetTranslationXChangedEvent(), &view.GetTranslationYChangedEvent(), &view.GetTranslationZChangedEvent(),
          &view.GetRotationXChangedEvent(), &view.GetRotationYChangedEvent(), &view.GetRotationZChangedEvent()})
        event->AddListener(all);
    // Two resets times six events make the 12 below. The second reset changes no value, so it
    // would announce nothing if it kept to the rule of the setter above.
    view.ResetView();
    view.ResetView();
    EXPECT_EQ(all.count, 12) << "also when the view already is the default";
    EXPECT_FLOAT_EQ(view.GetTranslationZ(), -2);
    EXPECT_NEAR(view.GetRotationX(), 0.0f, 1e-6);
    EXPECT_NEAR(view.GetRotationY(), 30.0f, 1e-4);
    for (Core::IEventProvider* event :
         {&view.GetTranslationXChangedEvent(), &view.GetTranslationYChangedEvent(), &view.GetTranslationZChangedEvent(),
          &view.GetRotationXChangedEvent(), &view.GetRotationYChangedEvent(), &view.GetRotationZChangedEvent()})
        event->RemoveListener(&all);
}

// Angles are in radians about x, y and z. With y at a quarter turn, x and z turn about the same
// axis and only their combination is fixed, so z is given as 0 and x takes the rest: 0.3 - 0.2 =
// 0.1 at the positive quarter turn, 1.0 + 0.5 = 1.5 at the negative one.
TEST(OpenGLRotation, ExtractRotationGivesAnglesThatComposeToTheSameMatrix)
{
    constexpr float kHalfPi = std::numbers::pi_v<float> / 2;
    struct Case
    {
        std::array<float, 3> angles, expected;
    };
    const Case cases[] = {
        {{0.3f, 0.2f, -0.4f}, {0.3f, 0.2f, -0.4f}},
        {{0.3f, kHalfPi, 0.2f}, {0.1f, kHalfPi, 0.0f}},
        {{1.0f, -kHalfPi, 0.5f}, {1.5f, -kHalfPi, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const auto matrix = ComposeRotation(c.angles[0], c.angles[1], c.angles[2]);
        const auto angles = ExtractRotation(matrix);
        const auto again = ComposeRotation(angles[0], angles[1], angles[2]);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(angles[i], c.expected[i], 1e-5) << c.angles[0] << " " << c.angles[1] << " " << i;
        // The angles may differ from those put in, but the matrix may not; this shows that folding
        // z into x loses nothing.
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_NEAR(again[i], matrix[i], 1e-5) << c.angles[0] << " " << c.angles[1] << " " << i;
    }
}

TEST_F(OpenGLWidgetTest, ThePerspectiveStaysFiniteForAWindowWithoutHeight)
{
    struct Case
    {
        int width, height;
        double aspect;
    };
    // A height of 0 is treated as 1, so the aspect is 200 / 1 and not a division by zero.
    for (const Case& c : {Case{200, 100, 2.0}, Case{200, 0, 200.0}}) {
        COpenGLWidget view;
        ASSERT_TRUE(CreateIn(view));
        Win::SetWindowPos(view.GetWindowHandle(), nullptr, 0, 0, c.width, c.height,
                          Win::SWP_NOMOVE | Win::SWP_NOZORDER);
        EXPECT_DOUBLE_EQ(m_recording->perspective[1], c.aspect) << c.height;
        EXPECT_DOUBLE_EQ(m_recording->perspective[0], 45.0);
        // The near plane passes through a float, and 0.1f widened to double is not 0.1; the
        // expected value has to take the same way.
        EXPECT_DOUBLE_EQ(m_recording->perspective[2], static_cast<double>(0.1f));
    }
}

TEST_F(OpenGLWidgetTest, TheViewerRepaintsWhenItsVisibleTreeAsksAndDrawsItInPaint)
{
    auto* root = new C3DCompositeObject;
    CGUI3DObjectViewer viewer(root);
    ASSERT_TRUE(CreateIn(viewer));
    // Uses up the paint still pending from creation, so that an update region found later can come
    // only from the added child.
    Win::UpdateWindow(viewer.GetWindowHandle());
    Win::RECT update{};
    ASSERT_FALSE(Win::GetUpdateRect(viewer.GetWindowHandle(), &update, Win::FALSE));
    root->AddChild(new DataModel::GUIWidgets::C3DGrid(nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(Win::GetUpdateRect(viewer.GetWindowHandle(), &update, Win::FALSE));
    m_recording->blocks.clear();
    Win::UpdateWindow(viewer.GetWindowHandle());
    // GL_LINES takes two vertices a line, so these 132 vertices are 66 lines.
    EXPECT_EQ(m_recording->Vertices(GL_LINES), 3 * 11 * 4) << "an axis-less grid has 11 lines a direction";
    root->SetVisible(false);
    m_recording->blocks.clear();
    Win::UpdateWindow(viewer.GetWindowHandle());
    EXPECT_EQ(m_recording->Vertices(GL_LINES), 0);
}

// A mouse with the left button held down and a control key that the test can switch.
struct FakeMouse : GUI::IMouseEvent
{
    Core::C2DPoint position;
    bool control = false;
    GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
    Core::C2DPoint& GetPosition(Core::C2DPoint& out) const override { return out = position; }
    bool IsKeyDown(int key) const override { return key == GUI::kKeyControl && control; }
    bool IsButtonDown(int button) const override { return button == GUI::kButtonLeft; }
    bool IsAnyButtonDown() const override { return true; }
};

// A drag from one point to another in the view; the projection is the one ResizeGL sets up.
struct Drag
{
    int fromX, fromY, toX, toY;
    // With control the drag pans the scene, without it the drag rotates.
    bool control;
};

// Fills the recording with the viewport and a perspective of 45 degrees. The height must not be
// zero, as the aspect divides by it.
void SetUpProjection(GlTest::Recording& recording, int width, int height)
{
    // The cotangent of half the view angle: 45 * pi / 360 is 22.5 degrees in radians, which gives
    // about 2.414.
    const double f = 1.0 / std::tan(45.0 * std::numbers::pi / 360.0);
    const double aspect = static_cast<double>(width) / height, zNear = 0.1, zFar = 100.0;
    recording.viewport = {0, 0, width, height};
    // Column by column, as OpenGL stores matrices: the -1 at index 11 is in the third column and
    // makes w the distance in front of the eye.
    recording.projection = {f / aspect,
                            0,
                            0,
                            0,
                            0,
                            f,
                            0,
                            0,
                            0,
                            0,
                            (zFar + zNear) / (zNear - zFar),
                            -1,
                            0,
                            0,
                            2 * zFar * zNear / (zNear - zFar),
                            0};
}

// Press, a single move and release, in that order: the press sets the point from which the move is
// measured. One move also means that a test can expect exactly one step of rotation.
void Perform(COpenGLWidget& view, const Drag& drag)
{
    FakeMouse mouse;
    mouse.control = drag.control;
    mouse.position = Core::C2DPoint(drag.fromX, drag.fromY);
    view.GetMouseTarget()->OnLeftButtonDown(mouse);
    mouse.position = Core::C2DPoint(drag.toX, drag.toY);
    EXPECT_TRUE(view.GetMouseTarget()->OnMouseDrag(mouse)) << "a drag in the view is never drag and drop";
    view.GetMouseTarget()->OnLeftButtonUp(mouse);
}

TEST_F(OpenGLWidgetTest, PanningKeepsThePointUnderTheCursorUnderIt)
{
    COpenGLWidget view;
    ASSERT_TRUE(CreateIn(view));
    SetUpProjection(*m_recording, 200, 100);
    view.SetTranslationZ(-2);
    Perform(view, {100, 50, 130, 35, true});
    // The scene's origin was under (100, 50): it is now under (130, 35), window y being flipped.
    const auto& r = *m_recording;
    GLdouble wx = 0, wy = 0, wz = 0;
    // With an identity model view, projecting the translation itself gives the window position of
    // the scene's origin.
    gluProject(view.GetTranslationX(), view.GetTranslationY(), view.GetTranslationZ(),
               std::array<GLdouble, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}.data(), r.projection.data(),
               r.viewport.data(), &wx, &wy, &wz);
    EXPECT_NEAR(wx, 130.0, 1e-3);
    // gluProject counts y from the bottom: 65 there is 35 from the top of a window 100 high.
    EXPECT_NEAR(100.0 - wy, 35.0, 1e-3);
    EXPECT_EQ(Win::wglGetCurrentContext(), nullptr);
}

TEST_F(OpenGLWidgetTest, DragsThatCannotRotateChangeNothing)
{
    struct Case
    {
        int width, height;
        Drag drag;
    };
    // A window one pixel high; a drag that ends where it started (parallel sphere vectors).
    for (const Case& c : {Case{200, 1, {10, 0, 60, 0, false}}, Case{200, 100, {40, 30, 40, 30, false}}}) {
        COpenGLWidget view;
        ASSERT_TRUE(CreateIn(view));
        Win::SetWindowPos(view.GetWindowHandle(), nullptr, 0, 0, c.width, c.height,
                          Win::SWP_NOMOVE | Win::SWP_NOZORDER);
        // Follows the resize, so that viewport and matrix match the size the window has during the
        // drag.
        SetUpProjection(*m_recording, c.width, c.height);
        CNotifyCounter changes;
        view.GetRotationXChangedEvent().AddListener(changes);
        // Watched as well, so that a drag which cannot rotate does not pan instead.
        view.GetTranslationXChangedEvent().AddListener(changes);
        // Drops the calls made during creation and resizing, leaving those of the drag to be
        // counted.
        m_recording->calls.clear();
        Perform(view, c.drag);
        EXPECT_EQ(changes.count, 0) << c.height;
        EXPECT_EQ(m_recording->Count("Rotatef"), 0) << c.height;
        view.GetRotationXChangedEvent().RemoveListener(&changes);
        view.GetTranslationXChangedEvent().RemoveListener(&changes);
    }
}

TEST_F(OpenGLWidgetTest, ARotatingDragReadsTheNewRotationBackFromTheModelView)
{
    COpenGLWidget view;
    ASSERT_TRUE(CreateIn(view));
    SetUpProjection(*m_recording, 200, 100);
    view.SetTranslationZ(-2);
    // What OpenGL would give back: a rotation of 0.25 about y.
    m_recording->modelView = ComposeRotation(0.0f, 0.25f, 0.0f);
    CNotifyCounter rotations;
    view.GetRotationYChangedEvent().AddListener(rotations);
    Perform(view, {100, 50, 140, 50, false});
    EXPECT_EQ(m_recording->Count("Rotatef"), 1);
    EXPECT_EQ(rotations.count, 1);
    EXPECT_NEAR(view.GetRotationY(), 0.25 * 180.0 / std::numbers::pi, 1e-3);
    EXPECT_EQ(Win::wglGetCurrentContext(), nullptr);
    view.GetRotationYChangedEvent().RemoveListener(&rotations);
}

// Covers its whole surface with one colour and counts how often it was asked to.
class CFill : public Graphics::C2DGraphicsBase
{
public:
    explicit CFill(Core::C2DSize size) { SetSize(size); }
    void Draw(Graphics::IDrawSurface& surface) override
    {
        ++draws;
        Graphics::SelectSourceColor(surface, Core::CColor(10, 200, 30), 1.0);
        surface.Paint();
    }
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool IsTransparent() const override { return false; }
    int draws = 0;
};

TEST_F(OpenGLWidgetTest, ALightWidgetTreeIsDrawnAsOneTexturedQuadPerPaint)
{
    Graphics::InstallGuiPainting();
    auto* fill = new CFill(Core::C2DSize(120, 80));
    auto* root = new GUI::LightWidgets::CGraphicsLightWidget(fill, true);
    CGLLightWidgetAdapter host(root, true);
    Core::C2DSize size;
    // CreateIn is passed over in this test because it would set 200 by 100 in place of this size.
    EXPECT_EQ(host.GetSize(size), Core::C2DSize(120, 80)) << "the window takes the tree's size";
    ASSERT_TRUE(host.Create(&m_parent));
    EXPECT_NE(host.GetTexture(), 0u);
    m_recording->blocks.clear();
    Win::InvalidateRect(host.GetWindowHandle(), nullptr, Win::FALSE);
    Win::UpdateWindow(host.GetWindowHandle());
    // The count was not reset after creation, so 1 also shows that creating the window did not
    // draw the tree.
    EXPECT_EQ(fill->draws, 1);
    ASSERT_EQ(m_recording->blocks.size(), 1u);
    // The corners run round the tree's 120 by 80 area, one unit to a pixel, so the texture is
    // shown without scaling.
    EXPECT_EQ(m_recording->blocks[0].vertices,
              (std::vector<std::array<double, 3>>{{0, 0, 0}, {120, 0, 0}, {120, 80, 0}, {0, 80, 0}}));
    EXPECT_EQ(Win::wglGetCurrentContext(), nullptr);

    // A new context gets a texture of its own; the old one goes with its context.
    host.Destroy();
    EXPECT_EQ(m_recording->Count("DeleteTextures"), 1);
    // The name is cleared along with the texture, so that a name from the old context is never
    // used in the next one.
    EXPECT_EQ(host.GetTexture(), 0u);
    ASSERT_TRUE(host.Create(&m_parent));
    EXPECT_NE(host.GetTexture(), 0u);

    root->Enable(false);
    EXPECT_FALSE(Win::IsWindowEnabled(host.GetWindowHandle())) << "disabling the tree disables the window";
}

} // namespace
