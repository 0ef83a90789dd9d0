/*
 * Lets two threads create and destroy shared fonts on one manager, and checks that they see one
 * handle and leave the use count balanced.
 */
#include "graphics/Font.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Tessik::Graphics;

// Widgets on two threads share fonts through one manager: every acquisition is given back exactly once.
TEST(FontThreads, ManagerSharesAcrossThreads)
{
    CFontManager manager;
    CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetSize(11, kFontCharacterHeight);
    // Keeps one use open throughout, so the handle stays valid for comparison and the final count
    // is 1, not 0.
    CSharedFont held(manager, description);
    const Tessik::Win::HFONT handle = held.GetHandle();
    ASSERT_NE(handle, nullptr);

    // One slot per thread, so the counting needs no lock.
    int mismatches[2] = {0, 0};
    auto run = [&manager, &description, handle](int* bad) {
        for (int i = 0; i < 200; ++i) {
            CSharedFont font(manager, description);
            if (font.GetHandle() != handle)
                ++*bad;
        }
    };
    std::thread a(run, &mismatches[0]);
    std::thread b(run, &mismatches[1]);
    a.join();
    b.join();
    EXPECT_EQ(mismatches[0] + mismatches[1], 0);
    EXPECT_EQ(manager.GetUseCount(description), 1);
}
