// The value serializers of model objects: each saves and restores one object's value through a single
// typed value holder. A restore from a full holder that has no usable value resets the object to its
// description's default; an incremental holder leaves the object as it is.
#pragma once

#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/CustomPropertyDelayLoadHandler.h"
#include "datamodel/EmptyDataObject.h"
#include "datamodel/ObjectsGroup.h"
#include "datamodel/ReferenceObject.h"
#include "serialization/TypeSerializer.h"
#include "serialization/ValueSerializer.h"

#include <memory>
#include <type_traits>

namespace Tessik::Serialization {

namespace Detail {

template <class I>
decltype(auto) DefaultValueOf(const I& info)
{
    if constexpr (requires { info.GetDefaultValue(); })
        return info.GetDefaultValue();
    else
        return info.GetDefault();
}

} // namespace Detail

// Parameters (T = double) and strings (T = const char*).
template <class T, class I>
class ModelValueSerializer : public virtual IValueSerialize
{
public:
    using Object = DataModel::TIConstCaptureObject<T, I>;

    explicit ModelValueSerializer(const Object* object) : m_constObject(object) {}

    bool Serialize(IWriteDataHolder& holder) const override
    {
        if constexpr (std::is_same_v<T, double>)
            return holder.SetDouble(m_constObject->GetValue());
        else
            return holder.SetString(m_constObject->GetValue());
    }

private:
    const Object* m_constObject;
};

template <class T, class I>
class ModelValueDeSerializer : public ModelValueSerializer<T, I>, public virtual IValueSerializable
{
public:
    using Object = DataModel::TICaptureObject<T, I>;

    explicit ModelValueDeSerializer(Object* object) : ModelValueSerializer<T, I>(object), m_object(object) {}

    bool DeSerialize(IReadDataHolder& holder) override
    {
        if constexpr (std::is_same_v<T, double>) {
            double value = 0;
            if (holder.GetDouble(&value)) {
                m_object->SetValue(value);
                return true;
            }
        } else {
            char* text = nullptr;
            if (holder.GetString(text)) {
                const std::unique_ptr<char[]> owned(text);
                m_object->SetValue(text);
                return true;
            }
        }
        if (!holder.IsIncremental())
            m_object->SetValue(Detail::DefaultValueOf(m_object->GetInfo()));
        return holder.IsIncremental();
    }

private:
    Object* m_object;
};

// Curves (V = Math::IFunction), surfaces (Math::IBinaryFunction) and custom properties
// (DataModel::Objects::IDynamicPropertyValue): the value goes as "isNull", "type" and its content.
template <class V, class I>
class ModelTypedValueSerializer : public virtual IValueSerialize
{
public:
    using Object = DataModel::TIConstCaptureObject<const V&, I>;

    explicit ModelTypedValueSerializer(const Object* object) : m_constObject(object) {}

    bool Serialize(IWriteDataHolder& holder) const override
    {
        const CTypeSerializer writer(&m_constObject->GetValue());
        return holder.SetObject(writer);
    }

private:
    const Object* m_constObject;
};

template <class V, class I>
class ModelTypedValueDeSerializer : public ModelTypedValueSerializer<V, I>, public virtual IValueSerializable
{
    static constexpr bool kIsProperty = std::is_same_v<V, DataModel::Objects::IDynamicPropertyValue>;

public:
    using Object = DataModel::TICaptureObject<const V&, I>;

    // Takes the initialiser (custom properties only; may be null), which prepares every value it creates.
    explicit ModelTypedValueDeSerializer(Object* object, DataModel::Objects::ICustomPropertyInit* init = nullptr)
        : ModelTypedValueSerializer<V, I>(object), m_object(object), m_init(init)
    {
    }

