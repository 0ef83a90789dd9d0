// The proxy base and set, the kinds and the registration of every proxy type.
#include "scripting/ASProxies.h"

#include "scripting/ASAppScriptEngine.h"

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Tessik::AppEngineAngelScript {

using namespace AngelScript;

// Raised by CASProxyBase::Usable once Disconnect has cleared a proxy's model pointer, or when the
// proxy was built without one.
const char kDeadObjectAccess[] = "Dead object access";
const char kWrongThreadAccess[] = "Wrong thread access";

namespace {

// Raised in the constructor and lowered in the destructor of CASProxySet. It is atomic because
// sets of different owner threads may come and go at the same time.
std::atomic<int> g_liveSets{0};
// Read by UseGenericConvention whenever a CTypeRegistrar is constructed, so a change affects later
// registrations only.
std::atomic<bool> g_forceGeneric{false};

} // namespace

void RaiseScriptException(const char* text)
{
    // Outside a running script there is no active context and the call does nothing. SetException
    // does not unwind the C++ code either, so callers still have to return a fallback value right
    // after it.
    if (asIScriptContext* context = asGetActiveContext())
        context->SetException(text);
}

// ---- base and set ------------------------------------------------------------------------------------------

CASProxyBase::CASProxyBase(CASProxySet& set, EScriptObjectKind kind) : m_kind(kind), m_set(&set)
{
    // The set takes charge of the proxy from here on: it disconnects the proxy and runs its
    // destructor when its last reference goes.
    set.AddProxy(this);
}

void CASProxyBase::AddRef()
{
    // A proxy has no count of its own. A handle to any proxy keeps the whole set alive, with the
    // root and all siblings.
    m_set->AddRef();
}

void CASProxyBase::Release()
{
    // This may destroy the set and with it this proxy, so nothing of the proxy may be used
    // afterwards.
    m_set->Release();
}

CASProxyBase* CASProxyBase::ImplCast()
{
    // The handle returned to the script carries a reference of its own, hence the AddRef. The
    // address stays the same, which lets this one method serve as the cast of every kind.
    m_set->AddRef();
    return this;
}

bool CASProxyBase::OnOwnerThread() const
{
    // On failure the exception is already raised, so callers only have to return.
    if (m_set->IsOwnerThread())
        return true;
    RaiseScriptException(kWrongThreadAccess);
    return false;
}

bool CASProxyBase::Usable(const void* modelPointer) const
{
    // The thread is checked first, so a foreign thread gets the wrong thread exception even if the
    // object is dead as well.
    if (!OnOwnerThread())
        return false;
    if (modelPointer != nullptr)
        return true;
    RaiseScriptException(kDeadObjectAccess);
    return false;
}

CASProxySet::CASProxySet(int capacity, Owner owner)
    : m_owner(owner != nullptr ? std::move(owner)
                               : std::make_shared<std::atomic<std::thread::id>>(std::this_thread::get_id()))
{
    // Counted here and uncounted in the destructor, so GetLiveCount shows whether sets are left
    // over.
    ++g_liveSets;
    // There are no blocks to free yet, so this call only reserves room for them.
    Reset(capacity);
}

CASProxySet::~CASProxySet()
{
    --g_liveSets;
}

int CASProxySet::GetLiveCount()
{
    return g_liveSets.load();
}

void CASProxySet::Reset(int capacity)
{
    // Frees raw memory without running destructors, so proxies living in the blocks have to be
    // destroyed beforehand, as Release does. The blocks must come from malloc or its relatives to
    // match free.
    for (void* block : m_blocks)
        std::free(block);
    m_blocks.clear();
    // A negative capacity counts as zero, since the conversion to size_t would otherwise turn it
    // into an enormous reservation.
    m_blocks.reserve(capacity > 0 ? static_cast<std::size_t>(capacity) : 0);
}

// The count is plain: another thread is refused instead of racing on it (its script sees the exception).
void CASProxySet::AddRef()
{
    if (!IsOwnerThread()) {
        RaiseScriptException(kWrongThreadAccess);
        return;
    }
    ++m_refs;
}

void CASProxySet::Release()
{
    if (!IsOwnerThread()) {
        RaiseScriptException(kWrongThreadAccess);
        return;
    }
    if (--m_refs != 0)
        return;
    // Two passes on purpose: every proxy is disconnected while all the others still exist, and
    // only then does the first destructor run. Disconnecting drops listeners, callbacks and the
    // element sets of collections.
    for (CASProxyBase* proxy : m_proxies)
        proxy->Disconnect();
    for (CASProxyBase*& proxy : m_proxies) {
        // The proxies were built by placement new in memory supplied to ConstructProxy, so they
        // need an explicit destructor call. Using delete would try to free memory that belongs to
        // a block.
        proxy->~CASProxyBase();
        proxy = nullptr;
    }
    m_proxies.clear();
    // The memory goes only after the last destructor has run.
    Reset(0);
    // Sets therefore have to be created with new, and a caller must not touch the set after giving
    // up its reference.
    delete this;
}

void CASProxySet::DisconnectAll()
{
    // The proxies stay allocated, so handles a script still holds remain valid pointers and their
    // methods raise the dead object exception. Release disconnects once more later, so Disconnect
    // has to tolerate being called twice.
    for (CASProxyBase* proxy : m_proxies)
        proxy->Disconnect();
}

// ---- kinds -------------------------------------------------------------------------------------------------

EScriptObjectKind GetScriptObjectKind(Runtime::IDynamicObject* object)
{
    using namespace DataModel;
    using namespace DataModel::Objects;
    if (object == nullptr)
        return kObjectKind;
    // The order has to follow the enumerators, because the loop reads ids[kind - 1]: kind 1 tests
    // the first entry, kind 3 the third. A new kind needs its id at the matching place.
    const char* const ids[] = {Runtime::TTypeId<TICaptureParam>::Id,
                               Runtime::TTypeId<TIConstCaptureParam>::Id,
                               Runtime::TTypeId<TICaptureString>::Id,
                               Runtime::TTypeId<TIConstCaptureString>::Id,
                               Runtime::TTypeId<TICaptureCurve>::Id,
                               Runtime::TTypeId<TIConstCaptureCurve>::Id,
                               Runtime::TTypeId<TICaptureSurface>::Id,
                               Runtime::TTypeId<TIConstCaptureSurface>::Id,
                               Runtime::TTypeId<TICaptureCustomProperty>::Id,
                               Runtime::TTypeId<TIConstCaptureCustomProperty>::Id,
                               Runtime::TTypeId<IObjectsGroup>::Id,
                               Runtime::TTypeId<IConstObjectsGroup>::Id,
                               Runtime::TTypeId<IConstAction>::Id,
                               Runtime::TTypeId<IConstCollection>::Id,
                               Runtime::TTypeId<Core::IEventProvider>::Id};
    // Writable kinds come first, so a writable object never classifies as its read-only twin.
    for (int kind = kParamKind; kind <= kEventKind; ++kind) {
        // The first match wins. An object that is both an action and an event provider, for
        // example, is classified as an action, because that entry comes earlier.
        if (object->GetInterface(ids[kind - 1]) != nullptr)
            return static_cast<EScriptObjectKind>(kind);
    }
    return kObjectKind;
}

// The caller provides memory of this size for ConstructProxy, so each case has to name the class
// that ConstructProxy builds for the same kind. Too small a size would let the constructor write
// past the memory.
std::size_t GetProxySize(int kind)
{
    switch (kind) {
    case kParamKind:
        return sizeof(CASCaptureParamProxy);
    case kConstParamKind:
        return sizeof(CASConstCaptureParamProxy);
    case kStringKind:
        return sizeof(CASCaptureStringProxy);
    case kConstStringKind:
        return sizeof(CASConstCaptureStringProxy);
    case kCurveKind:
        return sizeof(CASCaptureCurveProxy);
    case kConstCurveKind:
        return sizeof(CASConstCaptureCurveProxy);
    case kSurfaceKind:
        return sizeof(CASCaptureSurfaceProxy);
    case kConstSurfaceKind:
        return sizeof(CASConstCaptureSurfaceProxy);
    case kPropertyKind:
        return sizeof(CASCaptureCustomPropertyProxy);
    case kConstPropertyKind:
        return sizeof(CASConstCaptureCustomPropertyProxy);
    case kGroupKind:
        return sizeof(CASObjectsGroupProxy);
    case kConstGroupKind:
        return sizeof(CASConstObjectsGroupProxy);
    case kActionKind:
        return sizeof(CASConstActionProxy);
    case kCollectionKind:
        return sizeof(CASCollectionProxy);
    case kEventKind:
        return sizeof(CASEventProviderProxy);
    default:
        return sizeof(CASProxyBase);
    }
}

namespace {

template <class T>
T* Interface(Runtime::IDynamicObject* object)
{
    // Null for a null object as well as for a missing interface. The proxy is built all the same,
    // and its first use then raises the dead object exception.
    return object != nullptr ? Runtime::GetInterfaceOf<T>(*object) : nullptr;
}

// Dispatches on the kind and holds no state. For each kind, the size, the registered script
// methods and the constructed class have to agree: the script calls the registered C++ methods on
// whatever object ConstructProxy placed in the memory, with no check in between.
class CScriptObjectKinds : public IASScriptObjectKinds
{
public:
    EScriptObjectKind GetKind(Runtime::IDynamicObject* object) const override { return GetScriptObjectKind(object); }
    // The qualification selects the free function. The bare name would find this member itself.
    std::size_t GetProxySize(EScriptObjectKind kind) const override { return AppEngineAngelScript::GetProxySize(kind); }

    bool RegisterType(asIScriptEngine* engine, EScriptObjectKind kind, const char* typeName, const char* nameSpace,
                      const char* itemType) const override
    {
        // Only collections use itemType; the other kinds ignore it.
        switch (kind) {
        case kParamKind:
            return RegisterASParamType(engine, typeName, nameSpace);
        case kConstParamKind:
            return RegisterASConstParamType(engine, typeName, nameSpace);
        case kStringKind:
            return RegisterASStringType(engine, typeName, nameSpace);
        case kConstStringKind:
            return RegisterASConstStringType(engine, typeName, nameSpace);
        case kCurveKind:
            return RegisterASCurveType(engine, typeName, nameSpace);
        case kConstCurveKind:
            return RegisterASConstCurveType(engine, typeName, nameSpace);
        case kSurfaceKind:
            return RegisterASSurfaceType(engine, typeName, nameSpace);
        case kConstSurfaceKind:
            return RegisterASConstSurfaceType(engine, typeName, nameSpace);
        case kPropertyKind:
            return RegisterASPropertyType(engine, typeName, nameSpace);
        case kConstPropertyKind:
            return RegisterASConstPropertyType(engine, typeName, nameSpace);
        case kGroupKind:
            return RegisterASGroupType(engine, typeName, nameSpace);
        case kConstGroupKind:
            return RegisterASConstGroupType(engine, typeName, nameSpace);
        case kActionKind:
            return RegisterASActionType(engine, typeName, nameSpace);
        case kCollectionKind:
            return RegisterASCollectionType(engine, typeName, itemType, nameSpace);
        case kEventKind:
            return RegisterASEventType(engine, typeName, nameSpace);
        default:
            return RegisterASObjectType(engine, typeName, nameSpace);
        }
    }

    void ConstructProxy(EScriptObjectKind kind, void* memory, IASProxySet& proxySet, Runtime::IDynamicObject* object,
                        CASAppScriptEngine* engine, int elementCapacity) const override
    {
        using namespace DataModel;
        using namespace DataModel::Objects;
        // This cast is unchecked, so the set has to be a CASProxySet, such as the ones
        // CreateProxySet returns.
        auto& set = static_cast<CASProxySet&>(proxySet);
        switch (kind) {
        case kParamKind:
            new (memory) CASCaptureParamProxy(set, Interface<TICaptureParam>(object));
            break;
        case kConstParamKind:
            new (memory) CASConstCaptureParamProxy(set, Interface<TIConstCaptureParam>(object));
            break;
        case kStringKind:
            new (memory) CASCaptureStringProxy(set, Interface<TICaptureString>(object));
            break;
        case kConstStringKind:
            new (memory) CASConstCaptureStringProxy(set, Interface<TIConstCaptureString>(object));
            break;
        case kCurveKind:
            new (memory) CASCaptureCurveProxy(set, Interface<TICaptureCurve>(object));
            break;
        case kConstCurveKind:
            new (memory) CASConstCaptureCurveProxy(set, Interface<TIConstCaptureCurve>(object));
            break;
        case kSurfaceKind:
            new (memory) CASCaptureSurfaceProxy(set, Interface<TICaptureSurface>(object));
            break;
        case kConstSurfaceKind:
            new (memory) CASConstCaptureSurfaceProxy(set, Interface<TIConstCaptureSurface>(object));
            break;
        case kPropertyKind:
            new (memory) CASCaptureCustomPropertyProxy(set, object);
            break;
        case kConstPropertyKind:
            new (memory) CASConstCaptureCustomPropertyProxy(set, object);
            break;
        case kGroupKind:
            // The group proxies receive the plain object instead of one interface, because they
            // query it for different ones later: the group interfaces for lookups and changes, the
            // serialization interfaces for assignment.
            new (memory) CASObjectsGroupProxy(set, object, engine);
            break;
        case kConstGroupKind:
            new (memory) CASConstObjectsGroupProxy(set, object, engine);
            break;
        case kActionKind:
            new (memory) CASConstActionProxy(set, Interface<IConstAction>(object));
            break;
        case kCollectionKind:
            // The capacity is passed on to the set of each element. Without an engine both
            // commands are null, and the proxy tests each before executing it.
            new (memory) CASCollectionProxy(set, Interface<IConstCollection>(object), elementCapacity,
                                            engine != nullptr ? &engine->GetBeginModelChange() : nullptr,
                                            engine != nullptr ? &engine->GetEndModelChange() : nullptr);
            break;
        case kEventKind:
            new (memory) CASEventProviderProxy(set, Interface<Core::IEventProvider>(object));
            break;
        default:
            // No model pointer is passed, so an object of no known kind offers scripts only
            // reference counting and the cast.
            new (memory) CASProxyBase(set);
            break;
        }
    }

    IASCollectionElements* GetCollectionElements(void* proxy) const override
    {
        auto* base = static_cast<CASProxyBase*>(proxy);
        // The kind is compared before the downcast, so a proxy of any other kind gives null. The
        // incoming pointer has to be the address of the CASProxyBase part, since a void pointer
        // cannot be adjusted.
        return base != nullptr && base->GetKind() == kCollectionKind ? static_cast<CASCollectionProxy*>(base) : nullptr;
    }

    IASProxySet* CreateProxySet(int capacity) const override { return new CASProxySet(capacity); }
};

// ---- registration ------------------------------------------------------------------------------------------

class CDefaultNamespace
{
public:
    // The previous namespace is copied into a string before the body changes it, because the
    // engine's pointer need not outlast SetDefaultNamespace.
    CDefaultNamespace(asIScriptEngine* engine, const char* nameSpace)
        : m_engine(engine), m_previous(engine->GetDefaultNamespace())
    {
        // Null selects the global namespace.
        engine->SetDefaultNamespace(nameSpace != nullptr ? nameSpace : "");
    }
    // Restores on every way out. Scopes nest: each registration of the chain opens its own and
    // leaves its caller's namespace in place.
    ~CDefaultNamespace() { m_engine->SetDefaultNamespace(m_previous.c_str()); }

private:
    asIScriptEngine* m_engine;
    std::string m_previous;
};

// One type's methods, natively or through generic wrappers with the same declarations.
class CTypeRegistrar
{
public:
    // The convention is read once, so all methods added through one registrar use the same one
    // even if ForceGenericRegistration is called in between.
    CTypeRegistrar(asIScriptEngine* engine, const char* type)
        : m_engine(engine), m_type(type), m_generic(UseGenericConvention())
    {
    }

    template <auto M>
    void Method(const char* declaration)
    {
        // The method is a template argument because the generic wrapper is generated for one
        // particular method at compile time. It unpacks the script's arguments and calls that
        // method.
        if (m_generic)
            m_engine->RegisterObjectMethod(m_type, declaration, ::gw::id(M).template f<M>(), asCALL_GENERIC);
        else
            m_engine->RegisterObjectMethod(m_type, declaration, asSMethodPtr<sizeof(M)>::Convert(M), asCALL_THISCALL);
    }

    template <auto M>
    void Behaviour(asEBehaviours behaviour, const char* declaration)
    {
        // Same choice as in Method, for the behaviours that count references.
        if (m_generic)
            m_engine->RegisterObjectBehaviour(m_type, behaviour, declaration, ::gw::id(M).template f<M>(),
                                              asCALL_GENERIC);
        else
            m_engine->RegisterObjectBehaviour(m_type, behaviour, declaration, asSMethodPtr<sizeof(M)>::Convert(M),
                                              asCALL_THISCALL);
    }

    asIScriptEngine* Engine() const { return m_engine; }
    const char* Type() const { return m_type; }

private:
    asIScriptEngine* m_engine;
    const char* m_type;
    bool m_generic;
};

using BaseRegistration = bool (*)(asIScriptEngine*, const char*, const char*);

// The chain: the base kind's declarations on the same name, the kind's own, and for a given name the cast to
// the kind's own type.
template <class F>
bool RegisterKind(asIScriptEngine* engine, const char* typeName, const char* nameSpace, const char* ownName,
                  BaseRegistration base, bool ownCast, F&& own)
{
    if (engine == nullptr)
        return false;
    // Held until the end of the function, so the type, its methods and its cast are all registered
    // in the same namespace.
    const CDefaultNamespace scope(engine, nameSpace);
    // A null typeName registers the kind's own type, such as "Param". Any other name gets the same
    // methods under that name.
    const char* name = typeName != nullptr ? typeName : ownName;
    // The base comes first because the end of the chain, RegisterASObjectType, creates the type
    // and methods can be added only to a type that exists. "Gain" as a Param becomes an object,
    // then gets the ConstParam operators, then the assignments.
    base(engine, name, nameSpace);
    CTypeRegistrar registrar(engine, name);
    own(registrar, typeName == nullptr);
    // The base calls receive a name in every case, so each level below adds its cast. "Gain"
    // converts to Ts::Object, Ts::ConstParam and Ts::Param, while Param itself converts to the
    // first two only. The types named in the casts have to be registered earlier.
    if (typeName != nullptr && ownCast) {
        const std::string cast = std::string("Ts::") + ownName + "@ opImplCast()";
        registrar.Method<&CASProxyBase::ImplCast>(cast.c_str());
    }
    return true;
}

} // namespace

bool UseGenericConvention()
{
    // A library built with AS_MAX_PORTABILITY has no native calling conventions, so only generic
    // functions can be registered with it.
    return g_forceGeneric.load() || std::strstr(asGetLibraryOptions(), "AS_MAX_PORTABILITY") != nullptr;
}

bool ForceGenericRegistration(bool force)
{
    // Returns the previous setting, so a caller can put it back afterwards.
    return g_forceGeneric.exchange(force);
}

bool RegisterASObjectType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    const CDefaultNamespace scope(engine, nameSpace);
    const char* name = typeName != nullptr ? typeName : "Object";
    // A reference type of size 0: scripts hold handles only, and no factory is registered, so they
    // cannot create such objects themselves.
    engine->RegisterObjectType(name, 0, asOBJ_REF);
    CTypeRegistrar registrar(engine, name);
    // Both behaviours end up at the set's count, so every script handle holds the complete set.
    registrar.Behaviour<&CASProxyBase::AddRef>(asBEHAVE_ADDREF, "void f()");
    registrar.Behaviour<&CASProxyBase::Release>(asBEHAVE_RELEASE, "void f()");
    // The object type needs no cast to itself.
    if (typeName != nullptr)
        registrar.Method<&CASProxyBase::ImplCast>("Ts::Object@ opImplCast()");
    return true;
}

