/*
 * Checks how the text colour and the font of a widget become parameters that read from it and
 * write back to it. A test marks identifiers as used, prepares the fake widget and the attributes,
 * calls ExposeColor or ExposeFont, then fetches the parameters by identifier. Writing a parameter
 * goes through the widget's setter, so the result shows in the widget's state and in its write
 * counters. Identifiers have to be marked before the expose call, because objects are made just
 * for names in use.
 */
#include "skin/model/ModelObjectFixture.h"

#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/SkinModelFactoryColors.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace Tessik::AppEngine::Testing {
namespace {

using namespace DataModel::Objects;

// The font classes come with the graphics layer; these stand in with the operations the wrappers use.
struct CFakeFontDescription
{
    const char* GetFaceName() const { return face.c_str(); }
    void SetFaceName(const char* name) { face = name; }
    int GetSize() const { return size; }
    int GetSizeUnit() const { return unit; }
    void SetSize(int newSize, int newUnit)
    {
        size = newSize;
        unit = newUnit;
    }
    int GetWeight() const { return weight; }
    void SetWeight(int newWeight) { weight = newWeight; }
    bool IsItalic() const { return italic; }
    void SetItalic(bool newItalic) { italic = newItalic; }

    std::string face = "Sans";
    int size = 12;
    int unit = 1;
    int weight = 400;
    bool italic = false;
};

struct CFakeFont
{
    CFakeFontDescription& GetFont() { return description; }
    const CFakeFontDescription& GetFont() const { return description; }
    // Returns a new heap copy, which the caller has to delete.
    CFakeFont* Clone() const { return new CFakeFont(*this); }

    CFakeFontDescription description;
};

class CFakeWidget
{
public:
    const Core::CColor& GetTextColor() const { return m_text; }
    void SetTextColor(Core::CColor color)
    {
        m_text = color;
        ++colorWrites;
    }
    const CFakeFont& GetFont() const { return m_font; }
    // The widget keeps its own copy, as the real ones do.
    void SetFont(const CFakeFont& font)
    {
        m_font = font;
        ++fontWrites;
    }
    // Lets a test change the font directly, without raising fontWrites.
    CFakeFont& Font() { return m_font; }

    int colorWrites = 0;
    int fontWrites = 0;

private:
    Core::CColor m_text{10, 20, 30};
    CFakeFont m_font;
};

class ColorFontTest : public ModelObjectFixture
{
protected:
    // Must run before ExposeColor or ExposeFont; takes a wildcard as well as a full identifier.
    void Use(const char* id) { loaded.model.GetUsedIdentifiers().ExposeObjects(id); }
    bool ExposeColor()
    {
        return loaded.factory.ExposeColor("w.text_color", attributes, &widget, &CFakeWidget::GetTextColor,
                                          &CFakeWidget::SetTextColor);
    }
    bool ExposeFont(double scale, const char* id = "w")
    {
        return loaded.factory.ExposeFont(scale, id, attributes, &widget);
    }
    TICaptureParam* Param(const char* id) { return Find<TICaptureParam>(id); }

