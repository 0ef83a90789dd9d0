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

// A parameter of the range [0, 10] under a lock of its own, with a plain counter of its changes.
struct CLockedParam
{
    CLockedParam()
    {
        param.GetWritableInfo().CopyFrom(CParamInfo(2, 0, 10, 0));
        changed.param = &param;
        param.GetValueChangedEvent().AddListener(changed);
    }
    System::CCriticalSection lock;
    CMTCaptureParam param{&lock};
    CPlainCounter changed;
};

} // namespace

TEST(MTCaptureObjectsThreads, WritersSharingALockAreSerialisedWithTheirListeners)
{
    CLockedParam locked;
    System::CCriticalSection& lock = locked.lock;
    CMTCaptureParam& param = locked.param;
    CPlainCounter& listener = locked.changed;

    constexpr int rounds = 2000;
    std::atomic<int> changes{0};
    // Each writer requests its second value when the stored one is its first, so every write is a change;
    // the first writer's requests lie outside the range and are clamped to 0 and 10.
    auto writer = [&](double first, double stored, double second) {
        for (int i = 0; i < rounds; ++i) {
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

TEST(MTCaptureObjectsThreads, LockedSetsTakeTheLockButNeitherClampNorAnnounceASet)
{
    CLockedParam locked;
    CMTCaptureParam& param = locked.param;
    struct CSetCounter : Core::INotify
    {
        std::atomic<int> count{0};
        void Notify() override { ++count; }
    } sets;
    param.GetSetEvent().AddListener(sets);

    // Every value is the writer's own and outside the range, so each write is a change that stays unclamped.
    constexpr int rounds = 1000;
    auto writer = [&](int first) {
        for (int i = 0; i < rounds; ++i)
            param.SetValueLocked(first + 2 * i);
    };
    // Under the lock the stored value holds still: the writers wait for it.
    bool steady = true;
    bool clamped = false;
    std::atomic<bool> writing{true};
    std::thread reader([&] {
        while (writing) {
            const Core::CLockGuard guard(&locked.lock);
            const double first = param.GetValue();
            const double second = param.GetValue();
            steady = steady && first == second;
            clamped = clamped || (first > 0 && first <= 10);
        }
    });
    std::thread a(writer, 11);
    std::thread b(writer, 12);
    a.join();
    b.join();
    writing = false;
    reader.join();
    EXPECT_TRUE(steady);
    EXPECT_FALSE(clamped);
    EXPECT_EQ(locked.changed.count, 2 * rounds);
    EXPECT_TRUE(locked.changed.outOfRange) << "stored as given";
    EXPECT_EQ(sets.count, 0);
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
    while (!done || cycles == 0) {
        CAtomicCounter listener;
        text.GetValueChangedEvent().AddListener(listener);
        text.GetValueChangedEvent().RemoveListener(&listener);
        // Once removed the listener is not running and is never called again: it may now die.
        ++cycles;
    }
    setter.join();
    EXPECT_GT(cycles, 0);
}