bool RegisterASEventType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    return RegisterKind(
        engine, typeName, nameSpace, "Event", RegisterASObjectType, true, [](CTypeRegistrar& r, bool ownType) {
            // The funcdef belongs to the event's own type and is registered just with it. Event
            // types under other names refer to the same funcdef, so the own type has to come
            // first.
            if (ownType)
                r.Engine()->RegisterFuncdef("void CallbackFunc()");
            // A plain @ parameter hands its reference to the called method, which is why
            // AddCallback and RemoveCallback keep or release the callback on every path.
            r.Method<&CASEventProviderProxy::AddCallback>("Ts::Event& opAddAssign(CallbackFunc@ cb)");
            r.Method<&CASEventProviderProxy::RemoveCallback>("Ts::Event& opSubAssign(CallbackFunc@ cb)");
        });
}

bool RegisterASConstParamType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    return RegisterKind(engine, typeName, nameSpace, "ConstParam", RegisterASObjectType, true,
                        [](CTypeRegistrar& r, bool) {
                            // The implicit conversion lets a parameter stand wherever a script
                            // expects a double, and the operators below cover arithmetic with the
                            // parameter on the left.
                            r.Method<&CASConstCaptureParamProxy::Value>("double opImplConv() const");
                            r.Method<&CASConstCaptureParamProxy::Add>("double opAdd(double) const");
                            r.Method<&CASConstCaptureParamProxy::Sub>("double opSub(double) const");
                            r.Method<&CASConstCaptureParamProxy::Mul>("double opMul(double) const");
                            r.Method<&CASConstCaptureParamProxy::Div>("double opDiv(double) const");
                        });
}

