// Cross-thread stand-ins for a DSP filter's non-numeric inputs and outputs (texts, curves, surfaces, custom
// property values). They look like capture objects but never hand out their live value: readers get a fresh
// copy, writers give a value and the factory decides under locks when it is exchanged. Input values travel
// as reference-counted items, so the audio thread only moves references and never frees a value.
#pragma once

#include "core/CStringUtils.h"
#include "core/CharString.h"
#include "core/Command.h"
#include "core/Containers.h"
#include "core/CriticalSection.h"
#include "core/Lock.h"
#include "core/MTEventProvider.h"
#include "core/RefCountItem.h"
#include "core/Thread.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/StringInfo.h"
#include "datamodel/SurfaceInfo.h"
#include "datamodel/Value.h"
#include "datamodel/proxies/CaptureObjectFactory.h"
#include "math/Functions.h"

#include <memory>
#include <vector>

namespace Tessik::Audio::Plugin {

// What differs between the four kinds: how a value is copied, compared, wrapped in an item and held.
template <class T>
struct TFactoryKind;

template <>
struct TFactoryKind<const char*>
{
    using Mutable = char;
    using Owned = char*;
    using Item = Core::MTRefCountItem<const char*, Core::CCharString>;
    static const char* View(const char* value) { return value; }
    static bool Equals(const char* value, const char* current) { return Core::StrEquals(value, current); }
    using Holder = std::unique_ptr<const char[]>;
    static char* Copy(const char* value) { return Core::StrDuplicate(value); }
    static Core::IRefCountItem<const char*>* Wrap(char* value)
    {
        auto* text = new Core::CCharString;
        text->Adopt(value);
        return new Item(text);
    }
};

template <class X, class E>
struct TObjectFactoryKind
{
    using Mutable = X;
    using Owned = X*;
    using Item = Core::MTRefCountItem<const X&, const X>;
    static const X* View(const X& value) { return &value; }
    static bool Equals(const X* value, const X* current) { return E()(value, current); }
    using Holder = std::unique_ptr<const X>;
    static X* Copy(const X* value) { return value != nullptr ? value->Clone() : nullptr; }
    static Core::IRefCountItem<const X&>* Wrap(X* value) { return new Item(value); }
};

template <>
struct TFactoryKind<const Math::IFunction&>
    : TObjectFactoryKind<Math::IFunction, DataModel::Objects::MathFunctionEquals>
{
};
template <>
struct TFactoryKind<const Math::IBinaryFunction&>
    : TObjectFactoryKind<Math::IBinaryFunction, DataModel::Objects::MathBinaryFunctionEquals>
{
};
template <>
struct TFactoryKind<const DataModel::Objects::IDynamicPropertyValue&>
    : TObjectFactoryKind<DataModel::Objects::IDynamicPropertyValue, DataModel::Objects::DynamicPropertyValueEquals>
{
};

// The value kind of a description interface.
template <class IInfo>
struct TInfoValue;
template <>
struct TInfoValue<DataModel::Objects::IConstStringInfo>
{
    using Type = const char*;
    static const char* Default(const DataModel::Objects::IConstStringInfo& info) { return info.GetDefault(); }
};
template <>
struct TInfoValue<DataModel::Objects::IConstCurveInfo>
{
    using Type = const Math::IFunction&;
    static const Math::IFunction* Default(const DataModel::Objects::IConstCurveInfo& info)
    {
        return &info.GetDefault();
    }
};
template <>
struct TInfoValue<DataModel::Objects::IConstSurfaceInfo>
{
    using Type = const Math::IBinaryFunction&;
    static const Math::IBinaryFunction* Default(const DataModel::Objects::IConstSurfaceInfo& info)
    {
        return &info.GetDefault();
    }
};
template <>
struct TInfoValue<DataModel::Objects::IConstCustomPropertyInfo>
{
    using Type = const DataModel::Objects::IDynamicPropertyValue&;
    static const DataModel::Objects::IDynamicPropertyValue*
    Default(const DataModel::Objects::IConstCustomPropertyInfo& info)
    {
        return &info.GetDefaultValue();
    }
};

namespace Detail {

// Description, events, capture state and the shared lock of both families.
template <class T, class IInfo, class CInfo>
class TCaptureObjectFactoryBase : public virtual DataModel::TICaptureObjectFactory<T, IInfo>, public virtual Core::ILock
{
public:
    using Kind = TFactoryKind<T>;
    using Owned = typename Core::TFactoryValue<T>::Owned;

