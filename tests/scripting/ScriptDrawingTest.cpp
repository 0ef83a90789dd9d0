// The "Ts::Graphics" script API on bitmaps: scripts draw into a bitmap's context, save it as PNG, and the
// pixels are read back; handles kept past their surface raise instead of touching it.
#include "ScriptFixture.h"

#include "scripting/ASProxies.h"
#include "scripting/ScriptCanvas.h"

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace Tessik::AngelScriptEngine::Test {
namespace {

// "G::" stands for the namespace in the texts below.
std::string Expand(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "G::") == 0 && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
            out += "Ts::Graphics::";
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

class ScriptDrawingTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        AppEngineAngelScript::InstallScriptUserInterfaceAPIs();
        ASSERT_TRUE(engine.RequireAPI("Ts::Graphics"));
    }
    void RunDrawingCases();
    ~ScriptDrawingTest() override
    {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
        if (m_image != nullptr)
            cairo_surface_destroy(m_image);
    }
    // Runs the body with a 20 x 20 bitmap b and its context c, then saves b and loads the pixels.
    std::string Draw(const std::string& body)
    {
        const std::string text = "G::Bitmap@ b = G::CreateBitmap(20, 20); G::Context@ c = b.BuildContext();" + body +
                                 "@c = null; return G::SaveImageFile(b, '" + m_path + "') ? 'saved' : 'not saved';";
        const std::string result = Evaluate(Expand(text).c_str());
        if (m_image != nullptr)
            cairo_surface_destroy(m_image);
        m_image = cairo_image_surface_create_from_png(m_path.c_str());
        return result;
    }
    std::uint32_t Pixel(int x, int y) const
    {
        if (cairo_surface_status(m_image) != CAIRO_STATUS_SUCCESS)
            return 0xDEADBEEFu;
        auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(m_image));
        return data[y * cairo_image_surface_get_stride(m_image) / 4 + x];
    }

    const std::string m_path =
        (std::filesystem::temp_directory_path() / ("script-drawing-" + std::to_string(::getpid()) + ".bmp")).string();
    cairo_surface_t* m_image = nullptr;
};

TEST_F(ScriptDrawingTest, DrawingCases)
{
    RunDrawingCases();
}

// The same calls through the generic calling convention, on an engine of their own.
class ScriptDrawingGenericTest : public ScriptDrawingTest
{
protected:
    void SetUp() override
    {
        m_previous = AppEngineAngelScript::ForceGenericRegistration(true);
        ScriptDrawingTest::SetUp();
    }
    void TearDown() override { AppEngineAngelScript::ForceGenericRegistration(m_previous); }

private:
    bool m_previous = false;
};

TEST_F(ScriptDrawingGenericTest, DrawingCases)
{
    RunDrawingCases();
}

// The same drawing with the JIT compiler on.
class ScriptDrawingJITTest : public ScriptDrawingTest
{
protected:
    void SetUp() override
    {
        ScriptDrawingTest::SetUp();
        ASSERT_TRUE(engine.Create(&log, true, true)) << log.Joined();
        ASSERT_TRUE(engine.RequireAPI("Ts::Graphics"));
    }
};

TEST_F(ScriptDrawingJITTest, DrawingCases)
{
    RunDrawingCases();
}

