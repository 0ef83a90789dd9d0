// The script engine of one loaded skin as the skin loader and the skin model see it: script sections,
// script commands, declared script classes and the objects dictionary bound to scripts. The engine itself
// lives with the scripting code; a skin model only creates one through a factory, keeps it and disconnects it.
#pragma once

#include "core/Command.h"
#include "core/DynamicObjectsDictionary.h"
#include "core/MessageLog.h"
#include "datamodel/Connect.h"

namespace Tessik::AppEngine {

class IScriptLoader
{
public:
    virtual bool LoadScriptFile(const char* path, Core::IMessageLog* log) = 0;
    // Errors are reported at lineOffset plus the line within the text.
    virtual bool LoadScriptText(const char* sectionName, const char* text, Core::IMessageLog* log, int lineOffset) = 0;
    // Each API ("OpenGL", "Ts::Graphics", "Ts::GUI") is loaded once.
    virtual bool RequireAPI(const char* apiName) = 0;
    // A new command owned by the caller; it runs the text once the scripts are compiled. A non-empty owner
    // identifier stands for the word "this" in the text.
    virtual Core::ICommand* CreateScriptCommand(const char* text, const char* ownerId, const char* sectionName,
                                                int line) = 0;
    virtual bool CompileScripts(Core::IMessageLog* log) = 0;
    virtual ~IScriptLoader() = default;
};

class IAppScriptEngine : public virtual IScriptLoader, public virtual Core::IDisconnect
{
public:
    // False when the path has a class already; the first declaration stays.
    virtual bool DeclareObjectClass(const char* objectPath, const char* className) = 0;
    // Declares the objects to the engine before the scripts are built.
    virtual bool PreCompileScriptModel(Runtime::IConstDynamicObjectsDictionary& objects, Core::IMessageLog* log) = 0;
    // Binds the objects to the scripts.
    virtual bool BuildScriptModel(Runtime::IConstDynamicObjectsDictionary& objects, Core::IMessageLog* log) = 0;
    // The calling thread becomes the one whose scripts reach the skin's objects: a skin may be loaded before
    // its window exists, on another thread than the one that shows it and runs its scripts.
    virtual void AdoptCallingThread() {}
};

// Two switches handed unchanged from the skin to the engine, and where its scripts run.
struct ScriptEngineSettings
{
    bool jitEnabled = true;
    bool garbageCollectionEnabled = true;
    // The scripts run on the user-interface thread, inside the host's editor calls: the engine gives each run
    // a budget the host's idle can afford, not that of a model file's scripts.
    bool userInterfaceThread = false;
    // Where what goes wrong in a script after the skin has loaded (an exception, an abort) is reported; it
    // lives as long as the engine. Null: such reports are dropped.
    Core::IMessageLog* runLog = nullptr;
};

class IAppScriptEngineFactory
{
public:
    // A new engine owned by the caller, or null. Null settings mean both switches on.
    virtual IAppScriptEngine* Create(const ScriptEngineSettings* settings) = 0;
    virtual ~IAppScriptEngineFactory() = default;
};

} // namespace Tessik::AppEngine
