/*
 * Tests the factory that builds proxies for named source objects, and the action proxy by itself.
 * The fixture publishes its sources in a dictionary, each interface under an identifier string;
 * the factory looks up the object by name and the interface by identifier and returns the proxy as
 * a void pointer. The caller must cast that pointer to the interface that belongs to the
 * identifier, and give it back with the same identifier. Changes of a source can reach a proxy
 * through the sink, a queue that the tests run by hand, so they can look at the state before and
 * after delivery.
 */
#include "datamodel/proxies/NamedObjectsMTProxyFactory.h"

#include "core/DynamicObject.h"
#include "core/DynamicObjectsDictionary.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureCurve.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/proxies/ActionMTProxy.h"
#include "datamodel/proxies/CaptureObjectMTProxy.h"
#include "datamodel/proxies/ProxyTestSupport.h"
#include "serialization/DataBuffer.h"
#include "serialization/ValueSerializer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::DataModel;
using namespace Tessik::DataModel::Objects;
using TessikTest::CCountingListener;

namespace {

// Publishing and the later casts from void pointers both use these aliases, which keeps the two
// sides on the same interface type for a value type T and an info type I.
template <class T, class I>
using ReadOnly = TIConstCaptureObject<T, I>;
template <class T, class I>
using Writable = TICaptureObject<T, I>;

// Answers for a value serialiser; its result is set by the test.
class CFakeSerializable : public virtual Serialization::IValueSerializable
{
public:
    bool Serialize(Serialization::IWriteDataHolder&) const override
    {
        ++writes;
        return result;
    }
    bool DeSerialize(Serialization::IReadDataHolder&) override
    {
        ++reads;
        return result;
    }
    bool result = true;
    // Mutable because Serialize is const and still has to count its calls.
    mutable int writes = 0;
    int reads = 0;
};

class CValueEventSource : public virtual Core::IValueChangedEventProvider
{
public:
    Core::IEventProvider& GetValueChangedEvent() const override { return event; }
    // Mutable because the const getter hands out a reference through which listeners are added and
    // the tests raise the event.
    mutable Core::CEventProvider event;
};

template <class I>
void Add(Runtime::CDynamicObject& object, I* implementation, const char* id)
{
    object.AddInterface(new Core::TOwnership<I>(implementation, false), id);
}

template <class T, class I, class Object>
Runtime::IDynamicObject* Publish(Object& source, const char* writableId, const char* readOnlyId)
{
    auto* object = new Runtime::CDynamicObject();
    Add<Writable<T, I>>(*object, &source, writableId);
    Add<ReadOnly<T, I>>(*object, &source, readOnlyId);
    return object;
}

// One source of every kind, published under the identifiers their objects answer.
struct FactoryFixture : ::testing::Test
{
    FactoryFixture()
    {
        // The maximum is raised before the value is set, so that 0.5 lies within the range.
        param.GetWritableInfo().SetMax(1);
        param.SetValue(0.5);
        text.SetValue("text");
        dictionary.AddObject("param",
                             Publish<double, IConstParamInfo>(param, "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}",
                                                              "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}"),
                             true);
        dictionary.AddObject("string",
                             Publish<const char*, IConstStringInfo>(text, "{1D41C51D-D802-4836-BFC9-14D33EDE6974}",
                                                                    "{30196F3F-B5D5-4571-930A-83D3F0E32D16}"),
                             true);
        dictionary.AddObject("curve",
                             Publish<const Math::IFunction&, IConstCurveInfo>(curve,
                                                                              "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}",
                                                                              "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}"),
                             true);
        dictionary.AddObject(
            "surface",
            Publish<const Math::IBinaryFunction&, IConstSurfaceInfo>(surface, "{98B642F9-935C-4f63-94FD-66A23E6E11B2}",
                                                                     "{72BCFC64-1048-4321-BA13-3A56808BD2F3}"),
            true);
        dictionary.AddObject(
            "property",
            Publish<const IDynamicPropertyValue&, IConstCustomPropertyInfo>(
                property, "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}", "{3DBC9638-F75F-40c4-866D-74377031ECC8}"),
            true);
        // One object carries six interfaces, and the same serialiser is entered three times under
        // different bases. A lookup therefore has to go by identifier as well as by name.
        auto* other = new Runtime::CDynamicObject();
        Add<IConstAction>(*other, &action, "{4C631B07-8FDD-4987-9124-736B79C0F3E0}");
        Add<Serialization::IValueDeSerialize>(*other, &serializable, "{D1F0A0F3-3AD5-4A22-8010-78E0372FD076}");
        Add<Serialization::IValueSerialize>(*other, &serializable, "{953AB8FA-6848-432F-8E73-D4F694BF659F}");
        Add<Serialization::IValueSerializable>(*other, &serializable, "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}");
        Add<IConstObjectInfo>(*other, &info, "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}");
        Add<Core::IValueChangedEventProvider>(*other, &valueEvents, "{DC3A7CEB-F679-4717-9E05-43AA308C0208}");
        dictionary.AddObject("other", other, true);
    }

