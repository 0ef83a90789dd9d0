// The skin widget: a load that logs an error fails and leaves nothing, a skin loaded before its window opens
// once the window exists, the window opacity reaches the host window, and the skin state round-trips.
#include "core/MessageBoxProvider.h"
#include "platform/kernel/FileSystem.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "serialization/IncrementalReadDataStream.h"
#include "serialization/MemDataObject.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/model/SkinModelFactory.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::AppEngine;

namespace {

class CRecordingBoxes : public virtual Core::IMessageBoxProvider
{
public:
    struct Box
    {
        std::string caption;
        std::string text;
    };
    int ShowErrorMessageBox(void*, const char* text, const char* caption) override { return Record(text, caption); }
    int ShowWarningMessageBox(void*, const char* text, const char* caption) override
    {
        return Record(text, caption);
    }
    int ShowInformationMessageBox(void*, const char* text, const char* caption) override
    {
        return Record(text, caption);
    }
    std::vector<Box> boxes;

private:
    int Record(const char* text, const char* caption)
    {
        boxes.push_back({caption, text});
        return 1;
    }
};

struct CCount : Core::INotify
{
    void Notify() override { ++count; }
    int count = 0;
};

class SkinWidgetTest : public ::testing::Test
{
protected:
    SkinWidgetTest() { m_previous = Core::SetMessageBoxProvider(&boxes); }
    ~SkinWidgetTest() override
    {
        Core::SetMessageBoxProvider(m_previous);
        for (const std::string& path : m_files)
            if (!Platform::DeleteFile(path.c_str()))
                ADD_FAILURE() << "could not delete " << path;
        if (m_top != nullptr)
            Win::DestroyWindow(m_top);
    }

    std::string Write(const std::string& document)
    {
        std::string path;
        if (!Platform::CreateTempFile("skin-widget-", path))
            ADD_FAILURE() << "no temporary file";
        m_files.push_back(path);
        std::ofstream(path) << document;
        return path;
    }

    // The skin widget inside a plain window of the host's.
    bool CreateIn(CGUISkinWidget& skin)
    {
        if (m_top == nullptr)
            m_top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 300, 200);
        skin.SetSize(Core::C2DSize(200, 100));
        return skin.CreateIn(m_top);
    }

    static double Value(CGUISkinWidget& skin, const char* id)
    {
        auto* param = GetParam(skin.GetSkinData().GetModel().GetObjects(), id, false);
        return param != nullptr ? param->GetValue() : -1;
    }
    static void SetValue(CGUISkinWidget& skin, const char* id, double value)
    {
        GetParam(skin.GetSkinData().GetModel().GetObjects(), id, false)->SetValue(value);
    }

    CRecordingBoxes boxes;
    Win::HWND m_top = nullptr;

private:
    Core::IMessageBoxProvider* m_previous = nullptr;
    std::vector<std::string> m_files;
};

constexpr const char* kStateSkin = "<SKIN><MODEL><PARAM id='a' max='10'/><PARAM id='b' max='10'/>"
                                   "<PERSISTENT_PARAMS param_ids='a;b'/></MODEL></SKIN>";

