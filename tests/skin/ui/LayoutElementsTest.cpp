// The layout elements place their children as their kind says, the options of a child reach its parent, and
// the derived layout properties exist when used, with their ranges and values.
#include "BoxesFixture.h"

#include "graphics/CairoDrawSurface.h"

#include <algorithm>
#include <cairo.h>
#include <cstdint>

using namespace Tessik;
using namespace Tessik::Testing;

namespace {

class LayoutElementsTest : public CBoxesFixture
{
protected:
    // Absolute coordinates also contain the place of the enclosing group, so the tests compare
    // differences between two children.
    Core::C2DPoint Position(size_t index)
    {
        GUI::ILightWidget& child = Child(index);
        Core::C2DPoint point;
        child.GetAbsolutePosition(point);
        return point;
    }
    // A missing object is recorded as a failure but null is still returned, because EXPECT does
    // not leave the method. Callers that go on to read several objects check them with ASSERT_TRUE
    // first.
    DataModel::Objects::TICaptureParam* Param(const char* id)
    {
        auto* param = AppEngine::GetParam(Model().GetExposedObjects(), id, false);
        EXPECT_NE(param, nullptr) << id;
        return param;
    }

    // Where one colour lies in the picture of the root: left, top, right and bottom edges (exclusive), all 0
    // when the colour is nowhere.
    struct CBox
    {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const CBox&) const = default;
    };
    struct CPicture
    {
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        CBox Find(std::uint32_t colour) const
        {
            // Starts inside out, with left and top at the far edges and right and bottom at 0, so
            // the first match sets all four sides. A single pixel at (3, 4) gives {3, 4, 4, 5}.
            CBox box{width, height, 0, 0};
            // The mask drops the alpha byte, so only red, green and blue are compared.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if ((pixels[static_cast<size_t>(y * width + x)] & 0xFFFFFFu) == colour)
                        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                               std::max(box.bottom, y + 1)};
            // A match sets right to at least 1, so 0 can only mean that the colour was not found.
            return box.right == 0 ? CBox{} : box;
        }
    };
    // Draws the root at its current size into an image in memory and copies the pixels out, so the
    // picture stays valid after the cairo surface is destroyed.
    CPicture Paint()
    {
        Core::C2DSize size;
        root.GetSize(size);
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
        {
            // The draw surface goes on drawing after this reference is given up, so it relies on
            // holding one of its own. The block ends its life before the pixels are read.
            cairo_t* context = cairo_create(image);
            Graphics::CairoDrawSurface surface(context);
            cairo_destroy(context);
            root.GetGraphics()->Draw(surface);
        }
        // Cairo requires a flush before the image data is accessed directly.
        cairo_surface_flush(image);
        CPicture picture{{}, size.width, size.height};
        const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image));
        // The stride is in bytes and may include padding, so it is divided by the 4 bytes of a
        // pixel and used to step through the source rows. The copy is packed, which is why Find
        // can index by y * width + x.
        const int stride = cairo_image_surface_get_stride(image) / 4;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                picture.pixels.push_back(data[y * stride + x]);
        // Pictures are written only when this variable names a folder. The counter keeps several
        // paintings of one test from overwriting each other.
        if (const char* folder = std::getenv("SKIN_LAYOUT_PICTURES"))
            cairo_surface_write_to_png(image, (std::string(folder) + "/" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                                               std::to_string(++m_pictures) + ".png")
                                                  .c_str());
        cairo_surface_destroy(image);
        return picture;
    }
    // Starts from an empty skin and a new factory, in a fixed 200 x 120 size on which the expected
    // coordinates of the callers depend. A failed ASSERT here leaves only this method, not the
    // calling test. Errors logged during a successful load also count as failures.
    void Reload(const std::string& content)
    {
        Unload();
        MakeFactory(vocabulary);
        ASSERT_TRUE(LoadString("<SKIN width='200' height='120'>" + content + "</SKIN>"));
        for (const std::string& line : log.Texts(Core::IMessageLog::Error))
            ADD_FAILURE() << line;
    }

    // Written without alpha to match the masked pixels, and equal to the colours of the pads and
    // widget backgrounds in the skins.
    static constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;
    static constexpr const char* kBoxes = "<PAD color='#FF0000' width='40' height='40'/>"
                                          "<PAD color='#0000FF' width='40' height='40'/>";

