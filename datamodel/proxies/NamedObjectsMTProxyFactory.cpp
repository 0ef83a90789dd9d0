/*
 * Builds proxies through which another thread can use a named model object. A table keyed by
 * interface identifier holds the interface to ask of the source and a matching pair of create and
 * destroy functions. CreateObject finds the object in the dictionary, then the row, whose function
 * queries the interface and constructs the proxy. DestroyObject finds the row again from the
 * identifier, so callers must pass the one they created with. The proxies defined here reach their
 * source through the source invoker, and those that report changes also take an optional sink.
 */
#include "datamodel/proxies/NamedObjectsMTProxyFactory.h"

#include "core/EventProviderMTProxy.h"
#include "core/HashMap.h"
#include "core/MTEventProvider.h"
#include "datamodel/ObjectInfo.h"
#include "datamodel/proxies/ActionMTProxy.h"
#include "datamodel/proxies/CaptureObjectMTProxy.h"
#include "datamodel/proxies/ProxyDetail.h"
#include "serialization/ValueSerializer.h"

#include <atomic>
#include <new>

namespace Tessik::DataModel::Objects {

namespace {

// A description read on another thread: the copy is refreshed on the first read after a change, and the
// change is announced through the sink unless a reader refreshed it first.
class CConstObjectInfoProxy : public virtual IConstObjectInfo
{
public:
    CConstObjectInfoProxy(const IConstObjectInfo* source, System::IThreadInvoker* sink,
                          System::IThreadInvoker* sourceInvoker)
        : m_source(source), m_sourceInvoker(sourceInvoker), m_sink(sink),
          m_notifyCommand(this, &CConstObjectInfoProxy::NotifyIfStale),
          m_copyCommand(this, &CConstObjectInfoProxy::Copy)
    {
        // Done in the body, when all members exist, because the listener can be called as soon as
        // it is registered.
        Detail::InvokeMember(m_sourceInvoker, this, &CConstObjectInfoProxy::Connect);
    }
    // The commands and the registered listener hold this object's address, so a copy's commands
    // would act on the original.
    CConstObjectInfoProxy(const CConstObjectInfoProxy&) = delete;
    CConstObjectInfoProxy& operator=(const CConstObjectInfoProxy&) = delete;
    ~CConstObjectInfoProxy() override
    {
        // The listener calls into this object, so it has to be gone before the members are
        // destroyed.
        Detail::InvokeMember(m_sourceInvoker, this, &CConstObjectInfoProxy::Disconnect);
    }

    const char* GetName() const override
    {
        Refresh();
        return m_copy.GetName();
    }
    const char* GetComment() const override
    {
        Refresh();
        return m_copy.GetComment();
    }
    const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override { return m_copy.GetMetadata(); }
    Core::IEventProvider& GetInfoChangedEvent() const override { return m_infoChangedEvent; }

private:
    // Callers read m_copy right after this, so it relies on Invoke returning only once Copy has
    // run. While the flag is clear, a read costs no trip to the source thread.
    void Refresh() const
    {
        if (m_stale)
            m_sourceInvoker->Invoke(&m_copyCommand, false);
    }

    // Source thread.
    void Connect()
    {
        // Listening starts before the first copy is taken. That copy clears m_stale, so the first
        // read after construction finds the data ready.
        m_listener = new Core::TCommand<CConstObjectInfoProxy>(this, &CConstObjectInfoProxy::OnSourceChanged);
        m_source->GetInfoChangedEvent().AddListener(m_listener);
        Copy();
    }
    void Disconnect() { m_source->GetInfoChangedEvent().RemoveListener(m_listener, true); }
    void Copy()
    {
        // Runs on the same thread as OnSourceChanged, so no change can be flagged between reading
        // the source and clearing the flag at the end.
        m_copy.Assign(*m_source);
        m_copy.AdoptMetadata(m_source->GetMetadata(), false);
        m_stale = false;
    }
    void OnSourceChanged()
    {
        // Set before anything is announced, so that a listener reading in response finds the copy
        // stale and fetches the new one. Without a sink the event fires right here, on the source
        // thread.
        m_stale = true;
        if (m_sink != nullptr)
            m_sink->InvokeAsync(&m_notifyCommand, false);
        else
            m_infoChangedEvent.Notify();
    }

    // Consumer thread.
    void NotifyIfStale()
    {
        // If two changes each queue a command and a listener reads the name during the first
        // notification, the flag is cleared and the second command stays silent.
        if (m_stale)
            m_infoChangedEvent.Notify();
    }

