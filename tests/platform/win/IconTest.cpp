// The host program's icon where a window class asks for its executable's: one icon at index 0 of the
// process's own executable once the display found one, none for other files or before.
#include "platform/win/Icon.h"
#include "platform/kernel/Module.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik::Win;

TEST(IconTest, TheProgramsExecutableGivesTheHostsIconOnceTheDisplayFoundOne)
{
    const std::string program = Tessik::Platform::ExecutableFilePath();
    HICON icon = nullptr;
    EXPECT_EQ(PrivateExtractIconsA(program.c_str(), 0, 0, 0, &icon, nullptr, 1, 0), 0u) << "none found yet";

    const Detail::IconPixels pixels = {1, 2, 0xFF112233, 0x80445566};
    Detail::SetHostProgramIcon(pixels);
    const struct
    {
        const char* name;
        std::string file;
        int index;
        UINT made;
    } cases[] = {
        {"the program", program, 0, 1},
        {"another index", program, 1, 0},
        {"another file", "/bin/sh", 0, 0},
    };
    for (const auto& c : cases) {
        icon = nullptr;
        UINT id = 7;
        EXPECT_EQ(PrivateExtractIconsA(c.file.c_str(), c.index, 0, 0, &icon, &id, 1, 0), c.made) << c.name;
        if (c.made == 0)
            continue;
        EXPECT_EQ(id, 0u);
        EXPECT_EQ(Detail::PixelsOfIcon(icon), pixels) << c.name;
        EXPECT_TRUE(DestroyIcon(icon));
        EXPECT_FALSE(DestroyIcon(icon)) << "once";
        EXPECT_TRUE(Detail::PixelsOfIcon(icon).empty()) << "a destroyed icon has no pixels";
    }
    Detail::SetHostProgramIcon({});
}
