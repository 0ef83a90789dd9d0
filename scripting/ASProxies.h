// Script proxies of model objects: small objects in the blocks of a proxy set that forward script operations
// to raw model pointers, forget them when disconnected ("Dead object access" afterwards) and share the set's
// one reference count. A set belongs to the thread that created it; any other thread is refused.
#pragma once

#include "core/Command.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/Collection.h"
#include "datamodel/ObjectsGroup.h"
#include "scripting/ScriptObjectKinds.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace AngelScript {
class asIScriptEngine;
class asIScriptFunction;
class asITypeInfo;
class CScriptArray;
class CScriptDictionary;
class CScriptHandle;
} // namespace AngelScript

namespace Tessik::AppEngine {
class CSkinCollectionBase;
}

namespace Tessik::AppEngineAngelScript {

class CASAppScriptEngine;
class CASProxySet;

extern const char kDeadObjectAccess[];
extern const char kWrongThreadAccess[];

// Sets the exception on the calling thread's running script, if any.
void RaiseScriptException(const char* text);

EScriptObjectKind GetScriptObjectKind(Runtime::IDynamicObject* object);
std::size_t GetProxySize(int kind);

class CASProxyBase
{
public:
    CASProxyBase(CASProxySet& set, EScriptObjectKind kind = kObjectKind);
    CASProxyBase(const CASProxyBase&) = delete;
    CASProxyBase& operator=(const CASProxyBase&) = delete;
    virtual void Disconnect() {}
    virtual ~CASProxyBase() = default;

    // The script ADDREF and RELEASE behaviours: the set's count.
    void AddRef();
    void Release();
    // The implicit casts to base types: the same proxy, one more reference.
    CASProxyBase* ImplCast();

    EScriptObjectKind GetKind() const { return m_kind; }
    CASProxySet& GetSet() const { return *m_set; }

protected:
    // False, with the script exception raised, off the set's thread or when the model pointer is null.
    bool Usable(const void* modelPointer) const;
    bool OnOwnerThread() const;

private:
    EScriptObjectKind m_kind;
    CASProxySet* m_set;
};

class CASProxySet : public IASProxySet
{
public:
    // The thread whose scripts may use the proxies, shared by a set and the sets made from it.
    using Owner = std::shared_ptr<std::atomic<std::thread::id>>;

    // Owned by the calling thread, or by the owner given.
    explicit CASProxySet(int capacity, Owner owner = nullptr);
    CASProxySet(const CASProxySet&) = delete;
    CASProxySet& operator=(const CASProxySet&) = delete;

    void AddRef() override;
    void Release() override;
    void AddMemoryBlock(void* block) override { m_blocks.push_back(block); }
    void SetRoot(void* root) override { m_root = root; }
    void* GetRoot() const override { return m_root; }
    void SetInitialised() override { m_initialised = true; }
    bool IsInitialised() const override { return m_initialised; }
    void DisconnectAll() override;
    void AdoptCallingThread() override { m_owner->store(std::this_thread::get_id()); }

    void Reset(int capacity);
    void AddProxy(CASProxyBase* proxy) { m_proxies.push_back(proxy); }
    bool IsOwnerThread() const { return std::this_thread::get_id() == m_owner->load(); }
    const Owner& GetOwner() const { return m_owner; }
    int GetRefCount() const { return m_refs; }

    // Sets alive, for tests of the shared lifetime.
    static int GetLiveCount();

private:
    ~CASProxySet() override;

    std::vector<CASProxyBase*> m_proxies;
    int m_refs = 1;
    std::vector<void*> m_blocks;
    void* m_root = nullptr;
    bool m_initialised = false;
    Owner m_owner;
};

// ---- values --------------------------------------------------------------------------------------------

class CASConstCaptureParamProxy : public CASProxyBase
{
public:
    CASConstCaptureParamProxy(CASProxySet& set, const DataModel::Objects::TIConstCaptureParam* param,
                              EScriptObjectKind kind = kConstParamKind);
    void Disconnect() override { m_const = nullptr; }

    double Value() const;
    double Add(double x) const { return Value() + x; }
    double Sub(double x) const { return Value() - x; }
    double Mul(double x) const { return Value() * x; }
    double Div(double x) const { return Value() / x; }

protected:
    const DataModel::Objects::TIConstCaptureParam* m_const;
};

class CASCaptureParamProxy : public CASConstCaptureParamProxy
{
public:
    CASCaptureParamProxy(CASProxySet& set, DataModel::Objects::TICaptureParam* param);
    void Disconnect() override;

