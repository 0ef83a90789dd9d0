// The style-name readers of drawer-building elements.
#include "skin/ui/Drawers.h"
#include "serialization/NamedAttributes.h"

#include <gtest/gtest.h>

using namespace Tessik;

namespace {

// Names are matched case-sensitively, and the fallback depends on the reader: an absent pen style
// gives 0, an absent 3D style gives 2, the same as "solid".
TEST(DrawersTest, StyleNamesBecomeNumbers)
{
    struct Case
    {
        // The readers share one signature, so a single table can drive them through a function
        // pointer.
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
        // A null value leaves the attribute out altogether, which tests the default.
        if (c.value != nullptr) {
            // The 3D reader takes a prefix and not a full name: "x_" makes it read "x_draw_style",
            // so the attribute must be stored under the joined name.
            const std::string name =
                c.reader == AppEngine::Read3DDrawStyle ? std::string(c.name) + "draw_style" : std::string(c.name);
            attributes.SetValue(name.c_str(), c.value);
        }
        EXPECT_EQ(c.reader(attributes, c.name), c.expected) << c.name << " " << (c.value ? c.value : "(absent)");
    }
}

} // namespace
