// The preprocessor's script engine ("build_time_script_include", VARIABLE "script"), installed as the
// process-wide preprocessor factory when the scripting layer is linked in.
#include "scripting/ASEngine.h"
#include "skin/parser/PreprocessorScriptEngine.h"

namespace Tessik::AngelScriptEngine {

namespace {

class CASPreprocessorScriptEngine : public AppEngine::IPreprocessorScriptEngine
{
public:
    bool Create(Core::IMessageLog& log) { return m_engine.Create(&log, true, true); }

    bool AddScriptFile(const char* path, Core::IMessageLog& log) override { return m_engine.LoadScriptFile(path, &log); }
    bool Build(Core::IMessageLog& log) override { return m_engine.BuildModule(&log); }
    bool EvaluateToString(const char* expression, char*& result, Core::IMessageLog& log) override
    {
        return m_engine.EvaluateToString(expression, result, &log);
    }

private:
    CASEngine m_engine;
};

class CASPreprocessorScriptEngineFactory : public AppEngine::IPreprocessorScriptEngineFactory
{
public:
    AppEngine::IPreprocessorScriptEngine* Create(Core::IMessageLog& log) override
    {
        auto* engine = new CASPreprocessorScriptEngine();
        if (!engine->Create(log))
        {
            delete engine;
            return nullptr;
        }
        return engine;
    }
};

CASPreprocessorScriptEngineFactory g_factory;

// Installed only when no other factory (a test's) is in place.
const bool g_installed = [] {
    if (AppEngine::GetPreprocessorScriptEngineFactory() == nullptr)
        AppEngine::SetPreprocessorScriptEngineFactory(&g_factory);
    return true;
}();

} // namespace

} // namespace Tessik::AngelScriptEngine