    // The order of the members matters: the dictionary refers to the sources and the factory to
    // the dictionary and the invoker. Members are destroyed in reverse order, so each goes before
    // what it refers to.
    CCaptureParam param;
    CCaptureString text;
    CCaptureCurve curve;
    CCaptureSurface surface;
    CCaptureCustomProperty property;
    CAction action;
    CFakeSerializable serializable;
    CObjectInfo info{"described", "comment"};
    CValueEventSource valueEvents;
    Runtime::CDynamicObjectsDictionary dictionary;
    TessikTest::CQueueInvoker sink;
    TessikTest::CDirectInvoker sourceInvoker;
    CNamedObjectsMTProxyFactory factory{&dictionary, &sourceInvoker};
};

// The void pointer must first become the interface it was made from, because a direct cast to
// Proxy would skip the address adjustment between base and derived class. The dynamic_cast then
// tells whether the object behind it is the expected proxy class.
template <class Interface, class Proxy>
bool Is(void* object)
{
    return dynamic_cast<Proxy*>(static_cast<Interface*>(object)) != nullptr;
}

// Gives the four checks of one kind in the order of the identifier columns in AllRows: writable,
// writable proxy interface, read-only, read-only proxy interface. Changing the order here without
// changing the columns would cast pointers to the wrong type.
template <class T, class I, class CInfo>
std::vector<std::function<bool(void*)>> KindChecks()
{
    using R = ReadOnly<T, I>;
    using W = Writable<T, I>;
    using ReadProxy = TConstCaptureObjectMTProxy<R, CInfo>;
    using WriteProxy = TCaptureObjectMTProxy<W, R, CInfo>;
    return {&Is<W, WriteProxy>, &Is<TICaptureObjectProxy<R, W>, WriteProxy>, &Is<R, ReadProxy>,
            &Is<TIConstCaptureObjectProxy<R>, ReadProxy>};
}

// The check goes with the identifier because it alone knows which type the void pointer has to be
// cast to.
struct Row
{
    const char* id;
    const char* object;
    std::function<bool(void*)> check;
};

std::vector<Row> AllRows()
{
    // Rows follow the order of names and checks below, and columns the order of KindChecks. For
    // example, row 0, column 2 is the read-only interface of "param" and is tested with the third
    // check of the double kind.
    const char* kindIds[5][4] = {
        {"{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}", "{A8AA2B66-EB69-4C72-9AC9-37369F16311C}",
         "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}", "{BAC12AE3-7DDA-424B-A108-5576161281A6}"},
        {"{1D41C51D-D802-4836-BFC9-14D33EDE6974}", "{F1B8BEA2-6A67-4A55-8861-D6F8FC80CB85}",
         "{30196F3F-B5D5-4571-930A-83D3F0E32D16}", "{38FB6757-9CDB-44F1-AAF0-873477AE0819}"},
        {"{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}", "{7DA8231B-9D60-4743-AF67-5D5DF1D40180}",
         "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}", "{C4A61C8A-65F0-4933-8949-A12FDCE557FD}"},
        {"{98B642F9-935C-4f63-94FD-66A23E6E11B2}", "{2492DF0E-0252-4F8E-9EBA-88F489CF775E}",
         "{72BCFC64-1048-4321-BA13-3A56808BD2F3}", "{91338A77-B291-40CF-8C1F-05E09722D0B5}"},
        {"{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}", "{2224A92F-9E26-465A-910E-FEF1186B5FF1}",
         "{3DBC9638-F75F-40c4-866D-74377031ECC8}", "{EF6F657A-84DA-4B14-B207-16850C0956A4}"},
    };
    const char* names[5] = {"param", "string", "curve", "surface", "property"};
    const std::vector<std::function<bool(void*)>> checks[5] = {
        KindChecks<double, IConstParamInfo, CParamInfo>(),
        KindChecks<const char*, IConstStringInfo, CStringInfo>(),
        KindChecks<const Math::IFunction&, IConstCurveInfo, CCurveInfo>(),
        KindChecks<const Math::IBinaryFunction&, IConstSurfaceInfo, CSurfaceInfo>(),
        KindChecks<const IDynamicPropertyValue&, IConstCustomPropertyInfo, CCustomPropertyInfo>(),
    };
    std::vector<Row> rows;
    // Five kinds with four identifiers each give 20 rows, and the six rows for "other" bring the
    // total to 26.
    for (int kind = 0; kind < 5; ++kind)
        for (int i = 0; i < 4; ++i)
            rows.push_back({kindIds[kind][i], names[kind], checks[kind][i]});
    rows.push_back({"{4C631B07-8FDD-4987-9124-736B79C0F3E0}", "other", &Is<IConstAction, CConstActionMTProxy>});
    auto answers = [](auto* typed) { return typed != nullptr; };
    rows.push_back({"{D1F0A0F3-3AD5-4A22-8010-78E0372FD076}", "other",
                    [=](void* p) { return answers(static_cast<Serialization::IValueDeSerialize*>(p)); }});
    rows.push_back({"{953AB8FA-6848-432F-8E73-D4F694BF659F}", "other",
                    [=](void* p) { return answers(static_cast<Serialization::IValueSerialize*>(p)); }});
    rows.push_back({"{4D6801CB-A793-4C49-ABD4-A1DC158287FA}", "other",
                    [=](void* p) { return answers(static_cast<Serialization::IValueSerializable*>(p)); }});
    // This check calls through the cast pointer and expects the name that the fixture gave to its
    // info.
    rows.push_back({"{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}", "other",
                    [=](void* p) { return std::string(static_cast<IConstObjectInfo*>(p)->GetName()) == "described"; }});
    rows.push_back({"{DC3A7CEB-F679-4717-9E05-43AA308C0208}", "other",
                    [=](void* p) { return answers(static_cast<Core::IValueChangedEventProvider*>(p)); }});
    return rows;
}

} // namespace

