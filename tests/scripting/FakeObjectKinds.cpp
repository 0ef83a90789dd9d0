/*
 * Wraps model objects for scripts in small proxies that hold a kind, their set and a plain pointer
 * to the object. ConstructProxy builds a proxy in memory supplied by its caller and enters it in a
 * set made by CreateProxySet. Reference calls on a proxy go to its set, so the proxies of one set
 * live and die together. DisconnectAll clears their object pointers, after which a value access
 * raises a script exception.
 */
#include "FakeObjectKinds.h"

#include <angelscript.h>

#include <cstdlib>
#include <string>

namespace Tessik::AppEngineAngelScript::Test {

using namespace AngelScript;

// Goes up with each new set and down at its last Release, so a test can tell whether a reference
// is still held.
int CFakeObjectKinds::liveSets = 0;

namespace {

// Its memory is freed without a destructor call, so it must hold nothing that needs one.
struct CFakeProxy
{
    int kind;
    IASProxySet* set;
    Runtime::IDynamicObject* object;

    void AddRef() { set->AddRef(); }
    void Release() { set->Release(); }
    CValueObject* Value()
    {
        // The cast also gives null for a null pointer, so a disconnected proxy ends in the same
        // exception as an object of another class.
        auto* value = dynamic_cast<CValueObject*>(object);
        if (value == nullptr)
            asGetActiveContext()->SetException("Dead object access");
        return value;
    }
    double GetValue()
    {
        CValueObject* v = Value();
        return v != nullptr ? v->value : 0;
    }
    void SetValue(double value)
    {
        if (CValueObject* v = Value())
            v->value = value;
    }
};

class CFakeProxySet : public IASProxySet
{
public:
    CFakeProxySet() { ++CFakeObjectKinds::liveSets; }
    void AddRef() override { ++m_refs; }
    void Release() override
    {
        if (--m_refs != 0)
            return;
        --CFakeObjectKinds::liveSets;
        // Blocks handed to AddMemoryBlock must come from malloc, as the set frees them here.
        for (void* block : m_blocks)
            std::free(block);
        delete this;
    }
    void AddMemoryBlock(void* block) override { m_blocks.push_back(block); }
    void SetRoot(void* root) override { m_root = root; }
    void* GetRoot() const override { return m_root; }
    void SetInitialised() override { m_initialised = true; }
    void AdoptCallingThread() override {}
    bool IsInitialised() const override { return m_initialised; }
    void DisconnectAll() override
    {
        for (CFakeProxy* proxy : proxies)
            proxy->object = nullptr;
    }
    std::vector<CFakeProxy*> proxies;

private:
    ~CFakeProxySet() override = default;
    int m_refs = 1;
    std::vector<void*> m_blocks;
    void* m_root = nullptr;
    bool m_initialised = false;
};

} // namespace

EScriptObjectKind CFakeObjectKinds::GetKind(Runtime::IDynamicObject* object) const
{
    return dynamic_cast<CValueObject*>(object) != nullptr ? kParamKind : kObjectKind;
}

std::size_t CFakeObjectKinds::GetProxySize(EScriptObjectKind) const
{
    return sizeof(CFakeProxy);
}

bool CFakeObjectKinds::RegisterType(asIScriptEngine* engine, EScriptObjectKind kind, const char* typeName,
                                    const char* nameSpace, const char*) const
{
    // Kinds without a fake count as registered, though nothing is added to the engine.
    if (kind != kObjectKind && kind != kParamKind)
        return true;
    // Copied, because the engine's own string changes with the next call.
    const std::string previous = engine->GetDefaultNamespace();
    engine->SetDefaultNamespace(nameSpace);
    const char* name = typeName != nullptr ? typeName : GetScriptTypeName(kind);
    engine->RegisterObjectType(name, 0, asOBJ_REF);
    engine->RegisterObjectBehaviour(name, asBEHAVE_ADDREF, "void f()", asMETHOD(CFakeProxy, AddRef), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(name, asBEHAVE_RELEASE, "void f()", asMETHOD(CFakeProxy, Release), asCALL_THISCALL);
    if (kind == kParamKind) {
        engine->RegisterObjectMethod(name, "double get_value() property", asMETHOD(CFakeProxy, GetValue),
                                     asCALL_THISCALL);
        engine->RegisterObjectMethod(name, "void set_value(double) property", asMETHOD(CFakeProxy, SetValue),
                                     asCALL_THISCALL);
    }
    engine->SetDefaultNamespace(previous.c_str());
    return true;
}

void CFakeObjectKinds::ConstructProxy(EScriptObjectKind kind, void* memory, IASProxySet& set,
                                      Runtime::IDynamicObject* object, CASAppScriptEngine*, int) const
{
    auto* proxy = new (memory) CFakeProxy{kind, &set, object};
    // The cast holds only for sets that CreateProxySet made.
    static_cast<CFakeProxySet&>(set).proxies.push_back(proxy);
}

IASProxySet* CFakeObjectKinds::CreateProxySet(int) const
{
    return new CFakeProxySet();
}

} // namespace Tessik::AppEngineAngelScript::Test
