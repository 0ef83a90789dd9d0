// CANVAS elements loaded from skin text: a render script draws through "Ts::Graphics" starting from the
// canvas's colour, font and scale, and the current context ends with the drawing.
#include "../skin/ui/BoxesFixture.h"

#include "graphics/CairoDrawSurface.h"
#include "scripting/ASAppScriptEngine.h"
#include "scripting/ScriptCanvas.h"
#include "scripting/ScriptGraphics.h"

#include <cairo.h>

#include <cstdint>
#include <string>

#include <unistd.h>

namespace Tessik::Testing {
namespace {

class ScriptCanvasTest : public CBoxesFixture
{
protected:
    ScriptCanvasTest()
    {
        // The families go into the vocabulary before the factory is made from it, so that the
        // factory knows the CANVAS element.
        AppEngineAngelScript::AddScriptElementFamilies(vocabulary);
        MakeFactory(vocabulary);
        widget.skinUI.model.SetScriptEngineFactory(&AppEngineAngelScript::GetDefaultAppScriptEngineFactory());
    }
    ~ScriptCanvasTest() override
    {
        if (m_image != nullptr)
            cairo_surface_destroy(m_image);
    }
    // Paints the root into a fresh image of its size; saved as PNG for a look.
    void Paint(const char* name)
    {
        if (m_image != nullptr)
            cairo_surface_destroy(m_image);
        // A new image is all zero, so a pixel that nothing painted reads as 0.
        m_image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 80);
        {
            cairo_t* context = cairo_create(m_image);
            Graphics::CairoDrawSurface surface(context);
            // Gives up this function's reference only; the draw below still uses the context
            // through the surface.
            cairo_destroy(context);
            root.GetGraphics()->Draw(surface);
        }
        // Cairo may hold back drawing, so it has to be flushed before Pixel reads the memory.
        cairo_surface_flush(m_image);
        cairo_surface_write_to_png(m_image,
                                   (::testing::TempDir() + name + "-" + std::to_string(getpid()) + ".png").c_str());
    }
    // Valid after a Paint and for points inside the image. The value is alpha, red, green, blue
    // from the top byte down. The stride is in bytes, hence the division by 4: a row of 480 bytes
    // is 120 pixels.
    std::uint32_t Pixel(int x, int y) const
    {
        auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(m_image));
        return data[y * cairo_image_surface_get_stride(m_image) / 4 + x];
    }
    // A whole document, so that the SKIN element can carry attributes.
    bool LoadSkin(const std::string& document)
    {
        const bool loaded = LoadString(document);
        // Turns logged errors into test failures, so a test that expects a load to fail must call
        // LoadString instead.
        for (const std::string& line : log.Texts(Core::IMessageLog::Error))
            ADD_FAILURE() << line;
        return loaded;
    }
    // Runs the text in the engine of the loaded skin, so it sees that skin's script globals. The
    // two bracketed results stand for a missing engine and a failed script.
    std::string Evaluate(const char* text)
    {
        auto* engine = dynamic_cast<AppEngineAngelScript::CASAppScriptEngine*>(Model().GetScriptEngine());
        if (engine == nullptr)
            return "<no engine>";
        char* result = nullptr;
        if (!engine->GetEngine().EvaluateToString(text, result, &log))
            return "<failed>";
        std::string value(result);
        // The engine allocated the result, and the caller has to free it.
        delete[] result;
        return value;
    }

private:
    cairo_surface_t* m_image = nullptr;
};