    CASCaptureParamProxy& Assign(double x);
    CASCaptureParamProxy& AssignBool(bool x) { return Assign(x ? 1.0 : 0.0); }
    CASCaptureParamProxy& PostInc() { return Assign(Value() + 1); }
    CASCaptureParamProxy& PostDec() { return Assign(Value() - 1); }
    CASCaptureParamProxy& AddAssign(double x) { return Assign(Value() + x); }
    CASCaptureParamProxy& SubAssign(double x) { return Assign(Value() - x); }
    CASCaptureParamProxy& MulAssign(double x) { return Assign(Value() * x); }
    CASCaptureParamProxy& DivAssign(double x) { return Assign(Value() / x); }

private:
    DataModel::Objects::TICaptureParam* m_writable;
};

class CASConstCaptureStringProxy : public CASProxyBase
{
public:
    CASConstCaptureStringProxy(CASProxySet& set, const DataModel::Objects::TIConstCaptureString* text,
                               EScriptObjectKind kind = kConstStringKind);
    void Disconnect() override { m_const = nullptr; }

    std::string Value() const;
    std::string AddProxy(const CASConstCaptureStringProxy& other) const;
    std::string AddText(const std::string& text) const;

protected:
    const DataModel::Objects::TIConstCaptureString* m_const;
};

class CASCaptureStringProxy : public CASConstCaptureStringProxy
{
public:
    CASCaptureStringProxy(CASProxySet& set, DataModel::Objects::TICaptureString* text);
    void Disconnect() override;

    CASCaptureStringProxy& AssignText(const std::string& text);
    CASCaptureStringProxy& AssignProxy(const CASConstCaptureStringProxy& other) { return AssignText(other.Value()); }
    CASCaptureStringProxy& AddAssignProxy(const CASConstCaptureStringProxy& other);
    CASCaptureStringProxy& AddAssignText(const std::string& text);

private:
    DataModel::Objects::TICaptureString* m_writable;
};

// Curves and surfaces: a callable function, assignable from another of its kind.
class CASConstCaptureCurveProxy : public CASProxyBase
{
public:
    CASConstCaptureCurveProxy(CASProxySet& set, const DataModel::Objects::TIConstCaptureCurve* curve,
                              EScriptObjectKind kind = kConstCurveKind);
    void Disconnect() override { m_const = nullptr; }
    double Call(double x) const;
    const DataModel::Objects::TIConstCaptureCurve* GetConst() const { return m_const; }

protected:
    const DataModel::Objects::TIConstCaptureCurve* m_const;
};

class CASConstCaptureSurfaceProxy : public CASProxyBase
{
public:
    CASConstCaptureSurfaceProxy(CASProxySet& set, const DataModel::Objects::TIConstCaptureSurface* surface,
                                EScriptObjectKind kind = kConstSurfaceKind);
    void Disconnect() override { m_const = nullptr; }
    double Call(double x, double y) const;
    const DataModel::Objects::TIConstCaptureSurface* GetConst() const { return m_const; }

protected:
    const DataModel::Objects::TIConstCaptureSurface* m_const;
};

// The writable curve and surface: assigned from another of their kind, the model object keeping its own copy.
template <class ConstProxy, class Writable, EScriptObjectKind Kind>
class TASCaptureFunctionProxy : public ConstProxy
{
public:
    TASCaptureFunctionProxy(CASProxySet& set, Writable* object) : ConstProxy(set, object, Kind), m_writable(object) {}

    void Disconnect() override
    {
        ConstProxy::Disconnect();
        m_writable = nullptr;
    }

    TASCaptureFunctionProxy& Assign(const ConstProxy& other)
    {
        if (!this->OnOwnerThread())
            return *this;
        if (m_writable == nullptr || other.GetConst() == nullptr)
            RaiseScriptException(kDeadObjectAccess);
        else
            m_writable->SetValue(other.GetConst()->GetValue());
        return *this;
    }

private:
    Writable* m_writable;
};

using CASCaptureCurveProxy =
    TASCaptureFunctionProxy<CASConstCaptureCurveProxy, DataModel::Objects::TICaptureCurve, kCurveKind>;
using CASCaptureSurfaceProxy =
    TASCaptureFunctionProxy<CASConstCaptureSurfaceProxy, DataModel::Objects::TICaptureSurface, kSurfaceKind>;

// ---- custom properties ---------------------------------------------------------------------------------

// The model object itself on both sides; each operation asks it for the interface it needs.
class CASConstCaptureCustomPropertyProxy : public CASProxyBase
{
public:
    CASConstCaptureCustomPropertyProxy(CASProxySet& set, Runtime::IDynamicObject* object,
                                       EScriptObjectKind kind = kConstPropertyKind);
    void Disconnect() override { m_const = nullptr; }

    bool SaveTo(AngelScript::CScriptDictionary& dictionary) const;
    Runtime::IDynamicObject* GetConst() const { return m_const; }

protected:
    Runtime::IDynamicObject* m_const;
};

class CASCaptureCustomPropertyProxy : public CASConstCaptureCustomPropertyProxy
{
public:
    CASCaptureCustomPropertyProxy(CASProxySet& set, Runtime::IDynamicObject* object);
    void Disconnect() override;