bool RegisterASParamType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    return RegisterKind(engine, typeName, nameSpace, "Param", RegisterASConstParamType, true,
                        [](CTypeRegistrar& r, bool) {
                            // The assignments return the type under its registered name, as in
                            // "Gain &opAssign(double)", so a chained expression keeps that type
                            // instead of falling back to Param.
                            const std::string self = std::string(r.Type()) + " &";
                            r.Method<&CASCaptureParamProxy::Assign>((self + "opAssign(double)").c_str());
                            // Separate overload, because the script language does not convert bool
                            // to double implicitly.
                            r.Method<&CASCaptureParamProxy::AssignBool>((self + "opAssign(bool)").c_str());
                            r.Method<&CASCaptureParamProxy::PostInc>((self + "opPostInc()").c_str());
                            r.Method<&CASCaptureParamProxy::PostDec>((self + "opPostDec()").c_str());
                            r.Method<&CASCaptureParamProxy::AddAssign>((self + "opAddAssign(double)").c_str());
                            r.Method<&CASCaptureParamProxy::SubAssign>((self + "opSubAssign(double)").c_str());
                            r.Method<&CASCaptureParamProxy::MulAssign>((self + "opMulAssign(double)").c_str());
                            r.Method<&CASCaptureParamProxy::DivAssign>((self + "opDivAssign(double)").c_str());
                        });
}

