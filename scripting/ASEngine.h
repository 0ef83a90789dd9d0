// One AngelScript engine with its context, main module, builder and the core script API every script sees
// ("print", "rand", "system", "exec", "compile", "eval", "compileEval" and the type "bytecode").
#pragma once

#include "core/MessageLog.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace AngelScript {
class asIScriptEngine;
class asIScriptContext;
class asIScriptModule;
class asIScriptFunction;
class CScriptBuilder;
class CScriptAny;
struct asSMessageInfo;
} // namespace AngelScript

namespace Tessik::AngelScriptEngine {

class CASThreadRegistry;
class CASJITCompiler;
struct CMessageGate;
struct CCompileJob;

// One compiled script function.
class IASScript
{
public:
    // True when the execution finished normally.
    virtual bool Run(Core::IMessageLog* log) = 0;
    // True when it finished and the function returns exactly the requested type; the value is then copied.
    virtual bool RunWithResult(void* result, int resultTypeId, Core::IMessageLog* log) = 0;
    // As Run. When the run budget ends this run, the budget's report adds the note and spent is set; a run
    // nested in another one leaves both to the outermost.
    virtual bool RunWithinBudget(Core::IMessageLog* log, const char* abortNote, bool& spent) = 0;
    virtual ~IASScript() = default;
};

// Runs the command line through /bin/sh. With an output text, standard output and error are captured into it
// together, in the order written. The result is the command's exit status, or the errno of a failed start.
// A command still running at the deadline is killed with its process group; stopped then says so.
int RunSystemCommand(const char* command, std::string* output,
                     std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max(),
                     bool* stopped = nullptr);

class CASEngine
{
public:
    class CASScript;

    // Every run on the wrapper's context, nested runs and global initialisers included, ends by this time after
    // the outermost run began: a script never holds its thread (and the host waiting on it) for longer.
    static constexpr std::chrono::milliseconds kDefaultRunBudget{3000};
    // The budget of a skin's scripts on the user-interface thread: a host idles the editor every 40 to 67 ms,
    // so a runaway script costs a few idles once, and its action is disabled after it.
    static constexpr std::chrono::milliseconds kUserInterfaceRunBudget{200};
    // Bytes of script stack a context may use: unbounded recursion ends in a script exception.
    static constexpr unsigned kMaxStackSize = 4u << 20;
    // Script calls that may be open at once: deeper recursion raises "Stack overflow".
    static constexpr unsigned kMaxCallDepth = 4000;
    // The stack of the thread each compile runs on, whatever the calling thread's: room for every construct
    // of ScriptTextBounds.h at its bound at once, several times over.
    static constexpr std::size_t kCompileStackBytes = 16u << 20;

    CASEngine();
    CASEngine(const CASEngine&) = delete;
    CASEngine& operator=(const CASEngine&) = delete;
    virtual ~CASEngine();

    bool Create(Core::IMessageLog* log, bool gcEnabled, bool jitEnabled);
    void Destroy();
    void SetMessageLog(Core::IMessageLog* log) { m_log = log; }
    Core::IMessageLog* GetMessageLog() const { return m_log; }

    bool LoadScriptFile(const char* path, Core::IMessageLog* log);
    bool LoadScriptText(const char* sectionName, const char* text, Core::IMessageLog* log, int lineOffset);
    bool BuildModule(Core::IMessageLog* log);
    // A void function of the main module; owned by the caller. Errors name the section ("_LocalScript_" when
    // null or empty) and count the text's first line as line + 1.
    IASScript* CompileFunction(const char* text, Core::IMessageLog* log, const char* sectionName, int line);
    IASScript* CompileTypedFunction(const char* text, int returnTypeId, Core::IMessageLog* log);
    // result gets a new[] text that the caller deletes, or null.
    bool EvaluateToString(const char* text, char*& result, Core::IMessageLog* log);
    // "OpenGL", "Ts::Graphics" or "Ts::GUI": registered once per created engine.
    bool RequireAPI(const char* apiName);

    void SetRunBudget(std::chrono::milliseconds budget) { m_runBudget = budget; }
    std::chrono::milliseconds GetRunBudget() const { return m_runBudget; }

    // What engines made from now on start with: the product's budgets above, which only the test copies of the
    // plug-ins shorten, so that their hostile scripts end in a fraction of the time.
    struct CRunBudgets
    {
        std::chrono::milliseconds model;
        std::chrono::milliseconds userInterface;
    };
    static CRunBudgets GetRunBudgets();
    static void SetRunBudgets(const CRunBudgets& budgets);

    // The end of the budget of the script run on the calling thread (time_point::max() outside one): a native
    // function that may block waits no longer than this.
    static std::chrono::steady_clock::time_point CurrentRunDeadline();
    // Called by a native function that gave up at that deadline: the running script is aborted, and the
    // budget's report says what was stopped.
    static void AbortAtDeadline(const char* stopped);

    virtual void CollectGarbageStep();
    virtual void CollectGarbageFull();

