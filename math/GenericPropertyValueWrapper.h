// A custom-property value that carries a curve or a surface, shared between clones.
#pragma once

#include <cstring>

#include "math/DynamicPropertyValue.h"
#include "math/Functions.h"
#include "math/SharedFunction.h"

namespace Tessik::DataModel::Objects {

template <class T>
struct TPropertyValueWrapperClassId;

template <>
struct TPropertyValueWrapperClassId<Math::IFunction>
{
    static constexpr char Value[] = "{60E838D9-DCCA-411A-ACB4-8467D45379C0}";
};

template <>
struct TPropertyValueWrapperClassId<Math::IBinaryFunction>
{
    static constexpr char Value[] = "{07CCE9DC-E06A-43B9-B552-9D297CC5ED98}";
};

template <class T>
class GenericPropertyValueWrapper : public virtual IDynamicPropertyValue
{
public:
    static constexpr const char* ClassId = TPropertyValueWrapperClassId<T>::Value;

    // Keeps a clone: the caller keeps its own function.
    explicit GenericPropertyValueWrapper(const T* function = nullptr)
        : m_item(function ? Math::Detail::MakeFunctionItem<T>(function->Clone()) : nullptr)
    {
    }

    GenericPropertyValueWrapper(const GenericPropertyValueWrapper& other) : m_item(other.m_item)
    {
        if (m_item)
            m_item->AddRef();
    }

    GenericPropertyValueWrapper& operator=(const GenericPropertyValueWrapper&) = delete;

    ~GenericPropertyValueWrapper() override
    {
        if (m_item)
            m_item->Release();
    }

    IDynamicPropertyValue* Clone() const override { return new GenericPropertyValueWrapper(*this); }

    // Equal only when sharing one item: the functions themselves are never compared.
    bool Equals(const IDynamicPropertyValue& other) const override
    {
        const auto* wrapper = static_cast<const GenericPropertyValueWrapper*>(other.GetInterface(ClassId));
        return wrapper && wrapper->m_item == m_item;
    }

    const void* GetInterface(const char* id) const override
    {
        if (!id)
            return nullptr;
        if (std::strcmp(id, ClassId) == 0)
            return this;
        if (std::strcmp(id, T::InterfaceId) == 0 && m_item)
            return static_cast<const T*>(&m_item->GetItem());
        return nullptr;
    }

    void* GetInterface(const char* id) override
    {
        return const_cast<void*>(static_cast<const GenericPropertyValueWrapper*>(this)->GetInterface(id));
    }

    const char* GetTypeId() const override { return ClassId; }

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        const Serialization::CTypeSerializer writer(m_item ? &m_item->GetItem() : nullptr);
        return stream.WriteObject("object", writer);
    }

    // Unlike the curve proxy, whatever was read is installed, failed incremental reads included.
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        Math::Detail::TSharedRead<T> read =
            Math::Detail::ReadSharedFunction<T>(stream, "object", m_item ? &m_item->GetItem() : nullptr);
        SetFunction(Math::Detail::ReleaseTarget(read));
        return read.ok;
    }

    // Takes the function over in a new item; holders of the old item keep the old function.
    void SetFunction(T* function) { Math::Detail::ReplaceFunctionItem<T>(m_item, function); }

private:
    Math::Detail::TFunctionItem<T>* m_item;
};

} // namespace Tessik::DataModel::Objects