    TCaptureObjectFactoryBase() = default;
    TCaptureObjectFactoryBase(const TCaptureObjectFactoryBase&) = delete;
    TCaptureObjectFactoryBase& operator=(const TCaptureObjectFactoryBase&) = delete;

    const IInfo& GetInfo() const override { return m_info; }
    void SetInfo(const IInfo& info)
    {
        if constexpr (std::is_same_v<CInfo, DataModel::Objects::CCustomPropertyInfo>)
            m_info.Assign(info);
        else
            m_info.CopyFrom(info);
    }
    void SetSharedLock(Core::ILock* lock) { m_sharedLock = lock; }

    void Lock() override
    {
        if (m_sharedLock != nullptr)
            m_sharedLock->Lock();
    }
    void Unlock() override
    {
        if (m_sharedLock != nullptr)
            m_sharedLock->Unlock();
    }

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChanged; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCapture; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCapture; }
    bool IsCaptured() const override { return m_captured; }
    void BeginCapture() override { Core::BeginCaptureState(m_captured, m_beginCapture); }
    void EndCapture() override { Core::EndCaptureState(m_captured, m_endCapture); }

    // Set whenever the value was replaced; its consumer clears it (under the shared lock).
    bool IsChanged() const { return m_changed; }
    void ClearChanged()
    {
        Core::CLockGuard lock(this);
        m_changed = false;
    }

protected:
    // Texts: a copy of the text; the other kinds: a copy of the description's name.
    char* ValueAsText(const char* text) const
    {
        if constexpr (std::is_same_v<T, const char*>)
            return Core::StrDuplicate(text != nullptr ? text : "");
        else
            return Core::StrDuplicate(m_info.GetName());
    }

    Core::ILock* m_sharedLock = nullptr;
    CInfo m_info;
    mutable System::CMTEventProvider m_valueChanged;
    mutable System::CMTEventProvider m_beginCapture;
    mutable System::CMTEventProvider m_endCapture;
    bool m_captured = false;
    bool m_changed = true;
};

} // namespace Detail

// An output of the filter: it refers to the value object the filter publishes and is read-only for the
// others. The publisher adopts new values under the output lock.
template <class IInfo, class CInfo>
class TMTCaptureObjectFactory : public Detail::TCaptureObjectFactoryBase<typename TInfoValue<IInfo>::Type, IInfo, CInfo>
{
public:
    using T = typename TInfoValue<IInfo>::Type;
    using Base = Detail::TCaptureObjectFactoryBase<T, IInfo, CInfo>;
    using Kind = typename Base::Kind;
    using Owned = typename Base::Owned;
    using Pointer = const typename Kind::Mutable*;

    TMTCaptureObjectFactory() = default;

    Owned CreateValue() const override
    {
        auto* self = const_cast<TMTCaptureObjectFactory*>(this);
        Core::CLockGuard lock(self);
        return Kind::Copy(m_value);
    }
    char* GetValueAsText() const override
    {
        auto* self = const_cast<TMTCaptureObjectFactory*>(this);
        Core::CLockGuard lock(self);
        return this->ValueAsText(ViewText());
    }
    void SetValue(T value) override
    {
        {
            Core::CLockGuard lock(this);
            Pointer p = Kind::View(value);
            if (!(m_value != nullptr && Kind::Equals(p, m_value))) {
                m_ownedValue = typename Kind::Holder(Kind::Copy(p));
                m_value = m_ownedValue.get();
                m_holderChanged.Notify();
            }
            this->m_changed = true;
        }
        this->m_valueChanged.Notify();
    }
    bool SetValueAsText(const char*) override { return false; }

