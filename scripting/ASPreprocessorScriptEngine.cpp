// The preprocessor's script engine ("build_time_script_include", VARIABLE "script").
#include "scripting/ASPreprocessorScriptEngine.h"

#include "scripting/ASEngine.h"
#include "skin/parser/PreprocessorScriptEngine.h"

#include <memory>

namespace Tessik::AngelScriptEngine {

namespace {

// Forwards each call to its own CASEngine and hands the log on as a pointer. Create has to succeed
// before the other methods are used, which the factory ensures by giving out only created engines.
class CASPreprocessorScriptEngine : public AppEngine::IPreprocessorScriptEngine
{
public:
    bool Create(Core::IMessageLog& log) { return m_engine.Create(&log, true, true); }

    bool AddScriptFile(const char* path, Core::IMessageLog& log) override
    {
        return m_engine.LoadScriptFile(path, &log);
    }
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
        // The unique_ptr deletes the engine when Create fails. On success release passes ownership
        // to the caller.
        auto engine = std::make_unique<CASPreprocessorScriptEngine>();
        if (!engine->Create(log))
            return nullptr;
        return engine.release();
    }
};

} // namespace

void InstallPreprocessorScriptEngine()
{
    // Never destroyed: a model thread still running while the host exits preprocesses until the end.
    static CASPreprocessorScriptEngineFactory* const factory = new CASPreprocessorScriptEngineFactory;
    // A factory that is already installed stays in place, and calling this function again changes
    // nothing, because the first call has filled the slot.
    if (AppEngine::GetPreprocessorScriptEngineFactory() == nullptr)
        AppEngine::SetPreprocessorScriptEngineFactory(factory);
}

} // namespace Tessik::AngelScriptEngine
