/*
 * Checks that a metadata object holds named items of several kinds and hands them out by interface
 * id as proxies that must be given back to it. The helpers turn this create and release contract
 * into scoped pointers, so an item is normally released by leaving its scope. Items are added or
 * set first, then read through proxies, through a clone, or through a parameter description that
 * carries the metadata. The last tests follow such descriptions into persistence, where items
 * steer the order of restoring and are themselves written to the stream.
 */
#include "datamodel/proxies/SharedMetadata.h"
#include "core/ValueIteratorStdMux.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/FakePropertyValue.h"
#include "datamodel/Listeners.h"
#include "datamodel/MetadataItems.h"
#include "datamodel/ModelValueSerializerFactory.h"
#include "datamodel/ObjectsValues.h"
#include "datamodel/ReferenceObject.h"
#include "datamodel/RuntimeObjectFactory.h"
#include "datamodel/proxies/MTCaptureObjects.h"
#include "math/Constants.h"
#include "serialization/MemDataObject.h"
#include "serialization/NamedAttributes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Tessik;
using DataModel::Objects::CMTSharedMetadata;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::TICaptureParam;
using DataModel::Objects::TIConstCaptureParam;

namespace {

// What the metadata hands out goes back to it, which must take it.
template <class I>
struct CRelease
{
    // Must outlive the item, since the deleter calls back into it.
    const Runtime::INamedObjectsFactory* metadata;
    // unique_ptr skips its deleter for null, so a failed lookup in Item is not reported as a
    // failed release. The id has to be the one the object was created with.
    void operator()(I* object) const { EXPECT_TRUE(metadata->ReleaseObject(object, Runtime::TypeIdOf<I>)); }
};

template <class I>
using TItem = std::unique_ptr<I, CRelease<I>>;

template <class I>
TItem<I> Item(const Runtime::INamedObjectsFactory& metadata, const char* name)
{
    return TItem<I>(static_cast<I*>(metadata.CreateObject(name, Runtime::TypeIdOf<I>, 0)), {&metadata});
}

std::vector<std::string> Names(const Runtime::INamedObjectsFactory& metadata)
{
    std::vector<std::string> names;
    // The caller owns the iterator; the names are copied into strings, so the result does not
    // depend on it.
    std::unique_ptr<Containers::IConstValueIterator<const char*>> it(metadata.CreateNamesIterator());
    for (it->GoToFirst(); !it->IsEnd(); it->GoToNext())
        names.emplace_back(it->GetValue());
    return names;
}

// Answers one name for every interface with its own tag.
class CNameFactory : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    explicit CNameFactory(const char* name) : m_name(name) {}
    void* CreateObject(const char* name, const char*, int) const override
    {
        // The type id is ignored and the factory itself is the object, so callers may compare or
        // release the result but must not use it as the requested interface.
        return std::string(name) == m_name ? const_cast<CNameFactory*>(this) : nullptr;
    }
    bool ReleaseObject(void* object, const char*) const override { return object == this; }
    // Its names come from a copy of the item names of a metadata object holding "x" and "y".
    Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        // Static, so that iterators stay valid after the call. The list holds "x" and not m_name,
        // which lets a test tell this factory's names from those of the items.
        static CMTSharedMetadata names = [] {
            CMTSharedMetadata m;
            m.AddParam("x", CParamInfo());
            return m;
        }();
        return names.CreateNamesIterator();
    }
    IClonableNamedObjectsFactory* Clone() const override { return new CNameFactory(m_name); }

private:
    const char* m_name;
};

} // namespace

