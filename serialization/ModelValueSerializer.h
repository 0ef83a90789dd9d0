// The value serializers of parameters and strings, and the dynamic objects through which a dictionary
// finds a model object's interfaces (read-only object, event, capture state, description, value
// serializer; for writable objects also the writable object, its capture and the value deserializer).
#pragma once

#include "core/DynamicObject.h"
#include "datamodel/CaptureObjectIds.h"
#include "serialization/ValueSerializer.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace Tessik::Serialization {

namespace Detail {

template <class V>
bool WriteModelValue(IWriteDataHolder& holder, V value)
{
    if constexpr (std::is_same_v<V, double>)
        return holder.SetDouble(value);
    else
        return holder.SetString(value);
}

} // namespace Detail

template <class TObject>
class ModelValueSerializer : public virtual IValueSerialize
{
public:
    explicit ModelValueSerializer(const TObject* object) : m_object(object) {}
    bool Serialize(IWriteDataHolder& holder) const override { return Detail::WriteModelValue(holder, m_object->GetValue()); }

private:
    const TObject* m_object;
};

// A value that cannot be read leaves the object alone in an incremental holder (success) and resets it to
// its description's default otherwise (failure).
template <class TObject>
class ModelValueDeSerializer : public virtual IValueSerializable
{
public:
    explicit ModelValueDeSerializer(TObject* object) : m_object(object) {}
    bool Serialize(IWriteDataHolder& holder) const override { return Detail::WriteModelValue(holder, m_object->GetValue()); }

    bool DeSerialize(IReadDataHolder& holder) override
    {
        if (Read(holder))
            return true;
        if (holder.IsIncremental())
            return true;
        m_object->SetValue(m_object->GetInfo().GetDefault());
        return false;
    }

private:
    bool Read(IReadDataHolder& holder)
    {
        if constexpr (std::is_same_v<decltype(m_object->GetValue()), double>)
        {
            double value = 0;
            if (!holder.GetDouble(&value))
                return false;
            m_object->SetValue(value);
        }
        else
        {
            char* text = nullptr;
            if (!holder.GetString(text))
                return false;
            const std::unique_ptr<char[]> owned(text);
            m_object->SetValue(text);
        }
        return true;
    }

    TObject* m_object;
};

// Curves, surfaces and custom properties are written as typed objects, which these builders do not provide
// yet: their objects answer every interface but the value serializers.
template <class TObject>
inline constexpr bool HasPlainValue =
    std::is_same_v<decltype(std::declval<const TObject&>().GetValue()), double> ||
    std::is_same_v<decltype(std::declval<const TObject&>().GetValue()), const char*>;

// The interfaces every read-only model object answers; the object is owned as told.
template <class TConst>
Runtime::CDynamicObject* CreateConstModelObject(const TConst* object, bool owned, int extra)
{
    auto* dynamic = new Runtime::CDynamicObject(5 + extra);
    auto* writable = const_cast<TConst*>(object);
    dynamic->AddTypedInterface<TConst>(writable, owned);
    dynamic->AddTypedInterface<Core::IValueChangedEventProvider>(writable, false);
    dynamic->AddTypedInterface<Core::IConstCapture>(writable, false);
    dynamic->AddTypedInterface<DataModel::IConstObjectInfo>(
        const_cast<DataModel::IConstObjectInfo*>(static_cast<const DataModel::IConstObjectInfo*>(&object->GetInfo())), false);
    if constexpr (HasPlainValue<TConst>)
        dynamic->AddTypedInterface<IValueSerialize>(new ModelValueSerializer<TConst>(object), true);
    return dynamic;
}

template <class TWritable, class TConst>
Runtime::CDynamicObject* CreateModelObject(TWritable* object, bool owned, int extra)
{
    Runtime::CDynamicObject* dynamic = CreateConstModelObject<TConst>(object, owned, 4 + extra);
    dynamic->AddTypedInterface<TWritable>(object, false);
    dynamic->AddTypedInterface<Core::ICapture>(object, false);
    if constexpr (HasPlainValue<TWritable>)
    {
        auto* serializer = new ModelValueDeSerializer<TWritable>(object);
        dynamic->AddTypedInterface<IValueSerializable>(serializer, true);
        dynamic->AddTypedInterface<IValueDeSerialize>(serializer, false);
    }
    return dynamic;
}

inline Runtime::CDynamicObject* CreateConstParamSerializer(const DataModel::Objects::TIConstCaptureParam* param, bool owned,
                                                           int extra = 0)
{
    return CreateConstModelObject(param, owned, extra);
}
inline Runtime::CDynamicObject* CreateParamSerializer(DataModel::Objects::TICaptureParam* param, bool owned, int extra = 0)
{
    return CreateModelObject<DataModel::Objects::TICaptureParam, DataModel::Objects::TIConstCaptureParam>(param, owned, extra);
}
inline Runtime::CDynamicObject* CreateConstStringSerializer(const DataModel::Objects::TIConstCaptureString* text,
                                                            bool owned, int extra = 0)
{
    return CreateConstModelObject(text, owned, extra);
}
inline Runtime::CDynamicObject* CreateStringSerializer(DataModel::Objects::TICaptureString* text, bool owned, int extra = 0)
{
    return CreateModelObject<DataModel::Objects::TICaptureString, DataModel::Objects::TIConstCaptureString>(text, owned,
                                                                                                            extra);
}

} // namespace Tessik::Serialization
