// A skin with one of each user-interface element (data/elements/all.xml) loads without an error or a warning,
// and its picture, saved as PNG, shows every element.
#include "tests/widgets/SkinElementsFixture.h"

#include "actions/GUIActions.h"
#include "graphics/ResourcesManager.h"
#include "scripting/ASAppScriptEngine.h"
#include "scripting/ScriptCanvas.h"
#include "skin/bindings/SubSkinElements.h"
#include "tests/platform/win/ShellTestSupport.h"
#include "widgets/controls/SkinControlElements.h"
#include "widgets/controls/SkinPadElements.h"
#include "widgets/viewers/Skin3DElements.h"
#include "widgets/viewers/SkinPlotElements.h"
#include "widgets/viewers/SkinTextElements.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace Tessik;
using namespace Tessik::Testing;

namespace {

constexpr int kWidth = 720, kHeight = 220;

// Compares the red, green and blue bytes of a pixel laid out as 0xAARRGGBB and ignores alpha. Each
// channel may be off by 2, which absorbs the rounding of cairo's fractional colours to bytes.
bool Near(std::uint32_t pixel, int red, int green, int blue)
{
    const auto close = [](std::uint32_t channel, int value) {
        return std::abs(static_cast<int>(channel) - value) <= 2;
    };
    // Shifts bind tighter than the bitwise and, so each channel is moved down first and masked
    // afterwards.
    return close(pixel >> 16 & 0xFF, red) && close(pixel >> 8 & 0xFF, green) && close(pixel & 0xFF, blue);
}

class SkinElementsRenderTest : public CSkinElementsFixture
{
protected:
    SkinElementsRenderTest()
    {
        // The families go into the vocabulary before the factory is built with it. A family left
        // out here would leave its elements in all.xml without a known tag.
        AppEngine::AddSubSkinFamily(vocabulary);
        AppEngine::AddControlElementFamilies(vocabulary);
        AppEngine::AddPadElementFamilies(vocabulary);
        AppEngine::AddViewerElementFamilies(vocabulary);
        AppEngine::AddPlotElementFamilies(vocabulary);
        AppEngine::AddView3DElementFamilies(vocabulary);
        AppEngine::GUIActions::AddGUIActionTypes(vocabulary);
        AppEngineAngelScript::AddScriptElementFamilies(vocabulary);
        factory = std::make_unique<AppEngine::CSkinUIFactory>(&log, &parser, widget, &resources, nullptr, vocabulary);
        widget.skinUI.model.SetScriptEngineFactory(&AppEngineAngelScript::GetDefaultAppScriptEngineFactory());
        m_folder = std::filesystem::path(::testing::TempDir()) / "skin-every-element";
        // A folder left over from an interrupted run has to go, because copy_file fails when its
        // target already exists.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    ~SkinElementsRenderTest() override
    {
        // Unloading happens in the destructor body, while resources is still alive: the members of
        // this class are destroyed before those of the base.
        Unload();
        std::filesystem::remove_all(m_folder);
    }
    // A picture of plain bands, one a frame; frames run down the picture.
    void Png(const char* name, int width, int height, int frames, double red, double green, double blue)
    {
        // The frames are stacked, so the knob's five frames of 32 by 32 make a surface 32 wide and
        // 160 high.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height * frames);
        cairo_t* cr = cairo_create(surface);
        for (int frame = 0; frame < frames; ++frame) {
            // Runs from half brightness in the first frame to full in the last; five frames give
            // 0.5, 0.625, 0.75, 0.875 and 1. A single frame takes the full colour, which also
            // avoids dividing by zero.
            const double shade = frames > 1 ? 0.5 + 0.5 * frame / (frames - 1) : 1.0;
            cairo_set_source_rgb(cr, red * shade, green * shade, blue * shade);
            cairo_rectangle(cr, 0, frame * height, width, height);
            cairo_fill(cr);
            // A mark that moves with the frame, so that a knob's position shows.
            cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
            // Integer arithmetic keeps the 2 pixel wide mark inside the frame. For the knob it
            // starts at x = 2, 8, 15, 21 and 28. The max guards the division when there is only
            // one frame.
            cairo_rectangle(cr, 2 + (width - 6) * frame / std::max(frames - 1, 1), frame * height + 2, 2, height / 3);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, (m_folder / name).c_str());
        cairo_surface_destroy(surface);
    }

    // The factories are given the address of this object, so it has to stay alive until the skin
    // is unloaded.
    GUI::CResourcesManager resources;
    std::filesystem::path m_folder;
};

TEST_F(SkinElementsRenderTest, EveryElementLoadsQuietlyAndShows)
{
    Png("knob.png", 32, 32, 5, 0.25, 0.45, 0.7);
    Png("button.png", 12, 12, 2, 0.3, 0.7, 0.35);
    Png("track.png", 60, 8, 1, 0.35, 0.35, 0.4);
    Png("track_selected.png", 60, 8, 1, 0.95, 0.7, 0.2);
    Png("thumb.png", 8, 16, 1, 0.85, 0.85, 0.9);
    // Nine pieces of 4 by 4 pixels. The mark covers 2 pixels of each, so one set holds 9 * 14 =
    // 126 pixels of the plain grey.
    for (const char* part :
         {"top_left", "top", "top_right", "left", "center", "right", "bottom_left", "bottom", "bottom_right"})
        Png((std::string("frame_") + part + ".png").c_str(), 4, 4, 1, 0.3, 0.32, 0.36);
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", m_folder / "skin.ttf");
    std::filesystem::copy_file(std::filesystem::path(TESSIK_TESTS_DIR) / "actions" / "data" / "elements" / "all.xml",
                               m_folder / "all.xml");

    for (const double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        // Each pass starts from an empty skin, so that nothing laid out at the previous scale is
        // left.
        Unload();
        // The skin data forgets what the last load had to open.
        widget.skinUI.openList.Clear();
        log.lines.clear();
        widget.skinUI.scale = scale;
        // Built anew once the scale is set, with the same log, parser and vocabulary as in the
        // constructor.
        factory = std::make_unique<AppEngine::CSkinUIFactory>(&log, &parser, widget, &resources, nullptr, vocabulary);
        const int width = static_cast<int>(kWidth * scale), height = static_cast<int>(kHeight * scale);
        root.SetSize(Core::C2DSize(width, height));
        // The result is kept and asserted only after the logged texts are reported; asserting here
        // would end the test before the reason was printed.
        const bool loaded = factory->ParseSkinFile((m_folder / "all.xml").c_str(), nullptr);
        for (int type : {Core::IMessageLog::Error, Core::IMessageLog::Warning})
            for (const std::string& line : log.Texts(type))
                ADD_FAILURE() << line;
        ASSERT_TRUE(loaded);
        // Unknown tags are looked for among the information texts, because the check for errors
        // and warnings above would not see them there.
        for (const std::string& line : log.Texts(Core::IMessageLog::Information))
            EXPECT_EQ(line.find("unknown tag"), std::string::npos) << line;

        Win::HWND top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, kLeft, kTop, width, height);
        ASSERT_TRUE(host.CreateIn(top));
        host.SetPosition(Core::C2DPoint(0, 0));
        host.SetSize(Core::C2DSize(width, height));
        // The native widgets (edit boxes, buttons, lists, tooltips) open as the skin is shown; the 3-D view's
        // OpenGL window needs a display, which the headless layer has not.
        widget.skinUI.openList.SetEnabled(true);
        widget.skinUI.openList.Execute();
        // Messages posted while the widgets open are handled before the picture is taken.
        Inject::Pump();
        // The scale becomes part of the name, 100 or 150, so the second pass does not overwrite
        // the first picture.
        const std::string path = ShellTest::SavePicture(
            {top}, "skin-every-element-" + std::to_string(static_cast<int>(scale * 100)) + ".png");
        std::printf("picture: %s\n", path.c_str());
        // The images are on screen: the selected tracks' orange and the group box frame's grey.
        cairo_surface_t* picture = ShellTest::Picture(top);
        ASSERT_NE(picture, nullptr);
        int selected = 0, frame = 0;
        for (int y = 0; y < cairo_image_surface_get_height(picture); ++y)
            for (int x = 0; x < cairo_image_surface_get_width(picture); ++x) {
                const std::uint32_t pixel = ShellTest::Pixel(picture, x, y);
                // The bytes follow from the colours given to Png: 0.95, 0.7 and 0.2 times 255 are
                // about 242, 178 and 51. Likewise 0.3, 0.32 and 0.36 give 77, 82 and 92 for the
                // frame.
                selected += Near(pixel, 242, 178, 51) ? 1 : 0;
                frame += Near(pixel, 77, 82, 92) ? 1 : 0;
            }
        EXPECT_GT(selected, 100);
        EXPECT_GT(frame, 100);
        // The host goes before the window it was created in, and the pump then handles what is
        // still queued before the next pass.
        host.Destroy();
        Win::DestroyWindow(top);
        Inject::Pump();
    }
}

} // namespace
