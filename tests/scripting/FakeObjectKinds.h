// Stand-in script proxies for the script model's tests: values (kind Param) and plain objects, each proxy a
// kind, its set and its object, "Dead object access" once disconnected.
#pragma once

#include "core/DynamicObject.h"
#include "scripting/ScriptObjectKinds.h"

#include <vector>

namespace Tessik::AppEngineAngelScript::Test {

class CValueObject : public Runtime::IDynamicObject
{
public:
    explicit CValueObject(double initial = 0) : value(initial) {}
    void* GetInterface(const char*) override { return nullptr; }
    const void* GetInterface(const char*) const override { return nullptr; }
    double value;
};

class CFakeObjectKinds : public IASScriptObjectKinds
{
public:
    EScriptObjectKind GetKind(Runtime::IDynamicObject* object) const override;
    std::size_t GetProxySize(EScriptObjectKind kind) const override;
    bool RegisterType(AngelScript::asIScriptEngine* engine, EScriptObjectKind kind, const char* typeName,
                      const char* nameSpace, const char* itemType) const override;
    void ConstructProxy(EScriptObjectKind kind, void* memory, IASProxySet& set, Runtime::IDynamicObject* object,
                        CASAppScriptEngine*, int) const override;
    IASProxySet* CreateProxySet(int capacity) const override;

    static int liveSets;
};

} // namespace Tessik::AppEngineAngelScript::Test
