// A family of elements registered from outside the interpreter, as a higher folder registers its own: its
// tags reach its handlers in both passes, its widgets land in document order, and the stacks balance.
#include "SkinUIFixture.h"

#include "graphics/CairoDrawSurface.h"
#include "graphics/GuiPainting.h"
#include "gui/LightWidgetAdapter.h"
#include "skin/ui/Drawers.h"

#include <cairo.h>
#include <cstdio>

#include <unistd.h>

using namespace Tessik;
using namespace Tessik::Testing;

namespace {

// BOX: a light widget filled with its "color", of its "width" and "height"; its pre-pass uses "param_id".
class CBoxFamily : public AppEngine::ISkinUIElementFamily
{
public:
    explicit CBoxFamily(AppEngine::CSkinUIElementsHandler& handler) : m_handler(handler) {}

    void RegisterPreParseHandlers(AppEngine::CSkinUIElementsHandler& handler) override
    {
        handler.RegisterUsedNames("BOX", {"param_id"}, true);
    }
    void RegisterElementHandlers(AppEngine::CSkinUIElementsHandler& handler) override
    {
        handler.RegisterStart("BOX", [this](const auto& attributes) { return StartBox(attributes); });
        handler.RegisterEnd("BOX", [&handler] { return handler.EndWidget(); });
    }

    bool StartBox(const Containers::IConstNamedAttributes& attributes)
    {
        auto* drawer = new Graphics::CColorDrawer(attributes.GetColorValue("color", Core::CColor()), true);
        auto* box = new GUI::LightWidgets::CGraphicsLightWidget(drawer, true);
        box->SetSize(Core::C2DSize(attributes.GetIntValue("width", 10), attributes.GetIntValue("height", 10)));
        m_handler.PushTextAttributes(attributes, false);
        return m_handler.AttachLightWidget(box, attributes, false, false, true, true, true);
    }

private:
    AppEngine::CSkinUIElementsHandler& m_handler;
};

class ElementFamilyTest : public CSkinUIFixture
{
protected:
    ElementFamilyTest()
    {
        Graphics::InstallGuiPainting();
        root.SetSize(Core::C2DSize(120, 80));
        widget.light = &root;
        widget.native = &host;
        AppEngine::CSkinUIVocabulary::AddCoreFamilies(vocabulary);
        vocabulary.AddFamily("test boxes", [](AppEngine::CSkinUIElementsHandler& handler) {
            return std::make_unique<CBoxFamily>(handler);
        });
        MakeFactory(vocabulary);
    }
    ~ElementFamilyTest() override
    {
        // What the skin made goes before the root it was built into; as the skin data does, the model's objects
        // (collections among them) go before the cells they lay out.
        factory.reset();
        widget.skinUI.model.Disconnect();
        widget.skinUI.model.Clear();
        widget.skinUI.Clear();
    }

    std::vector<GUI::ILightWidget*> Children(GUI::ILightWidget& parent)
    {
        std::vector<GUI::ILightWidget*> children;
        std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget*>> it(parent.CreateChildrenIterator());
        for (it->GoToFirst(); !it->IsEnd(); it->GoToNext())
            children.push_back(it->GetValue());
        return children;
    }

    static Core::CColor ColorOf(GUI::ILightWidget* widget)
    {
        auto* drawer = dynamic_cast<Graphics::CColorDrawer*>(
            dynamic_cast<GUI::LightWidgets::CGraphicsLightWidget&>(*widget).GetWidgetGraphics());
        return drawer != nullptr ? drawer->GetColor() : Core::CColor(1, 2, 3);
    }

