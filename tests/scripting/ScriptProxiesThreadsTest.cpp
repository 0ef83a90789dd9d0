// Proxies belong to the thread that built the script model: a script running on another thread is refused
// with a catchable exception, and neither the model nor the set's count changes.
#include "ProxyFixture.h"

#include <angelscript.h>

#include <thread>

namespace Tessik::AppEngineAngelScript::Test {
namespace {

using namespace AngelScript;

TEST_F(ProxyScriptTest, AnotherThreadIsRefusedWithAWrongThreadAccess)
{
    ASSERT_TRUE(
        Load("string Touch() { string r;"
             "  try { gain = 9; } catch { r += 'a:' + getExceptionInfo() + ';'; }"
             "  try { r += '' + double(gain); } catch { r += 'b:' + getExceptionInfo() + ';'; }"
             "  Ts::Param@ h = gain;"
             "  try { ref@ o = getObjectById('gain'); r += 'found'; } catch { r += 'd:' + getExceptionInfo() + ';'; }"
             "  return r; }"))
        << log.Joined();
    asIScriptEngine* scriptEngine = engine.GetEngine().GetEngine();
    asIScriptFunction* touch = engine.GetEngine().EnsureModule()->GetFunctionByDecl("string Touch()");
    ASSERT_NE(touch, nullptr);
    const int index = scriptEngine->GetGlobalPropertyIndexByName("gain");
    void* address = nullptr;
    ASSERT_GE(scriptEngine->GetGlobalPropertyByIndex(index, nullptr, nullptr, nullptr, nullptr, nullptr, &address), 0);
    CASProxySet& set = static_cast<CASProxyBase*>(address)->GetSet();
    const int references = set.GetRefCount();
    std::string result = "<not run>";
    std::thread worker([&] {
        asIScriptContext* context = scriptEngine->CreateContext();
        if (context->Prepare(touch) >= 0 && context->Execute() == asEXECUTION_FINISHED)
            result = *static_cast<std::string*>(context->GetAddressOfReturnValue());
        context->Release();
        asThreadCleanup();
    });
    worker.join();
    EXPECT_EQ(result, "a:Wrong thread access;b:Wrong thread access;d:Wrong thread access;");
    EXPECT_EQ(gain->GetValue(), 3);
    // The engine copies handles without a way to report a failure, but the refused copy and its release leave
    // the count alone.
    EXPECT_EQ(set.GetRefCount(), references);
    EXPECT_EQ(Output("gain += 1; print('' + gain);"), "4\n");
}

} // namespace
} // namespace Tessik::AppEngineAngelScript::Test
