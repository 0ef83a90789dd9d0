// What the script model needs of the script proxies of model objects: the kinds, their proxy sizes, their
// script types and their proxy sets. The real proxies (ASProxies.h) serve unless other kinds are installed
// (the script model's own tests install stand-ins).
#pragma once

#include "core/DynamicObject.h"

#include <cstddef>

namespace AngelScript {
class asIScriptEngine;
}

namespace Tessik::AppEngineAngelScript {

class CASAppScriptEngine;

enum EScriptObjectKind : int
{
    kObjectKind = 0,
    kParamKind,
    kConstParamKind,
    kStringKind,
    kConstStringKind,
    kCurveKind,
    kConstCurveKind,
    kSurfaceKind,
    kConstSurfaceKind,
    kPropertyKind,
    kConstPropertyKind,
    kGroupKind,
    kConstGroupKind,
    kActionKind,
    kCollectionKind,
    kEventKind
};

// "Object" for 0 and for any number outside the kinds.
const char* GetScriptTypeName(int kind);

// Proxies and the memory blocks they live in, freed together when the last reference goes.
class IASProxySet
{
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    // A block from std::calloc, freed with the set.
    virtual void AddMemoryBlock(void* block) = 0;
    virtual void SetRoot(void* root) = 0;
    virtual void* GetRoot() const = 0;
    virtual void SetInitialised() = 0;
    virtual bool IsInitialised() const = 0;
    virtual void DisconnectAll() = 0;
    // The calling thread becomes the owner of the set and of the sets made from it (a collection's elements).
    virtual void AdoptCallingThread() = 0;

protected:
    virtual ~IASProxySet() = default;
};

// The element sets of a collection's script object, one per element, each with its own lifetime.
class IASCollectionElements
{
public:
    // Shrinking disconnects the removed elements; new ones get empty sets, not initialised.
    virtual void ResizeElements(int count) = 0;
    virtual int GetElementCount() const = 0;
    virtual IASProxySet* GetElementSet(int index) const = 0;

protected:
    virtual ~IASCollectionElements() = default;
};

class IASScriptObjectKinds
{
public:
    virtual EScriptObjectKind GetKind(Runtime::IDynamicObject* object) const = 0;
    virtual std::size_t GetProxySize(EScriptObjectKind kind) const = 0;
    // A null type name registers the kind's own type; itemType is a collection's element type.
    virtual bool RegisterType(AngelScript::asIScriptEngine* engine, EScriptObjectKind kind, const char* typeName,
                              const char* nameSpace, const char* itemType) const = 0;
    // Constructs the kind's proxy at the start of a zero-filled block of the set. Groups find their members'
    // script objects through the engine; collections report their changes to it and reserve the given
    // number of blocks in each element's set.
    virtual void ConstructProxy(EScriptObjectKind kind, void* memory, IASProxySet& set, Runtime::IDynamicObject* object,
                                CASAppScriptEngine* engine, int elementCapacity) const = 0;
    // The elements of a collection proxy made by ConstructProxy; null for any other proxy.
    virtual IASCollectionElements* GetCollectionElements(void*) const { return nullptr; }
    // A new set with one reference, reserving room for the given number of blocks.
    virtual IASProxySet* CreateProxySet(int capacity) const = 0;
    virtual ~IASScriptObjectKinds() = default;
};

// Process-wide, not owned; returns the previous one. Null stands for the default kinds.
const IASScriptObjectKinds* SetScriptObjectKinds(const IASScriptObjectKinds* kinds);
const IASScriptObjectKinds* GetScriptObjectKinds();

} // namespace Tessik::AppEngineAngelScript
