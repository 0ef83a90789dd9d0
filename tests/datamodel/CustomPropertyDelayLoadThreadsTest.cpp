/*
 * Checks what happens when a property value finishes loading after the property was restored.
 * CDelayedProperty reads a stored CDelayValue through the property's dynamic object, which
 * registers a handler in g_source; Finish then plays the loader and hands a finished value to that
 * handler. With a null invoker the value is applied inside that call, while with a
 * CThreadQueueInvoker it waits until RunAll runs the posted step. The registration slot is shared
 * by the whole program, so a test has to let its registration end before the next one starts.
 */
#include "datamodel/CustomPropertyDelayLoadHandler.h"

#include "datamodel/CaptureObjectIds.h"
#include "datamodel/ModelFixture.h"
#include "datamodel/ModelValueSerializerFactory.h"
#include "datamodel/ThreadQueueInvoker.h"
#include "serialization/DataStreamAttribute.h"
#include "serialization/MemDataObject.h"
#include "serialization/TypeSerializer.h"
#include "serialization/ValueSerializer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

using namespace Tessik;
using namespace Tessik::DataModel::Objects;

namespace {

// Where the value that loads later finds the handler registered with it (shared by all its copies).
struct CDelaySource
{
    // Recursive because Finish holds it while calling the handler, and with a null invoker that
    // call also ends the registration, whose destructor locks it again on the same thread. A plain
    // mutex would deadlock there.
    std::recursive_mutex mutex;
    Core::TIArgCommand<IDynamicPropertyValue*>* handler = nullptr;
    int registrations = 0;

    // The value's heavy work is done: hands a finished value to whoever is registered.
    bool Finish(int number)
    {
        const std::lock_guard<std::recursive_mutex> guard(mutex);
        if (handler == nullptr)
            return false;
        // Runs under the lock, so a registration being destroyed on another thread waits until the
        // handler has returned. Nothing here keeps or deletes the new value; it belongs to the
        // receiver.
        handler->Execute(new Tests::CFakePropertyValue(number));
        return true;
    }
} g_source;

class CRegistration : public IDelayLoadValue::IRegistration
{
public:
    explicit CRegistration(Core::TIArgCommand<IDynamicPropertyValue*>* handler) : m_handler(handler) {}
    // Waits for a delivery in progress on another thread.
    ~CRegistration() override
    {
        const std::lock_guard<std::recursive_mutex> guard(g_source.mutex);
        // A later registration may have replaced the handler, and its entry must survive the end
        // of this one. The count goes down either way.
        if (g_source.handler == m_handler)
            g_source.handler = nullptr;
        --g_source.registrations;
    }

private:
    Core::TIArgCommand<IDynamicPropertyValue*>* m_handler;
};

class CDelayValue : public Tests::CFakePropertyValue, public virtual IDelayLoadValue
{
public:
    static constexpr char ClassId[] = "{5C0E61A2-3B7D-4F19-9A3E-2D8B41C7E650}";
    CDelayValue() = default;
    // The interfaces are virtual bases, which the most derived class has to construct itself, so
    // they are listed here. Only CFakePropertyValue is given the other object, as it carries the
    // number.
    CDelayValue(const CDelayValue& other)
        : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
          Serialization::ISerializable(), Serialization::ITypeSerializable(), IDynamicPropertyValue(),
          IDelayLoadValue(), Tests::CFakePropertyValue(other)
    {
    }

    void* GetInterface(const char* id) override
    {
        // The cast comes before the conversion to void*, because the caller turns the pointer back
        // into exactly the interface it asked for. Other ids are left to the base class.
        return Core::StrEquals(id, Runtime::TypeIdOf<IDelayLoadValue>) ? static_cast<IDelayLoadValue*>(this)
                                                                       : CFakePropertyValue::GetInterface(id);
    }
    const void* GetInterface(const char* id) const override { return const_cast<CDelayValue*>(this)->GetInterface(id); }
    const char* GetTypeId() const override { return ClassId; }
    IDynamicPropertyValue* Clone() const override { return new CDelayValue(*this); }

    // There is one slot: a second registration replaces the handler but still raises the count.
    // Deleting the returned object ends the registration.
    IRegistration* RegisterLoadHandler(Core::TIArgCommand<IDynamicPropertyValue*>* handler) override
    {
        const std::lock_guard<std::recursive_mutex> guard(g_source.mutex);
        g_source.handler = handler;
        ++g_source.registrations;
        return new CRegistration(handler);
    }
};

// A property restored from a stored delayed value, through its dynamic object.
struct CDelayedProperty
{
    explicit CDelayedProperty(System::IThreadInvoker* invoker)
        : object(Serialization::CModelValueSerializerFactory(nullptr, nullptr, invoker)
                     .CreateCustomPropertySerializer(&property, false))
    {
        // The property starts at 1 and the stored value holds 2, so reading 2 later proves that
        // the restore took place.
        property.SetValue(Tests::CFakePropertyValue(1));
        CDelayValue stored;
        stored.number = 2;
        Serialization::CMemDataObject stream;
        Serialization::CWriteDataStreamAttribute writer(&stream, "prop");
        writer.SetObject(Serialization::CTypeSerializer(&stored));
        Serialization::CReadDataStreamAttribute reader(&stream, "prop");
        Runtime::GetInterfaceOf<Serialization::IValueDeSerialize>(*object)->DeSerialize(reader);
    }

