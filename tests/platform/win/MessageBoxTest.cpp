#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

using namespace Tessik::Win;

TEST(MessageBoxTest, GoesThroughTheInstalledProvider)
{
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OK), 0); // nothing can be shown
    {
        ScriptedMessageBoxes boxes;
        boxes.answers = {IDOK};
        EXPECT_EQ(MessageBoxA(nullptr, "Could not load preset file.", "Load Preset Error", MB_OK | MB_ICONERROR), IDOK);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Could not load preset file.");
        EXPECT_EQ(boxes.shown[0].type, MB_ICONERROR);
        EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
        EXPECT_EQ(boxes.shown[1].text, "");
    }
    EXPECT_EQ(GetMessageBoxProvider(), nullptr);
}
