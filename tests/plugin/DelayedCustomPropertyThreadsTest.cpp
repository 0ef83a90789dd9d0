// A custom-property value read from a state that finishes loading later, on a thread of its own: the
// finished value reaches the property on the main-thread invoker's thread, never on the loading thread.
#include "CoreFixture.h"

#include "core/CStringUtils.h"
#include "core/ObjectsFactory.h"
#include "datamodel/DynamicPropertyValueLoader.h"
#include "datamodel/FakePropertyValue.h"
#include "platform/win/MessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace CoreTesting;
using namespace Tessik;
using DataModel::Objects::IDelayLoadValue;
using DataModel::Objects::IDynamicPropertyValue;

// Where the value that loads later finds the handler it was registered with.
struct CLateLoads
{
    // Guards handler, which the test's thread sets and clears and the loading thread reads.
    std::mutex mutex;
    Core::TIArgCommand<IDynamicPropertyValue*>* handler = nullptr;
} g_lateLoads;

class CLateRegistration : public IDelayLoadValue::IRegistration
{
public:
    // Dropping the registration withdraws the handler, so a load that finishes later finds null
    // and does nothing. The loader holds the same mutex while it executes the handler, so a
    // registration must not be destroyed from inside that call.
    ~CLateRegistration() override
    {
        const std::lock_guard<std::mutex> guard(g_lateLoads.mutex);
        g_lateLoads.handler = nullptr;
    }
};

class CLateValue : public Tests::CFakePropertyValue, public virtual IDelayLoadValue
{
public:
    static constexpr char ClassId[] = "{7A41D0C2-5E93-4B86-A1F7-3C2D9E08B54A}";
    explicit CLateValue(int value = 0) : CFakePropertyValue(value) {}
    // The most derived class initialises virtual bases itself, so they are listed here. Only
    // CFakePropertyValue carries data over; a registered handler is not part of the copy.
    CLateValue(const CLateValue& other)
        : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
          Serialization::ISerializable(), Serialization::ITypeSerializable(), IDynamicPropertyValue(),
          IDelayLoadValue(), CFakePropertyValue(other)
    {
    }
    void* GetInterface(const char* id) override
    {
        // Adds the delayed-load interface, by which the value is recognised as unfinished, and
        // leaves other ids to the base class.
        return Core::StrEquals(id, Runtime::TypeIdOf<IDelayLoadValue>) ? static_cast<IDelayLoadValue*>(this)
                                                                       : CFakePropertyValue::GetInterface(id);
    }
    const void* GetInterface(const char* id) const override { return const_cast<CLateValue*>(this)->GetInterface(id); }
    // Must differ from the base's id, or a saved value would come back as an ordinary one that
    // never loads later.
    const char* GetTypeId() const override { return ClassId; }
    IDynamicPropertyValue* Clone() const override { return new CLateValue(*this); }
    IRegistration* RegisterLoadHandler(Core::TIArgCommand<IDynamicPropertyValue*>* handler) override
    {
        const std::lock_guard<std::mutex> guard(g_lateLoads.mutex);
        // There is one slot, so a second registration replaces the handler of the first.
        g_lateLoads.handler = handler;
        return new CLateRegistration();
    }
};

struct CChangeThread : public virtual Core::INotify
{
    void Notify() override
    {
        ++count;
        // Remembers the notifying thread so the test can tell on which one the change was applied.
        thread = std::this_thread::get_id();
    }
    std::atomic<int> count{0};
    std::thread::id thread;
};

// Reads the number from a value the property creates and this function owns. The result is -1 if
// there is no value or it is of another class, which matches neither the 1 nor the 9 used below.
int NumberOf(Plugin::CCustomPropertyInputFactories::Factory& property)
{
    const std::unique_ptr<IDynamicPropertyValue> value(property.CreateValue());
    const auto* fake =
        value != nullptr
            ? static_cast<const Tests::CFakePropertyValue*>(value->GetInterface(Tests::CFakePropertyValue::ClassId))
            : nullptr;
    return fake != nullptr ? fake->number : -1;
}

} // namespace

// Stands before the factory instantiation because a specialisation has to be declared before its
// first use.
template <>
struct Tessik::Runtime::TTypeId<CLateValue>
{
    static constexpr const char* Id = CLateValue::ClassId;
};
template class Tessik::Runtime::TStaticFactory<CLateValue, Tessik::DataModel::Objects::IDynamicPropertyValue>;

TEST(DelayedCustomPropertyThreadsTest, AValueFinishingOnAnotherThreadIsAppliedOnTheInvokersThread)
{
    CCoreSetup setup;
    setup.customProperties = {nullptr};
    CCore core(setup);
    core.Property(0).SetValue(CLateValue(1));
    // Restoring the state just saved makes the property read a CLateValue back from its serialised
    // form, which is what registers the load handler. Until the load ends, the property shows the
    // placeholder's 1.
    ASSERT_TRUE(RestoreText(*core.internals, StateText(*core.internals)));
    EXPECT_EQ(NumberOf(core.Property(0)), 1);

    CChangeThread changes;
    core.Property(0).GetValueChangedEvent().AddListener(&changes);
    std::thread loader([] {
        const std::lock_guard<std::mutex> guard(g_lateLoads.mutex);
        if (g_lateLoads.handler != nullptr)
            g_lateLoads.handler->Execute(new Tests::CFakePropertyValue(9));
    });
    // After the join the finished value has certainly been handed over. A count still at zero
    // therefore means it is waiting for the invoker, not that the loader was slow.
    loader.join();
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(NumberOf(core.Property(0)), 1);

    // The invoker's thread takes it when it next handles its messages; bounded, the machine is noisy.
    for (int waits = 0; changes.count == 0 && waits < 300; ++waits) {
        // Waits for messages alone, as no handles are given, and at most 100 ms a round. With 300
        // rounds the test gives up after about 30 seconds.
        Win::MsgWaitForMultipleObjects(0, nullptr, 0, 100, Win::QS_ALLINPUT);
        Win::MSG message;
        while (Win::PeekMessageW(&message, nullptr, 0, 0, Win::PM_REMOVE))
            Win::DispatchMessageW(&message);
    }
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(changes.thread, std::this_thread::get_id());
    EXPECT_EQ(NumberOf(core.Property(0)), 9);
    // changes is declared after core and so is destroyed first; removing it here keeps core from
    // holding a dangling listener.
    core.Property(0).GetValueChangedEvent().RemoveListener(&changes);
}