    // Not owned. The destructor still uses it to remove the listener, so the source must outlive
    // the proxy.
    const IConstObjectInfo* m_source;
    System::IThreadInvoker* m_sourceInvoker;
    mutable CObjectInfo m_copy;
    System::IThreadInvoker* m_sink;
    mutable System::CMTEventProvider m_infoChangedEvent;
    Core::INotify* m_listener = nullptr;
    // Atomic because the source thread sets it while readers test it on theirs.
    std::atomic<bool> m_stale{true};
    Core::TCommand<CConstObjectInfoProxy> m_notifyCommand;
    // Mutable so that the const getters can hand it to Invoke.
    mutable Core::TCommand<CConstObjectInfoProxy> m_copyCommand;
};

// Relays only the change event. No value is copied, so listeners must read the value by some other
// way.
class CValueChangedEventProviderMTProxy : public virtual Core::IValueChangedEventProvider
{
public:
    CValueChangedEventProviderMTProxy(const Core::IValueChangedEventProvider* source, System::IThreadInvoker* sink,
                                      System::IThreadInvoker* sourceInvoker)
        : m_event(&source->GetValueChangedEvent(), sink, sourceInvoker)
    {
    }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_event; }

private:
    mutable CEventProviderMTProxy m_event;
};

// Serialises one call at a time on the source thread and returns the source's own result.
class CValueDeSerializeProxy : public virtual Serialization::IValueDeSerialize
{
public:
    CValueDeSerializeProxy(Serialization::IValueDeSerialize* source, System::IThreadInvoker* sourceInvoker)
        : m_source(source), m_sourceInvoker(sourceInvoker)
    {
    }
    bool DeSerialize(Serialization::IReadDataHolder& holder) override
    {
        // Run takes no parameters, so the argument and the result travel through members. Two
        // overlapping calls on one proxy would overwrite each other's.
        m_argument = &holder;
        // Cleared first, so that a call in which Run did not execute reports failure and not the
        // previous result.
        m_result = false;
        Detail::InvokeMember(m_sourceInvoker, this, &CValueDeSerializeProxy::Run);
        return m_result;
    }

private:
    void Run() { m_result = m_source->DeSerialize(*m_argument); }

    Serialization::IValueDeSerialize* m_source;
    System::IThreadInvoker* m_sourceInvoker;
    Serialization::IReadDataHolder* m_argument = nullptr;
    bool m_result = false;
};

// The saving counterpart of CValueDeSerializeProxy, with the same hand-over through members and
// the same limit of one call at a time.
class CValueSerializeProxy : public virtual Serialization::IValueSerialize
{
public:
    CValueSerializeProxy(const Serialization::IValueSerialize* source, System::IThreadInvoker* sourceInvoker)
        : m_source(source), m_sourceInvoker(sourceInvoker)
    {
    }
    bool Serialize(Serialization::IWriteDataHolder& holder) const override
    {
        // The interface method is const, yet the call has to store its argument and result. The
        // cast is valid because CreateProxy allocates the proxies as non-const objects.
        auto* self = const_cast<CValueSerializeProxy*>(this);
        self->m_argument = &holder;
        self->m_result = false;
        Detail::InvokeMember(m_sourceInvoker, self, &CValueSerializeProxy::Run);
        return m_result;
    }

private:
    void Run() { m_result = m_source->Serialize(*m_argument); }