TEST(SharedMetadata, ItemsOfThePersistencyRules)
{
    CMTSharedMetadata metadata;
    metadata.SetLocked(true);
    metadata.SetLockContext("Preset;Undo");
    metadata.SetPersistenceContext("-Init");
    std::vector<std::string> names = Names(metadata);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"lock_context", "locked", "persistence_context"}));

    {
        // Given back before SetLocked replaces the item it reads.
        auto locked = Item<TICaptureParam>(metadata, "locked");
        ASSERT_NE(locked.get(), nullptr);
        EXPECT_EQ(locked->GetValue(), 1);
        EXPECT_STREQ(locked->GetInfo().GetComment(), "If true, item is Locked when loading presets");
        std::unique_ptr<char[]> text(locked->GetValueAsText());
        EXPECT_STREQ(text.get(), "On");
    }
    // A read-only item refuses only the writable interface; the const one still serves it.
    EXPECT_EQ(Item<DataModel::Objects::TICaptureString>(metadata, "persistence_context").get(), nullptr) << "read-only";
    EXPECT_STREQ(Item<DataModel::Objects::TIConstCaptureString>(metadata, "persistence_context")->GetValue(), "-Init");

    // Without an argument the item is replaced by a read-only one holding 1, so it can no longer
    // be unlocked through a proxy.
    metadata.SetLocked();
    EXPECT_EQ(Item<TICaptureParam>(metadata, "locked").get(), nullptr) << "always locked: read-only";
    EXPECT_EQ(Item<TIConstCaptureParam>(metadata, "locked")->GetValue(), 1);

    // The policy reads them through the description that carries a clone.
    CParamInfo described(2, 0, 1, 0, "gain", nullptr, nullptr, nullptr, nullptr, &metadata);
    const DataModel::CMetadataItems items(&described);
    Containers::CNamedAttributes preset, init;
    preset.SetValue("ApplicativeContext", "Preset");
    init.SetValue("ApplicativeContext", "Init");
    const auto& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
    // Preset is named in the lock context and the item is locked, so the item may be written for
    // it but not restored. Init is shut out by the leading minus in "-Init".
    EXPECT_TRUE(policy.IsPersistent(&preset, items.Get()));
    EXPECT_FALSE(policy.CanRestore(&preset, items.Get()));
    EXPECT_FALSE(policy.IsPersistent(&init, items.Get()));
}

TEST(SharedMetadata, CloneSharesNothingWithItsSource)
{
    CMTSharedMetadata source;
    source.SetLocked(true);
    source.AddConstParam("persistence_priority", CParamInfo(0, 0, 1, 1, "Priority"));
    std::unique_ptr<Runtime::IClonableNamedObjectsFactory> clone(source.Clone());

    // Declared after clone and therefore released into it before the clone is deleted.
    auto copied = Item<TICaptureParam>(*clone, "locked");
    ASSERT_NE(copied.get(), nullptr) << "a writable item stays writable";
    EXPECT_EQ(copied->GetValue(), 1);
    EXPECT_STREQ(copied->GetInfo().GetName(), "Locked");
    copied->SetValue(0);
    EXPECT_EQ(Item<TICaptureParam>(source, "locked")->GetValue(), 1);
    EXPECT_EQ(Item<TICaptureParam>(*clone, "persistence_priority").get(), nullptr)
        << "a read-only item stays read-only";
    EXPECT_EQ(Item<TIConstCaptureParam>(*clone, "persistence_priority")->GetValue(), 1);

    // A current value that differs from the default is what the copy takes.
    Item<TICaptureParam>(source, "locked")->SetValue(0);
    std::unique_ptr<Runtime::IClonableNamedObjectsFactory> second(source.Clone());
    EXPECT_EQ(Item<TICaptureParam>(*second, "locked")->GetValue(), 0);
}

