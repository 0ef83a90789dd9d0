// An application script engine with the loader's calls as helpers, over the real proxies or stand-ins.
#pragma once

#include "FakeObjectKinds.h"
#include "ScriptFixture.h"

#include "core/DynamicObjectsDictionary.h"
#include "scripting/ASAppScriptEngine.h"

#include <angelscript.h>

#include <memory>
#include <string>

namespace Tessik::AppEngineAngelScript::Test {

using AngelScriptEngine::Test::CRecordingLog;
using AngelScriptEngine::Test::SwapQuotes;

class AppScriptTestBase : public ::testing::Test
{
protected:
    // Null stands for the real proxies.
    explicit AppScriptTestBase(const IASScriptObjectKinds* installed) : m_installed(installed) {}

    void SetUp() override
    {
        m_previous = SetScriptObjectKinds(m_installed);
        ASSERT_TRUE(engine.Init(nullptr));
    }
    void TearDown() override { SetScriptObjectKinds(m_previous); }

    void Add(const char* id, Runtime::IDynamicObject* object) { objects.AddObject(id, object, false); }

    // Model, then scripts: the loader's order.
    bool Load(const char* script)
    {
        EXPECT_TRUE(engine.PreCompileScriptModel(objects, &log));
        EXPECT_TRUE(engine.BuildScriptModel(objects, &log));
        if (script != nullptr && !engine.LoadScriptText("skin", SwapQuotes(script).c_str(), &log, 0))
            return false;
        return engine.CompileScripts(&log);
    }

    std::string Run(const char* text)
    {
        std::unique_ptr<Core::ICommand> command(
            engine.CreateScriptCommand(SwapQuotes(text).c_str(), nullptr, "run", 0));
        EXPECT_TRUE(engine.CompileScripts(&log)) << log.Joined();
        // Commands have no log of their own: what they print goes to the engine's.
        engine.GetEngine().SetMessageLog(&log);
        command->Execute();
        engine.GetEngine().SetMessageLog(nullptr);
        return log.Joined();
    }

    std::string GlobalType(const char* name)
    {
        AngelScript::asIScriptEngine* e = engine.GetEngine().GetEngine();
        const int index = e->GetGlobalPropertyIndexByName(name);
        int typeId = 0;
        if (index < 0 || e->GetGlobalPropertyByIndex(index, nullptr, nullptr, &typeId) < 0)
            return "<none>";
        return e->GetTypeDeclaration(typeId, true);
    }

    CRecordingLog log;
    Runtime::CDynamicObjectsDictionary objects;
    CASAppScriptEngine engine;

private:
    const IASScriptObjectKinds* m_installed;
    const IASScriptObjectKinds* m_previous = nullptr;
};

// Over stand-in proxies: the script model alone.
class AppScriptEngineTest : public AppScriptTestBase
{
protected:
    AppScriptEngineTest() : AppScriptTestBase(&kinds) {}

    CFakeObjectKinds kinds;
    CValueObject gain{1}, freq{100}, q{2}, eqFreq{50}, eqQ{3}, deflt{7};
};

} // namespace Tessik::AppEngineAngelScript::Test