    bool DeSerialize(IReadDataHolder& holder) override
    {
        CTypeDeSerializerTester tester;
        holder.ReadObject(tester);
        // An incremental holder without a class updates a copy of the current value; so does any restore of
        // a value that refers to something outside it.
        std::unique_ptr<V> start;
        const bool update = tester.HasRun() && tester.IsIncremental() && !tester.HasType();
        if (update || IsReferenceObject(&m_object->GetInfo()))
            start.reset(m_object->GetValue().Clone());

        V* slot = start.get();
        TRuntimeDeSerializer<V> reader;
        reader.SetTarget(&slot);
        if constexpr (kIsProperty) {
            if (m_init != nullptr) {
                m_init->Connect(&m_object->GetInfo());
                reader.SetInitCommand(m_init.get());
            }
        }
        const bool read = holder.ReadObject(reader);
        // The reader replaced the starting copy when it created a value of its own.
        std::unique_ptr<V> created(slot != start.get() ? slot : nullptr);
        if (read && slot != nullptr) {
            OnValueRead(slot);
            m_object->SetValue(*slot);
        } else if (!holder.IsIncremental()) {
            m_object->SetValue(Detail::DefaultValueOf(m_object->GetInfo()));
        }
        return read || holder.IsIncremental();
    }

protected:
    // Called with the value just read, before the object takes its copy.
    virtual void OnValueRead(V*) {}

    Object* GetObject() const { return m_object; }

private:
    Object* m_object;
    std::unique_ptr<DataModel::Objects::ICustomPropertyInit> m_init;
};

// The value serializer of a writable custom property: the typed read, then a watch on the value read, so
// that a value that finishes loading later is applied on the load invoker's thread.
class CCustomPropertyDeSerializer
    : public ModelTypedValueDeSerializer<DataModel::Objects::IDynamicPropertyValue,
                                         DataModel::Objects::IConstCustomPropertyInfo>,
      public DataModel::Objects::CCustomPropertyDelayLoadHandler<DataModel::Objects::TICaptureCustomProperty>
{
public:
    CCustomPropertyDeSerializer(DataModel::Objects::TICaptureCustomProperty* property,
                                DataModel::Objects::ICustomPropertyInit* init, System::IThreadInvoker* loadInvoker)
        : ModelTypedValueDeSerializer(property, init), CCustomPropertyDelayLoadHandler(property, loadInvoker)
    {
    }

protected:
    void OnValueRead(DataModel::Objects::IDynamicPropertyValue* value) override { Watch(value); }
};

// A group's value is its members' values, each under its alias.
class CObjectsGroupContentValueSerializer : public virtual IValueSerialize
{
public:
    CObjectsGroupContentValueSerializer(const DataModel::Objects::IConstObjectsGroup* group,
                                        const DataModel::IDataModelPersistencyPolicy* policy)
        : m_constGroup(group), m_policy(policy)
    {
    }

    bool Serialize(IWriteDataHolder& holder) const override
    {
        const DataModel::Objects::CObjectsGroupContentSerializer writer(*m_constGroup, m_policy);
        return holder.SetObject(writer);
    }

protected:
    const DataModel::IDataModelPersistencyPolicy* GetPolicy() const { return m_policy; }

private:
    const DataModel::Objects::IConstObjectsGroup* m_constGroup;
    const DataModel::IDataModelPersistencyPolicy* m_policy;
};

class CObjectsGroupContentValueDeSerializer : public CObjectsGroupContentValueSerializer,
                                              public virtual IValueSerializable
{
public:
    CObjectsGroupContentValueDeSerializer(DataModel::Objects::IObjectsGroup* group,
                                          const DataModel::IDataModelPersistencyPolicy* policy)
        : CObjectsGroupContentValueSerializer(group, policy), m_group(group)
    {
    }

    // A group missing from the holder reads as an empty one under the holder's context, so that a full
    // restore resets its members.
    bool DeSerialize(IReadDataHolder& holder) override
    {
        DataModel::Objects::CObjectsGroupContentDeSerializer reader(*m_group, GetPolicy());
        const bool result = holder.ReadObject(reader);
        if (!reader.WasRead()) {
            CEmptyDataObject empty(holder.IsIncremental(), holder.GetAttributes());
            DataModel::Objects::CObjectsGroupContentDeSerializer emptyReader(*m_group, GetPolicy());
            emptyReader.DeSerialize(empty);
        }
        return result;
    }

private:
    DataModel::Objects::IObjectsGroup* m_group;
};

} // namespace Tessik::Serialization