    // The caller holds the output lock. The factory's own event is raised later by the publisher.
    void AdoptOutputValue(Pointer p)
    {
        const bool equal = p == m_value || (p != nullptr && m_value != nullptr && Kind::Equals(p, m_value));
        if (p != m_ownedValue.get())
            m_ownedValue.reset();
        m_value = p;
        if (!equal)
            m_holderChanged.Notify();
        this->m_changed = true;
    }
    // Raised by the publisher once the output lock is released.
    void NotifyValueChanged() { this->m_valueChanged.Notify(); }
    // The holder's own change event (fires under the output lock).
    Core::IEventProvider& GetHolderChangedEvent() { return m_holderChanged; }
    Pointer GetCurrentValue() const { return m_value; }

private:
    const char* ViewText() const
    {
        if constexpr (std::is_same_v<T, const char*>)
            return m_value;
        else
            return nullptr;
    }

    // The filter's value, or the copy a writer gave, which is then held here.
    Pointer m_value = nullptr;
    typename Kind::Holder m_ownedValue;
    System::CMTEventProvider m_holderChanged;
};

// An input of the filter: the current value is a reference-counted item that the audio thread references
// under a try-lock; replaced items wait in the retired list until nobody else holds them.
template <class T, class IInfo, class CInfo>
class TMTRefCountCaptureObjectFactory : public Detail::TCaptureObjectFactoryBase<T, IInfo, CInfo>
{
public:
    using Base = Detail::TCaptureObjectFactoryBase<T, IInfo, CInfo>;
    using Kind = typename Base::Kind;
    using Owned = typename Base::Owned;
    using Mutable = typename Kind::Mutable;
    using Item = Core::IRefCountItem<T>;

    TMTRefCountCaptureObjectFactory() = default;
    ~TMTRefCountCaptureObjectFactory() override
    {
        if (m_current != nullptr)
            m_current->Release();
        {
            Core::CLockGuard lock(m_retireLock);
            // Other holders keep their own references.
            for (Item* item : m_retired)
                item->Release();
            m_retired.clear();
        }
    }

    Owned CreateValue() const override
    {
        auto* self = const_cast<TMTRefCountCaptureObjectFactory*>(this);
        Core::CLockGuard lock(self);
        return m_current != nullptr ? Kind::Copy(Kind::View(m_current->GetItem())) : nullptr;
    }
    char* GetValueAsText() const override
    {
        auto* self = const_cast<TMTRefCountCaptureObjectFactory*>(this);
        Core::CLockGuard lock(self);
        if constexpr (std::is_same_v<T, const char*>)
            return this->ValueAsText(m_current != nullptr ? m_current->GetItem() : nullptr);
        else
            return this->ValueAsText(nullptr);
    }
    // Copies the value in (the value hook sees the copy first).
    void SetValue(T value) override { Set(Kind::View(value), nullptr); }
    // Takes ownership of value, whether it becomes current or not.
    virtual void SetValueOwned(Mutable* value) { Set(value, value); }
    void AdoptValue(Mutable* value) { SetValueOwned(value); }
    bool SetValueAsText(const char* text) override
    {
        if constexpr (std::is_same_v<T, const char*>) {
            SetValue(text);
            return true;
        } else {
            (void)text;
            return false;
        }
    }

    // Frees retired items that only the list still holds. The caller holds the retire lock; with an owner
    // thread set, only that thread frees.
    void CollectRetiredValues()
    {
        if (m_hasOwnerThread && System::CThread::GetCurrentThreadId() != m_ownerThread)
            return;
        std::size_t kept = 0;
        for (Item* item : m_retired) {
            if (item->GetRefCount() == 1)
                item->Release();
            else
                m_retired[kept++] = item;
        }
        m_retired.resize(kept);
    }
    void Purge() { CollectRetiredValues(); }
    void SetOwnerThread(unsigned threadId)
    {
        m_ownerThread = threadId;
        m_hasOwnerThread = true;
    }
    System::CCriticalSection& GetRetireLock() { return m_retireLock; }
    int GetRetiredCount() const { return static_cast<int>(m_retired.size()); }
    // Owned: run on every copy the factory makes, before it becomes current.
    void SetValueHook(Core::TIArgCommand<Mutable*>* hook) { m_valueHook.reset(hook); }