bool RegisterASConstStringType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    return RegisterKind(
        engine, typeName, nameSpace, "ConstString", RegisterASObjectType, true, [](CTypeRegistrar& r, bool) {
            r.Method<&CASConstCaptureStringProxy::Value>("string opImplConv() const");
            // Any string object can be the argument, since the chain gives each string type a cast
            // to Ts::ConstString.
            r.Method<&CASConstCaptureStringProxy::AddProxy>("string opAdd(const ConstString &in) const");
            r.Method<&CASConstCaptureStringProxy::AddText>("string opAdd(const string &in) const");
        });
}

bool RegisterASStringType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    return RegisterKind(
        engine, typeName, nameSpace, "String", RegisterASConstStringType, true, [](CTypeRegistrar& r, bool) {
            const std::string self = std::string(r.Type()) + " &";
            r.Method<&CASCaptureStringProxy::AssignText>((self + "opAssign(const string&)").c_str());
            // Taking the read-only type is enough for both variants: a writable string reaches it
            // through its implicit cast.
            r.Method<&CASCaptureStringProxy::AssignProxy>((self + "opAssign(const ConstString&)").c_str());
            r.Method<&CASCaptureStringProxy::AddAssignProxy>((self + "opAddAssign(const ConstString&)").c_str());
            r.Method<&CASCaptureStringProxy::AddAssignText>((self + "opAddAssign(const string&)").c_str());
        });
}

