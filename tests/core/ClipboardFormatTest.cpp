/*
 * Checks the mapping between clipboard format names and numbers in both directions. Known names
 * give the predefined numbers, and other names are registered on first use. The number registered
 * first is then fed back into the reverse lookup, so the order of the steps matters.
 */
#include "core/ClipboardFormat.h"
#include "core/Clipboard.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik::System;
namespace Win = Tessik::Win;

TEST(ClipboardFormatTest, NamesAndFormatsConvertBothWays)
{
    EXPECT_EQ(NameToClipboardFormat("Tessik::Win32::CF_UNICODETEXT"), Win::CF_UNICODETEXT);
    EXPECT_EQ(NameToClipboardFormat("Tessik::Win32::CF_HDROP"), Win::CF_HDROP);
    EXPECT_EQ(NameToClipboardFormat(nullptr), 0u);
    const Win::UINT custom = NameToClipboardFormat("_OstrelAudio_-[Test]-Curve");
    EXPECT_GE(custom, Win::kFirstRegisteredClipboardFormat);
    // Asking again must return the same number, or two users of one name could not exchange data.
    EXPECT_EQ(NameToClipboardFormat("_OstrelAudio_-[Test]-Curve"), custom);

    char name[256];
    const struct
    {
        Win::UINT format;
        const char* name;
    } cases[] = {
        {Win::CF_UNICODETEXT, "Tessik::Win32::CF_UNICODETEXT"},
        {Win::CF_HDROP, "Tessik::Win32::CF_HDROP"},
        {custom, "_OstrelAudio_-[Test]-Curve"},
        {Win::CF_TEXT, ""}, // predefined, no name
        {custom + 999, ""}, // unknown
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClipboardFormatToName(c.format, name, sizeof name), static_cast<int>(std::string(c.name).size()))
            << c.name;
        EXPECT_STREQ(name, c.name);
    }
    // Cut to the buffer with its zero.
    EXPECT_EQ(ClipboardFormatToName(Win::CF_HDROP, name, 8), 7);
    EXPECT_STREQ(name, "Tessik:");
    EXPECT_EQ(ClipboardFormatToName(custom, name, 5), 4);
    EXPECT_STREQ(name, "_Ost");
    EXPECT_EQ(ClipboardFormatToName(custom, nullptr, 5), 0);
}
