// The script engine the skin preprocessor evaluates "script" variables with and loads the root element's
// "build_time_script_include" into. The scripting layer installs a factory; without one the preprocessor
// warns and goes on.
#pragma once

#include "core/MessageLog.h"

namespace Tessik::AppEngine {

class IPreprocessorScriptEngine
{
public:
    // Adds the file as a section of the module being built.
    virtual bool AddScriptFile(const char* path, Core::IMessageLog& log) = 0;
    virtual bool Build(Core::IMessageLog& log) = 0;
    // Runs the expression (of string type) in the built module; result gets a new[] text, or null on failure.
    virtual bool EvaluateToString(const char* expression, char*& result, Core::IMessageLog& log) = 0;
    virtual ~IPreprocessorScriptEngine() = default;
};

class IPreprocessorScriptEngineFactory
{
public:
    // A new engine owned by the caller, or null.
    virtual IPreprocessorScriptEngine* Create(Core::IMessageLog& log) = 0;
    virtual ~IPreprocessorScriptEngineFactory() = default;
};

// The process-wide factory (not owned), null until the scripting layer installs one. Returns the previous one.
IPreprocessorScriptEngineFactory* SetPreprocessorScriptEngineFactory(IPreprocessorScriptEngineFactory* factory);
IPreprocessorScriptEngineFactory* GetPreprocessorScriptEngineFactory();

} // namespace Tessik::AppEngine