private:
    int m_pictures = 0;
};

TEST_F(LayoutElementsTest, GroupsArrangeTheirChildrenByKind)
{
    struct Case
    {
        const char* open;
        const char* close;
        int dx, dy; // of the second box from the first
    };
    // Each step is the box size plus the spacing along the direction of the group: 20 + 5 = 25 for
    // the row, 10 + 3 = 13 for the column. The cells set no spacing, so only the box size remains.
    const std::vector<Case> cases = {
        {"<ROW spacing='5'>", "</ROW>", 25, 0},
        {"<COLUMN spacing='3'>", "</COLUMN>", 0, 13},
        {"<LAYER_STACK>", "</LAYER_STACK>", 0, 0},
        {"<CELL layout_type='row'>", "</CELL>", 20, 0},
        // Only "layer_stack" stacks; any other type is a column.
        {"<CELL layout_type='stack'>", "</CELL>", 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        Unload();
        MakeFactory(vocabulary);
        ASSERT_TRUE(Load(std::string(c.open) + "<PAD width='20' height='10'/><PAD width='20' height='10'/>" + c.close));
        const Core::C2DPoint first = Position(0), second = Position(1);
        EXPECT_EQ(second.x - first.x, c.dx);
        EXPECT_EQ(second.y - first.y, c.dy);
    }
}

TEST_F(LayoutElementsTest, OptionsAlignTheChildInItsParent)
{
    ASSERT_TRUE(Load("<COLUMN width='100' height='40'><PAD width='20' height='10' h_align='left'/>"
                     "<PAD width='20' height='10' h_align='right'/><PAD width='20' height='10' h_align='middle'/>"
                     "</COLUMN>"));
    // The column may itself be placed anywhere in the root, so the left child is the reference. In
    // 100 of width, a box of 20 has 80 to spare: all of it lies before the right one and half, 40,
    // before the middle one.
    const int left = Position(0).x;
    EXPECT_EQ(Position(1).x - left, 80);
    EXPECT_EQ(Position(2).x - left, 40);
}

TEST_F(LayoutElementsTest, DerivedPropertiesHaveTheirRangesAndWriteThrough)
{
    ASSERT_TRUE(Load("<USE ids='r.layout_type;r.spacing;r.reflow;p.h_align;p.flex;q.v_align'/>"
                     "<ROW id='r' spacing='4' max_spacing='20'><PAD id='p' h_align='right' flex='2' flex.max='10'"
                     " width='20' height='10'/><PAD width='20' height='10'/></ROW>"));
    // Using a name is not enough: no element has the id q, so nothing is published for it.
    EXPECT_FALSE(Exists("q.v_align"));
    auto* type = Param("r.layout_type");
    auto* spacing = Param("r.spacing");
    auto* reflow = Param("r.reflow");
    auto* align = Param("p.h_align");
    auto* flex = Param("p.flex");
    ASSERT_TRUE(type && spacing && reflow && align && flex);
    // A row is 0 and a column is 1, the value set further down.
    EXPECT_EQ(type->GetValue(), 0);
    EXPECT_EQ(spacing->GetValue(), 4);
    EXPECT_EQ(spacing->GetInfo().GetMin(), -100);
    // The upper limit comes from max_spacing, as that of flex comes from flex.max.
    EXPECT_EQ(spacing->GetInfo().GetMax(), 20);
    EXPECT_EQ(reflow->GetValue(), 0);
    EXPECT_EQ(align->GetValue(), 2);
    EXPECT_STREQ(align->GetInfo().GetName(), "H Align");
    EXPECT_EQ(flex->GetValue(), 2);
    EXPECT_EQ(flex->GetInfo().GetMax(), 10);

    // A new spacing re-lays the row out.
    const int before = Position(1).x - Position(0).x;
    spacing->SetValue(10);
    // Spacing goes from 4 to 10, so the second box moves by 6.
    EXPECT_EQ(Position(1).x - Position(0).x, before + 6);
    type->SetValue(1);
    // As a column the two boxes, both 20 wide, share the same left edge, even though p is aligned
    // right.
    EXPECT_EQ(Position(1).x, Position(0).x);
}

TEST_F(LayoutElementsTest, CellAttributesApplyAndPublishUnlessTheScaleIsBad)
{
    // The result is not asserted because the unfinished formula "2*" of the second column is an
    // intended error.
    LoadString("<SKIN><USE ids='c.display;c.scaling;c.h_margin;d.scaling;d.display'/>"
               "<COLUMN id='c' display='false' scaling='2*1.5' h_margin='3' max_h_margin='10'/>"
               "<COLUMN id='d' scaling='2*'/></SKIN>");
    EXPECT_FALSE(log.Texts(Core::IMessageLog::Error).empty()) << "the bad formula is reported";
    auto* display = Param("c.display");
    auto* scaling = Param("c.scaling");
    auto* margin = Param("c.h_margin");
    ASSERT_TRUE(display && scaling && margin);
    EXPECT_EQ(display->GetValue(), 0);
    // The attribute is evaluated as a formula: 2 * 1.5 = 3.
    EXPECT_DOUBLE_EQ(scaling->GetValue(), 3);
    EXPECT_EQ(scaling->GetInfo().GetMax(), 100);
    EXPECT_EQ(margin->GetValue(), 3);
    EXPECT_EQ(margin->GetInfo().GetMax(), 10);
    display->SetValue(1);
    EXPECT_EQ(display->GetValue(), 1);
    // A bad scale stops the publishing of the whole cell, so even the unrelated display object of
    // d is absent.
    EXPECT_FALSE(Exists("d.scaling"));
    EXPECT_FALSE(Exists("d.display"));
}

TEST_F(LayoutElementsTest, SizesLimitsPositionAndOffsetArePublishedWithTheirRanges)
{
    ASSERT_TRUE(Load("<USE ids='c.width;c.min_width;c.max_height;c.h_position;c.h_offset'/>"
                     "<COLUMN><PAD width='10' height='10'/><COLUMN id='c' width='30' height='20' min_width='50'"
                     " h_offset='-20'/></COLUMN>"));
    auto* width = Param("c.width");
    auto* minWidth = Param("c.min_width");
    auto* maxHeight = Param("c.max_height");
    auto* offset = Param("c.h_offset");
    ASSERT_TRUE(width && minWidth && maxHeight && offset);
    // The minimum width limits the range of the published width, although the width attribute asks
    // for only 30.
    EXPECT_EQ(width->GetInfo().GetMin(), 50);
    // With no maximum given, the range reaches the largest 32-bit integer.
    EXPECT_EQ(width->GetInfo().GetMax(), 2147483647);
    EXPECT_EQ(minWidth->GetValue(), 50);
    // -1 stands for no limit, as no max_height was given.
    EXPECT_EQ(maxHeight->GetValue(), -1);
    // The attribute may be negative, the published range starts at 0.
    EXPECT_EQ(offset->GetValue(), -20);
    EXPECT_EQ(offset->GetInfo().GetMin(), 0);
    // The position results from the layout, so it can be found as a constant parameter but not as
    // a writable one.
    auto* position = AppEngine::GetConstParam(Model().GetExposedObjects(), "c.h_position", false);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(AppEngine::GetParam(Model().GetExposedObjects(), "c.h_position", false), nullptr) << "read only";
    maxHeight->SetValue(15);
    EXPECT_EQ(maxHeight->GetValue(), 15);
    offset->SetValue(4);
    EXPECT_EQ(offset->GetValue(), 4);
}

TEST_F(LayoutElementsTest, AWidgetsVisibleObjectShowsAndHidesItsCell)
{
    ASSERT_TRUE(
        Load("<USE ids='p.visible;q.visible'/><COLUMN><PAD id='p' width='10' height='10'/>"
             "<PAD id='q' visible='false' width='10' height='10'/><PAD id='r' width='10' height='10'/></COLUMN>"));
    auto* shown = Param("p.visible");
    auto* hidden = Param("q.visible");
    ASSERT_TRUE(shown && hidden);
    EXPECT_EQ(shown->GetValue(), 1);
    EXPECT_EQ(hidden->GetValue(), 0);
    EXPECT_STREQ(shown->GetInfo().GetName(), "p.visible");
    EXPECT_EQ(shown->GetInfo().GetMax(), 1);
    // r has an id but its name is not in the USE list, so no object is made for it.
    EXPECT_FALSE(Exists("r.visible"));
    shown->SetValue(0);
    EXPECT_EQ(shown->GetValue(), 0);
    hidden->SetValue(1);
    EXPECT_EQ(hidden->GetValue(), 1);
}

TEST_F(LayoutElementsTest, OnlyTheUsedLayoutChangeActionExists)
{
    ASSERT_TRUE(Load("<USE ids='c.EndLayoutChange'/><COLUMN id='c'/>"));
    EXPECT_FALSE(Exists("c.BeginLayoutChange"));
    auto* end = AppEngine::GetAction(Model().GetExposedObjects(), "c.EndLayoutChange", false);
    ASSERT_NE(end, nullptr);
}

TEST_F(LayoutElementsTest, TableRowsNeedATable)
{
    // The result is ignored and the message is searched for in the whole list, so other errors
    // around it do not matter.
    LoadString("<SKIN><TABLE_ROW/></SKIN>");
    const auto errors = log.Texts(Core::IMessageLog::Error);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Cannot TABLE_ROW element outside a TABLE element."),
              errors.end());
}