    // Valid only while the dynamic object lives, since the handler is reached through it.
    CCustomPropertyDelayLoadHandler<TICaptureCustomProperty>& Handler()
    {
        return *dynamic_cast<CCustomPropertyDelayLoadHandler<TICaptureCustomProperty>*>(
            Runtime::GetInterfaceOf<Serialization::IValueDeSerialize>(*object));
    }

    // Declared before the object, which is given its address: the property is built first and
    // destroyed last.
    CCaptureCustomProperty property;
    std::unique_ptr<Runtime::IDynamicObject> object;
};

} // namespace

// Stands outside the unnamed namespace, since a template can only be specialised in a scope that
// encloses its own.
template <>
struct Tessik::Runtime::TTypeId<CDelayValue>
{
    static constexpr const char* Id = CDelayValue::ClassId;
};
template class Tessik::Runtime::TStaticFactory<CDelayValue, IDynamicPropertyValue>;

TEST(CustomPropertyDelayLoadThreadsTest, OnTheInvokerThreadTheValueIsAppliedAtOnce)
{
    CDelayedProperty delayed(nullptr);
    EXPECT_EQ(Tests::PropertyNumber(delayed.property), 2);
    ASSERT_EQ(g_source.registrations, 1);
    CThreadListener loaded;
    delayed.Handler().GetLoadedEvent().AddListener(loaded);

    // The whole load step runs inside this call on the test thread, so 9 replaces 2 before Finish
    // returns.
    EXPECT_TRUE(g_source.Finish(9));
    EXPECT_EQ(Tests::PropertyNumber(delayed.property), 9);
    EXPECT_EQ(loaded.count, 1);
    EXPECT_TRUE(delayed.Handler().IsLoaded());
    // The load step ends the registration.
    EXPECT_EQ(g_source.registrations, 0);
    // The listener is declared after the property and so dies first; it has to leave the event
    // while both still exist.
    delayed.Handler().GetLoadedEvent().RemoveListener(&loaded);
}

TEST(CustomPropertyDelayLoadThreadsTest, FromAnotherThreadTheValueIsAppliedWhenTheInvokerRuns)
{
    CThreadQueueInvoker invoker;
    CDelayedProperty delayed(&invoker);
    CThreadListener loaded;
    delayed.Handler().GetLoadedEvent().AddListener(loaded);

    std::thread loader([] { g_source.Finish(7); });
    ASSERT_TRUE(invoker.WaitForPosts(1));
    // After the join Finish has returned, so the 2 read next shows that delivery alone changes
    // nothing.
    loader.join();
    EXPECT_EQ(Tests::PropertyNumber(delayed.property), 2);
    EXPECT_EQ(loaded.count, 0);

    invoker.RunAll();
    EXPECT_EQ(Tests::PropertyNumber(delayed.property), 7);
    EXPECT_EQ(loaded.count, 1);
    // The event was raised on the thread that called RunAll, not on the loader's thread.
    EXPECT_EQ(loaded.thread, std::this_thread::get_id());
    delayed.Handler().GetLoadedEvent().RemoveListener(&loaded);
}

TEST(CustomPropertyDelayLoadThreadsTest, ConcurrentDeliveriesLeaveOneValueAndNoLeak)
{
    CThreadQueueInvoker invoker;
    CDelayedProperty delayed(&invoker);
    // Taken once the property holds its restored value. The winner replaces that value and the
    // loser is deleted, so the count must end where it began.
    const int liveBefore = Tests::CFakePropertyValue::live;
    // Two deliveries race for the pending slot; both post a load step.
    std::thread first([&] { delayed.Handler().Execute(new Tests::CFakePropertyValue(5)); });
    std::thread second([&] { delayed.Handler().Execute(new Tests::CFakePropertyValue(6)); });
    ASSERT_TRUE(invoker.WaitForPosts(2));
    first.join();
    second.join();
    // The first step takes whichever value is pending, 5 or 6, and the second finds the slot
    // empty.
    invoker.RunAll();

    const int number = Tests::PropertyNumber(delayed.property);
    EXPECT_TRUE(number == 5 || number == 6) << number;
    EXPECT_FALSE(delayed.Handler().IsLoaded()) << "the second step found nothing pending";
    EXPECT_EQ(Tests::CFakePropertyValue::live, liveBefore);
}

TEST(CustomPropertyDelayLoadThreadsTest, DestroyingTheHandlerWithAQueuedLoadIsSafe)
{
    CThreadQueueInvoker invoker;
    int number = 0;
    {
        CDelayedProperty delayed(&invoker);
        std::thread loader([] { g_source.Finish(8); });
        ASSERT_TRUE(invoker.WaitForPosts(1));
        loader.join();
        // The load step for 8 is still queued when its handler is destroyed. RunAll must then pass
        // over it without touching the handler, which leaves the property at 2.
        delayed.object.reset();
        EXPECT_EQ(g_source.registrations, 0);
        invoker.RunAll();
        number = Tests::PropertyNumber(delayed.property);
    }
    EXPECT_EQ(number, 2);
}