bool RegisterASConstCurveType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    // With opCall a script evaluates a curve by calling it, as in curve(0.5).
    return RegisterKind(
        engine, typeName, nameSpace, "ConstCurve", RegisterASObjectType, true,
        [](CTypeRegistrar& r, bool) { r.Method<&CASConstCaptureCurveProxy::Call>("double opCall(double)const"); });
}

bool RegisterASCurveType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    return RegisterKind(engine, typeName, nameSpace, "Curve", RegisterASConstCurveType, true,
                        [](CTypeRegistrar& r, bool) {
                            // The source is the read-only type, so writable curves can be assigned
                            // as well through their cast to Ts::ConstCurve.
                            const std::string declaration = std::string(r.Type()) + " &opAssign(const ConstCurve & )";
                            r.Method<&CASCaptureCurveProxy::Assign>(declaration.c_str());
                        });
}

bool RegisterASConstSurfaceType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    return RegisterKind(engine, typeName, nameSpace, "ConstSurface", RegisterASObjectType, true,
                        [](CTypeRegistrar& r, bool) {
                            // Same form as the curve, but with two coordinates.
                            r.Method<&CASConstCaptureSurfaceProxy::Call>("double opCall(double,double)const");
                        });
}

bool RegisterASSurfaceType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    return RegisterKind(engine, typeName, nameSpace, "Surface", RegisterASConstSurfaceType, true,
                        [](CTypeRegistrar& r, bool) {
                            const std::string declaration = std::string(r.Type()) + " &opAssign(const ConstSurface & )";
                            r.Method<&CASCaptureSurfaceProxy::Assign>(declaration.c_str());
                        });
}

