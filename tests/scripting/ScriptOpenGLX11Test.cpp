// A 3-D script object's render script draws through the script OpenGL API in a 3-D viewer on a real GLX
// server (Mesa under Xvfb): the calls reach the viewer's context while it paints, and the screen shows them.
#include "ScriptFixture.h"

#include "graphics/GUI3DObjectViewer.h"
#include "graphics/GuiPainting.h"
#include "gui/GuiTestSupport.h"
#include "platform/win/Display.h"
#include "platform/win/Modal.h"
#include "platform/win/OpenGL.h"
#include "platform/win/x11/ReadBack.h"
#include "platform/win/x11/X11.h"
#include "scripting/ASAppScriptEngine.h"
#include "widgets/viewers/Skin3DElements.h"

#include <memory>

using namespace Tessik;

namespace {

class CScriptGlParent : public GUI::CWidget
{
public:
    bool Create(GUI::IWidget* parent) override { return CreateChildWindow(parent, true, false, 0); }
    bool CreateIn(Win::HWND parent) { return CreateChildWindow(parent, true, false, 0); }
};

// Clears to blue and fills the lower left half red in the view's own coordinates, leaving both matrix stacks
// as it found them; a light set from an array reaches OpenGL without an error.
const char kRenderScript[] = R"(
glClearColor(0, 0, 1, 1);
glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
glMatrixMode(GL_PROJECTION);
glPushMatrix();
glLoadIdentity();
glMatrixMode(GL_MODELVIEW);
glPushMatrix();
glLoadIdentity();
glLightfv(GL_LIGHT0, GL_POSITION, array<GLfloat> = {0, 0, 1, 0});
glColor4f(1, 0, 0, 1);
glBegin(GL_TRIANGLES);
glVertex2f(-1, -1);
glVertex2f(1, -1);
glVertex2f(-1, 1);
glEnd();
glPopMatrix();
glMatrixMode(GL_PROJECTION);
glPopMatrix();
glMatrixMode(GL_MODELVIEW);
print("drawn, error " + glGetError());
)";

TEST(ScriptOpenGLX11, ARenderScriptClearsAndDrawsInTheViewersContext)
{
    Win::X11::Install();
    Win::X11::KeepGlDriverLoaded();
    Graphics::InstallGuiPainting();
    constexpr int kSize = 220;
    const Win::HWND top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, kSize, kSize);
    if (!top)
        GTEST_SKIP() << "no X display (the x11 tests run under Xvfb)";

    // A skin's engine, as its 3-D script objects get it.
    AngelScriptEngine::Test::CRecordingLog log;
    std::unique_ptr<AppEngine::IAppScriptEngine> created(
        AppEngineAngelScript::GetDefaultAppScriptEngineFactory().Create(nullptr));
    auto* engine = dynamic_cast<AppEngineAngelScript::CASAppScriptEngine*>(created.get());
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->RequireAPI("OpenGL"));
    std::unique_ptr<Core::ICommand> script(engine->CreateScriptCommand(kRenderScript, "triangle", "render", 0));
    ASSERT_TRUE(engine->CompileScripts(&log)) << log.Joined();
    engine->GetEngine().SetMessageLog(&log);

    CScriptGlParent parent;
    parent.SetSize(Core::C2DSize(kSize, kSize));
    ASSERT_TRUE(parent.CreateIn(top));
    auto* viewer = new GUI::OpenGL::CGUI3DObjectViewer(new GUI::OpenGL::C3DGLScriptObject(script.get()));
    viewer->SetPosition(Core::C2DPoint(10, 10));
    viewer->SetSize(Core::C2DSize(200, 200));
    ASSERT_TRUE(viewer->Create(&parent));

    // Screen coordinates run downwards: the red half lies lower left.
    const auto red = 0xFF0000u, blue = 0x0000FFu;
    std::vector<std::uint32_t> screen;
    auto pixel = [&](int x, int y) { return screen[static_cast<std::size_t>(y * kSize + x)]; };
    bool shown = false;
    for (int round = 0; round < 400 && !shown; ++round) {
        Win::PumpMessages();
        screen = Win::X11::ReadScreenPixels(top, 0, 0, kSize, kSize);
        shown = !screen.empty() && pixel(40, 180) == red && pixel(180, 40) == blue;
        if (!shown)
            Win::MsgWaitForMultipleDescriptors(0, nullptr, 25);
    }
    ASSERT_TRUE(shown) << log.Joined();
    EXPECT_EQ(pixel(12, 207), red);
    EXPECT_EQ(pixel(207, 12), blue);
    EXPECT_EQ(pixel(100, 60), blue);
    EXPECT_EQ(pixel(60, 100), red);
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.entries.back().text, "drawn, error 0");
    EXPECT_EQ(Win::wglGetCurrentContext(), nullptr) << "the viewer releases its context after painting";

    delete viewer;
    engine->GetEngine().SetMessageLog(nullptr);
    Win::DestroyWindow(top);
    Win::PumpMessages();
    EXPECT_EQ(Win::X11::Resources().contexts, 0);
}

} // namespace
