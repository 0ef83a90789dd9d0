// A small data model for the saved-state and value-serializer tests: model objects kept by identifier in a
// dictionary through their dynamic objects, a collection that makes item objects, metadata whose items are
// model objects, counting initialisers and an incremental view of any stream.
#pragma once

#include "core/DynamicObjectsDictionary.h"
#include "datamodel/CaptureCurve.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/Collection.h"
#include "datamodel/FakePropertyValue.h"
#include "datamodel/ModelValueSerializerFactory.h"
#include "math/Constants.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::Tests {

// Reads a stream as an incremental one, nested objects included.
class CIncrementalReader : public virtual Serialization::IReadDataStream
{
public:
    // Keeps only a reference, so the inner stream must outlive the reader.
    explicit CIncrementalReader(Serialization::IReadDataStream& inner) : m_inner(inner) {}

    bool IsIncremental() const override { return true; }
    // The inner stream would hand the nested object a stream that reports its own mode. Passing a
    // CNested instead lets the reader step in again one level down.
    bool ReadObject(const char* name, Serialization::IDeSerialize& object) override
    {
        CNested nested(object);
        return m_inner.ReadObject(name, nested);
    }
    bool ReadData(const char* name, char*& data, std::size_t& size) override
    {
        return m_inner.ReadData(name, data, size);
    }
    bool ReadData(const char* name, char*& data, int& size) override { return m_inner.ReadData(name, data, size); }
    bool ReadString(const char* name, char*& text) override { return m_inner.ReadString(name, text); }
    bool ReadDouble(const char* name, double* value) override { return m_inner.ReadDouble(name, value); }
    bool ReadFloat(const char* name, float* value) override { return m_inner.ReadFloat(name, value); }
    bool ReadInt64(const char* name, std::int64_t* value) override { return m_inner.ReadInt64(name, value); }
    bool ReadInt(const char* name, std::int32_t* value) override { return m_inner.ReadInt(name, value); }
    bool ReadBool(const char* name, bool* value) override { return m_inner.ReadBool(name, value); }
    bool ReadData(const char* name, void* buffer, std::size_t& size) override
    {
        return m_inner.ReadData(name, buffer, size);
    }
    const Containers::IConstNamedAttributes* GetAttributes() const override { return m_inner.GetAttributes(); }

private:
    // Stands in for the real object during a nested read and wraps the stream it is given, which
    // carries the incremental answer to any depth.
    class CNested : public virtual Serialization::IDeSerialize
    {
    public:
        explicit CNested(Serialization::IDeSerialize& object) : m_object(object) {}
        bool DeSerialize(Serialization::IReadDataStream& stream) override
        {
            // The reader lives only for this call, so the object must not keep a reference to it.
            CIncrementalReader reader(stream);
            return m_object.DeSerialize(reader);
        }

    private:
        Serialization::IDeSerialize& m_object;
    };

    Serialization::IReadDataStream& m_inner;
};

// A collection whose count may be limited; every count change runs onChange (to add item objects).
class CFakeCollection : public virtual DataModel::ICollection
{
public:
    int GetCount() const override { return count; }
    // Runs onChange on each call, even when the count stays the same, and passes the limited
    // count: with limit 3, a request for 5 stores and reports 3.
    void SetCount(int value) override
    {
        ++setCalls;
        count = value > limit ? limit : value;
        if (onChange)
            onChange(count);
    }
    void Disconnect() override {}

    int count = 0;
    int limit = 1000;
    int setCalls = 0;
    std::function<void(int)> onChange;
};

// Metadata whose items are the objects of a dictionary: CreateObject answers the item's interface.
class CDictionaryMetadata : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    // An unknown name gives null, and so may an item that lacks the requested interface. The
    // result still belongs to the dictionary.
    void* CreateObject(const char* name, const char* interfaceId, int) const override
    {
        Runtime::IDynamicObject* item = items.GetObject(name);
        return item != nullptr ? item->GetInterface(interfaceId) : nullptr;
    }
    // Reports success without deleting anything, because the dictionary keeps the item that
    // CreateObject lent out.
    bool ReleaseObject(void*, const char*) const override { return true; }
    Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        return items.CreateIdsIterator();
    }
    IClonableNamedObjectsFactory* Clone() const override { return nullptr; }

    // A parameter item with the given value, writable or read-only.
    DataModel::Objects::CCaptureParam& AddParam(const char* name, double value, bool writable = true)
    {
        auto* param = new DataModel::Objects::CCaptureParam();
        // The upper bound is raised first, so a value up to 1000 is already in range when it is
        // set.
        param->GetWritableInfo().SetMax(1000);
        param->SetValue(value);
        const Serialization::CModelValueSerializerFactory factory;
        // The first true hands the parameter to its serializer and the last one hands the
        // serializer to the dictionary. The returned reference is therefore good only while the
        // item stays there.
        items.AddObject(name,
                        writable ? factory.CreateParamSerializer(param, true)
                                 : factory.CreateConstParamSerializer(param, true),
                        true);
        return *param;
    }

    Runtime::CDynamicObjectsDictionary items;
};