TEST_F(LayoutElementsTest, TableRowsStackTheirCells)
{
    ASSERT_TRUE(Load("<TABLE spacing='4'><TABLE_ROW><PAD width='20' height='10'/><PAD width='20' height='10'/>"
                     "</TABLE_ROW><TABLE_ROW height='30'><PAD width='20' height='10'/></TABLE_ROW></TABLE>"));
    // 20 of width plus 4 of spacing: the table's spacing also separates the cells within a row.
    EXPECT_EQ(Position(1).x - Position(0).x, 24);
    EXPECT_GT(Position(2).y, Position(0).y);
}

TEST_F(LayoutElementsTest, ALoadThatStopsEarlyLeavesTheNextOneNothingOfIts)
{
    // Nested past the reader's depth limit, the main pass stops before the skin is built (the pre-pass of
    // another text went well).
    std::string deep;
    // The cells are left unclosed, since reading is meant to stop on the way down.
    for (int i = 0; i < 600; ++i)
        deep += "<CELL>";
    ASSERT_TRUE(factory->PreParseSkinString("<SKIN/>"));
    EXPECT_FALSE(LoadString("<SKIN><ROW><PAD width='10' height='10'/>" + deep + "</SKIN>"));
    // Unloaded as the skin data does, the factory kept for the next skin.
    widget.skinUI.model.Disconnect();
    // The model is disconnected and cleared before the skin data that its objects refer to.
    widget.skinUI.model.Clear();
    widget.skinUI.Clear();
    // Reset is used in place of a new factory, because the point is that the row left open by the
    // failed load must not leak into the next one.
    factory->Reset();
    // Old errors are removed so that they cannot be taken for errors of the second load.
    log.lines.clear();
    ASSERT_TRUE(Load("<ROW><PAD width='10' height='10'/></ROW>"));
}

