/*
 * Checks that an open clipboard belongs to one thread, and refuses others, until that thread
 * closes it.
 */
#include "platform/win/Clipboard.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/win/Error.h"

using namespace Tessik::Win;

TEST(ClipboardThreadsTest, OneThreadAtATimeHasItOpen)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(OpenClipboard(nullptr)); // again on the same thread
    BOOL opened = TRUE;
    DWORD error = 0;
    std::thread other([&] {
        opened = OpenClipboard(nullptr);
        error = GetLastError();
        EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    });
    other.join();
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    // One close ends both opens above: they are not counted, or the later thread would be refused.
    EXPECT_TRUE(CloseClipboard());
    std::thread later([&] {
        opened = OpenClipboard(nullptr);
        CloseClipboard();
    });
    later.join();
    EXPECT_TRUE(opened);
}