TEST_F(ScriptCanvasTest, TheRenderScriptStartsFromTheCanvasColourAndScale)
{
    // A green square in the canvas colour, 10 units at (0, 0), then a blue one at (20, 0): in pixels of the
    // skin's scale.
    struct Case
    {
        double scale;
        const char* name;
        int greenEnd, blueAt;
    };
    // At scale 2 the green square covers pixels 0 to 19 and the blue one 40 to 59, so 45 lies
    // inside it. At 1.5 they cover 0 to 14 and 30 to 44, so 40 does.
    for (const Case& test :
         {Case{2.0, "script-canvas-scale-200", 20, 45}, Case{1.5, "script-canvas-scale-150", 15, 40}}) {
        widget.skinUI.scale = test.scale;
        // The skin is as large as the canvas, in skin units too, so the canvas sits at its corner.
        ASSERT_TRUE(
            LoadSkin("<SKIN width='30' height='20'><CANVAS width='30' height='20' text_color='#00FF00' render_script=\""
                     "Ts::Graphics::Context@ c = Ts::Graphics::GetCurrentContext();"
                     "c.path.Rectangle(0, 0, 10, 10); c.FillPath(); c.path.Clear();"
                     "c.source.SetRGB(0, 0, 1); c.path.Rectangle(20, 0, 10, 10); c.FillPath();\"/></SKIN>"));
        Paint(test.name);
        EXPECT_EQ(Pixel(2, 2), 0xFF00FF00u) << test.scale;
        // The last green pixel along the diagonal; the next check lies just past the edge, in the
        // gap between the squares.
        EXPECT_EQ(Pixel(test.greenEnd - 1, test.greenEnd - 1), 0xFF00FF00u) << test.scale;
        EXPECT_EQ(Pixel(test.greenEnd + 1, 2), 0u) << test.scale;
        EXPECT_EQ(Pixel(test.blueAt, 2), 0xFF0000FFu) << test.scale;
        // Clears away this document and makes a new factory for the next scale's load.
        Unload();
        MakeFactory(vocabulary);
    }
}

TEST_F(ScriptCanvasTest, TheCanvasFontIsSelectedAndItsChangesRepaint)
{
    // The render script leaves its measurement in a global, since Evaluate runs outside the draw
    // and has no context to measure with. USE exposes the font size to the test.
    ASSERT_TRUE(LoadSkin("<SKIN width='120' height='80'><SCRIPT script='double lineHeight = 0;'/>"
                         "<USE ids='pad.font_size'/><CANVAS id='pad' width='100' height='60' render_script='"
                         "Ts::Graphics::Context@ c = Ts::Graphics::GetCurrentContext();"
                         "lineHeight = c.font.GetTextSize(\"\").y; c.path.MoveTo(2, 40); c.WriteText(\"Wg\");'/>"
                         "</SKIN>"));
    auto* size = AppEngine::GetParam(Model().GetExposedObjects(), "pad.font_size", false);
    ASSERT_NE(size, nullptr);
    // The order matters: the script measures during Paint, so the size must be set before it and
    // the global read after it.
    const auto heightAt = [&](double fontSize) {
        size->SetValue(fontSize);
        Paint("script-canvas-font");
        return std::stod(Evaluate("return \"\" + lineHeight;"));
    };
    const double small = heightAt(10);
    const double large = heightAt(30);
    // Font metrics need not grow in exact proportion, hence the wide tolerance around 30 / 10 = 3.
    EXPECT_NEAR(large / small, 3.0, 0.5) << small << " " << large;
    int ink = 0;
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 60; ++y)
            ink += Pixel(x, y) != 0u;
    // Counted in the last image, at size 30; the low limit shows that text was drawn, not what it
    // looks like.
    EXPECT_GT(ink, 100);
}

TEST_F(ScriptCanvasTest, AContextKeptPastTheDrawRaisesAndOutsideADrawThereIsNone)
{
    // Both handles go into globals, which keep the script objects alive after the draw, though not
    // what they draw on.
    ASSERT_TRUE(LoadSkin("<SKIN width='120' height='80'><SCRIPT script='Ts::Graphics::Context@ kept; "
                         "Ts::Graphics::DrawPath@ keptPath;'/>"
                         "<CANVAS width='10' height='10' render_script=\""
                         "@kept = Ts::Graphics::GetCurrentContext(); @keptPath = kept.path;\"/></SKIN>"));
    EXPECT_EQ(Evaluate("return Ts::Graphics::GetCurrentContext() is null ? \"null\" : \"context\";"), "null");
    // A skin's engine has the input API too.
    EXPECT_EQ(Evaluate("return \"\" + Ts::Mouse::IsButtonDown(5);"), "false");
    Paint("script-canvas-kept");
    EXPECT_EQ(AppEngineAngelScript::GetCurrentDrawSurface(), nullptr);
    // Leaves only the messages of the two calls below, for the search at the end.
    log.lines.clear();
    EXPECT_EQ(Evaluate("kept.Paint(); return \"painted\";"), "<failed>");
    // A path taken from the context ends with the draw as well, even when it is held by a handle
    // of its own.
    EXPECT_EQ(Evaluate("keptPath.MoveTo(1, 1); return \"moved\";"), "<failed>");
    std::string all;
    for (const auto& line : log.lines)
        all += line.text;
    EXPECT_NE(all.find("Dead object access"), std::string::npos) << all;
}