// Adds to counters that belong to its factory, so the factory must outlive the initialisers it has
// made.
class CCountingInit : public virtual DataModel::Objects::ICustomPropertyInit
{
public:
    explicit CCountingInit(int& executed, int& connected) : m_executed(executed), m_connected(connected) {}
    void Connect(const DataModel::Objects::IConstCustomPropertyInfo*) override { ++m_connected; }
    void Execute(DataModel::Objects::IDynamicPropertyValue*) override { ++m_executed; }

private:
    int& m_executed;
    int& m_connected;
};

class CCountingInitFactory : public virtual DataModel::Objects::ICustomPropertyInitFactory
{
public:
    // Each call makes a new initialiser, but all of them share the two counters, so executed and
    // connected are totals and cannot be traced to one initialiser.
    DataModel::Objects::ICustomPropertyInit* CreateCustomPropertyInit() override
    {
        ++created;
        return new CCountingInit(executed, connected);
    }

    int created = 0;
    int executed = 0;
    int connected = 0;
};

// The model objects, owned by their dynamic objects, owned by the dictionary.
class CModelFixture
{
public:
    CModelFixture() = default;
    // Keeps its own copy of the factory, which the Add methods then use to make the dynamic
    // objects.
    explicit CModelFixture(const Serialization::CModelValueSerializerFactory& factory) : m_factory(factory) {}

    // Range and default are set before the value. The default is 1, so a test that needs a value
    // different from the default should pass another number. The reference returned here, as by
    // the other Add methods, lasts as long as the object stays in the model.
    DataModel::Objects::CCaptureParam& AddParam(const char* id, double value, double max = 10)
    {
        auto* param = new DataModel::Objects::CCaptureParam();
        param->GetWritableInfo().SetMax(max);
        param->GetWritableInfo().SetDefault(1);
        param->SetValue(value);
        model.AddObject(id, m_factory.CreateParamSerializer(param, true), true);
        return *param;
    }

    // Value and default text are given separately, so a test can start with the two equal or
    // different.
    DataModel::Objects::CCaptureString& AddString(const char* id, const char* value, const char* defaultText)
    {
        auto* text = new DataModel::Objects::CCaptureString(value);
        text->GetWritableInfo().SetDefault(defaultText);
        model.AddObject(id, m_factory.CreateStringSerializer(text, true), true);
        return *text;
    }

    // The curve is constant, so CurveValue can read the number back from a single point.
    DataModel::Objects::CCaptureCurve& AddCurve(const char* id, double value)
    {
        auto* curve = new DataModel::Objects::CCaptureCurve();
        curve->SetValue(Math::CConstantFunction(value));
        model.AddObject(id, m_factory.CreateCurveSerializer(curve, true), true);
        return *curve;
    }

    DataModel::Objects::CCaptureCustomProperty& AddProperty(const char* id, int number)
    {
        auto* property = new DataModel::Objects::CCaptureCustomProperty();
        property->SetValue(CFakePropertyValue(number));
        model.AddObject(id, m_factory.CreateCustomPropertySerializer(property, true), true);
        return *property;
    }

    // Writes the count directly instead of calling SetCount, so setCalls starts at 0, the limit is
    // not applied and onChange does not run during set-up.
    CFakeCollection& AddCollection(const char* id, int count)
    {
        auto* collection = new CFakeCollection();
        collection->count = count;
        model.AddObject(id, m_factory.CreateCollectionSerializer(collection, true), true);
        return *collection;
    }

    Runtime::CDynamicObjectsDictionary model;

private:
    Serialization::CModelValueSerializerFactory m_factory;
};

// Samples the curve at 0 only, which tells the whole curve just when it is constant, as those from
// AddCurve are.
inline double CurveValue(const DataModel::Objects::CCaptureCurve& curve)
{
    return curve.GetValue()(0.0);
}

// Asks the value for its class by identifier before casting. A value of another class gives -1, so
// a stored number of -1 could not be told from that.
inline int PropertyNumber(const DataModel::Objects::TIConstCaptureCustomProperty& property)
{
    const auto* value =
        static_cast<const CFakePropertyValue*>(property.GetValue().GetInterface(CFakePropertyValue::ClassId));
    return value != nullptr ? value->number : -1;
}

} // namespace Tessik::Tests

// Ties the type to the same identifier that GetInterface answers to. The specialisation has to
// stand outside Tessik::Tests, in a namespace that encloses the template, and must be visible
// before the first use that would instantiate the general one.
template <>
struct Tessik::Runtime::TTypeId<Tessik::Tests::CFakePropertyValue>
{
    static constexpr const char* Id = Tessik::Tests::CFakePropertyValue::ClassId;
};