    // The hand-over, with the shared lock held by the caller (the audio thread through a try-lock): when the
    // value changed, the slot takes a reference to the current item and the flag is cleared.
    bool HandOver(Core::RefCountItemPtr<T>& slot)
    {
        if (!this->m_changed)
            return false;
        slot.Set(m_current);
        this->m_changed = false;
        return true;
    }
    Item* GetCurrentItem() const { return m_current; }

private:
    using Pointer = const Mutable*;

    // adopted is the caller's object when ownership passes, else null.
    void Set(Pointer value, Mutable* adopted)
    {
        // A reference taken under the lock keeps the current item alive while it is compared, even when
        // another writer replaces it meanwhile.
        Item* current = nullptr;
        {
            Core::CLockGuard lock(this);
            current = m_current;
            if (current != nullptr)
                current->AddRef();
        }
        const bool change = current == nullptr || !Kind::Equals(value, Kind::View(current->GetItem()));
        Item* made = nullptr;
        Item* retired = nullptr;
        if (change) {
            Mutable* copy = adopted;
            if (copy == nullptr) {
                copy = Kind::Copy(value);
                if constexpr (!std::is_same_v<T, const char*>)
                    if (m_valueHook != nullptr)
                        m_valueHook->Execute(copy);
            }
            made = Kind::Wrap(copy);
            Core::CLockGuard lock(this);
            retired = m_current;
            m_current = made;
            this->m_changed = true;
        } else if (adopted != nullptr) {
            // Owned either way: retired at once, freed by the collection below.
            retired = Kind::Wrap(adopted);
        }
        {
            Core::CLockGuard lock(m_retireLock);
            if (retired != nullptr)
                m_retired.push_back(retired);
            if (current != nullptr)
                current->Release();
            CollectRetiredValues();
        }
        if (change)
            this->m_valueChanged.Notify();
    }

    Item* m_current = nullptr;
    System::CCriticalSection m_retireLock;
    std::vector<Item*> m_retired;
    unsigned m_ownerThread = 0;
    bool m_hasOwnerThread = false;
    std::unique_ptr<Core::TIArgCommand<Mutable*>> m_valueHook;
};

namespace Detail {

// The factories of one kind, built from the filter's descriptions, seen as a vector of factory interfaces.
template <class Factory, class I, class V>
class TFactoryCollection : public virtual V
{
public:
    TFactoryCollection() = default;
    TFactoryCollection(const TFactoryCollection&) = delete;
    TFactoryCollection& operator=(const TFactoryCollection&) = delete;

    int GetCount() const override { return static_cast<int>(m_factories.size()); }
    using V::Get;
    const I& Get(int index) const override { return *m_factories[static_cast<std::size_t>(index)]; }
    Factory& GetFactory(int index) { return *m_factories[static_cast<std::size_t>(index)]; }

protected:
    void Resize(int n)
    {
        m_factories.clear();
        for (int i = 0; i < n; ++i)
            m_factories.push_back(std::make_unique<Factory>());
    }
    std::vector<std::unique_ptr<Factory>> m_factories;
};

} // namespace Detail

