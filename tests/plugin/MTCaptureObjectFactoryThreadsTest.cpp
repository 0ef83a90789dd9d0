/*
 * Runs the factory with values set on threads other than the one that reads or collects them. In
 * the first test two writers compete with a try-lock reader, and in the second a thread that is
 * not the owner replaces values. Both end with a collection under the retire lock once the other
 * threads have joined, and check that no retired item remains.
 */
#include "plugin/MTCaptureObjectFactory.h"

#include "core/CriticalSection.h"
#include "datamodel/FakePropertyValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Tessik;
using namespace Tessik::Audio::Plugin;
using DataModel::Objects::IDynamicPropertyValue;
using Tessik::Tests::CFakePropertyValue;

namespace {

using CPropertyFactory =
    TMTRefCountCaptureObjectFactory<const IDynamicPropertyValue&, DataModel::Objects::IConstCustomPropertyInfo,
                                    DataModel::Objects::CCustomPropertyInfo>;

} // namespace

// Writers replace the value while an audio-like reader takes it with a try-lock and reads it; a value is never
// freed while the reader holds it, and everything retired is freed once the reader lets go.
TEST(MTCaptureObjectFactoryThreads, RetiredValuesAreFreedOnlyWhenNoReaderHoldsThem)
{
    const int before = CFakePropertyValue::live.load();
    {
        System::CCriticalSection handOverLock;
        CPropertyFactory factory;
        factory.SetSharedLock(&handOverLock);
        factory.SetValue(CFakePropertyValue(0));

        std::atomic<bool> writersDone{false};
        std::atomic<int> handOvers{0};
        std::thread reader([&] {
            // The slot lives on the reader's stack, so its reference is gone by the time join
            // returns and the last item it held can be collected.
            Core::RefCountItemPtr<const IDynamicPropertyValue&> slot;
            int last = -1;
            // The second condition keeps the reader going until it has taken a value at least
            // once, even if the writers finish first; otherwise last could still be -1.
            while (!writersDone.load() || handOvers.load() < 1) {
                if (handOverLock.TryLock()) {
                    if (factory.HandOver(slot))
                        handOvers.fetch_add(1);
                    handOverLock.Unlock();
                }
                // After a failed try-lock the reader goes on with the item it already holds. The
                // slot is null only before the first hand-over.
                if (slot.Get() != nullptr) {
                    // A value freed under the reader would be a use after free here (sanitizers report it).
                    const auto& value = dynamic_cast<const CFakePropertyValue&>(slot.Get()->GetItem());
                    last = value.number;
                }
            }
            EXPECT_GE(last, 0);
        });
        // The writers use 1 to 400 and 1001 to 1400, so no value equals the current one and each
        // of the 800 calls replaces the item.
        auto write = [&](int base) {
            for (int i = 1; i <= 400; ++i)
                factory.SetValue(CFakePropertyValue(base + i));
        };
        std::thread a(write, 0), b(write, 1000);
        a.join();
        b.join();
        writersDone.store(true);
        reader.join();

        // Declared after the factory, the guard releases the retire lock before the factory that
        // owns it is destroyed.
        Core::CLockGuard lock(factory.GetRetireLock());
        factory.CollectRetiredValues();
        EXPECT_EQ(0, factory.GetRetiredCount());
        EXPECT_EQ(before + 1, CFakePropertyValue::live.load()) << "only the current value is left";
    }
    EXPECT_EQ(before, CFakePropertyValue::live.load());
}

TEST(MTCaptureObjectFactoryThreads, WithAnOwnerThreadOtherThreadsFreeNothing)
{
    CPropertyFactory factory;
    factory.SetOwnerThread(System::CThread::GetCurrentThreadId());
    factory.SetValue(CFakePropertyValue(1));
    // Replacing 1 by 2 and 2 by 3 retires two items. No slot holds them, yet they stay because
    // this is not the owner thread.
    std::thread other([&] {
        factory.SetValue(CFakePropertyValue(2));
        factory.SetValue(CFakePropertyValue(3));
    });
    other.join();
    EXPECT_EQ(2, factory.GetRetiredCount());
    Core::CLockGuard lock(factory.GetRetireLock());
    // The owner thread collects here, so both items go.
    factory.CollectRetiredValues();
    EXPECT_EQ(0, factory.GetRetiredCount());
}