bool RegisterASConstPropertyType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    return RegisterKind(engine, typeName, nameSpace, "ConstProperty", RegisterASObjectType, true,
                        [](CTypeRegistrar& r, bool) {
                            // The dictionary type has to be known to the engine by now, or the
                            // declaration cannot be parsed. The same holds for the array type used
                            // by groups.
                            r.Method<&CASConstCaptureCustomPropertyProxy::SaveTo>("bool SaveTo(dictionary&)const");
                        });
}

bool RegisterASPropertyType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    return RegisterKind(
        engine, typeName, nameSpace, "Property", RegisterASConstPropertyType, true, [](CTypeRegistrar& r, bool) {
            const std::string self = std::string(r.Type()) + " &";
            r.Method<&CASCaptureCustomPropertyProxy::LoadFrom>("bool LoadFrom(const dictionary&)");
            r.Method<&CASCaptureCustomPropertyProxy::AssignProperty>(
                (self + "opAssign(const ConstProperty & )").c_str());
            // A property can also be assigned from a curve, which takes a C++ method of its own.
            r.Method<&CASCaptureCustomPropertyProxy::AssignCurve>((self + "opAssign(const ConstCurve & )").c_str());
        });
}

bool RegisterASConstGroupType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    return RegisterKind(engine, typeName, nameSpace, "ConstGroup", RegisterASObjectType, true,
                        [](CTypeRegistrar& r, bool) {
                            r.Method<&CASConstObjectsGroupProxy::SaveTo>("bool SaveTo(dictionary&)const");
                            // Members of a group can be of different kinds, so the index returns
                            // the generic ref handle, matching the CScriptHandle that Index
                            // returns by value. The script casts it to the type it expects.
                            r.Method<&CASConstObjectsGroupProxy::Index>("ref@ opIndex(const string &in)const");
                            r.Method<&CASConstObjectsGroupProxy::GetKeys>("array<string> @getKeys() const");
                        });
}