TEST(SharedMetadata, ACloneKeepsEveryKindWithItsWritabilityAndValue)
{
    using namespace DataModel::Objects;
    CMTSharedMetadata source;
    // The value is moved away from the initial "abc", so a clone that copied only the description
    // would return the wrong text.
    source.AddString("s", CStringInfo("S", "", "abc"))->SetValue("xyz");
    source.AddConstString("cs", CStringInfo("CS", "", "fixed"));
    source.AddCurve("c", CCurveInfo("C"))->SetValue(Math::CConstantFunction(2.0));
    source.AddConstCurve("cc", CCurveInfo("CC"));
    source.AddSurface("f", CSurfaceInfo("F"))->SetValue(Math::CConstantBinaryFunction(3.0));
    source.AddConstSurface("cf", CSurfaceInfo("CF"));
    source.AddCustomProperty("p", CCustomPropertyInfo("P"))->SetValue(Tests::CFakePropertyValue(7));
    source.AddConstCustomProperty("cp", CCustomPropertyInfo("CP"));
    const std::unique_ptr<Runtime::IClonableNamedObjectsFactory> clone(source.Clone());
    // Clone returns only the factory interface, while GetItems belongs to the concrete class. The
    // stored objects then show their interfaces without a proxy in between; a clone of another
    // class would throw std::bad_cast here.
    const auto& items = dynamic_cast<const CMTSharedMetadata&>(*clone).GetItems();

    // One row per stored item. The read-only id must be answered in both cases, the writable id
    // only where writable is true.
    struct Case
    {
        const char* name;
        const char* writableId;
        const char* readOnlyId;
        bool writable;
    };
    const Case cases[] = {
        {"s", Runtime::TypeIdOf<TICaptureString>, Runtime::TypeIdOf<TIConstCaptureString>, true},
        {"cs", Runtime::TypeIdOf<TICaptureString>, Runtime::TypeIdOf<TIConstCaptureString>, false},
        {"c", Runtime::TypeIdOf<TICaptureCurve>, Runtime::TypeIdOf<TIConstCaptureCurve>, true},
        {"cc", Runtime::TypeIdOf<TICaptureCurve>, Runtime::TypeIdOf<TIConstCaptureCurve>, false},
        {"f", Runtime::TypeIdOf<TICaptureSurface>, Runtime::TypeIdOf<TIConstCaptureSurface>, true},
        {"cf", Runtime::TypeIdOf<TICaptureSurface>, Runtime::TypeIdOf<TIConstCaptureSurface>, false},
        {"p", Runtime::TypeIdOf<TICaptureCustomProperty>, Runtime::TypeIdOf<TIConstCaptureCustomProperty>, true},
        {"cp", Runtime::TypeIdOf<TICaptureCustomProperty>, Runtime::TypeIdOf<TIConstCaptureCustomProperty>, false},
    };
    for (const Case& c : cases) {
        const Runtime::IDynamicObject* object = items.GetObject(c.name);
        ASSERT_NE(object, nullptr) << c.name;
        EXPECT_EQ(object->GetInterface(c.writableId) != nullptr, c.writable) << c.name;
        EXPECT_NE(object->GetInterface(c.readOnlyId), nullptr) << c.name;
    }
    EXPECT_STREQ(Item<TIConstCaptureString>(*clone, "s")->GetValue(), "xyz");
    EXPECT_STREQ(Item<TIConstCaptureString>(*clone, "cs")->GetValue(), "fixed");
    // The curve is constant, so any argument shows the 2.0 set above; the surface below gives 3.0
    // the same way.
    EXPECT_EQ(Item<TIConstCaptureCurve>(*clone, "c")->GetValue()(0.5), 2.0);
    EXPECT_EQ(Item<TIConstCaptureSurface>(*clone, "f")->GetValue()(0.5, 0.5), 3.0);
    EXPECT_TRUE(Item<TIConstCaptureCustomProperty>(*clone, "p")->GetValue().Equals(Tests::CFakePropertyValue(7)));
}

TEST(SharedMetadata, ItemsAreHandedOutAsProxiesOfTheItem)
{
    CMTSharedMetadata metadata;
    // Range 0 to 10 with an initial value of 5, which the checks below rely on: 12 is taken as 10.
    metadata.AddParam("gain", CParamInfo(2, 0, 10, 5, "Gain"));
    // Reached through the item list and not through CreateObject, so this is the item the proxies
    // stand for. It belongs to the metadata and is not given back with ReleaseObject.
    auto* item = static_cast<TICaptureParam*>(
        metadata.GetItems().GetObject("gain")->GetInterface(Runtime::TypeIdOf<TICaptureParam>));
    auto proxy = Item<TICaptureParam>(metadata, "gain");
    auto other = Item<TICaptureParam>(metadata, "gain");
    ASSERT_NE(proxy.get(), nullptr);
    EXPECT_NE(static_cast<void*>(proxy.get()), static_cast<void*>(item)) << "a proxy, not the item itself";
    EXPECT_NE(proxy.get(), other.get()) << "a new proxy on every call";
    EXPECT_EQ(proxy->GetValue(), 5);
    EXPECT_STREQ(proxy->GetInfo().GetName(), "Gain");

    // Writes and gestures reach the item, which clamps; the proxy shows what the item took.
    proxy->SetValue(12);
    EXPECT_EQ(item->GetValue(), 10);
    EXPECT_EQ(proxy->GetValue(), 10);
    proxy->BeginCapture();
    EXPECT_TRUE(item->IsCaptured());
    proxy->EndCapture();
    EXPECT_FALSE(item->IsCaptured());

    // A change of the item is seen, and announced, by every proxy.
    {
        // Listens on the second proxy while the item itself is written, so the notice must have
        // travelled from the item to a proxy that took no part in the write.
        const Tests::CScopedListener changes(other->GetValueChangedEvent());
        item->SetValue(3);
        EXPECT_EQ(other->GetValue(), 3);
        EXPECT_EQ(changes.count, 1);
    }

    EXPECT_EQ(Item<TICaptureParam>(metadata, "none").get(), nullptr);
    EXPECT_EQ(metadata.CreateObject("gain", "{no such interface}", 0), nullptr);
    EXPECT_FALSE(metadata.ReleaseObject(nullptr, Runtime::TypeIdOf<TICaptureParam>));
    // The refusal must leave the proxy alive, because its own deleter releases it with the right
    // id at the end of the test.
    EXPECT_FALSE(metadata.ReleaseObject(proxy.get(), "{no such interface}")) << "not one it handed out for that";
}