// For the row, the width is 40 + 10 + 40 plus 5 of margin on both sides = 100, and the height 40 +
// 10 = 50. Centred in 200 x 120 this gives 50 to 150 and 35 to 85. The column swaps the two sizes,
// and the stack is 50 x 50.
TEST_F(LayoutElementsTest, AWidgetLaysOutItsChildrenAsTheGroupOfItsLayoutTypeAndGrowsAroundThem)
{
    struct Case
    {
        const char* group;
        const char* type;
        CBox green;
    };
    // Two 40 x 40 boxes, 5 of margin and 10 of spacing, centred in the 200 x 120 root.
    for (const Case& c : {Case{"ROW", "row", {50, 35, 150, 85}}, Case{"COLUMN", "column", {75, 10, 125, 110}},
                          Case{"LAYER_STACK", "layer_stack", {75, 35, 125, 85}}}) {
        SCOPED_TRACE(c.type);
        const std::string group = c.group;
        Reload("<" + group + " spacing='10' margin='5'>" + kBoxes + "</" + group + ">");
        const CPicture byGroup = Paint();
        Reload(std::string("<WIDGET layout_type='") + c.type + "' spacing='10' margin='5' background_color='#00FF00'>" +
               kBoxes + "</WIDGET>");
        const CPicture byWidget = Paint();
        EXPECT_EQ(byWidget.Find(kGreen), c.green);
        EXPECT_EQ(byWidget.Find(kRed), byGroup.Find(kRed));
        EXPECT_EQ(byWidget.Find(kBlue), byGroup.Find(kBlue));
        // Two empty boxes would compare equal, so this makes sure blue was really painted. In the
        // stack blue covers red completely, and red is then absent from both pictures.
        EXPECT_NE(byWidget.Find(kBlue), CBox{});
    }
    // A size of its own holds: the row lies in the middle of it.
    Reload(std::string("<WIDGET layout_type='row' width='150' height='60' spacing='10' background_color='#00FF00'>") +
           kBoxes + "</WIDGET>");
    // The 150 x 60 widget is centred at (25, 30). Its content is 90 x 40, which leaves 30 at the
    // sides and 10 above and below, so red starts at (55, 40) and blue 50 further right.
    const CPicture sized = Paint();
    EXPECT_EQ(sized.Find(kGreen), (CBox{25, 30, 175, 90}));
    EXPECT_EQ(sized.Find(kRed), (CBox{55, 40, 95, 80}));
    EXPECT_EQ(sized.Find(kBlue), (CBox{105, 40, 145, 80}));
}

