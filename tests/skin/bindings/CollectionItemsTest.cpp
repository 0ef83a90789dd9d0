// A COLLECTION of light and native boxes in a row of a skin widget: each item lands where its place is (after the
// item before it, even after a shrink and a regrowth), a count change lays the row out once, a failing item shows
// its loading report, and an item's gesture is the skin's until the item goes.
#include "graphics/GuiPainting.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/ui/SkinUICollectionItemFactory.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/skin/bindings/SkinBindingsFixture.h"
#include "tests/skin/ui/BoxesFixture.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace Tessik;
using namespace Tessik::AppEngine;

namespace {

struct CNotices : Core::INotify
{
    void Notify() override { ++count; }
    int count = 0;
};

// Red, then per item a light box and a native box whose red component is 16 times the item's index, then blue.
constexpr const char* kRowSkin = "<SKIN show_messages='false'><ROW>"
                                 "<PAD color='#FF0000' width='10' height='10'/>"
                                 "<COLLECTION id='items' count='3' max_count='8' exposed='true'>"
                                 "<PAD color='#$item_index$0C000' width='10' height='10'/>"
                                 "<PAD color='#$item_index$000C0' width='10' height='10' system_widget='true'/>"
                                 "</COLLECTION>"
                                 "<PAD id='last' color='#0000FF' width='10' height='10'/>"
                                 "</ROW></SKIN>";

class CollectionItemsTest : public ::testing::Test
{
protected:
    CollectionItemsTest()
    {
        Graphics::InstallGuiPainting();
        CSkinUIVocabulary::AddCoreFamilies(vocabulary);
        vocabulary.AddFamily("test boxes", [](CSkinUIElementsHandler& handler) {
            return std::make_unique<Testing::CBoxesFamily>(handler);
        });
        m_previous = Core::SetMessageBoxProvider(&boxes);
    }
    ~CollectionItemsTest() override
    {
        skin.reset();
        if (m_top != nullptr)
            Win::DestroyWindow(m_top);
        Core::SetMessageBoxProvider(m_previous);
        std::remove(m_path.c_str());
    }

    void Load(const char* document, bool loads = true)
    {
        m_path = testing::TempDir() + "collection-items.xml";
        std::ofstream(m_path) << document;
        skin = std::make_unique<CGUISkinWidget>(nullptr, vocabulary);
        ASSERT_EQ(skin->Load(m_path.c_str(), 1.0), loads) << (boxes.boxes.empty() ? "" : boxes.boxes.back().text);
        if (!loads)
            return;
        if (m_top != nullptr)
            Win::DestroyWindow(m_top);
        m_top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 200, 40);
        skin->SetSize(Core::C2DSize(200, 40));
        ASSERT_TRUE(skin->CreateIn(m_top));
        Win::Injector::Pump();
    }
    DataModel::Objects::TICaptureParam& Count()
    {
        auto* count = GetParam(skin->GetSkinData().GetModel().GetExposedObjects(), "items.count", false);
        EXPECT_NE(count, nullptr);
        return *count;
    }
    // The row as the window shows it, a letter per 10-pixel box: R red, B blue, l<i> light item i, n<i> native
    // item i; the picture is kept when TESSIK_COLLECTION_PNG names a folder.
    std::string Row(const char* name)
    {
        Win::InvalidateRect(m_top, nullptr, 1);
        Win::UpdateWindow(m_top);
        cairo_surface_t* surface = nullptr;
        EXPECT_TRUE(Win::Detail::GetTopLevelSurface(m_top, &surface));
        if (surface == nullptr)
            return "?";
        cairo_surface_flush(surface);
        if (const char* folder = std::getenv("TESSIK_COLLECTION_PNG"))
            cairo_surface_write_to_png(surface, (std::string(folder) + "/" + name + ".png").c_str());
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // The row sits centred in the skin: it starts at the first box along the middle line.
        const int y = 20;
        int start = 0;
        while (start < 200 && (data[y * stride + start * 4 + 3] == 0 ||
                               (data[y * stride + start * 4] | data[y * stride + start * 4 + 1] |
                                data[y * stride + start * 4 + 2]) == 0))
            ++start;
        std::string row;
        for (int x = start + 5; x < 200; x += 10) {
            const auto* pixel = data + y * stride + x * 4; // BGRA
            const int b = pixel[0], g = pixel[1], r = pixel[2];
            if (r == 255 && g == 0 && b == 0)
                row += "R ";
            else if (b == 255 && r == 0 && g == 0)
                row += "B ";
            else if (g == 0xC0 && b == 0)
                row += "l" + std::to_string(r / 16) + " ";
            else if (b == 0xC0 && g == 0)
                row += "n" + std::to_string(r / 16) + " ";
        }
        return row;
    }