TEST_F(FactoryFixture, BuildsTheProxyOfEveryKnownInterface)
{
    const std::vector<Row> rows = AllRows();
    ASSERT_EQ(rows.size(), 26u);
    std::set<std::string> distinct;
    for (const Row& row : rows) {
        // The row count alone would not notice an identifier entered twice; the set would then
        // hold fewer than 26.
        distinct.insert(row.id);
        void* proxy = factory.CreateObject(row.object, row.id, &sink);
        ASSERT_NE(proxy, nullptr) << row.id;
        EXPECT_TRUE(row.check(proxy)) << row.id;
        // Destroying takes the identifier again because the void pointer does not carry its type.
        EXPECT_TRUE(factory.DestroyObject(proxy, row.id)) << row.id;
    }
    EXPECT_EQ(distinct.size(), 26u);
}

TEST_F(FactoryFixture, ProxyInterfaceGivesTheUpdateCall)
{
    const char* id = "{BAC12AE3-7DDA-424B-A108-5576161281A6}";
    auto* proxy = static_cast<TIConstCaptureObjectProxy<ReadOnly<double, IConstParamInfo>>*>(
        factory.CreateObject("param", id, &sink));
    ASSERT_NE(proxy, nullptr);
    CCountingListener changed(proxy->GetValueChangedEvent());
    param.SetValue(0.25);
    // The sink's queue has not been run at this point, so the new value and the notification come
    // from this call.
    static_cast<IProxyValueUpdate*>(proxy)->Update();
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(proxy->GetValue(), 0.25);
    EXPECT_TRUE(factory.DestroyObject(proxy, id));
    // Drops whatever the set may have left in the queue without running it, since the proxy is
    // already gone.
    sink.Discard();
}

TEST_F(FactoryFixture, UnknownNamesIdentifiersAndMissingInterfacesGiveNothing)
{
    // Identifiers compare byte for byte: the upper-cased one is not registered.
    const char* upperCased = "{3DBC9638-F75F-40C4-866D-74377031ECC8}";
    EXPECT_EQ(factory.CreateObject("property", upperCased, &sink), nullptr);
    // The result tells whether the identifier is known, not whether something was destroyed: a
    // null object gives false here and true with the registered identifier at the end of the test.
    // A null identifier counts as unknown.
    EXPECT_FALSE(factory.DestroyObject(nullptr, upperCased));
    EXPECT_EQ(factory.CreateObject("missing", "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}", &sink), nullptr);
    EXPECT_EQ(factory.CreateObject("param", nullptr, &sink), nullptr);
    EXPECT_FALSE(factory.DestroyObject(nullptr, nullptr));
    // A known identifier on an object that does not serve it.
    EXPECT_EQ(factory.CreateObject("param", "{4C631B07-8FDD-4987-9124-736B79C0F3E0}", &sink), nullptr);
    EXPECT_TRUE(factory.DestroyObject(nullptr, "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}"));
}