void ScriptDrawingTest::RunDrawingCases()
{
    constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kNone = 0u;
    struct Case
    {
        const char* what;
        const char* body;
        int x, y;
        std::uint32_t expected;
    };
    const Case cases[] = {
        // Whole turns leave the axes; a quarter turn back is exact, so the edges stay whole pixels.
        {"360",
         "c.transform.Rotate(360); c.transform.Rotate(-720); c.source.SetRGB(1, 0, 0);"
         "c.path.Rectangle(0, 0, 10, 5); c.FillPath();",
         9, 4, kRed},
        {"360 edge", "c.transform.Rotate(360); c.source.SetRGB(1, 0, 0); c.path.Rectangle(0, 0, 10, 5); c.FillPath();",
         10, 4, kNone},
        {"-90",
         "c.transform.Translate(0, 20); c.transform.Rotate(-90); c.source.SetRGB(1, 0, 0);"
         "c.path.Rectangle(0, 0, 10, 5); c.FillPath();",
         4, 10, kRed},
        {"-90 edge",
         "c.transform.Translate(0, 20); c.transform.Rotate(-90); c.source.SetRGB(1, 0, 0);"
         "c.path.Rectangle(0, 0, 10, 5); c.FillPath();",
         5, 10, kNone},
        // Degrees: a quarter disc of radius 20 in the corner.
        {"arc", "c.source.SetRGB(0, 0, 1); c.path.Arc(0, 0, 20, 0, 90); c.path.LineTo(0, 0); c.FillPath();", 5, 5,
         kBlue},
        {"arc outside", "c.source.SetRGB(0, 0, 1); c.path.Arc(0, 0, 20, 0, 90); c.path.LineTo(0, 0); c.FillPath();", 18,
         18, kNone},
        // Stroking keeps the path for the fill.
        {"stroke then fill",
         "c.source.SetRGB(0, 1, 0); c.path.Rectangle(2, 2, 10, 10); c.StrokePath();"
         "c.FillPath();",
         7, 7, kGreen},
        // The bitmap's pixel (10, 20) lands on the origin.
        {"bitmap offset",
         "G::Bitmap@ s = G::CreateBitmap(30, 30); G::Context@ d = s.BuildContext();"
         "d.source.SetRGB(1, 0, 0); d.Paint(); d.source.SetRGB(0, 0, 1);"
         "d.path.Rectangle(10, 20, 2, 2); d.FillPath(); @d = null; c.source.SetBitmap(s, 10, 20); c.Paint();",
         1, 1, kBlue},
        {"bitmap offset beside",
         "G::Bitmap@ s = G::CreateBitmap(30, 30); G::Context@ d = s.BuildContext();"
         "d.source.SetRGB(1, 0, 0); d.Paint(); @d = null; c.source.SetBitmap(s, 10, 20); c.Paint();",
         5, 5, kRed},
        // Without a mask, a masked paint is a plain one; the mask is not part of the saved state.
        {"no mask", "c.source.SetRGB(1, 0, 0); c.PaintWithMask();", 3, 3, kRed},
        {"mask kept",
         "c.mask.SetRGBA(0, 0, 0, 0); c.SaveState(); c.RestoreState(); c.source.SetRGB(1, 0, 0);"
         "c.PaintWithMask();",
         3, 3, kNone},
        // The surface keeps the pattern it uses after the script has let go of it.
        {"pattern kept", "{ G::DrawPattern@ p = c.patterns.NewRGB(0, 1, 0); p.SelectAsSource(); } c.Paint();", 3, 3,
         kGreen},
        {"gradient",
         "G::GradientDrawPattern@ g = c.patterns.NewLinearGradient(0, 0, 20, 0);"
         "g.AddColorStopRGB(0, 1, 0, 0); g.AddColorStopRGB(0.5, 1, 0, 0); g.AddColorStopRGB(0.5, 0, 0, 1);"
         "g.AddColorStopRGB(1, 0, 0, 1); g.SelectAsSource(); c.Paint();",
         15, 3, kBlue},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Draw(test.body), "saved") << test.what << "\n" << log.Joined();
        EXPECT_EQ(Pixel(test.x, test.y), test.expected) << test.what;
    }
}

TEST_F(ScriptDrawingTest, BitmapsAndTextBoxes)
{
    // A bitmap without pixels has no context.
    EXPECT_EQ(Evaluate(Expand("G::Bitmap@ b = G::CreateBitmap(0, 5); return '' + b.width + ',' + b.height + ','"
                              "+ (b.BuildContext() is null);")
                           .c_str()),
              "0,0,true");
    EXPECT_EQ(Evaluate(Expand("return G::LoadImageFile('') is null ? 'null' : 'bitmap';").c_str()), "null");
    // Saved as PNG whatever the extension; loading compares the extension in lower case.
    ASSERT_EQ(Draw("c.source.SetRGB(1, 0, 0); c.Paint();"), "saved");
    const std::string upper = m_path + ".PNG";
    std::filesystem::copy_file(m_path, upper);
    EXPECT_EQ(
        Evaluate(Expand("G::Bitmap@ b = G::LoadImageFile('" + upper + "'); return b is null ? 'null' : '' + b.width;")
                     .c_str()),
        "20");
    std::filesystem::remove(upper);
    // An empty text has no width; as a typographic line it has the font's height, as ink none.
    EXPECT_EQ(Evaluate(Expand("G::Context@ c = G::CreateBitmap(4, 4).BuildContext(); c.font.SetFontSize(20);"
                              "G::Rectangle line = c.font.GetTextExtents('');"
                              "G::XYCoordinates ink = c.font.GetTextSize('', G::kTextBoundaries);"
                              "return '' + line.size.x + ',' + (line.size.y > 15) + ',' + (line.origin.y < 0) + ','"
                              "+ ink.y;")
                           .c_str()),
              "0,true,true,0")
        << log.Joined();
}

TEST_F(ScriptDrawingTest, HandlesPastTheirSurfaceRaiseAndTheBitmapOutlivesItsContext)
{
    // The context keeps its bitmap.
    EXPECT_EQ(Evaluate(Expand("G::Context@ c = G::CreateBitmap(8, 8).BuildContext(); c.source.SetRGB(1, 0, 0);"
                              "c.Paint(); return 'drawn';")
                           .c_str()),
              "drawn");
    EXPECT_EQ(Evaluate(Expand("return G::GetCurrentContext() is null ? 'null' : 'context';").c_str()), "null");
    const char* kept[] = {
        "G::DrawPath@ p; { G::Bitmap@ b = G::CreateBitmap(8, 8); @p = b.BuildContext().path; } p.MoveTo(1, 1);",
        "G::DrawPattern@ p; { G::Context@ c = G::CreateBitmap(8, 8).BuildContext(); @p = c.patterns.NewRGB(1, 0, 0); }"
        "p.SelectAsSource();",
    };
    for (const char* text : kept) {
        log.entries.clear();
        EXPECT_EQ(Evaluate(Expand(std::string(text) + "return 'used';").c_str()), "<failed>") << text;
        EXPECT_NE(log.Joined().find("Dead object access"), std::string::npos) << log.Joined();
    }
}

} // namespace
} // namespace Tessik::AngelScriptEngine::Test