    CSkinUIVocabulary vocabulary;
    Testing::CRecordingBoxes boxes;
    std::unique_ptr<CGUISkinWidget> skin;

private:
    Win::HWND m_top = nullptr;
    Core::IMessageBoxProvider* m_previous = nullptr;
    std::string m_path;
};

TEST_F(CollectionItemsTest, ItemsGrownShrunkAndRegrownKeepTheirPlacesAndTheRowIsLaidOutOncePerChange)
{
    Load(kRowSkin);
    EXPECT_EQ(Row("items-3"), "R l0 n0 l1 n1 l2 n2 B ");
    // The last box moves once for each count change, whatever number of items it makes or takes.
    CNotices moves;
    // The blue box is the light widget furthest right.
    GUI::ILightWidget* blue = nullptr;
    {
        std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget*>> it(
            skin->GetLightWidget()->CreateChildrenIterator());
        Core::C2DPoint furthest(-1, 0);
        for (it->GoToFirst(); !it->IsEnd(); it->GoToNext()) {
            Core::C2DPoint at;
            it->GetValue()->GetHostPosition(at);
            if (at.x > furthest.x) {
                furthest = at;
                blue = it->GetValue();
            }
        }
    }
    ASSERT_NE(blue, nullptr);
    blue->GetAbsolutePositionChangedEvent().AddListener(&moves);

    const struct
    {
        double count;
        const char* row;
    } steps[] = {
        {4, "R l0 n0 l1 n1 l2 n2 l3 n3 B "},
        {1, "R l0 n0 B "},
        {2, "R l0 n0 l1 n1 B "},
        {5, "R l0 n0 l1 n1 l2 n2 l3 n3 l4 n4 B "},
    };
    int expectedMoves = 0;
    for (const auto& step : steps) {
        Count().SetValue(step.count);
        Win::Injector::Pump();
        EXPECT_EQ(moves.count, ++expectedMoves) << step.count;
        EXPECT_EQ(Row(("items-" + std::to_string(static_cast<int>(step.count))).c_str()), step.row) << step.count;
    }
    blue->GetAbsolutePositionChangedEvent().RemoveListener(&moves);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(CollectionItemsTest, AFailingItemShowsItsReportAndAnItemsGestureIsTheSkinsUntilItGoes)
{
    // A table row outside a table is an error in every item, the generic one built at the load included: its
    // report comes with the skin's own.
    Load("<SKIN show_messages='true'><ROW><COLLECTION id='items' count='0' max_count='4' exposed='true'>"
         "<PAD color='#00FF00' width='10' height='10'/><TABLE_ROW/>"
         "</COLLECTION></ROW></SKIN>",
         false);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_NE(boxes.boxes[0].text.find("items[]"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.find("TABLE_ROW"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[1].text.find("collection-items.xml"), std::string::npos) << boxes.boxes[1].text;

    Load("<SKIN show_messages='false'><ROW><COLLECTION id='items' count='2' max_count='4' exposed='true'>"
         "<PAD color='#00FF00' width='10' height='10'/></COLLECTION></ROW></SKIN>");
    Count().SetValue(3);
    Runtime::IDynamicObject* object = skin->GetSkinData().GetModel().GetExposedObjects().GetObject("items");
    ASSERT_NE(object, nullptr);
    auto* collection =
        dynamic_cast<CSkinCollectionBase*>(Runtime::GetInterfaceOf<DataModel::IConstCollection>(*object));
    ASSERT_NE(collection, nullptr);
    auto* item = dynamic_cast<CSkinUICollectionItem*>(collection->GetItem(2));
    ASSERT_NE(item, nullptr);
    // A built item is loaded while the skin it sits in is.
    EXPECT_TRUE(skin->GetSkinData().IsOpen());
    EXPECT_TRUE(item->GetSkinUI().IsOpen());
    CNotices began, ended;
    skin->GetSkinData().GetBeginCaptureEvent().AddListener(&began);
    skin->GetSkinData().GetEndCaptureEvent().AddListener(&ended);
    item->GetSkinUI().BeginCapture();
    EXPECT_TRUE(skin->GetSkinData().IsCaptured());
    EXPECT_EQ(began.count, 1);
    // The item goes in the middle of its gesture: the skin's gesture ends with it.
    Count().SetValue(2);
    EXPECT_FALSE(skin->GetSkinData().IsCaptured());
    EXPECT_EQ(ended.count, 1);
    // A new item in the same place relays its own gestures, once.
    Count().SetValue(3);
    item = dynamic_cast<CSkinUICollectionItem*>(collection->GetItem(2));
    ASSERT_NE(item, nullptr);
    item->GetSkinUI().BeginCapture();
    item->GetSkinUI().EndCapture();
    EXPECT_EQ(began.count, 2);
    EXPECT_EQ(ended.count, 2);
    skin->GetSkinData().GetBeginCaptureEvent().RemoveListener(&began);
    skin->GetSkinData().GetEndCaptureEvent().RemoveListener(&ended);
}

} // namespace