TEST_F(FactoryFixture, MetadataFormBuildsOnDemandProxies)
{
    const char* id = "{30196F3F-B5D5-4571-930A-83D3F0E32D16}";
    Runtime::INamedObjectsFactory& metadata = factory;
    // Calling through the base interface selects the form that takes a number instead of a sink.
    // No sink is handed over, so the set below posts nothing to the one in the fixture, and the
    // proxy still shows the new text and notifies once. What this form creates goes back through
    // ReleaseObject.
    auto* proxy = static_cast<ReadOnly<const char*, IConstStringInfo>*>(metadata.CreateObject("string", id, 0));
    ASSERT_NE(proxy, nullptr);
    CCountingListener changed(proxy->GetValueChangedEvent());
    text.SetValue("changed");
    EXPECT_EQ(sink.PostedCount(), 0);
    EXPECT_STREQ(proxy->GetValue(), "changed");
    EXPECT_EQ(changed.count, 1);
    EXPECT_TRUE(metadata.ReleaseObject(proxy, id));
}

TEST_F(FactoryFixture, NamesAreTheSourceDictionarysIds)
{
    // The caller owns the iterator and has to place it with GoToFirst before reading. Collecting
    // into a set leaves the order of the names open.
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(factory.CreateNamesIterator());
    std::set<std::string> seen;
    for (names->GoToFirst(); !names->IsEnd(); names->GoToNext())
        seen.insert(names->GetValue());
    EXPECT_EQ(seen, (std::set<std::string>{"param", "string", "curve", "surface", "property", "other"}));
}

TEST_F(FactoryFixture, SerialiserProxiesReturnTheSourcesResult)
{
    auto* serialize = static_cast<Serialization::IValueSerializable*>(
        factory.CreateObject("other", "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}", &sink));
    ASSERT_NE(serialize, nullptr);
    // The fake's answer has to come back through the proxy unchanged, first false and then true.
    // In total Serialize runs twice and DeSerialize once, which shows that a false result still
    // reached the source.
    serializable.result = false;
    Serialization::CDataBuffer holder;
    EXPECT_FALSE(serialize->Serialize(holder));
    EXPECT_FALSE(serialize->DeSerialize(holder));
    serializable.result = true;
    EXPECT_TRUE(serialize->Serialize(holder));
    EXPECT_EQ(serializable.writes, 2);
    EXPECT_EQ(serializable.reads, 1);
    EXPECT_TRUE(factory.DestroyObject(serialize, "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}"));
}

TEST_F(FactoryFixture, DescriptionProxyNotifiesOnlyWhileStillStale)
{
    const char* id = "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}";
    auto* proxy = static_cast<IConstObjectInfo*>(factory.CreateObject("other", id, &sink));
    CCountingListener changed(proxy->GetInfoChangedEvent());
    // Reading the name before the queue runs already fetches the new state, so the queued call
    // finds nothing stale and stays silent. The comment change below is not read first, and its
    // queued call notifies once.
    info.SetName("renamed");
    EXPECT_STREQ(proxy->GetName(), "renamed");
    sink.RunAll();
    EXPECT_EQ(changed.count, 0);
    info.SetComment("new comment");
    sink.RunAll();
    EXPECT_EQ(changed.count, 1);
    EXPECT_STREQ(proxy->GetComment(), "new comment");
    EXPECT_TRUE(factory.DestroyObject(proxy, id));

    // Without a sink the change is announced on the source's thread at once.
    proxy = static_cast<IConstObjectInfo*>(factory.CreateObject("other", id, nullptr));
    CCountingListener direct(proxy->GetInfoChangedEvent());
    info.SetName("again");
    EXPECT_EQ(direct.count, 1);
    EXPECT_TRUE(factory.DestroyObject(proxy, id));
}

TEST_F(FactoryFixture, ValueEventProxyOnTheSinksThreadNotifiesAtOnce)
{
    const char* id = "{DC3A7CEB-F679-4717-9E05-43AA308C0208}";
    auto* proxy = static_cast<Core::IValueChangedEventProvider*>(factory.CreateObject("other", id, &sink));
    CCountingListener changed(proxy->GetValueChangedEvent());
    // The event is raised on the test's own thread, which is also the sink's, so the proxy passes
    // it on directly and the queue stays empty.
    valueEvents.event.Notify();
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(sink.PostedCount(), 0);
    EXPECT_TRUE(factory.DestroyObject(proxy, id));
}

