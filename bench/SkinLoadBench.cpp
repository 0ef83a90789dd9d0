// Loading a skin of 300 elements (150 model parameters and 150 nested coloured boxes) into a skin widget:
// both parser passes, the model build, the widget tree and the first paint of it, against the parser alone
// reading the same document without handlers. Items are elements loaded.
#include "graphics/CairoDrawSurface.h"
#include "graphics/GuiPainting.h"
#include "platform/kernel/FileSystem.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/ui/Drawers.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <fstream>
#include <string>

using namespace Tessik;
using namespace Tessik::AppEngine;

namespace {

constexpr int kParams = 150;
constexpr int kBoxes = 150;

// A widget family as a widgets folder registers one: BOX is a light widget filled with a colour.
class CBenchBoxes : public ISkinUIElementFamily
{
public:
    explicit CBenchBoxes(CSkinUIElementsHandler& handler) : m_handler(handler) {}
    void RegisterElementHandlers(CSkinUIElementsHandler& handler) override
    {
        handler.RegisterStart("BOX", [this](const Containers::IConstNamedAttributes& attributes) {
            auto* box = new GUI::LightWidgets::CGraphicsLightWidget(
                new Graphics::CColorDrawer(attributes.GetColorValue("color", Core::CColor()), true), true);
            box->SetSize(Core::C2DSize(attributes.GetIntValue("width", 8), attributes.GetIntValue("height", 8)));
            m_handler.PushTextAttributes(attributes, false);
            return m_handler.AttachLightWidget(box, attributes, false, false, true, true, true);
        });
        handler.RegisterEnd("BOX", [&handler] { return handler.EndWidget(); });
    }

private:
    CSkinUIElementsHandler& m_handler;
};

// Ten rows of fifteen boxes, each row inside a box of its own.
std::string Document()
{
    std::string text = "<SKIN width='640' height='400' background_color='#101010' show_messages='false'><MODEL>";
    for (int i = 0; i < kParams; ++i)
        text += "<PARAM id='p" + std::to_string(i) + "' max='10' default='" + std::to_string(i % 10) + "'/>";
    text += "</MODEL>";
    const int rows = 10;
    for (int row = 0; row < rows; ++row) {
        text += "<BOX color='#203040' width='600' height='36'>";
        for (int i = 0; i < kBoxes / rows - 1; ++i)
            text += "<BOX color='#" + std::to_string(100000 + row * 1000 + i * 37) + "' width='30' height='30'/>";
        text += "</BOX>";
    }
    return text + "</SKIN>";
}

class CDocument
{
public:
    CDocument()
    {
        if (!Platform::CreateTempFile("skin-load-bench-", path))
            return;
        std::ofstream(path) << Document();
    }
    ~CDocument()
    {
        if (!path.empty() && !Platform::DeleteFile(path.c_str()))
            path.clear();
    }
    std::string path;
};

void BM_SkinLoad(benchmark::State& state)
{
    Graphics::InstallGuiPainting();
    if (!CSkinUIVocabulary::GetDefault().HasFamily("bench boxes"))
        CSkinUIVocabulary::GetDefault().AddFamily(
            "bench boxes", [](CSkinUIElementsHandler& handler) { return std::make_unique<CBenchBoxes>(handler); });
    CDocument document;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 400);
    for (auto _ : state) {
        CGUISkinWidget skin;
        skin.SetSize(Core::C2DSize(640, 400));
        if (!skin.Load(document.path.c_str(), 1.0)) {
            state.SkipWithError("the skin did not load");
            break;
        }
        cairo_t* context = cairo_create(image);
        {
            Graphics::CairoDrawSurface surface(context);
            skin.GetLightWidget()->GetGraphics()->Draw(surface);
        }
        cairo_destroy(context);
    }
    cairo_surface_destroy(image);
    state.SetItemsProcessed(state.iterations() * (kParams + kBoxes));
}
BENCHMARK(BM_SkinLoad)->Unit(benchmark::kMillisecond);

void BM_SkinLoad_Reference(benchmark::State& state)
{
    CDocument document;
    CoreUtilities::CMemMessageLog log;
    for (auto _ : state) {
        CSkinParser parser(log);
        parser.SetReportUnknownElements(false);
        benchmark::DoNotOptimize(parser.ParseFile(document.path.c_str()));
        log.Clear();
    }
    state.SetItemsProcessed(state.iterations() * (kParams + kBoxes));
}
BENCHMARK(BM_SkinLoad_Reference)->Unit(benchmark::kMillisecond);

} // namespace