TEST(SharedMetadata, ExtraFactoriesComeFirstForObjectsAndLastForNames)
{
    CMTSharedMetadata metadata;
    metadata.SetLockContext("Preset");
    const CNameFactory loader("lock_context");
    metadata.AddFactory(&loader);
    const DataModel::Objects::TRuntimeObjectFactory<TIConstCaptureParam> named("wav_file_loader", "{none}");
    metadata.AddFactory(&named);
    // The loader is asked before the items and answers for any interface, so the result is the
    // loader itself and stays a void pointer; it is only compared and released.
    void* object = metadata.CreateObject("lock_context", Runtime::TypeIdOf<DataModel::Objects::TICaptureString>, 0);
    EXPECT_NE(object, nullptr);
    EXPECT_NE(object, metadata.GetItems()
                          .GetObject("lock_context")
                          ->GetInterface(Runtime::TypeIdOf<DataModel::Objects::TICaptureString>))
        << "the factory's object, not the item of the same name";
    EXPECT_TRUE(metadata.ReleaseObject(object, "{any}"));

    // The name lock_context comes from the item and "x" from the loader; the second factory adds
    // no name here.
    EXPECT_EQ(Names(metadata), (std::vector<std::string>{"lock_context", "x"})) << "items first, then the factories'";

    std::unique_ptr<Runtime::IClonableNamedObjectsFactory> clone(metadata.Clone());
    EXPECT_NE(clone->CreateObject("lock_context", "{any}", 0), nullptr) << "the clone keeps its factories";
}

TEST(SharedMetadata, ItemObjectsAnswerTheirInterfaceSets)
{
    CMTSharedMetadata metadata;
    metadata.AddParam("w", CParamInfo());
    metadata.AddConstParam("r", CParamInfo());
    const Runtime::IDynamicObject* writable = metadata.GetItems().GetObject("w");
    const Runtime::IDynamicObject* readOnly = metadata.GetItems().GetObject("r");
    const char* const common[] = {
        "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}", "{DC3A7CEB-F679-4717-9E05-43AA308C0208}",
        "{40047891-EDD1-426A-877A-93CEEF991585}", "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}",
        "{953AB8FA-6848-432F-8E73-D4F694BF659F}",
    };
    // Ids that only the writable object may answer; handing one out for a read-only item would
    // open a way to change it.
    const char* const writableOnly[] = {
        "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}",
        "{34B7CD13-56B2-453F-95B4-15D0EC4D71FE}",
        "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}",
        "{D1F0A0F3-3AD5-4A22-8010-78E0372FD076}",
    };
    for (const char* id : common) {
        EXPECT_NE(writable->GetInterface(id), nullptr) << id;
        EXPECT_NE(readOnly->GetInterface(id), nullptr) << id;
    }
    for (const char* id : writableOnly) {
        EXPECT_NE(writable->GetInterface(id), nullptr) << id;
        EXPECT_EQ(readOnly->GetInterface(id), nullptr) << id;
    }
    EXPECT_EQ(writable->GetInterface("{1D41C51D-D802-4836-BFC9-14D33EDE6974}"), nullptr) << "not a string";
    // A second item under a used name is refused with null, so code that calls SetValue directly
    // on the result needs a fresh name.
    EXPECT_EQ(metadata.AddParam("w", CParamInfo()), nullptr) << "a taken name";
}