bool RegisterASGroupType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    return RegisterKind(
        engine, typeName, nameSpace, "Group", RegisterASConstGroupType, true, [](CTypeRegistrar& r, bool) {
            const std::string self = std::string(r.Type()) + " &";
            r.Method<&CASObjectsGroupProxy::LoadFrom>("bool LoadFrom(const dictionary&)");
            // The source may be a read-only group, since Assign only serializes it. Groups under
            // other names get here through their cast to Ts::ConstGroup.
            r.Method<&CASObjectsGroupProxy::Assign>((self + "opAssign(const ConstGroup & )").c_str());
            r.Method<&CASObjectsGroupProxy::Add>("bool add(const string &in id,const string &in alias)");
            r.Method<&CASObjectsGroupProxy::Remove>("void remove(const string &in alias)");
        });
}

bool RegisterASActionType(asIScriptEngine* engine, const char* typeName, const char* nameSpace)
{
    // With opCall a script runs the action by calling it like a function.
    return RegisterKind(engine, typeName, nameSpace, "Action", RegisterASObjectType, true,
                        [](CTypeRegistrar& r, bool) { r.Method<&CASConstActionProxy::Call>("void opCall()"); });
}

bool RegisterASCollectionType(asIScriptEngine* engine, const char* typeName, const char* itemTypeName,
                              const char* nameSpace)
{
    const std::string item = itemTypeName != nullptr ? itemTypeName : "";
    // The cast is switched off for collections: the index operator depends on the item type, so a
    // named collection does not convert to Ts::Collection. The lambda may capture item by
    // reference because RegisterKind runs it before returning.
    return RegisterKind(engine, typeName, nameSpace, "Collection", RegisterASObjectType, false,
                        [&item](CTypeRegistrar& r, bool) {
                            // Without an item type the collection has no index operator, only what
                            // every object has.
                            if (item.empty())
                                return;
                            // Index returns the root proxy of the element as an untyped pointer,
                            // and these declarations tell the script its type. Item "Band" gives
                            // "Band& opIndex(uint)" and "const Band& opIndex(uint)const", both
                            // served by the same C++ method. When Index returns null it has
                            // already raised an exception, so the script does not go on to use the
                            // reference.
                            r.Method<&CASCollectionProxy::Index>((item + "& opIndex(uint)").c_str());
                            r.Method<&CASCollectionProxy::Index>(("const " + item + "& opIndex(uint)const").c_str());
                        });
}

const IASScriptObjectKinds& GetDefaultScriptObjectKinds()
{
    // Never destroyed: a model thread still running while the host exits reaches it until the end.
    static const CScriptObjectKinds& kinds = *new CScriptObjectKinds;
    // One shared instance is enough because the class has no state, and the language guarantees
    // that threads arriving together initialise the static only once.
    return kinds;
}

} // namespace Tessik::AppEngineAngelScript