    AppEngine::CSkinUIVocabulary vocabulary;
    GUI::LightWidgets::CGraphicsLightWidget root{new Graphics::C2DEmptyGraphics(true, true), true};
    // The native widget the skin is shown in (never created here).
    GUI::CLightWidgetAdapter host{&root, false};
};

TEST_F(ElementFamilyTest, SiblingsAndNestedBoxesLandInDocumentOrder)
{
    ASSERT_TRUE(LoadString("<SKIN><BOX color='#FF0000' width='100' height='60'>"
                           "<BOX color='#0000FF' width='40' height='20'/></BOX>"
                           "<BOX color='#00FF00' width='30' height='30'/></SKIN>"))
        << (log.Texts(Core::IMessageLog::Error).empty() ? "" : log.Texts(Core::IMessageLog::Error).front());
    const auto top = Children(root);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(ColorOf(top[0]), Core::CColor(255, 0, 0));
    EXPECT_EQ(ColorOf(top[1]), Core::CColor(0, 255, 0));
    const auto inner = Children(*top[0]);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(ColorOf(inner[0]), Core::CColor(0, 0, 255));
    // Every push was popped: nothing is left open once the skin is built.
    AppEngine::CSkinUIElementsHandler& handler = factory->GetElementsHandler();
    EXPECT_EQ(handler.GetCurrentLightParent(), nullptr);
    EXPECT_EQ(handler.GetCurrentOpenList(), nullptr);
}

TEST_F(ElementFamilyTest, CollectionItemsLandWhereTheElementStood)
{
    ASSERT_TRUE(LoadString("<SKIN width='120' height='80'><BOX color='#FF0000'/>"
                           "<COLLECTION id='c' count='2'><BOX color='#00FF00'/></COLLECTION>"
                           "<BOX color='#0000FF'/></SKIN>"))
        << ::testing::PrintToString(log.Texts(Core::IMessageLog::Error));
    std::vector<Core::CColor> colors;
    for (GUI::ILightWidget* box : Children(root))
        colors.push_back(ColorOf(box));
    EXPECT_EQ(colors, (std::vector<Core::CColor>{{255, 0, 0}, {0, 255, 0}, {0, 255, 0}, {0, 0, 255}}));
}

TEST_F(ElementFamilyTest, AnEmptyCollectionBuildsNoItemsAndSucceeds)
{
    EXPECT_TRUE(LoadString("<SKIN><COLLECTION id='e' count='3'></COLLECTION></SKIN>"))
        << ::testing::PrintToString(log.Texts(Core::IMessageLog::Error));
    EXPECT_TRUE(Children(root).empty());
}

TEST_F(ElementFamilyTest, TheFamilysPrePassRecordsItsIdentifiers)
{
    // The drop link itself fails later (a and b name nothing); the pre-pass has recorded the names by then.
    LoadFile("<SKIN><BOX param_id='gain' drop_target_ids='a;b'/></SKIN>");
    auto& used = widget.skinUI.model.GetUsedIdentifiers();
    for (const char* id : {"gain", "a", "b", "alive"})
        EXPECT_TRUE(used.IsExposed(id)) << id;
    EXPECT_FALSE(used.IsExposed("dropped"));
}

TEST_F(ElementFamilyTest, ATagOfNoFamilyIsLeftToTheParser)
{
    AppEngine::CSkinUIVocabulary none;
    MakeFactory(none);
    EXPECT_TRUE(LoadString("<SKIN><BOX color='#FF0000'/></SKIN>"));
    EXPECT_TRUE(Children(root).empty());
}

TEST_F(ElementFamilyTest, ALoadedSkinPaints)
{
    ASSERT_TRUE(LoadString(
        "<SKIN background_color='#202020' width='120' height='80'><BOX color='#FF0000' width='100' height='60'>"
        "<BOX color='#0000FF' width='40' height='20'/></BOX></SKIN>"));
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 80);
    {
        cairo_t* context = cairo_create(image);
        Graphics::CairoDrawSurface surface(context);
        cairo_destroy(context);
        widget.background->SetSize(Core::C2DSize(120, 80));
        widget.background->Draw(surface);
        root.GetGraphics()->Draw(surface);
    }
    cairo_surface_flush(image);
    const std::string path = ::testing::TempDir() + "skin-ui-boxes-" + std::to_string(getpid()) + ".png";
    EXPECT_EQ(cairo_surface_write_to_png(image, path.c_str()), CAIRO_STATUS_SUCCESS);
    auto pixel = [image](int x, int y) {
        auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image));
        return data[y * cairo_image_surface_get_stride(image) / 4 + x] & 0xFFFFFFu;
    };
    // Stacked cells centre their content: the red box at (10, 10), the blue one in its middle.
    EXPECT_EQ(pixel(115, 75), 0x202020u);
    EXPECT_EQ(pixel(15, 15), 0xFF0000u);
    EXPECT_EQ(pixel(60, 40), 0x0000FFu);
    cairo_surface_destroy(image);
}

TEST_F(ElementFamilyTest, ThePixelScaleFactorIsDefinedForTheDocument)
{
    widget.skinUI.scale = 2;
    ASSERT_TRUE(LoadString("<SKIN><BOX width='$PIXEL_SCALE_FACTOR$'/></SKIN>"));
    const auto boxes = Children(root);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(GUI::SizeOfLight(*boxes[0]).width, 2);
}

} // namespace