TEST(SharedMetadata, ReferenceObjectsAndRestoreOrder)
{
    CMTSharedMetadata reference;
    reference.AddConstParam("is_reference", CParamInfo(0, 0, 1, 1));
    const CParamInfo described(2, 0, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, &reference);
    // The mark is an item with value 1 inside the description's metadata, not a property of the
    // parameter itself.
    EXPECT_TRUE(Serialization::IsReferenceObject(&described));

    // "late" is listed first but "early" has a positive persistence priority.
    CMTSharedMetadata priority;
    priority.AddConstParam("persistence_priority", CParamInfo(0, 0, 1, 1));
    std::vector<std::string> order;
    // Both recorders append to one list, so the order of change events shows the order of
    // restoring.
    struct CRecorder : Core::INotify
    {
        CRecorder(std::vector<std::string>* o, const char* n) : order(o), name(n) {}
        std::vector<std::string>* order;
        const char* name;
        void Notify() override { order->emplace_back(name); }
    };
    DataModel::Objects::CCaptureParam late, early;
    late.GetWritableInfo().CopyFrom(CParamInfo(2, 0, 10, 0, "late"));
    early.GetWritableInfo().CopyFrom(CParamInfo(2, 0, 10, 0, "early", nullptr, nullptr, nullptr, nullptr, &priority));
    CRecorder lateRecorder(&order, "late"), earlyRecorder(&order, "early");
    late.GetValueChangedEvent().AddListener(lateRecorder);
    early.GetValueChangedEvent().AddListener(earlyRecorder);
    Runtime::CDynamicObjectsDictionary objects;
    // Added first, and also written first to the stream below, so only the priority can put
    // "early" ahead of it.
    objects.AddObject("late", Serialization::CModelValueSerializerFactory().CreateParamSerializer(&late, false), true);
    objects.AddObject("early", Serialization::CModelValueSerializerFactory().CreateParamSerializer(&early, false),
                      true);

    Serialization::CMemDataObject stream;
    // Both numbers differ from the initial 0, as restoring an unchanged value would raise no event
    // and leave a gap in the list.
    stream.WriteDouble("late", 3);
    stream.WriteDouble("early", 4);
    EXPECT_TRUE(
        Serialization::ReadObjectsValues(stream, objects, &DataModel::CDataModelPersistencyPolicy::GetInstance()));
    EXPECT_EQ(order, (std::vector<std::string>{"early", "late"}));
}

TEST(SharedMetadata, MetadataValuesTravelUnderMeta)
{
    CMTSharedMetadata metadata;
    metadata.SetLockContext("Preset");
    metadata.SetPersistenceContext("Preset");
    DataModel::Objects::CCaptureParam param;
    param.GetWritableInfo().CopyFrom(CParamInfo(2, 0, 10, 0, "p", nullptr, nullptr, nullptr, nullptr, &metadata));
    param.SetValue(6);
    Runtime::CDynamicObjectsDictionary objects;
    objects.AddObject("p", Serialization::CModelValueSerializerFactory().CreateParamSerializer(&param, false), true);

    Serialization::CMemDataObject stream;
    ASSERT_TRUE(Serialization::WriteObjectsValues(stream, objects, nullptr));
    EXPECT_TRUE(stream.HasValue("p.meta"));

    // The description's own clone of the metadata is what gets restored.
    const Runtime::INamedObjectsFactory* own = param.GetInfo().GetMetadata();
    // Changed after writing, as the parameter is set to 1 next, so neither final check can pass on
    // a value left over.
    Item<DataModel::Objects::TICaptureString>(*own, "lock_context")->SetValue("Undo");
    param.SetValue(1);
    ASSERT_TRUE(Serialization::ReadObjectsValues(stream, objects, nullptr));
    EXPECT_STREQ(Item<DataModel::Objects::TIConstCaptureString>(*own, "lock_context")->GetValue(), "Preset");
    EXPECT_EQ(param.GetValue(), 6);
}