TEST_F(SkinWidgetTest, ASkinThatLogsAnErrorFailsIsClearedAndReported)
{
    CGUISkinWidget skin;
    const std::string path = Write("<SKIN right_click_action='missing'><MODEL><PARAM id='a'/>"
                                   "<PERSISTENT_PARAMS param_ids='a'/></MODEL></SKIN>");
    EXPECT_FALSE(skin.Load(path.c_str(), 1.0));
    EXPECT_FALSE(skin.IsLoaded(path.c_str(), 1.0));
    EXPECT_EQ(GetParam(skin.GetSkinData().GetModel().GetObjects(), "a", false), nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "TUIML Loading Error");
    EXPECT_NE(boxes.boxes[0].text.find("There were errors while loading"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.find("missing"), std::string::npos) << boxes.boxes[0].text;
}

TEST_F(SkinWidgetTest, ASkinLoadedBeforeItsWindowOpensOnceTheWindowExists)
{
    CGUISkinWidget skin;
    CCount opened;
    skin.GetLoadedChangedEvent().AddListener(&opened);
    const std::string path = Write("<SKIN name='mine' show_messages='false'/>");
    ASSERT_TRUE(skin.Load(path.c_str(), 1.0));
    EXPECT_TRUE(skin.IsLoaded(path.c_str(), 1.0));
    EXPECT_FALSE(skin.IsLoaded(path.c_str(), 2.0));
    EXPECT_STREQ(skin.GetName(), "mine");
    EXPECT_FALSE(skin.IsLoaded());
    EXPECT_EQ(opened.count, 0);
    ASSERT_TRUE(CreateIn(skin));
    EXPECT_TRUE(skin.IsLoaded());
    EXPECT_EQ(opened.count, 1);
    EXPECT_TRUE(boxes.boxes.empty());
    skin.GetLoadedChangedEvent().RemoveListener(&opened);
    skin.Destroy();
}

TEST_F(SkinWidgetTest, TheWindowOpacityReachesTheHostWindow)
{
    CGUISkinWidget skin;
    ASSERT_TRUE(CreateIn(skin));
    struct Case
    {
        double opacity;
        bool layered;
        int alpha;
    } cases[] = {{0.0, true, 35}, {0.5, true, 145}, {1.0, false, 0}};
    for (const Case& c : cases) {
        skin.SetWindowOpacity(c.opacity);
        const Win::HWND parent = m_top;
        const bool layered = (Win::GetWindowLongA(parent, Win::GWL_EXSTYLE) & Win::WS_EX_LAYERED) != 0;
        EXPECT_EQ(layered, c.layered) << c.opacity;
        if (c.layered) {
            Win::BYTE alpha = 0;
            ASSERT_TRUE(Win::GetLayeredWindowAttributes(parent, nullptr, &alpha, nullptr));
            EXPECT_EQ(alpha, c.alpha) << c.opacity;
            EXPECT_DOUBLE_EQ(skin.GetWindowOpacity(), c.opacity);
        } else {
            EXPECT_DOUBLE_EQ(skin.GetWindowOpacity(), 1.0);
        }
    }
    skin.Destroy();
}

TEST_F(SkinWidgetTest, TheStateRoundTripsWithItsVersion)
{
    const std::string path = Write(kStateSkin);
    Serialization::CMemDataObject saved;
    {
        CGUISkinWidget skin;
        ASSERT_TRUE(skin.Load(path.c_str(), 1.0));
        ASSERT_TRUE(CreateIn(skin));
        SetValue(skin, "a", 3);
        SetValue(skin, "b", 4);
        EXPECT_GT(skin.GetChangeCount(), 0);
        ASSERT_TRUE(skin.Serialize(saved));
        skin.Destroy();
    }
    std::int32_t version = 0;
    ASSERT_TRUE(saved.ReadInt("version", &version));
    EXPECT_EQ(version, 2);

    CGUISkinWidget restored;
    ASSERT_TRUE(restored.Load(path.c_str(), 1.0));
    ASSERT_TRUE(restored.DeSerialize(saved));
    EXPECT_EQ(Value(restored, "a"), 3);
    EXPECT_EQ(Value(restored, "b"), 4);
    // A restore is no change of the user's.
    EXPECT_EQ(restored.GetChangeCount(), 0);
}

TEST_F(SkinWidgetTest, AnIncrementalStreamKeepsTheOtherValues)
{
    // A state that knows only "a".
    Serialization::CMemDataObject partial;
    {
        CGUISkinWidget only;
        ASSERT_TRUE(only.Load(Write("<SKIN><MODEL><PARAM id='a' max='10'/><PERSISTENT_PARAMS param_ids='a'/>"
                                    "</MODEL></SKIN>")
                                  .c_str(),
                              1.0));
        ASSERT_TRUE(CreateIn(only));
        SetValue(only, "a", 6);
        ASSERT_TRUE(only.Serialize(partial));
        only.Destroy();
    }
    CGUISkinWidget skin;
    ASSERT_TRUE(skin.Load(Write(kStateSkin).c_str(), 1.0));
    ASSERT_TRUE(CreateIn(skin));
    SetValue(skin, "a", 1);
    SetValue(skin, "b", 9);
    Serialization::CIncrementalReadDataStream incremental(partial);
    ASSERT_TRUE(skin.DeSerialize(incremental));
    EXPECT_EQ(Value(skin, "a"), 6);
    EXPECT_EQ(Value(skin, "b"), 9);
    skin.Destroy();
}

} // namespace
