/*
 * Four threads write one metadata item, each through a proxy of its own, and a plain counter on
 * the item checks that no change is lost or counted twice. The count can be exact only because the
 * proxies take the metadata's lock around their calls.
 */
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/Listeners.h"
#include "datamodel/proxies/MTCaptureObjects.h"
#include "datamodel/proxies/SharedMetadata.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Tessik;
using DataModel::Objects::CMTSharedMetadata;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::TICaptureParam;

TEST(SharedMetadataThreads, ProxiesOfOneItemAreSerialisedOnTheMetadataLock)
{
    constexpr int threads = 4;
    constexpr int rounds = 300;
    CMTSharedMetadata metadata;
    // The maximum is 4 * 300 + 1 = 1201, above the highest value written, 1200, so no two writes
    // are clamped to the same number.
    metadata.AddParam("value", CParamInfo(2, 0, threads * rounds + 1, 0));
    auto* item = static_cast<TICaptureParam*>(
        metadata.GetItems().GetObject("value")->GetInterface(Runtime::TypeIdOf<TICaptureParam>));
    // Counts without atomics: every call through the metadata's proxies runs under the metadata's lock.
    const Tests::CScopedListener changes(item->GetValueChangedEvent());

    // Every thread writes values no other thread writes, so each write is a change.
    std::vector<std::thread> writers;
    std::vector<bool> inRange(threads, true);
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([&, t] {
            const char* id = Runtime::TypeIdOf<TICaptureParam>;
            auto* proxy = static_cast<TICaptureParam*>(metadata.CreateObject("value", id, 0));
            for (int i = 0; i < rounds; ++i) {
                proxy->SetValue(t * rounds + i + 1);
                const double seen = proxy->GetValue();
                // Another thread may write between SetValue and GetValue, so only the range 1 to
                // 1200 can be checked, not the thread's own number.
                if (seen < 1 || seen > threads * rounds)
                    inRange[t] = false;
            }
            EXPECT_TRUE(metadata.ReleaseObject(proxy, id));
        });
    for (std::thread& writer : writers)
        writer.join();

    EXPECT_EQ(changes.count, threads * rounds);
    for (int t = 0; t < threads; ++t)
        EXPECT_TRUE(inRange[t]) << t;
}
