// The colour fill and the style-name readers of drawer-building elements.
#include "graphics/CairoDrawSurface.h"
#include "serialization/NamedAttributes.h"
#include "skin/ui/Drawers.h"

#include <cairo.h>
#include <gtest/gtest.h>

using namespace Tessik;

namespace {

TEST(DrawersTest, TheColourDrawerFillsItsAreaAndTellsWhetherItIsOpaque)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    Graphics::CColorDrawer drawer(Core::CColor(0x12, 0x34, 0x56));
    drawer.SetSize(Core::C2DSize(4, 8));
    {
        cairo_t* context = cairo_create(image);
        Graphics::CairoDrawSurface surface(context);
        cairo_destroy(context);
        drawer.Draw(surface);
    }
    cairo_surface_flush(image);
    auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image));
    const int stride = cairo_image_surface_get_stride(image) / 4;
    EXPECT_EQ(data[3 * stride + 3], 0xFF123456u);
    EXPECT_EQ(data[3 * stride + 4], 0u);
    cairo_surface_destroy(image);

    EXPECT_FALSE(drawer.IsTransparent());
    EXPECT_TRUE(drawer.HitTest(Core::C2DPoint(3, 7)));
    EXPECT_FALSE(drawer.HitTest(Core::C2DPoint(4, 0)));
    // The drawer applies an opacity itself, and is then no longer opaque.
    int redraws = 0;
    struct CCount : Core::TIArgNotify<const Core::C2DRectangle&>
    {
        explicit CCount(int& n) : count(n) {}
        void Notify(const Core::C2DRectangle&) override { ++count; }
        int& count;
    } counter(redraws);
    drawer.GetRedrawEvent().AddListener(&counter);
    EXPECT_TRUE(drawer.SetOpacity(0.5));
    EXPECT_TRUE(drawer.IsTransparent());
    drawer.SetColor(Core::CColor(0x12, 0x34, 0x56));
    drawer.SetColor(Core::CColor(1, 2, 3));
    EXPECT_EQ(redraws, 2);
    drawer.GetRedrawEvent().RemoveListener(&counter);
}

TEST(DrawersTest, StyleNamesBecomeNumbers)
{
    struct Case
    {
        int (*reader)(const Containers::IConstNamedAttributes&, const char*);
        const char* name;
        const char* value;
        int expected;
    } cases[] = {
        {AppEngine::ReadPenStyle, "pen_style", "dash", 1},
        {AppEngine::ReadPenStyle, "pen_style", "dot", 2},
        {AppEngine::ReadPenStyle, "pen_style", "dash_dot", 3},
        {AppEngine::ReadPenStyle, "pen_style", "dash_dot_dot", 4},
        {AppEngine::ReadPenStyle, "pen_style", "DASH", 0},
        {AppEngine::ReadPenStyle, "pen_style", nullptr, 0},
        {AppEngine::ReadGraphStyle, "graph_style", "bargraph", 1},
        {AppEngine::ReadGraphStyle, "graph_style", "filled", 2},
        {AppEngine::ReadGraphStyle, "graph_style", "line", 0},
        {AppEngine::Read3DDrawStyle, "x_", "points", 0},
        {AppEngine::Read3DDrawStyle, "x_", "wireframe", 1},
        {AppEngine::Read3DDrawStyle, "x_", "solid", 2},
        {AppEngine::Read3DDrawStyle, "x_", nullptr, 2},
    };
    for (const Case& c : cases) {
        Containers::CNamedAttributes attributes;
        if (c.value != nullptr) {
            const std::string name = c.reader == AppEngine::Read3DDrawStyle ? std::string(c.name) + "draw_style"
                                                                            : std::string(c.name);
            attributes.SetValue(name.c_str(), c.value);
        }
        EXPECT_EQ(c.reader(attributes, c.name), c.expected) << c.name << " " << (c.value ? c.value : "(absent)");
    }
}

} // namespace