    const Serialization::IValueSerialize* m_source;
    System::IThreadInvoker* m_sourceInvoker;
    Serialization::IWriteDataHolder* m_argument = nullptr;
    bool m_result = false;
};

// Each base keeps its own source pointer, argument and result, so a load and a save do not share
// hand-over state.
class CValueSerializableProxy : public CValueDeSerializeProxy,
                                public CValueSerializeProxy,
                                public virtual Serialization::IValueSerializable
{
public:
    CValueSerializableProxy(Serialization::IValueSerializable* source, System::IThreadInvoker* sourceInvoker)
        : CValueDeSerializeProxy(source, sourceInvoker), CValueSerializeProxy(source, sourceInvoker)
    {
    }
};

// One row of the proxy-kind table: the interface asked of the source, and how the proxy is made and
// deleted. Create returns the proxy typed as the row's interface.
struct CProxyKind
{
    const char* sourceInterfaceId;
    void* (*create)(Runtime::IDynamicObject& object, const char* sourceInterfaceId, System::IThreadInvoker* sink,
                    System::IThreadInvoker* sourceInvoker);
    bool (*destroy)(void* object);
};

template <class Proxy, class Returned, class Source>
void* CreateProxy(Runtime::IDynamicObject& object, const char* sourceInterfaceId, System::IThreadInvoker* sink,
                  System::IThreadInvoker* sourceInvoker)
{
    // A void pointer carries no type, so GetInterface must return exactly a Source pointer for
    // this identifier. A wrong pairing in the table would still compile and fail only at run time.
    auto* source = static_cast<Source*>(object.GetInterface(sourceInterfaceId));
    if (source == nullptr)
        return nullptr;
    Proxy* proxy;
    // The constructor decides whether the sink is used. CConstObjectInfoProxy takes three
    // arguments and receives it; CValueSerializeProxy takes two, so the caller's sink is ignored.
    if constexpr (std::is_constructible_v<Proxy, Source*, System::IThreadInvoker*, System::IThreadInvoker*>)
        proxy = new (std::nothrow) Proxy(source, sink, sourceInvoker);
    else
        proxy = new (std::nothrow) Proxy(source, sourceInvoker);
    // The cast to Returned must come before the one to void: a base can lie at another address
    // than the whole object, and DestroyProxy casts straight back to Returned.
    return proxy == nullptr ? nullptr : static_cast<void*>(static_cast<Returned*>(proxy));
}

// Deletes through the interface, so Returned needs a virtual destructor for the proxy's own to
// run. A null object is accepted, as delete ignores it.
template <class Returned>
bool DestroyProxy(void* object)
{
    delete static_cast<Returned*>(object);
    return true;
}

// Takes both functions from one Returned type, which keeps the pointer handed out and the pointer
// deleted in agreement.
template <class Proxy, class Returned, class Source>
CProxyKind Kind(const char* sourceInterfaceId)
{
    return {sourceInterfaceId, &CreateProxy<Proxy, Returned, Source>, &DestroyProxy<Returned>};
}

using Table = Containers::THashMap<CProxyKind>;

// The four identifiers of a model-object kind: writable object, writable proxy, read-only object and
// read-only proxy. Both proxy identifiers ask the source for the plain interface beside them.
template <class T, class IConstInfo, class CInfo>
void AddModelObjectKind(Table& table, const char* const (&ids)[4])
{
    using R = TIConstCaptureObject<T, IConstInfo>;
    using W = TICaptureObject<T, IConstInfo>;
    using ReadProxy = TConstCaptureObjectMTProxy<R, CInfo>;
    using WriteProxy = TCaptureObjectMTProxy<W, R, CInfo>;
    // The first two rows build the same proxy class from the same source interface and differ only
    // in the base pointer they return; the last two do likewise for reading. The order of ids
    // therefore matters, and swapping two would return a pointer of the wrong type.
    table.emplace(ids[0], Kind<WriteProxy, W, W>(ids[0]));
    table.emplace(ids[1], Kind<WriteProxy, TICaptureObjectProxy<R, W>, W>(ids[0]));
    table.emplace(ids[2], Kind<ReadProxy, R, R>(ids[2]));
    table.emplace(ids[3], Kind<ReadProxy, TIConstCaptureObjectProxy<R>, R>(ids[2]));
}

// Here one identifier serves as the key and as the interface asked of the source, and the proxy is
// returned as that same interface.
template <class Proxy, class Interface>
void AddSingleKind(Table& table, const char* id)
{
    table.emplace(id, Kind<Proxy, Interface, Interface>(id));
}

// Identifiers are literals that live as long as the program, so the table keeps the pointers.
Table BuildTable()
{
    Table table;
    // The calls below add 26 rows: five model-object kinds with four each, and six single ones.
    Containers::PrepareHashMap(table, 64);
    AddModelObjectKind<double, IConstParamInfo, CParamInfo>(
        table, {"{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}", "{A8AA2B66-EB69-4C72-9AC9-37369F16311C}",
                "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}", "{BAC12AE3-7DDA-424B-A108-5576161281A6}"});
    AddModelObjectKind<const char*, IConstStringInfo, CStringInfo>(
        table, {"{1D41C51D-D802-4836-BFC9-14D33EDE6974}", "{F1B8BEA2-6A67-4A55-8861-D6F8FC80CB85}",
                "{30196F3F-B5D5-4571-930A-83D3F0E32D16}", "{38FB6757-9CDB-44F1-AAF0-873477AE0819}"});
    AddModelObjectKind<const Math::IFunction&, IConstCurveInfo, CCurveInfo>(
        table, {"{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}", "{7DA8231B-9D60-4743-AF67-5D5DF1D40180}",
                "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}", "{C4A61C8A-65F0-4933-8949-A12FDCE557FD}"});
    AddModelObjectKind<const Math::IBinaryFunction&, IConstSurfaceInfo, CSurfaceInfo>(
        table, {"{98B642F9-935C-4f63-94FD-66A23E6E11B2}", "{2492DF0E-0252-4F8E-9EBA-88F489CF775E}",
                "{72BCFC64-1048-4321-BA13-3A56808BD2F3}", "{91338A77-B291-40CF-8C1F-05E09722D0B5}"});
    AddModelObjectKind<const IDynamicPropertyValue&, IConstCustomPropertyInfo, CCustomPropertyInfo>(
        table, {"{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}", "{2224A92F-9E26-465A-910E-FEF1186B5FF1}",
                "{3DBC9638-F75F-40c4-866D-74377031ECC8}", "{EF6F657A-84DA-4B14-B207-16850C0956A4}"});
    AddSingleKind<CConstActionMTProxy, IConstAction>(table, "{4C631B07-8FDD-4987-9124-736B79C0F3E0}");
    AddSingleKind<CValueDeSerializeProxy, Serialization::IValueDeSerialize>(
        table, Runtime::TTypeId<Serialization::IValueDeSerialize>::Id);
    AddSingleKind<CValueSerializeProxy, Serialization::IValueSerialize>(
        table, Runtime::TTypeId<Serialization::IValueSerialize>::Id);
    AddSingleKind<CValueSerializableProxy, Serialization::IValueSerializable>(
        table, Runtime::TTypeId<Serialization::IValueSerializable>::Id);
    AddSingleKind<CConstObjectInfoProxy, IConstObjectInfo>(table, Runtime::TTypeId<IConstObjectInfo>::Id);
    AddSingleKind<CValueChangedEventProviderMTProxy, Core::IValueChangedEventProvider>(
        table, "{DC3A7CEB-F679-4717-9E05-43AA308C0208}");
    return table;
}

// Built once, on first use by any thread; read without a lock afterwards, and never destroyed: a model thread
// still running while the host exits reads it until the end.
const Table& GetTable()
{
    static const Table& table = *new Table(BuildTable());
    return table;
}

// Null means an unlisted identifier. The returned row stays valid because the table is not changed
// once built.
const CProxyKind* FindKind(const char* interfaceId)
{
    if (interfaceId == nullptr)
        return nullptr;
    const Table& table = GetTable();
    auto found = table.find(interfaceId);
    return found == table.end() ? nullptr : &found->second;
}

} // namespace

