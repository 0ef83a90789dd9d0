#include "core/CriticalSection.h"
#include "datamodel/proxies/MTCaptureObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Tessik;
using DataModel::Objects::CMTCaptureParam;
using DataModel::Objects::CMTCaptureString;
using DataModel::Objects::CParamInfo;

namespace {

// Counts without atomics: the object's lock must serialise every notification.
struct CPlainCounter : Core::INotify
{
    const CMTCaptureParam* param = nullptr;
    int count = 0;
    bool outOfRange = false;
    void Notify() override
    {
        ++count;
        const double value = param->GetValue();
        if (value < 0 || value > 10)
            outOfRange = true;
    }
};

} // namespace

TEST(MTCaptureObjectsThreads, WritersSharingALockAreSerialisedWithTheirListeners)
{
    System::CCriticalSection lock;
    CMTCaptureParam param(&lock);
    param.GetWritableInfo().CopyFrom(CParamInfo(2, 0, 10, 0));
    CPlainCounter listener;
    listener.param = &param;
    param.GetValueChangedEvent().AddListener(listener);

    constexpr int rounds = 2000;
    std::atomic<int> changes{0};
    // Each writer requests its second value when the stored one is its first, so every write is a change;
    // the first writer's requests lie outside the range and are clamped to 0 and 10.
    auto writer = [&](double first, double stored, double second) {
        for (int i = 0; i < rounds; ++i)
        {
            lock.Lock();
            const double next = param.GetValue() == stored ? second : first;
            param.SetValue(next);
            ++changes;
            param.BeginCapture();
            param.EndCapture();
            lock.Unlock();
        }
    };
    std::thread a(writer, -5.0, 0.0, 20.0);
    std::thread b(writer, 3.0, 3.0, 4.0);
    a.join();
    b.join();
    EXPECT_FALSE(listener.outOfRange);
    EXPECT_EQ(listener.count, changes.load());
    EXPECT_FALSE(param.IsCaptured());
}

TEST(MTCaptureObjectsThreads, ListenersComeAndGoWhileAnotherThreadSets)
{
    CMTCaptureString text;
    std::atomic<bool> done{false};
    std::thread setter([&] {
        const char* texts[] = {"a", "b"};
        for (int i = 0; i < 4000; ++i)
            text.SetValue(texts[i % 2]);
        done = true;
    });
    struct CAtomicCounter : Core::INotify
    {
        std::atomic<int> count{0};
        void Notify() override { ++count; }
    };
    int cycles = 0;
    while (!done || cycles == 0)
    {
        CAtomicCounter listener;
        text.GetValueChangedEvent().AddListener(listener);
        text.GetValueChangedEvent().RemoveListener(&listener);
        // Once removed the listener is not running and is never called again: it may now die.
        ++cycles;
    }
    setter.join();
    EXPECT_GT(cycles, 0);
}
