// Registration of free functions in both calling conventions: natively (cdecl, or cdecl with the object
// first for methods) or, when the script library is built for maximum portability, through generic
// wrappers that read the arguments by index and store the result in the return location.
#pragma once

#include "scripting/ASProxies.h"

#include <angelscript.h>

#include <new>
#include <string>
#include <type_traits>
#include <utility>

namespace Tessik::AppEngineAngelScript::ScriptCalls {

inline bool UseGeneric()
{
    return UseGenericConvention();
}

// Chooses the read by F's declared parameter type. A reference is bound to the argument itself, a
// class taken by value is copied from the argument object, and anything else, such as a number or
// a handle, is read from the argument's own slot. For LoadCursor(std::string) the second case
// copies the string; for IsButtonDown(unsigned) the third reads the number.
template <class A>
A ReadArg(AngelScript::asIScriptGeneric* generic, AngelScript::asUINT index)
{
    using Bare = std::remove_cv_t<std::remove_reference_t<A>>;
    // References are tested first because Bare has the reference stripped, so a const std::string&
    // would otherwise fall into the class branch.
    if constexpr (std::is_lvalue_reference_v<A>)
        return *static_cast<std::remove_reference_t<A>*>(generic->GetArgAddress(index));
    else if constexpr (std::is_class_v<Bare>)
        return *static_cast<Bare*>(generic->GetArgObject(index));
    else
        return *static_cast<Bare*>(generic->GetAddressOfArg(index));
}

// Takes the call rather than its result, so that a void function fits too and an object is built
// straight in the return location. That location is raw memory, hence placement new instead of an
// assignment.
template <class R, class Call>
void StoreResult(AngelScript::asIScriptGeneric* generic, Call&& call)
{
    if constexpr (std::is_void_v<R>)
        call();
    else if constexpr (std::is_lvalue_reference_v<R>)
        generic->SetReturnAddress(const_cast<std::remove_const_t<std::remove_reference_t<R>>*>(&call()));
    else if constexpr (std::is_pointer_v<R>)
        // Handles come counted already.
        *static_cast<void**>(generic->GetAddressOfReturnLocation()) =
            const_cast<void*>(static_cast<const void*>(call()));
    else
        new (generic->GetAddressOfReturnLocation()) R(call());
}

// Left undefined, so that anything but a plain function pointer fails to compile.
template <auto F>
struct TGlobal;
template <class R, class... A, R (*F)(A...)>
struct TGlobal<F>
{
    static void Call(AngelScript::asIScriptGeneric* generic) { Invoke(generic, std::index_sequence_for<A...>()); }
    template <std::size_t... I>
    static void Invoke(AngelScript::asIScriptGeneric* generic, std::index_sequence<I...>)
    {
        // The explicit result type matters: without it a reference result would be deduced as a
        // value, and StoreResult could not take its address.
        StoreResult<R>(generic, [&]() -> R { return F(ReadArg<A>(generic, AngelScript::asUINT(I))...); });
    }
};

// As TGlobal, but F's first parameter is the object and is not counted among the arguments: script
// argument 0 is F's second parameter.
template <auto F>
struct TMethod;
template <class R, class T, class... A, R (*F)(T*, A...)>
struct TMethod<F>
{
    static void Call(AngelScript::asIScriptGeneric* generic) { Invoke(generic, std::index_sequence_for<A...>()); }
    template <std::size_t... I>
    static void Invoke(AngelScript::asIScriptGeneric* generic, std::index_sequence<I...>)
    {
        // The engine keeps an untyped pointer, so it must have been given to the script as exactly
        // a T*; a pointer to another base would not be adjusted here.
        T* object = static_cast<T*>(generic->GetObject());
        StoreResult<R>(generic, [&]() -> R { return F(object, ReadArg<A>(generic, AngelScript::asUINT(I))...); });
    }
};

// A script object's count: 1 at creation, so that the handle given to the script holds the first reference.
// Plain, as these objects are used on one thread at a time.
class CCounted
{
public:
    CCounted() = default;
    CCounted(const CCounted&) = delete;
    CCounted& operator=(const CCounted&) = delete;
    void AddRef() { ++m_refs; }
    // With a second handle the count goes 1, 2, then back to 0 over two releases, and the second
    // deletes the object. The caller must not touch the object afterwards.
    void Release()
    {
        if (--m_refs == 0)
            delete this;
    }

protected:
    // Virtual, so that Release destroys the derived object.
    virtual ~CCounted() = default;

private:
    int m_refs = 1;
};

// The engine's default namespace for one registration run, the global one afterwards.
class CNamespaceScope
{
public:
    CNamespaceScope(AngelScript::asIScriptEngine* engine, const char* name) : m_engine(engine)
    {
        engine->SetDefaultNamespace(name);
    }
    CNamespaceScope(const CNamespaceScope&) = delete;
    CNamespaceScope& operator=(const CNamespaceScope&) = delete;
    // Resets to the global namespace, not to the one set before, so scopes must follow one another
    // and not nest.
    ~CNamespaceScope() { m_engine->SetDefaultNamespace(""); }

private:
    AngelScript::asIScriptEngine* m_engine;
};

class CRegistrar
{
public:
    explicit CRegistrar(AngelScript::asIScriptEngine* engine) : m_engine(engine), m_generic(UseGeneric()) {}