CNamedObjectsMTProxyFactory::CNamedObjectsMTProxyFactory(
    const Runtime::IConstDynamicObjectsDictionary* sourceDictionary, System::IThreadInvoker* sourceInvoker)
    : m_sourceDictionary(sourceDictionary), m_sourceInvoker(sourceInvoker)
{
    // Builds the table now, so the first request for a proxy does not have to.
    GetTable();
}

// Gives null for an unknown name, an unlisted identifier, a source without the interface or a
// failed allocation. The caller owns the proxy and ends it with DestroyObject or ReleaseObject.
void* CNamedObjectsMTProxyFactory::CreateObject(const char* name, const char* interfaceId,
                                                System::IThreadInvoker* sink) const
{
    // This lookup and the interface query run on the calling thread; they do not go through the
    // source invoker.
    Runtime::IDynamicObject* object = m_sourceDictionary->GetObject(name);
    if (object == nullptr)
        return nullptr;
    const CProxyKind* kind = FindKind(interfaceId);
    if (kind == nullptr || kind->create == nullptr)
        return nullptr;
    return kind->create(*object, kind->sourceInterfaceId, sink, m_sourceInvoker);
}

// The result tells only whether the identifier is listed. The source invoker must still be
// working, since a proxy such as CConstObjectInfoProxy disconnects through it while being deleted.
bool CNamedObjectsMTProxyFactory::DestroyObject(void* object, const char* interfaceId) const
{
    const CProxyKind* kind = FindKind(interfaceId);
    if (kind == nullptr || kind->destroy == nullptr)
        return false;
    kind->destroy(object);
    return true;
}

void* CNamedObjectsMTProxyFactory::CreateObject(const char* name, const char* interfaceId, int) const
{
    // The integer is ignored. The typed null selects the sink overload, whereas a plain 0 would
    // pick this one again and recurse without end.
    return CreateObject(name, interfaceId, static_cast<System::IThreadInvoker*>(nullptr));
}

bool CNamedObjectsMTProxyFactory::ReleaseObject(void* object, const char* interfaceId) const
{
    return DestroyObject(object, interfaceId);
}

// Lists the source dictionary's names unfiltered, so a listed name can still give null from
// CreateObject when its object lacks the requested interface.
Containers::IConstValueIterator<const char*>* CNamedObjectsMTProxyFactory::CreateNamesIterator() const
{
    return m_sourceDictionary->CreateIdsIterator();
}

} // namespace Tessik::DataModel::Objects
