// The editor tests' host thread: calls handed over while it is busy wait their turn, none is lost.
#include "tests/deliverables/EditorX11Support.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

using Tessik::Tests::EditorX11::CHostThread;

TEST(EditorHostThreadTest, CallsHandedOverWhileOneRunsAllRunInTheirOrderBeforeTheWaitEnds)
{
    CHostThread thread;
    std::vector<int> ran; // the host thread's alone until the wait ends
    std::mutex gate;
    std::unique_lock<std::mutex> held(gate);
    // The first call holds the thread at the gate until the others are handed over.
    thread.Post([&] {
        const std::lock_guard<std::mutex> through(gate);
        ran.push_back(0);
    });
    for (int i = 1; i <= 3; ++i)
        thread.Post([&ran, i] { ran.push_back(i); });
    held.unlock();
    ASSERT_TRUE(thread.Wait());
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
    ASSERT_TRUE(thread.Run([&] { ran.push_back(4); }));
    EXPECT_EQ(ran.size(), 5u);
}

} // namespace
