#include "plugin/vst2/VSTTransportInfo.h"

#include "TestPlug.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Tessik::VST2;
using TessikExt::VSTPlugin::CVSTTransportInfo;
using TessikExt::VSTPlugin::Testing::CTestPlug;

// The filter's workers and the audio thread read at once: the host is still asked once, and every reader sees
// its answer.
TEST(VSTTransportInfoThreads, ConcurrentReadersShareOneHostCall)
{
    CTestPlug plug;
    plug.timeInfo.tempo = 96.0;
    plug.timeInfo.flags = kVstTempoValid;
    for (int block = 0; block < 50; ++block) {
        const CVSTTransportInfo transport(&plug);
        std::atomic<int> ready{0};
        std::vector<std::thread> readers;
        for (int r = 0; r < 4; ++r)
            readers.emplace_back([&] {
                ready.fetch_add(1);
                while (ready.load() < 4) {
                }
                EXPECT_EQ(transport.GetTempo(), 96.0);
            });
        for (std::thread& reader : readers)
            reader.join();
    }
    EXPECT_EQ(plug.getTimeCalls, 50);
}