TEST_F(LayoutElementsTest, AWidgetsCellTakesTheCellAttributesAndPublishesThem)
{
    // The green margin shows around the two boxes: 90 x 50 where the widget follows its content.
    const std::string opening = "<WIDGET id='w' layout_type='row' margin='5' background_color='#00FF00'";
    const std::string body = std::string(">") + kBoxes + "</WIDGET>";
    // Offsets move the widget; the limits bound the size that follows the content.
    Reload(opening + " h_offset='7' v_offset='-3'" + body);
    // Without offsets the widget would lie at 55 to 145 and 35 to 85; everything shifts by 7 and
    // -3.
    EXPECT_EQ(Paint().Find(kGreen), (CBox{62, 32, 152, 82}));
    Reload(opening + " min_width='120' max_height='30' internal_h_align='left'" + body);
    const CPicture limited = Paint();
    // The width grows from 90 to 120 and the height shrinks from 50 to 30, both still centred: 40
    // to 160 and 45 to 75. Red starts at 40 plus the margin of 5.
    EXPECT_EQ(limited.Find(kGreen), (CBox{40, 45, 160, 75}));
    EXPECT_EQ(limited.Find(kRed).left, 45) << "the content at the left of the wider cell";

    Reload("<USE ids='w.display;w.width;w.h_offset;w.min_width;w.layout_type;w.spacing'/>" + opening +
           " display='false'" + body);
    EXPECT_EQ(Paint().Find(kGreen), CBox{}) << "not displayed";
    EXPECT_EQ(Value("w.display"), 0);
    EXPECT_EQ(Value("w.min_width"), -1);
    EXPECT_EQ(Value("w.layout_type"), 0);
    // From here each change adds to the ones before it, so the order of these steps matters for
    // the expected boxes.
    Param("w.display")->SetValue(1);
    EXPECT_EQ(Paint().Find(kGreen), (CBox{55, 35, 145, 85}));
    EXPECT_EQ(Value("w.width"), 90);
    Param("w.spacing")->SetValue(20);
    // 10 more of spacing makes the widget 110 wide, and it grows by 5 on each side because it
    // stays centred.
    EXPECT_EQ(Paint().Find(kGreen), (CBox{45, 35, 155, 85}));
    EXPECT_EQ(Value("w.width"), 110);
    Param("w.layout_type")->SetValue(1);
    // As a column it is 40 + 10 = 50 wide and 40 + 20 + 40 + 10 = 110 high, with the spacing of 20
    // set before.
    EXPECT_EQ(Paint().Find(kGreen), (CBox{75, 5, 125, 115}));
    Param("w.h_offset")->SetValue(10);
    EXPECT_EQ(Paint().Find(kGreen), (CBox{85, 5, 135, 115}));
}

} // namespace
