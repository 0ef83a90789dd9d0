// The image group box: the nine parts' layout, the fill of edges and centre, and when the box is opaque.
#include "ButtonsFixture.h"

#include "widgets/TestImages.h"
#include "widgets/controls/ImageGroupBox.h"

using namespace Tessik;
using namespace DataModel::GUIWidgets;

namespace {

// 10 x 10 corners, 1-pixel edges 10 thick and a 1 x 1 centre, each its own colour.
Core::CColor PartColour(int part)
{
    // Part 0 gives (20, 200, 90) and part 8 gives (220, 40, 90). For parts 0 to 8 both channels
    // stay within a byte and no two parts share a colour, so a single pixel tells which part was
    // painted.
    return Core::CColor(static_cast<unsigned char>(20 + 25 * part), static_cast<unsigned char>(200 - 20 * part), 90);
}

// `corner` resizes the four corners only; the edges stay 10 thick whatever is passed.
void SetFrame(CImageGroupBoxGraphics& box, int corner = 10)
{
    // Parts run row by row from the top left: 0, 2, 6 and 8 are the corners, 4 is the centre.
    const Core::C2DSize sizes[9] = {{corner, corner}, {1, 10},          {corner, corner}, {10, 1},         {1, 1},
                                    {10, 1},          {corner, corner}, {1, 10},          {corner, corner}};
    for (int i = 0; i < 9; ++i)
        box.SetPartImage(i, WidgetTest::SolidImage(sizes[i].width, sizes[i].height, PartColour(i)), true);
}

} // namespace

class ImageGroupBoxTest : public WidgetTest::ControlsFixture
{};

TEST_F(ImageGroupBoxTest, TheNinePartsSpanTheBox)
{
    // Areas are x, y, width, height. In the 100 x 60 box the corners leave 100 - 10 - 10 = 80
    // across and 60 - 10 - 10 = 40 down. In the 15 x 15 box the right corners start at 15 - 10 =
    // 5.
    const struct
    {
        Core::C2DSize box;
        int part;
        Core::C2DRectangle area;
    } cases[] = {
        {{100, 60}, 0, {0, 0, 10, 10}},
        {{100, 60}, 1, {10, 0, 80, 10}},
        {{100, 60}, 2, {90, 0, 10, 10}},
        {{100, 60}, 3, {0, 10, 10, 40}},
        {{100, 60}, 4, {10, 10, 80, 40}},
        {{100, 60}, 5, {90, 10, 10, 40}},
        {{100, 60}, 7, {10, 50, 80, 10}},
        {{100, 60}, 8, {90, 50, 10, 10}},
        // Smaller than two corners: no edges, no centre, and the right corners overlap the left ones.
        {{15, 15}, 1, {10, 0, 0, 10}},
        {{15, 15}, 4, {10, 10, 0, 0}},
        {{15, 15}, 2, {5, 0, 10, 10}},
        {{15, 15}, 8, {5, 5, 10, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.width << "x" << c.box.height << " part " << c.part);
        CImageGroupBoxGraphics box;
        SetFrame(box);
        box.SetSize(c.box);
        EXPECT_EQ(Core::C2DRectangle(box.GetPartPosition(c.part), box.GetPartSize(c.part)), c.area);
    }
}

TEST_F(ImageGroupBoxTest, EdgesAndCentreFillTheirPartsAndTheBoxTakesNoMouse)
{
    // Each image is one solid colour, so the same pixels are expected in the default mode and in
    // the stretched one.
    for (const bool stretch : {false, true}) {
        SCOPED_TRACE(stretch);
        auto* widget = new CGUIImageGroupBox;
        SetFrame(widget->GetBoxGraphics());
        if (stretch)
            widget->GetBoxGraphics().SetBoxMode(Graphics::kImageStretched);
        widget->SetSize(Core::C2DSize(100, 60));
        Add(widget, 20, 20);
        EXPECT_FALSE(widget->IsMouseSensitive());
        // Some points sit on the borders between parts: (95, 49) is the last row of the right
        // edge, (89, 59) the last column of the bottom edge.
        const struct
        {
            int x, y, part;
        } points[] = {{1, 1, 0},   {50, 5, 1}, {95, 2, 2},  {3, 30, 3}, {50, 30, 4},
                      {95, 49, 5}, {5, 55, 6}, {89, 59, 7}, {99, 59, 8}};
        for (const auto& p : points)
            EXPECT_EQ(Pixel(20 + p.x, 20 + p.y), WidgetTest::Rgb(PartColour(p.part))) << p.x << "," << p.y;
        Save(stretch ? "image-group-box-stretched.png" : "image-group-box.png");
        // Detached before it is deleted, so the root keeps no dangling child and the next pass
        // starts with an empty place.
        root->RemoveChild(widget);
        delete widget;
    }
}

TEST_F(ImageGroupBoxTest, TransparentWhereARowOrColumnLeavesAHole)
{
    // The images are 4 x 4 in a 30 x 30 box, so the frame without a centre leaves 22 x 22 pixels
    // open. A centre alone counts as opaque.
    const struct
    {
        const char* parts; // '1' where the part has an image
        bool transparent;
    } cases[] = {{"000000000", true}, {"000010000", false}, {"101000101", true}, {"111111111", false},
                 {"111000111", true}, {"110110110", true},  {"111101111", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parts);
        CImageGroupBoxGraphics box;
        for (int i = 0; i < 9; ++i)
            if (c.parts[i] == '1')
                box.SetPartImage(i, WidgetTest::SolidImage(4, 4, PartColour(i)), true);
        box.SetSize(Core::C2DSize(30, 30));
        EXPECT_EQ(box.IsTransparent(), c.transparent);
    }
}