    // Aborts every running script thread, wakes their queues and joins them (bounded). Also part of Destroy.
    void StopThreads();

    AngelScript::asIScriptEngine* GetEngine() const { return m_engine; }
    AngelScript::asIScriptContext* GetContext() const { return m_context; }
    AngelScript::asIScriptModule* EnsureModule();
    int GetAnyHandleTypeId() const { return m_anyHandleTypeId; }
    int GetStringTypeId() const { return m_stringTypeId; }
    // Present while the engine was created with JIT compilation on.
    CASJITCompiler* GetJITCompiler() const { return m_jit.get(); }

    // Registration hooks of the on-demand APIs, provided by the layers that draw and take input. Without
    // one, requiring the API sets its flag and registers nothing.
    using RegisterAPIFunction = void (*)(AngelScript::asIScriptEngine* engine);
    static void SetAPIRegistration(const char* apiName, RegisterAPIFunction function);

private:
    friend class CLogScope;
    friend class CRunBudget;
    friend class CASScript;
    friend struct CCoreAPIGeneric;

    // The core script API.
    void Print(const std::string& text);
    double Rand(double min, double max);
    int System(const std::string& command);
    int SystemWithOutput(const std::string& command, std::string& output);
    bool Exec(const std::string& text);
    bool ExecBytecode(const void* bytecode);
    void* Compile(const std::string& text);
    AngelScript::CScriptAny* Eval(const std::string& text);
    AngelScript::CScriptAny* EvalBytecode(const void* bytecode);
    void* CompileEval(const std::string& text);

    bool RegisterCoreAPI();
    AngelScript::asIScriptFunction* CompileLocalScript(const char* text, int returnTypeId, const char* sectionName,
                                                       int line);
    int ExecuteLocalScript(const char* text, void* result, int resultTypeId);
    bool RunFunction(AngelScript::asIScriptFunction* function, void* result, int resultTypeId, bool typed);
    std::uint32_t NextRandom();

    static void OnMessage(const AngelScript::asSMessageInfo* message, void* self);
    static void OnException(AngelScript::asIScriptContext* context, void* self);
    static void OnLine(AngelScript::asIScriptContext* context, void* self);
    void AbortRun(AngelScript::asIScriptContext* context, const char* stopped);
    void ResumeOuterRun();
    bool InitialiseGlobals();
    // Runs work (a compile) on a thread of its own with kCompileStackBytes of stack, and waits for it until
    // the deadline: a run's own when one is under way, else the larger of this engine's budget and the model
    // budget. A compile still running then is abandoned with the engine (see Abandon) and fails.
    int CompileOnOwnThread(std::function<int()> work, const char* section);
    // Gives the engine, its context, builder and compiler to the abandoned compile, which releases them when it
    // ends; this wrapper no longer reaches them, and its log no longer hears of them.
    void Abandon(const std::shared_ptr<CCompileJob>& job);
    // Once no run of the wrapper is under way any more, the abandoned compile's thread may release the engine.
    void FinishAbandon();
    bool EndAbandonedRun(bool nested);
    int AddFileSection(const std::string& path);
    // The builder's include callback: "#include" is resolved against the folder of the section that includes.
    static int OnInclude(const char* include, const char* from, AngelScript::CScriptBuilder* builder, void* self);
    bool AdmitModuleText(std::size_t bytes, const char* section);

    AngelScript::asIScriptEngine* m_engine = nullptr;
    AngelScript::asIScriptContext* m_context = nullptr;
    AngelScript::asIScriptModule* m_module = nullptr;
    std::unique_ptr<CASJITCompiler> m_jit;
    std::unique_ptr<AngelScript::CScriptBuilder> m_builder;
    // What the library's message callback reaches; cut when a compile is abandoned.
    std::shared_ptr<CMessageGate> m_gate;
    // The compile abandoned within a run that has not unwound yet.
    std::shared_ptr<CCompileJob> m_abandoned;
    // Counts abandoned engines: a script compiled before gives its function back only to its own engine.
    unsigned m_generation = 0;
    std::size_t m_moduleBytes = 0;
    int m_includeDepth = 0;
    Core::IMessageLog* m_log = nullptr;
    bool m_openGLRegistered = false;
    bool m_graphicsRegistered = false;
    bool m_guiRegistered = false;
    int m_anyHandleTypeId = 0;
    int m_stringTypeId = 0;
    std::uint32_t m_mt[624];
    int m_mtIndex = 624;
    std::shared_ptr<CASThreadRegistry> m_threads;
    std::chrono::milliseconds m_runBudget = kDefaultRunBudget;
    std::chrono::steady_clock::time_point m_deadline;
    int m_runDepth = 0;
    unsigned m_linesSinceCheck = 0;
    bool m_budgetReported = false;
    // What the budget's report adds about the outermost run; null for none.
    const char* m_abortNote = nullptr;
};

} // namespace Tessik::AngelScriptEngine