TEST_F(ScriptCanvasTest, NestedDrawsRestoreTheOuterSurface)
{
    // Serves as a distinct address to compare and is not a real surface, so nothing may draw on
    // it.
    Graphics::IDrawSurface* outer = reinterpret_cast<Graphics::IDrawSurface*>(this);
    {
        AppEngineAngelScript::CCurrentDrawSurfaceScope first(outer);
        {
            // An inner scope with null hides the outer surface, and its end must bring back the
            // outer one rather than just clear it.
            AppEngineAngelScript::CCurrentDrawSurfaceScope second(nullptr);
            EXPECT_EQ(AppEngineAngelScript::GetCurrentDrawSurface(), nullptr);
        }
        EXPECT_EQ(AppEngineAngelScript::GetCurrentDrawSurface(), outer);
    }
    EXPECT_EQ(AppEngineAngelScript::GetCurrentDrawSurface(), nullptr);
}

TEST_F(ScriptCanvasTest, ElementRulesAndExposedObjects)
{
    ASSERT_TRUE(LoadSkin("<SKIN><USE ids='pad.Invalidate;pad.text_color.r;pad.font_size'/>"
                         "<CANVAS id='pad' width='10' height='10' transparent='false' mouse_sensitive='true'"
                         " render_script='int n = 0;'/></SKIN>"));
    auto* canvas = dynamic_cast<AppEngineAngelScript::CScriptCanvasGraphics*>(Child(0).GetContentGraphics());
    ASSERT_NE(canvas, nullptr);
    EXPECT_FALSE(canvas->IsTransparent());
    // The point lies inside the 10 by 10 canvas, which is set to take the mouse.
    EXPECT_TRUE(canvas->HitTest(Core::C2DPoint(3, 3)));
    EXPECT_FALSE(canvas->SetOpacity(0.5));
    int redraws = 0;
    struct Redraw : Core::TIArgNotify<const Core::C2DRectangle&>
    {
        explicit Redraw(int& counter) : count(counter) {}
        void Notify(const Core::C2DRectangle&) override { ++count; }
        int& count;
    } listener(redraws);
    // Added after the load, so the count starts with the action below.
    canvas->GetRedrawEvent().AddListener(listener);
    auto* action = AppEngine::GetAction(Model().GetExposedObjects(), "pad.Invalidate", false);
    ASSERT_NE(action, nullptr);
    action->Execute();
    EXPECT_EQ(redraws, 1);
    // A component write that leaves the byte as it is repaints nothing.
    auto* red = AppEngine::GetParam(Model().GetExposedObjects(), "pad.text_color.r", false);
    ASSERT_NE(red, nullptr);
    // 0.001 of 255 is about 0.26, which leaves the red byte at 0; 1.0 makes it 255 and brings the
    // second redraw.
    red->SetValue(0.001);
    EXPECT_EQ(redraws, 1);
    red->SetValue(1.0);
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(canvas->GetTextColor(), Core::CColor(255, 0, 0));
    // The listener is a local and the canvas outlives it, so it has to be taken off before the
    // test returns.
    canvas->GetRedrawEvent().RemoveListener(&listener);
}

TEST_F(ScriptCanvasTest, LoadFailures)
{
    EXPECT_FALSE(LoadString("<SKIN><CANVAS width='10' height='10' render_script=''/></SKIN>"));
    // Guards the index below, which expects the empty attribute to be the first error reported.
    ASSERT_FALSE(log.Texts(Core::IMessageLog::Error).empty());
    EXPECT_EQ(log.Texts(Core::IMessageLog::Error)[0], "render_script attribute is empty");
}

} // namespace
} // namespace Tessik::Testing