    bool LoadFrom(const AngelScript::CScriptDictionary& dictionary);
    CASCaptureCustomPropertyProxy& AssignProperty(const CASConstCaptureCustomPropertyProxy& other);
    CASCaptureCustomPropertyProxy& AssignCurve(const CASConstCaptureCurveProxy& curve);

private:
    Runtime::IDynamicObject* m_writable;
};

// Saving into and loading from a script dictionary through an object's value serializers: what the
// property and group types share.
bool SaveObjectValueTo(const Runtime::IDynamicObject& object, AngelScript::CScriptDictionary& dictionary);
bool LoadObjectValueFrom(Runtime::IDynamicObject& object, const AngelScript::CScriptDictionary& dictionary);

// ---- groups, actions, events, collections -------------------------------------------------------------

class CASConstObjectsGroupProxy : public CASProxyBase
{
public:
    CASConstObjectsGroupProxy(CASProxySet& set, Runtime::IDynamicObject* group, CASAppScriptEngine* engine,
                              EScriptObjectKind kind = kConstGroupKind);
    void Disconnect() override { m_group = nullptr; }

    bool SaveTo(AngelScript::CScriptDictionary& dictionary) const;
    AngelScript::CScriptHandle Index(const std::string& alias) const;
    AngelScript::CScriptArray* GetKeys() const;
    Runtime::IDynamicObject* GetGroup() const { return m_group; }

protected:
    Runtime::IDynamicObject* m_group;
    CASAppScriptEngine* m_engine;
    AngelScript::asITypeInfo* m_stringArrayType = nullptr;
};

class CASObjectsGroupProxy : public CASConstObjectsGroupProxy
{
public:
    CASObjectsGroupProxy(CASProxySet& set, Runtime::IDynamicObject* group, CASAppScriptEngine* engine);
    void Disconnect() override;

    bool LoadFrom(const AngelScript::CScriptDictionary& dictionary);
    CASObjectsGroupProxy& Assign(const CASConstObjectsGroupProxy& other);
    bool Add(const std::string& id, const std::string& alias);
    void Remove(const std::string& alias);

private:
    Runtime::IDynamicObject* m_writable;
};

class CASConstActionProxy : public CASProxyBase
{
public:
    CASConstActionProxy(CASProxySet& set, DataModel::Objects::IConstAction* action);
    void Disconnect() override { m_action = nullptr; }
    void Call();

private:
    DataModel::Objects::IConstAction* m_action;
};

class CASEventProviderProxy : public CASProxyBase
{
public:
    CASEventProviderProxy(CASProxySet& set, Core::IEventProvider* provider);
    ~CASEventProviderProxy() override;
    void Disconnect() override;

    CASEventProviderProxy& AddCallback(AngelScript::asIScriptFunction* callback);
    CASEventProviderProxy& RemoveCallback(AngelScript::asIScriptFunction* callback);
    int GetCallbackCount() const { return static_cast<int>(m_callbacks.size()); }

private:
    void OnEvent();

    Core::IEventProvider* m_provider;
    Core::TCommand<CASEventProviderProxy> m_listener;
    std::vector<AngelScript::asIScriptFunction*> m_callbacks;
};

// The proxy base comes first: script handles point at it.
class CASCollectionProxy : public CASProxyBase, public IASCollectionElements
{
public:
    // The commands are not owned and may be null. A collection that is not a skin collection has no events
    // to follow.
    CASCollectionProxy(CASProxySet& set, DataModel::IConstCollection* collection, int elementCapacity,
                       Core::ICommand* beginChange, Core::ICommand* endChange);
    ~CASCollectionProxy() override;
    void Disconnect() override;

    void* Index(unsigned index);
    void ResizeElements(int count) override;
    CASProxySet* GetElementSet(int index) const override;
    int GetElementCount() const override { return static_cast<int>(m_elements.size()); }

private:
    void OnCountChanged(int count);
    void OnContentChanged();

    DataModel::IConstCollection* m_collection;
    AppEngine::CSkinCollectionBase* m_skinCollection;
    int m_elementCapacity;
    std::vector<CASProxySet*> m_elements;
    Core::ICommand* m_endChange;
    Core::ICommand* m_beginChange;
    Core::TArgCommand<CASCollectionProxy, int> m_countListener;
    Core::TCommand<CASCollectionProxy> m_contentListener;
};

// ---- registration ---------------------------------------------------------------------------------------

// Each registers its kind's type (a null name) or a generated type of that kind in the namespace; false only
// for a null engine.
bool RegisterASObjectType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterASEventType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterASConstParamType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterASParamType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterASConstStringType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterASStringType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterASConstCurveType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterASCurveType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterASConstSurfaceType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterASSurfaceType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterASConstPropertyType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterASPropertyType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterASConstGroupType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterASGroupType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterASActionType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* nameSpace);
bool RegisterASCollectionType(AngelScript::asIScriptEngine* engine, const char* typeName, const char* itemTypeName,
                              const char* nameSpace);

// The generic calling convention is used when the library's options say "AS_MAX_PORTABILITY", or when
// forced (tests of the generic form); returns the previous forcing.
bool ForceGenericRegistration(bool force);
bool UseGenericConvention();

// The kinds as the application script engine uses them.
const IASScriptObjectKinds& GetDefaultScriptObjectKinds();

} // namespace Tessik::AppEngineAngelScript