    template <auto F>
    void Global(const char* declaration)
    {
        if (m_generic)
            m_engine->RegisterGlobalFunction(declaration, AngelScript::asFunctionPtr(TGlobal<F>::Call),
                                             AngelScript::asCALL_GENERIC);
        else
            m_engine->RegisterGlobalFunction(declaration, AngelScript::asFunctionPtr(F), AngelScript::asCALL_CDECL);
    }
    template <auto F>
    void Method(const char* type, const char* declaration)
    {
        if (m_generic)
            m_engine->RegisterObjectMethod(type, declaration, AngelScript::asFunctionPtr(TMethod<F>::Call),
                                           AngelScript::asCALL_GENERIC);
        else
            m_engine->RegisterObjectMethod(type, declaration, AngelScript::asFunctionPtr(F),
                                           AngelScript::asCALL_CDECL_OBJFIRST);
    }
    // Both conventions pass the object first, so a behaviour without an object, such as a factory,
    // cannot be registered through this.
    template <auto F>
    void Behaviour(const char* type, AngelScript::asEBehaviours behaviour, const char* declaration)
    {
        if (m_generic)
            m_engine->RegisterObjectBehaviour(type, behaviour, declaration,
                                              AngelScript::asFunctionPtr(TMethod<F>::Call),
                                              AngelScript::asCALL_GENERIC);
        else
            m_engine->RegisterObjectBehaviour(type, behaviour, declaration, AngelScript::asFunctionPtr(F),
                                              AngelScript::asCALL_CDECL_OBJFIRST);
    }
    // A counted reference type of size 0 whose objects derive from T (AddRef, Release).
    template <class T>
    void CountedType(const char* type)
    {
        // The type goes in before its behaviours, which name it. No factory is registered, so
        // scripts get such objects only from functions that return a handle.
        m_engine->RegisterObjectType(type, 0, AngelScript::asOBJ_REF);
        Behaviour<&AddRefOf<T>>(type, AngelScript::asBEHAVE_ADDREF, "void f()");
        Behaviour<&ReleaseOf<T>>(type, AngelScript::asBEHAVE_RELEASE, "void f()");
    }
    AngelScript::asIScriptEngine* Engine() const { return m_engine; }

private:
    template <class T>
    static void AddRefOf(T* object)
    {
        object->AddRef();
    }
    template <class T>
    static void ReleaseOf(T* object)
    {
        object->Release();
    }

    AngelScript::asIScriptEngine* m_engine;
    // Read once, so that all registrations through one registrar use the same convention.
    bool m_generic;
};

} // namespace Tessik::AppEngineAngelScript::ScriptCalls