namespace {

// The command counts its runs, which shows whether a call on the proxy got through to the source.
// The action is given ownership of the command with true.
struct ActionProxyFixture : ::testing::Test
{
    ActionProxyFixture() : action(new TessikTest::CFunctionCommand([this] { ++runs; }), true) {}

    int runs = 0;
    CAction action;
    TessikTest::CQueueInvoker sink;
    TessikTest::CDirectInvoker sourceInvoker;
};

} // namespace

TEST_F(ActionProxyFixture, ExecuteRunsTheSourceAndReportsTheProxysOwnDepth)
{
    CConstActionMTProxy proxy(&action, &sink, &sourceInvoker);
    std::vector<bool> states;
    // Records the state that a listener sees at each notification, so the order of start and end
    // is tested along with their number.
    CCountingListener executing(proxy.GetExecutingChangedEvent(), [&] { states.push_back(proxy.IsExecuting()); });
    // The source runs within this call through the direct invoker, and the proxy reports start and
    // end itself without the queue.
    proxy.Execute();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    // The source's own notifications during that run are not relayed.
    EXPECT_EQ(sink.PostedCount(), 0);

    action.Execute();
    EXPECT_EQ(sink.PostedCount(), 2);
    // The source has finished by now, yet the listener still sees true and then false. The proxy
    // therefore follows the queued start and end one by one and does not ask the source for its
    // present state.
    sink.RunAll();
    EXPECT_EQ(states, (std::vector<bool>{true, false, true, false}));
}

TEST_F(ActionProxyFixture, EnabledStateIsCachedFromTheFirstChange)
{
    // Disabled before the proxy exists, and the proxy still starts out as enabled because it takes
    // its state from changes that arrive later. Against that cached true, enabling the source is
    // no change, and the next disabling is the first one.
    action.Enable(false);
    CConstActionMTProxy proxy(&action, &sink, &sourceInvoker);
    EXPECT_TRUE(proxy.IsEnabled());
    CCountingListener enableChanged(proxy.GetEnableChangedEvent());
    action.Enable(true);
    EXPECT_EQ(enableChanged.count, 0); // no change from the cached state
    action.Enable(false);
    EXPECT_FALSE(proxy.IsEnabled());
    EXPECT_EQ(enableChanged.count, 1);
    // The request goes to a disabled source, so its command does not run.
    proxy.Execute();
    EXPECT_EQ(runs, 0);
}

TEST_F(ActionProxyFixture, DisabledUpdatesKeepTheChangePending)
{
    CConstActionMTProxy proxy(&action, &sink, &sourceInvoker);
    CCountingListener enableChanged(proxy.GetEnableChangedEvent());
    CCountingListener infoChanged(proxy.GetInfo().GetInfoChangedEvent());
    // While updates are off the proxy keeps showing the old state, though both changes are
    // remembered. Turning updates on again does not announce them; it takes the Update call, which
    // notifies once for the enabled state and once for the info. A second Update finds nothing
    // pending.
    proxy.SetUpdatesEnabled(false);
    action.Enable(false);
    action.GetWritableInfo().SetName("renamed");
    EXPECT_TRUE(proxy.IsEnabled());
    proxy.SetUpdatesEnabled(true);
    EXPECT_EQ(enableChanged.count, 0);
    proxy.Update();
    EXPECT_EQ(enableChanged.count, 1);
    EXPECT_EQ(infoChanged.count, 1);
    EXPECT_STREQ(proxy.GetInfo().GetName(), "renamed");
    proxy.Update();
    EXPECT_EQ(enableChanged.count, 1);
}

TEST_F(ActionProxyFixture, ActionExecutingAtConstructionIsShownExecuting)
{
    // Declared outside the commands because the inner one fills it, and the proxy has to outlive
    // the run in which it is built.
    std::unique_ptr<CConstActionMTProxy> proxy;
    CAction outer(new TessikTest::CFunctionCommand(
                      [&] { proxy = std::make_unique<CConstActionMTProxy>(&action, &sink, &sourceInvoker); }),
                  true);
    // The proxy is built while its source runs.
    action.SetCommand(new TessikTest::CFunctionCommand([&] { outer.Execute(); }), true);
    // The source's command runs outer, whose command builds the proxy, so construction falls
    // between the start and the end of this run. The proxy has missed the start and must take it
    // from the source, or the end would have nothing to match.
    action.Execute();
    ASSERT_NE(proxy, nullptr);
    // The end of the run may still wait in the queue, so it is delivered before the state is
    // checked.
    sink.RunAll();
    EXPECT_FALSE(proxy->IsExecuting());
}