    Containers::CNamedAttributes attributes;
    CFakeWidget widget;
};

// Of the colour {10, 20, 30} just the green part is marked, so the red and blue parameters are not
// made. Green 20 of 255 reads as about 0.078, and the value found at build time also becomes the
// default.
TEST_F(ColorFontTest, OnlyTheUsedComponentsOfAColourExist)
{
    Use("w.text_color.g");
    EXPECT_TRUE(ExposeColor());
    EXPECT_FALSE(Exists("w.text_color.r"));
    EXPECT_FALSE(Exists("w.text_color.b"));
    TICaptureParam* green = Param("w.text_color.g");
    ASSERT_NE(green, nullptr);
    EXPECT_STREQ(green->GetInfo().GetName(), "g");
    EXPECT_EQ(green->GetInfo().GetMax(), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(green->GetValue()), 20 / 255.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(green->GetInfo().GetDefault()), 20 / 255.0f);
}

TEST_F(ColorFontTest, AComponentWriteClampsRoundsAndKeepsTheOtherComponents)
{
    Use("w.text_color.r");
    ASSERT_TRUE(ExposeColor());
    struct Case
    {
        // The range 0 to 1 maps to 0 to 255 with rounding: 0.5 gives 127.5 and is stored as 128,
        // 0.2 gives 51. Values outside the range are clamped, so 1.2 ends at 255. NaN comes after
        // 51, so the stored 0 shows that it is written as zero and not skipped.
        double value;
        int stored;
    } cases[] = {{1.2, 255}, {-0.1, 0}, {0.5, 128}, {0.2, 51}, {std::nan(""), 0}};
    for (const Case& c : cases) {
        Param("w.text_color.r")->SetValue(c.value);
        EXPECT_EQ(widget.GetTextColor().r, c.stored) << c.value;
        EXPECT_EQ(widget.GetTextColor().g, 20);
        EXPECT_EQ(widget.GetTextColor().b, 30);
    }
    // One setter call for each of the five values: a component write replaces the whole colour
    // once.
    EXPECT_EQ(widget.colorWrites, 5);
}

TEST_F(ColorFontTest, ComponentDescriptionAttributesOverrideTheBuildTimeDefaults)
{
    Use("w.text_color");
    Use("w.text_color.r");
    Use("w.text_color.b");
    // These attribute names start with the component letter, not with the identifier of the
    // widget.
    attributes.SetValue("r.default", "0.75");
    attributes.SetValue("r.name", "Red");
    attributes.SetValue("b.max", "0.5");
    ASSERT_TRUE(ExposeColor());
    EXPECT_EQ(Param("w.text_color.r")->GetInfo().GetDefault(), 0.75);
    EXPECT_STREQ(Param("w.text_color.r")->GetInfo().GetName(), "Red");
    EXPECT_EQ(Param("w.text_color.b")->GetInfo().GetMax(), 0.5);
    // The default of 0.75 leaves the value alone: red is still 10 / 255, about 0.039, shown here
    // with two decimals.
    const std::unique_ptr<char[]> text(Param("w.text_color.r")->GetValueAsText());
    EXPECT_STREQ(text.get(), "0.04");
}

TEST_F(ColorFontTest, FontSizeIsInSkinUnits)
{
    Use("w.font_size");
    widget.Font().GetFont().SetSize(25, 0);
    // With scale 2 the widget's size is divided by 2 on reading and multiplied by 2 on writing: 25
    // gives 12.5, read as 13, and writing 13 stores 26. A size that is read and written back can
    // therefore differ from the original.
    ASSERT_TRUE(ExposeFont(2));
    TICaptureParam* size = Param("w.font_size");
    ASSERT_NE(size, nullptr);
    EXPECT_STREQ(size->GetInfo().GetName(), "Font Size");
    EXPECT_EQ(size->GetInfo().GetMax(), 1638);
    EXPECT_EQ(size->GetValue(), 13);
    EXPECT_EQ(size->GetInfo().GetDefault(), 13);
    size->SetValue(13);
    EXPECT_EQ(widget.GetFont().GetFont().GetSize(), 26);
    EXPECT_EQ(widget.GetFont().GetFont().GetSizeUnit(), 0);
    EXPECT_EQ(widget.fontWrites, 1);
    // Neither NaN nor 1e300 fits an int, and converting such a double directly is undefined in
    // C++. The size is checked after both writes, when the huge value has been limited to the
    // largest int.
    size->SetValue(std::nan(""));
    size->SetValue(1e300);
    EXPECT_EQ(widget.GetFont().GetFont().GetSize(), std::numeric_limits<int>::max());
    EXPECT_FALSE(Exists("w.font_style"));
}

TEST_F(ColorFontTest, WithoutScaleTheSizeReadsThroughAndWritesZero)
{
    Use("w.font_size");
    widget.Font().GetFont().SetSize(25, 1);
    // Scale 0 cannot serve as a divisor, so reading returns the raw 25, while writing still
    // multiplies: 13 times 0 stores 0.
    ASSERT_TRUE(ExposeFont(0));
    EXPECT_EQ(Param("w.font_size")->GetValue(), 25);
    Param("w.font_size")->SetValue(13);
    EXPECT_EQ(widget.GetFont().GetFont().GetSize(), 0);
}

TEST_F(ColorFontTest, StyleWeightAndFaceAreTwoStateAndTextProperties)
{
    for (const char* id : {"w.font_style", "w.font_weight", "w.font_face"})
        Use(id);
    // 600 lies between the two weights the parameter writes, 400 for 0 and 700 for 1, and it reads
    // as 0.
    widget.Font().GetFont().SetWeight(600);
    attributes.SetValue("font_face.name", "Face");
    // A button's own "default" flag is no default face.
    attributes.SetValue("default", "true");
    ASSERT_TRUE(ExposeFont(1));

    TICaptureParam* weight = Param("w.font_weight");
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(weight->GetValue(), 0);
    const std::unique_ptr<char[]> normal(weight->GetValueAsText());
    EXPECT_STREQ(normal.get(), "Normal");
    weight->SetValue(1);
    EXPECT_EQ(widget.GetFont().GetFont().GetWeight(), 700);
    // Setting 300 directly shows that writing 0 stores 400 and does not bring back an earlier
    // weight.
    widget.Font().GetFont().SetWeight(300);
    weight->SetValue(0);
    EXPECT_EQ(widget.GetFont().GetFont().GetWeight(), 400);

    TICaptureParam* style = Param("w.font_style");
    ASSERT_NE(style, nullptr);
    style->SetValue(1);
    EXPECT_TRUE(widget.GetFont().GetFont().IsItalic());
    const std::unique_ptr<char[]> italic(style->GetValueAsText());
    EXPECT_STREQ(italic.get(), "Italic");

    // The face is text, so it is looked up as a string object. Its default is the face the widget
    // had when the font was exposed.
    auto* face = Find<TICaptureString>("w.font_face");
    ASSERT_NE(face, nullptr);
    EXPECT_STREQ(face->GetInfo().GetName(), "Face");
    EXPECT_STREQ(face->GetInfo().GetDefault(), "Sans");
    face->SetValue("Serif");
    EXPECT_EQ(widget.GetFont().GetFont().face, "Serif");
    EXPECT_STREQ(face->GetValue(), "Serif");
}

TEST_F(ColorFontTest, NothingIsMadeForAnEmptyIdentifierOrUnusedNames)
{
    // With all names marked as used, the missing identifier alone keeps the font parameters from
    // being made. Both calls still return true, since making nothing is no failure.
    Use("*");
    EXPECT_TRUE(ExposeFont(1, ""));
    EXPECT_TRUE(ExposeFont(1, nullptr));
    EXPECT_FALSE(Exists(".font_size"));

    // The wildcard above belongs to the fixture's model. This one has no names marked, so it gets
    // no font size object although the identifier is valid.
    CLoadedModel unused(log, timers, invoker);
    EXPECT_TRUE(unused.factory.ExposeFont(1, "w", attributes, &widget));
    EXPECT_EQ(unused.model.GetExposedObjects().GetObject("w.font_size"), nullptr);
}

} // namespace
} // namespace Tessik::AppEngine::Testing