// Output factories of one kind: descriptions and the filter's value objects, guarded by the output lock.
template <class IInfo, class CInfo>
class TConstMTCaptureObjectFactories
    : public Detail::TFactoryCollection<
          TMTCaptureObjectFactory<IInfo, CInfo>,
          DataModel::TIConstCaptureObjectFactory<typename TInfoValue<IInfo>::Type, IInfo>,
          Containers::IConstVector<DataModel::TIConstCaptureObjectFactory<typename TInfoValue<IInfo>::Type, IInfo>>>
{
public:
    using Factory = TMTCaptureObjectFactory<IInfo, CInfo>;
    using Pointer = typename Factory::Pointer;

    TConstMTCaptureObjectFactories() = default;
    // values gives value i of the filter (null allowed).
    template <class Descriptions, class Values>
    TConstMTCaptureObjectFactories(const Descriptions& descriptions, const Values& values, Core::ILock* sharedLock)
    {
        const int n = descriptions.GetCount();
        this->Resize(n);
        for (int i = 0; i < n; ++i) {
            Factory& f = this->GetFactory(i);
            f.SetInfo(descriptions.Get(i));
            f.AdoptOutputValue(values(i));
            f.SetSharedLock(sharedLock);
        }
    }
};

// Input factories of one kind: descriptions with their defaults as first values, guarded by the input
// hand-over lock.
template <class T, class IInfo, class CInfo>
class TMTRefCountCaptureObjectFactories
    : public Detail::TFactoryCollection<TMTRefCountCaptureObjectFactory<T, IInfo, CInfo>,
                                        DataModel::TICaptureObjectFactory<T, IInfo>,
                                        Containers::IVector<DataModel::TICaptureObjectFactory<T, IInfo>>>
{
public:
    using Factory = TMTRefCountCaptureObjectFactory<T, IInfo, CInfo>;

    TMTRefCountCaptureObjectFactories() = default;
    TMTRefCountCaptureObjectFactories(const Containers::IConstVector<IInfo>& descriptions, Core::ILock* sharedLock)
    {
        const int n = descriptions.GetCount();
        this->Resize(n);
        for (int i = 0; i < n; ++i) {
            Factory& f = this->GetFactory(i);
            const IInfo& info = descriptions.Get(i);
            f.SetInfo(info);
            const auto* value = TInfoValue<IInfo>::Default(info);
            if constexpr (std::is_same_v<T, const char*>)
                f.SetValue(value);
            else if (value != nullptr)
                f.SetValue(*value);
            f.SetSharedLock(sharedLock);
        }
    }
    using Detail::TFactoryCollection<Factory, DataModel::TICaptureObjectFactory<T, IInfo>,
                                     Containers::IVector<DataModel::TICaptureObjectFactory<T, IInfo>>>::Get;
    DataModel::TICaptureObjectFactory<T, IInfo>& Get(int index) override { return this->GetFactory(index); }
};

using CStringInputFactories = TMTRefCountCaptureObjectFactories<const char*, DataModel::Objects::IConstStringInfo,
                                                                DataModel::Objects::CStringInfo>;
using CCurveInputFactories =
    TMTRefCountCaptureObjectFactories<const Math::IFunction&, DataModel::Objects::IConstCurveInfo,
                                      DataModel::Objects::CCurveInfo>;
using CSurfaceInputFactories =
    TMTRefCountCaptureObjectFactories<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo,
                                      DataModel::Objects::CSurfaceInfo>;
using CCustomPropertyInputFactories =
    TMTRefCountCaptureObjectFactories<const DataModel::Objects::IDynamicPropertyValue&,
                                      DataModel::Objects::IConstCustomPropertyInfo,
                                      DataModel::Objects::CCustomPropertyInfo>;
using CStringOutputFactories =
    TConstMTCaptureObjectFactories<DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo>;
using CCurveOutputFactories =
    TConstMTCaptureObjectFactories<DataModel::Objects::IConstCurveInfo, DataModel::Objects::CCurveInfo>;
using CSurfaceOutputFactories =
    TConstMTCaptureObjectFactories<DataModel::Objects::IConstSurfaceInfo, DataModel::Objects::CSurfaceInfo>;
using CCustomPropertyOutputFactories = TConstMTCaptureObjectFactories<DataModel::Objects::IConstCustomPropertyInfo,
                                                                      DataModel::Objects::CCustomPropertyInfo>;

} // namespace Tessik::Audio::Plugin
