#include "scripting/ASEngine.h"

#include "core/LoadScope.h"

#include "platform/kernel/FileSystem.h"
#include "platform/kernel/Thread.h"
#include "scripting/ASJITCompiler.h"
#include "scripting/ASProxies.h"
#include "scripting/ASThread.h"
#include "scripting/ScriptFile.h"
#include "scripting/ScriptStopWatch.h"
#include "scripting/ScriptTextBounds.h"
#include "scripting/ScriptUtf8.h"
#include "scripting/ScriptXml.h"

#include <angelscript.h>
#include <angelscript/datetime.h>
#include <angelscript/scriptany.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptbuilder.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scripthandle.h>
#include <angelscript/scripthelper.h>
#include <angelscript/scriptmath.h>
#include <angelscript/scriptstdstring.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

// Debian's header of this add-on includes the array add-on by a path the package does not have.
namespace AngelScript {
void RegisterScriptFileSystem(asIScriptEngine* engine);
}

namespace Tessik::AngelScriptEngine {

using namespace AngelScript;

namespace {

constexpr char kLocalScript[] = "_LocalScript_";

// Never destroyed, as the two below: a model thread still running while the host exits makes engines until the
// end.
std::mutex& RegistrationMutex()
{
    static std::mutex& mutex = *new std::mutex;
    return mutex;
}

std::map<std::string, CASEngine::RegisterAPIFunction>& APIRegistrations()
{
    static auto& functions = *new std::map<std::string, CASEngine::RegisterAPIFunction>;
    return functions;
}

// Compiles whose thread is still running; an abandoned one may run past the end of the process.
std::atomic<int> g_compilesRunning{0};

// Once per process; the library's own clean-up runs when the process ends, unless an abandoned compile still
// uses it.
void PrepareMultithreadOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        asPrepareMultithread();
        std::atexit([] {
            if (g_compilesRunning.load() == 0)
                asUnprepareMultithread();
        });
    });
}

void TranslateException(asIScriptContext* context, void*)
{
    try {
        throw;
    } catch (const std::exception& e) {
        context->SetException(e.what());
    } catch (...) {
        context->SetException("Caught an exception from the application");
    }
}

// A compiled script behind the script type "bytecode": counted, owning its script.
struct CBytecode
{
    explicit CBytecode(IASScript* compiled) : script(compiled) {}
    void AddRef() { ++refs; }
    void Release()
    {
        if (--refs == 0)
            delete this;
    }
    int refs = 1;
    std::unique_ptr<IASScript> script;
};

// Text past the bounds of ScriptTextBounds.h is refused with an error, before the library sees it. first
// row is the row the section's or script's first line is reported as.
bool AdmitScriptText(std::string_view text, const char* section, int firstRow, Core::IMessageLog* log)
{
    int row = 0;
    int column = 0;
    const std::string why = CheckScriptText(text, row, column);
    if (why.empty())
        return true;
    if (log != nullptr) {
        const std::string where = std::to_string(row + firstRow - 1) + ":" + std::to_string(column);
        log->LogMessage(Core::IMessageLog::Error,
                        ("Error: script refused: " + why + " in " + section + "(" + where + ")").c_str(), 0);
    }
    return false;
}

} // namespace

// What the library's message callback reaches: the wrapper, until a compile running on is abandoned.
struct CMessageGate
{
    std::mutex mutex;
    CASEngine* owner = nullptr;
};

// A compile on its own thread. Once abandoned, the thread releases what it was given when the compile ends.
struct CCompileJob
{
    std::mutex mutex;
    std::condition_variable changed;
    std::function<int()> work;
    int result = asERROR;
    bool done = false;
    std::function<void()> release;
    // Set once the wrapper's runs that were under way have unwound: until then its thread may still use the
    // context.
    bool unwound = false;
};

namespace {

unsigned RunCompileJob(void* data)
{
    std::shared_ptr<CCompileJob> job;
    {
        const std::unique_ptr<std::shared_ptr<CCompileJob>> given(static_cast<std::shared_ptr<CCompileJob>*>(data));
        job = std::move(*given);
    }
    const int result = job->work();
    struct CRunning
    {
        ~CRunning() { --g_compilesRunning; }
    } running;
    std::function<void()> release;
    {
        std::lock_guard<std::mutex> lock(job->mutex);
        job->result = result;
        job->done = true;
        release = std::move(job->release);
    }
    job->changed.notify_all();
    if (release) {
        {
            std::unique_lock<std::mutex> lock(job->mutex);
            job->changed.wait(lock, [&] { return job->unwound; });
        }
        release();
    }
    asThreadCleanup();
    return 0;
}

} // namespace

// Makes a call's log current and restores the previous one on every way out.
class CLogScope
{
public:
    CLogScope(CASEngine& engine, Core::IMessageLog* log)
        : m_engine(engine), m_previous(engine.m_log), m_set(log != nullptr)
    {
        if (m_set)
            m_engine.m_log = log;
    }
    CLogScope(const CLogScope&) = delete;
    CLogScope& operator=(const CLogScope&) = delete;
    ~CLogScope()
    {
        if (m_set)
            m_engine.m_log = m_previous;
    }

private:
    CASEngine& m_engine;
    Core::IMessageLog* m_previous;
    bool m_set;
};

namespace {

// The engine whose budgeted run is the innermost on this thread; its deadline bounds the native calls.
thread_local CASEngine* t_budgetedEngine = nullptr;

} // namespace

// Arms the deadline for the outermost run; nested runs share it.
class CRunBudget
{
public:
    explicit CRunBudget(CASEngine& engine) : m_engine(engine)
    {
        if (m_engine.m_runDepth++ == 0) {
            m_engine.m_deadline = std::chrono::steady_clock::now() + m_engine.m_runBudget;
            m_engine.m_linesSinceCheck = 0;
            m_engine.m_budgetReported = false;
            m_previous = std::exchange(t_budgetedEngine, &m_engine);
            m_armed = true;
        }
    }
    CRunBudget(const CRunBudget&) = delete;
    CRunBudget& operator=(const CRunBudget&) = delete;
    ~CRunBudget()
    {
        if (--m_engine.m_runDepth == 0 && m_engine.m_abandoned != nullptr)
            m_engine.FinishAbandon();
        if (m_armed)
            t_budgetedEngine = m_previous;
    }

private:
    CASEngine& m_engine;
    CASEngine* m_previous = nullptr;
    bool m_armed = false;
};

class CASEngine::CASScript : public IASScript
{
public:
    CASScript(CASEngine& owner, asIScriptFunction* function)
        : m_function(function), m_owner(owner), m_generation(owner.m_generation)
    {
    }
    CASScript(const CASScript&) = delete;
    CASScript& operator=(const CASScript&) = delete;
    // The engine of an abandoned compile is its thread's until that ends: its functions are left to it.
    ~CASScript() override
    {
        if (m_owner.m_generation == m_generation)
            m_function->Release();
    }

    bool Run(Core::IMessageLog* log) override
    {
        CLogScope scope(m_owner, log);
        return m_owner.RunFunction(m_function, nullptr, 0, false);
    }
    bool RunWithResult(void* result, int resultTypeId, Core::IMessageLog* log) override
    {
        CLogScope scope(m_owner, log);
        return m_owner.RunFunction(m_function, result, resultTypeId, true);
    }
    bool RunWithinBudget(Core::IMessageLog* log, const char* abortNote, bool& spent) override
    {
        spent = false;
        if (m_owner.m_runDepth > 0)
            return Run(log);
        m_owner.m_abortNote = abortNote;
        const bool finished = Run(log);
        m_owner.m_abortNote = nullptr;
        spent = m_owner.m_budgetReported;
        return finished;
    }

private:
    asIScriptFunction* m_function;
    CASEngine& m_owner;
    unsigned m_generation;
};

namespace {
std::atomic<std::int64_t> g_modelRunBudgetMs{CASEngine::kDefaultRunBudget.count()};
std::atomic<std::int64_t> g_userInterfaceRunBudgetMs{CASEngine::kUserInterfaceRunBudget.count()};
} // namespace

CASEngine::CRunBudgets CASEngine::GetRunBudgets()
{
    return {std::chrono::milliseconds(g_modelRunBudgetMs.load()),
            std::chrono::milliseconds(g_userInterfaceRunBudgetMs.load())};
}

void CASEngine::SetRunBudgets(const CRunBudgets& budgets)
{
    g_modelRunBudgetMs = budgets.model.count();
    g_userInterfaceRunBudgetMs = budgets.userInterface.count();
}

CASEngine::CASEngine() : m_runBudget(GetRunBudgets().model)
{
    m_mt[0] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr)) % 4294967295u);
    for (int i = 1; i < 624; ++i)
        m_mt[i] = 1812433253u * (m_mt[i - 1] ^ (m_mt[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
}

CASEngine::~CASEngine()
{
    Destroy();
}

void CASEngine::SetAPIRegistration(const char* apiName, RegisterAPIFunction function)
{
    std::lock_guard<std::mutex> lock(RegistrationMutex());
    APIRegistrations()[apiName] = function;
}

bool CASEngine::Create(Core::IMessageLog* log, bool gcEnabled, bool jitEnabled)
{
    Destroy();
    CLogScope scope(*this, log);
    PrepareMultithreadOnce();
    m_engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    if (m_engine == nullptr)
        return false;
    m_gate = std::make_shared<CMessageGate>();
    m_gate->owner = this;
    if (m_engine->SetMessageCallback(asFUNCTION(OnMessage), m_gate.get(), asCALL_CDECL) < 0)
        return false;
    // A C++ exception leaving an application function becomes a script exception with its own text.
    m_engine->SetTranslateAppExceptionCallback(asFUNCTION(TranslateException), nullptr, asCALL_CDECL);
    m_engine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, gcEnabled ? 1 : 0);
    m_engine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, 1);
    m_engine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, 1);
    m_engine->SetEngineProperty(asEP_OPTIMIZE_BYTECODE, 1);
    m_engine->SetEngineProperty(asEP_USE_CHARACTER_LITERALS, 1);
    m_engine->SetEngineProperty(asEP_MAX_STACK_SIZE, kMaxStackSize);
    // The library grows its call-state array by a few entries at a time, copying it each time, and checks the
    // byte limit above only against its value stack: without a bound on the calls, unbounded recursion slows
    // down quadratically and never overflows.
    m_engine->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, kMaxCallDepth);
    // Global initialisers run in BuildModule on the wrapper's context, under its budget.
    m_engine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, 0);
    const bool accessorModeSet = m_engine->SetEngineProperty(asEP_PROPERTY_ACCESSOR_MODE, 2) >= 0;
    if (jitEnabled) {
        m_engine->SetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS, 1);
#if ANGELSCRIPT_VERSION >= 23800
        // Libraries with a second JIT interface ask which one the compiler implements.
        m_engine->SetEngineProperty(asEP_JIT_INTERFACE_VERSION, 1);
#endif
        m_jit = std::make_unique<CASJITCompiler>(1u);
        m_engine->SetJITCompiler(m_jit.get());
    }
    if (!accessorModeSet)
        return false;

    m_threads = std::make_shared<CASThreadRegistry>();
    m_engine->SetUserData(&m_threads, kThreadRegistryUserData);

    RegisterStdString(m_engine);
    RegisterScriptArray(m_engine, true);
    RegisterStdStringUtils(m_engine);
    RegisterScriptMath(m_engine);
    RegisterScriptDateTime(m_engine);
    RegisterGuardedScriptFile(m_engine);
    RegisterScriptFileSystem(m_engine);
    RegisterScriptHandle(m_engine);
    RegisterScriptAny(m_engine);
    RegisterScriptDictionary(m_engine);
    RegisterExceptionRoutines(m_engine);
    RegisterXmlScriptAPI(m_engine);
    RegisterUtf8ScriptAPI(m_engine);
    RegisterStopWatchScriptAPI(m_engine);
    RegisterThreadScriptAPI(m_engine);

    m_anyHandleTypeId = m_engine->GetTypeIdByDecl("any@");
    m_stringTypeId = m_engine->GetTypeIdByDecl("string");

    if (!RegisterCoreAPI())
        return false;
    m_context = m_engine->CreateContext();
    if (m_context == nullptr)
        return false;
    m_context->SetExceptionCallback(asFUNCTION(OnException), this, asCALL_CDECL);
    m_context->SetLineCallback(asFUNCTION(OnLine), this, asCALL_CDECL);
    m_builder = std::make_unique<CScriptBuilder>();
    return true;
}

void CASEngine::Destroy()
{
    // Threads run on contexts of this engine: they end before it goes.
    StopThreads();
    // The context of a compile abandoned within a run is the compile's to release.
    if (m_abandoned != nullptr)
        FinishAbandon();
    if (m_context != nullptr) {
        m_context->Release();
        m_context = nullptr;
    }
    if (m_engine != nullptr) {
        m_engine->ShutDownAndRelease();
        m_engine = nullptr;
    }
    m_builder.reset();
    // Released after the engine, whose functions give their machine code back to it as they go.
    m_jit.reset();
    m_module = nullptr;
    m_openGLRegistered = m_graphicsRegistered = m_guiRegistered = false;
    m_threads.reset();
    m_gate.reset();
    m_moduleBytes = 0;
    m_includeDepth = 0;
    asThreadCleanup();
}

void CASEngine::StopThreads()
{
    if (m_threads)
        m_threads->StopAll();
}

// The core API's adapters for the generic calling convention: the wrapper is the auxiliary object.
struct CCoreAPIGeneric
{
    static CASEngine& Self(asIScriptGeneric* g) { return *static_cast<CASEngine*>(g->GetAuxiliary()); }
    static const std::string& Text(asIScriptGeneric* g, asUINT arg)
    {
        return *static_cast<const std::string*>(g->GetArgAddress(arg));
    }
    static void Print(asIScriptGeneric* g) { Self(g).Print(Text(g, 0)); }
    static void Rand(asIScriptGeneric* g) { g->SetReturnDouble(Self(g).Rand(g->GetArgDouble(0), g->GetArgDouble(1))); }
    static void System(asIScriptGeneric* g) { g->SetReturnDWord(static_cast<asDWORD>(Self(g).System(Text(g, 0)))); }
    static void SystemWithOutput(asIScriptGeneric* g)
    {
        auto* output = static_cast<std::string*>(g->GetArgAddress(1));
        g->SetReturnDWord(static_cast<asDWORD>(Self(g).SystemWithOutput(Text(g, 0), *output)));
    }
    static void AddRef(asIScriptGeneric* g) { static_cast<CBytecode*>(g->GetObject())->AddRef(); }
    static void Release(asIScriptGeneric* g) { static_cast<CBytecode*>(g->GetObject())->Release(); }
    static void Exec(asIScriptGeneric* g) { g->SetReturnByte(Self(g).Exec(Text(g, 0)) ? 1 : 0); }
    static void ExecBytecode(asIScriptGeneric* g)
    {
        g->SetReturnByte(Self(g).ExecBytecode(g->GetArgAddress(0)) ? 1 : 0);
    }
    // Handles are handed over with the reference the call made, as a native function returning a handle does.
    static void Compile(asIScriptGeneric* g) { g->SetReturnAddress(Self(g).Compile(Text(g, 0))); }
    static void Eval(asIScriptGeneric* g) { g->SetReturnAddress(Self(g).Eval(Text(g, 0))); }
    static void EvalBytecode(asIScriptGeneric* g) { g->SetReturnAddress(Self(g).EvalBytecode(g->GetArgAddress(0))); }
    static void CompileEval(asIScriptGeneric* g) { g->SetReturnAddress(Self(g).CompileEval(Text(g, 0))); }
};

bool CASEngine::RegisterCoreAPI()
{
    asIScriptEngine* e = m_engine;
    const bool generic = AppEngineAngelScript::UseGenericConvention();
    auto global = [&](const char* declaration, const asSFuncPtr& native, const asSFuncPtr& adapter) {
        return generic ? e->RegisterGlobalFunction(declaration, adapter, asCALL_GENERIC, this)
                       : e->RegisterGlobalFunction(declaration, native, asCALL_THISCALL_ASGLOBAL, this);
    };
    auto behaviour = [&](asEBehaviours kind, const asSFuncPtr& native, const asSFuncPtr& adapter) {
        return generic ? e->RegisterObjectBehaviour("bytecode", kind, "void f()", adapter, asCALL_GENERIC)
                       : e->RegisterObjectBehaviour("bytecode", kind, "void f()", native, asCALL_THISCALL);
    };
    using G = CCoreAPIGeneric;
    global("void print(const string &in)", asMETHOD(CASEngine, Print), asFUNCTION(G::Print));
    global("double rand(double min=0,double max=1)", asMETHOD(CASEngine, Rand), asFUNCTION(G::Rand));
    global("int system(const string &in)", asMETHOD(CASEngine, System), asFUNCTION(G::System));
    global("int system(const string &in,string& out)", asMETHOD(CASEngine, SystemWithOutput),
           asFUNCTION(G::SystemWithOutput));
    e->RegisterObjectType("bytecode", 0, asOBJ_REF);
    behaviour(asBEHAVE_ADDREF, asMETHOD(CBytecode, AddRef), asFUNCTION(G::AddRef));
    behaviour(asBEHAVE_RELEASE, asMETHOD(CBytecode, Release), asFUNCTION(G::Release));
    global("bool exec(const string &in)", asMETHOD(CASEngine, Exec), asFUNCTION(G::Exec));
    global("bool exec(const bytecode &in)", asMETHOD(CASEngine, ExecBytecode), asFUNCTION(G::ExecBytecode));
    global("bytecode@ compile(const string &in)", asMETHOD(CASEngine, Compile), asFUNCTION(G::Compile));
    global("any@ eval(const string &in)", asMETHOD(CASEngine, Eval), asFUNCTION(G::Eval));
    global("any@ eval(const bytecode &in)", asMETHOD(CASEngine, EvalBytecode), asFUNCTION(G::EvalBytecode));
    return global("bytecode@ compileEval(const string &in)", asMETHOD(CASEngine, CompileEval),
                  asFUNCTION(G::CompileEval)) >= 0;
}

asIScriptModule* CASEngine::EnsureModule()
{
    if (m_engine == nullptr || m_builder == nullptr)
        return nullptr;
    if (m_module == nullptr && m_builder->StartNewModule(m_engine, "") >= 0) {
        m_module = m_builder->GetModule();
        m_builder->SetIncludeCallback(&OnInclude, this);
        m_moduleBytes = 0;
    }
    return m_module;
}

bool CASEngine::LoadScriptFile(const char* path, Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    if (path == nullptr || EnsureModule() == nullptr)
        return false;
    return AddFileSection(path) >= 0;
}

// A module's sections together stay within their bound, so that includes cannot add up past it.
bool CASEngine::AdmitModuleText(std::size_t bytes, const char* section)
{
    if (bytes <= CScriptTextBounds::kMaxModuleBytes - std::min(m_moduleBytes, CScriptTextBounds::kMaxModuleBytes)) {
        m_moduleBytes += bytes;
        return true;
    }
    if (m_log != nullptr)
        m_log->LogMessage(Core::IMessageLog::Error,
                          ("Error: script refused: the module's sections together are longer than " +
                           std::to_string(CScriptTextBounds::kMaxModuleBytes) + " bytes in " + section)
                              .c_str(),
                          0);
    return false;
}

// A script file as a section named by its absolute path; only regular files are read, so that a FIFO or a
// device never blocks the loading thread.
int CASEngine::AddFileSection(const std::string& path)
{
    std::string text;
    std::string error;
    if (!Platform::ReadRegularFile(path.c_str(), text, error)) {
        if (m_log != nullptr)
            m_log->LogMessage(Core::IMessageLog::Error,
                              ("Error: cannot read script file " + path + ": " + error).c_str(), 0);
        return -1;
    }
    std::error_code failed;
    std::filesystem::path absolute = std::filesystem::absolute(path, failed);
    const std::string section = failed ? path : absolute.lexically_normal().string();
    if (!AdmitScriptText(text, section.c_str(), 1, m_log) || !AdmitModuleText(text.size(), section.c_str()))
        return -1;
    // The builder reads an include within the section that includes it.
    if (m_includeDepth >= CScriptTextBounds::kMaxIncludeDepth) {
        if (m_log != nullptr)
            m_log->LogMessage(Core::IMessageLog::Error,
                              ("Error: script refused: includes nested deeper than " +
                               std::to_string(CScriptTextBounds::kMaxIncludeDepth) + " files in " + section)
                                  .c_str(),
                              0);
        return -1;
    }
    ++m_includeDepth;
    const int r = m_builder->AddSectionFromMemory(section.c_str(), text.c_str(), static_cast<unsigned>(text.size()), 0);
    --m_includeDepth;
    return r;
}

int CASEngine::OnInclude(const char* include, const char* from, CScriptBuilder* builder, void* self)
{
    if (include == nullptr || builder == nullptr)
        return -1;
    std::filesystem::path path(include);
    if (path.is_relative() && from != nullptr)
        path = std::filesystem::path(from).parent_path() / path;
    return static_cast<CASEngine*>(self)->AddFileSection(path.string());
}

bool CASEngine::LoadScriptText(const char* sectionName, const char* text, Core::IMessageLog* log, int lineOffset)
{
    CLogScope scope(*this, log);
    if (text == nullptr || EnsureModule() == nullptr)
        return false;
    const char* section = sectionName != nullptr ? sectionName : "";
    if (!AdmitScriptText(text, section, lineOffset + 1, m_log) || !AdmitModuleText(std::strlen(text), section))
        return false;
    ++m_includeDepth;
    const int r = m_builder->AddSectionFromMemory(section, text, 0, lineOffset);
    --m_includeDepth;
    return r >= 0;
}

bool CASEngine::BuildModule(Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    if (EnsureModule() == nullptr)
        return false;
    // The compile waits for its own budget, the global initialisers then run within theirs.
    CScriptBuilder* builder = m_builder.get();
    const std::string first = builder->GetSectionCount() > 0 ? builder->GetSectionName(0) : std::string();
    return CompileOnOwnThread([builder] { return builder->BuildModule(); }, first.c_str()) >= 0 && InitialiseGlobals();
}

bool CASEngine::InitialiseGlobals()
{
    if (m_context == nullptr)
        return false;
    CRunBudget budget(*this);
    const bool nested = asGetActiveContext() == m_context;
    if (nested && m_context->PushState() < 0)
        return false;
    const int r = m_module->ResetGlobalVars(m_context);
    if (EndAbandonedRun(nested))
        return false;
    if (nested)
        ResumeOuterRun();
    else
        m_context->Unprepare();
    return r >= 0;
}

asIScriptFunction* CASEngine::CompileLocalScript(const char* text, int returnTypeId, const char* sectionName, int line)
{
    asIScriptModule* module = EnsureModule();
    if (module == nullptr || text == nullptr)
        return nullptr;
    const char* section = sectionName != nullptr && *sectionName != 0 ? sectionName : kLocalScript;
    if (!AdmitScriptText(text, section, line + 1, m_log))
        return nullptr;
    const unsigned generation = m_generation;
    asITypeInfo* type = (returnTypeId & asTYPEID_MASK_OBJECT) != 0 ? m_engine->GetTypeInfoById(returnTypeId) : nullptr;
    if (type != nullptr)
        type->AddRef();
    std::string source = returnTypeId == 0 ? "void" : m_engine->GetTypeDeclaration(returnTypeId, true);
    source += " _LocalScript_() {\n";
    source += text;
    source += "\n;}";
    // The compile's thread writes its function here, and may outlive this call.
    auto compiled = std::make_shared<asIScriptFunction*>(nullptr);
    const std::string sectionText = section;
    const int r = CompileOnOwnThread(
        [module, sectionText, source, line, compiled] {
            return module->CompileFunction(sectionText.c_str(), source.c_str(), line - 1, 0, compiled.get());
        },
        section);
    if (m_generation != generation)
        return nullptr;
    asIScriptFunction* function = *compiled;
    if (type != nullptr)
        type->Release();
    if (r < 0) {
        if (function != nullptr)
            function->Release();
        return nullptr;
    }
    return function;
}

namespace {

// Copies a finished context's return value as a caller of a typed run expects it.
void CopyReturnValue(asIScriptEngine* engine, asIScriptContext* context, void* result, int typeId)
{
    if ((typeId & asTYPEID_OBJHANDLE) != 0) {
        void* object = context->GetReturnObject();
        *static_cast<void**>(result) = object;
        if (object != nullptr)
            engine->AddRefScriptObject(object, engine->GetTypeInfoById(typeId));
    } else if ((typeId & asTYPEID_MASK_OBJECT) != 0) {
        engine->AssignScriptObject(result, context->GetReturnObject(), engine->GetTypeInfoById(typeId));
    } else {
        std::memcpy(result, context->GetAddressOfReturnValue(), engine->GetSizeOfPrimitiveType(typeId));
    }
}

} // namespace

int CASEngine::CompileOnOwnThread(std::function<int()> work, const char* section)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point deadline = m_runDepth > 0 ? m_deadline : start + std::max(m_runBudget, GetRunBudgets().model);
    // The compiles of one skin load share the model budget: a skin of many slow scripts holds its load no longer
    // than one slow script would.
    Clock::duration* loadSpent = Core::CLoadScope::SharedSpent();
    if (loadSpent != nullptr) {
        const Clock::duration left = GetRunBudgets().model - *loadSpent;
        if (left <= Clock::duration::zero()) {
            if (m_log != nullptr)
                m_log->LogMessage(Core::IMessageLog::Error,
                                  ("Error: script refused: the load's scripts took longer than " +
                                   std::to_string(GetRunBudgets().model.count()) + " ms to compile before " + section)
                                      .c_str(),
                                  0);
            return asERROR;
        }
        deadline = std::min(deadline, start + left);
    }
    // What this compile took counts against the load, however it ends.
    struct CSpentCount
    {
        Clock::duration* spent;
        Clock::time_point start;
        ~CSpentCount()
        {
            if (spent != nullptr)
                *spent += Clock::now() - start;
        }
    } const count{loadSpent, start};
    auto job = std::make_shared<CCompileJob>();
    job->work = std::move(work);
    auto* given = new std::shared_ptr<CCompileJob>(job);
    ++g_compilesRunning;
    const Platform::ThreadHandle thread =
        Platform::CreateThread(&RunCompileJob, given, Platform::kPriorityNormal, false, nullptr, kCompileStackBytes);
    if (thread == nullptr) {
        --g_compilesRunning;
        delete given;
        if (m_log != nullptr)
            m_log->LogMessage(Core::IMessageLog::Error, "Error: no thread to compile the script on", 0);
        return asERROR;
    }
    std::unique_lock<std::mutex> lock(job->mutex);
    if (job->changed.wait_until(lock, deadline, [&] { return job->done; }))
        return job->result;
    const long long waited = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - start).count();
    Abandon(job);
    lock.unlock();
    if (m_runDepth == 0)
        FinishAbandon();
    if (m_log != nullptr)
        m_log->LogMessage(Core::IMessageLog::Error,
                          ("Error: script refused: its compile took longer than " + std::to_string(waited) + " ms in " +
                           section + "; the script engine is not used again")
                              .c_str(),
                          0);
    // A run that asked for the compile ends with it: its engine is gone.
    if (asIScriptContext* active = asGetActiveContext())
        active->Abort();
    return asERROR;
}

// Called with the job's lock held, so that the compile's thread sees what it is given once it ends.
void CASEngine::Abandon(const std::shared_ptr<CCompileJob>& job)
{
    {
        std::lock_guard<std::mutex> lock(m_gate->mutex);
        m_gate->owner = nullptr;
    }
    // Script threads run on contexts of the engine: they end before it can go.
    StopThreads();
    ++m_generation;
    asIScriptEngine* engine = std::exchange(m_engine, nullptr);
    engine->SetUserData(nullptr, kThreadRegistryUserData);
    asIScriptContext* context = m_context;
    m_abandoned = job;
    std::shared_ptr<CScriptBuilder> builder(std::move(m_builder));
    std::shared_ptr<CASJITCompiler> jit(std::move(m_jit));
    std::shared_ptr<CASThreadRegistry> threads = std::move(m_threads);
    std::shared_ptr<CMessageGate> gate = std::move(m_gate);
    m_module = nullptr;
    job->release = [engine, context, builder, jit, threads, gate]() mutable {
        // The context of a run the compile ended is cleaned here, after the compile, not on the caller's
        // thread while the compile still writes the engine.
        if (context != nullptr)
            context->Release();
        engine->ShutDownAndRelease();
        builder.reset();
        jit.reset();
        threads.reset();
        gate.reset();
    };
}

void CASEngine::FinishAbandon()
{
    const std::shared_ptr<CCompileJob> job = std::move(m_abandoned);
    // Released on the compile's thread, after this wrapper may be gone: nothing of it is called back.
    if (m_context != nullptr) {
        m_context->ClearLineCallback();
        m_context->ClearExceptionCallback();
    }
    m_context = nullptr;
    {
        std::lock_guard<std::mutex> lock(job->mutex);
        job->unwound = true;
    }
    job->changed.notify_all();
}

// After a compile was abandoned within a run: the run ends, and its context is left as it is for the compile's
// thread to release, except for a nested run's state, which the run outside it needs back.
bool CASEngine::EndAbandonedRun(bool nested)
{
    if (m_abandoned == nullptr)
        return false;
    if (nested) {
        m_context->PopState();
        m_context->Abort();
    }
    return true;
}

int CASEngine::ExecuteLocalScript(const char* text, void* result, int resultTypeId)
{
    CRunBudget budget(*this);
    asIScriptFunction* function = CompileLocalScript(text, resultTypeId, nullptr, 0);
    if (function == nullptr || m_context == nullptr) {
        if (function != nullptr)
            function->Release();
        return -1;
    }
    const bool nested = asGetActiveContext() == m_context;
    if (nested && m_context->PushState() < 0) {
        function->Release();
        return -1;
    }
    int r = m_context->Prepare(function);
    if (r >= 0) {
        r = m_context->Execute();
        if (EndAbandonedRun(nested))
            return -1;
        if (r == asEXECUTION_FINISHED && result != nullptr && resultTypeId != 0)
            CopyReturnValue(m_engine, m_context, result, resultTypeId);
    }
    if (nested)
        ResumeOuterRun();
    else
        m_context->Unprepare();
    function->Release();
    return r == asEXECUTION_FINISHED ? 0 : (r < 0 ? r : -1);
}

bool CASEngine::RunFunction(asIScriptFunction* function, void* result, int resultTypeId, bool typed)
{
    if (m_context == nullptr || function == nullptr)
        return false;
    CRunBudget budget(*this);
    const bool nested = asGetActiveContext() == m_context;
    if (nested && m_context->PushState() < 0)
        return false;
    bool ok = false;
    const bool prepared = m_context->Prepare(function) >= 0;
    const int r = prepared ? m_context->Execute() : asERROR;
    if (EndAbandonedRun(nested))
        return false;
    if (r == asEXECUTION_FINISHED) {
        ok = true;
        if (typed) {
            ok = function->GetReturnTypeId() == resultTypeId;
            if (ok && result != nullptr && resultTypeId != 0)
                CopyReturnValue(m_engine, m_context, result, resultTypeId);
        }
    }
    if (nested)
        ResumeOuterRun();
    else
        m_context->Unprepare();
    return ok;
}

IASScript* CASEngine::CompileFunction(const char* text, Core::IMessageLog* log, const char* sectionName, int line)
{
    CLogScope scope(*this, log);
    asIScriptFunction* function = CompileLocalScript(text, 0, sectionName, line);
    return function != nullptr ? new CASScript(*this, function) : nullptr;
}

IASScript* CASEngine::CompileTypedFunction(const char* text, int returnTypeId, Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    asIScriptFunction* function = CompileLocalScript(text, returnTypeId, nullptr, 0);
    return function != nullptr ? new CASScript(*this, function) : nullptr;
}

bool CASEngine::EvaluateToString(const char* text, char*& result, Core::IMessageLog* log)
{
    result = nullptr;
    CLogScope scope(*this, log);
    if (m_engine == nullptr)
        return false;
    std::string value;
    if (ExecuteLocalScript(text, &value, m_stringTypeId) != 0)
        return false;
    result = new char[value.size() + 1];
    std::memcpy(result, value.c_str(), value.size() + 1);
    return true;
}

bool CASEngine::RequireAPI(const char* apiName)
{
    if (apiName == nullptr || m_engine == nullptr)
        return false;
    bool* flag = nullptr;
    if (std::strcmp(apiName, "OpenGL") == 0)
        flag = &m_openGLRegistered;
    else if (std::strcmp(apiName, "Ts::Graphics") == 0)
        flag = &m_graphicsRegistered;
    else if (std::strcmp(apiName, "Ts::GUI") == 0)
        flag = &m_guiRegistered;
    if (flag == nullptr)
        return false;
    if (!*flag) {
        *flag = true;
        RegisterAPIFunction function = nullptr;
        {
            std::lock_guard<std::mutex> lock(RegistrationMutex());
            auto found = APIRegistrations().find(apiName);
            if (found != APIRegistrations().end())
                function = found->second;
        }
        if (function != nullptr)
            function(m_engine);
    }
    return *flag;
}

void CASEngine::CollectGarbageStep()
{
    if (m_engine != nullptr)
        m_engine->GarbageCollect(asGC_ONE_STEP);
}

void CASEngine::CollectGarbageFull()
{
    if (m_engine != nullptr)
        m_engine->GarbageCollect(asGC_FULL_CYCLE);
}

// ---- the core script API ----------------------------------------------------------------------------------

void CASEngine::Print(const std::string& text)
{
    if (m_log != nullptr)
        m_log->LogMessage(Core::IMessageLog::Information, text.c_str(), 0);
    else if (!text.empty())
        std::printf("%s", text.c_str());
}

std::uint32_t CASEngine::NextRandom()
{
    if (m_mtIndex >= 624) {
        for (int i = 0; i < 624; ++i) {
            const std::uint32_t y = (m_mt[i] & 0x80000000u) | (m_mt[(i + 1) % 624] & 0x7fffffffu);
            m_mt[i] = m_mt[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) != 0 ? 0x9908b0dfu : 0u);
        }
        m_mtIndex = 0;
    }
    std::uint32_t y = m_mt[m_mtIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

double CASEngine::Rand(double min, double max)
{
    return min + (max - min) * (NextRandom() * (1.0 / 4294967295.0));
}

int CASEngine::System(const std::string& command)
{
    bool stopped = false;
    const int result = RunSystemCommand(command.c_str(), nullptr, CurrentRunDeadline(), &stopped);
    if (stopped)
        AbortAtDeadline("the command it ran was killed");
    return result;
}

int CASEngine::SystemWithOutput(const std::string& command, std::string& output)
{
    bool stopped = false;
    const int result = RunSystemCommand(command.c_str(), &output, CurrentRunDeadline(), &stopped);
    if (stopped)
        AbortAtDeadline("the command it ran was killed");
    return result;
}

bool CASEngine::Exec(const std::string& text)
{
    return ExecuteLocalScript(text.c_str(), nullptr, 0) == 0;
}

bool CASEngine::ExecBytecode(const void* bytecode)
{
    const auto* item = static_cast<const CBytecode*>(bytecode);
    return item != nullptr && item->script->Run(nullptr);
}

void* CASEngine::Compile(const std::string& text)
{
    IASScript* script = CompileFunction(text.c_str(), nullptr, nullptr, 0);
    return script != nullptr ? new CBytecode(script) : nullptr;
}

namespace {

// "1+2" and "1+2;" both become "return any(1+2);"; a text that returns by itself stays as it is.
std::string AsExpression(const std::string& text)
{
    if (text.find("return") != std::string::npos)
        return text;
    std::string body = "return any(" + text;
    if (body.back() == ';')
        body.pop_back();
    return body + ");";
}

} // namespace

CScriptAny* CASEngine::Eval(const std::string& text)
{
    CScriptAny* result = nullptr;
    if (ExecuteLocalScript(AsExpression(text).c_str(), &result, m_anyHandleTypeId) != 0)
        return nullptr;
    return result;
}

CScriptAny* CASEngine::EvalBytecode(const void* bytecode)
{
    const auto* item = static_cast<const CBytecode*>(bytecode);
    CScriptAny* result = nullptr;
    if (item == nullptr || !item->script->RunWithResult(&result, m_anyHandleTypeId, nullptr))
        return nullptr;
    return result;
}

void* CASEngine::CompileEval(const std::string& text)
{
    IASScript* script = CompileTypedFunction(AsExpression(text).c_str(), m_anyHandleTypeId, nullptr);
    return script != nullptr ? new CBytecode(script) : nullptr;
}

// ---- messages ----------------------------------------------------------------------------------------------

// Also called on a compile's own thread, while the caller waits for it; never once the compile is abandoned.
void CASEngine::OnMessage(const asSMessageInfo* message, void* gate)
{
    auto* reach = static_cast<CMessageGate*>(gate);
    std::lock_guard<std::mutex> lock(reach->mutex);
    Core::IMessageLog* log = reach->owner != nullptr ? reach->owner->m_log : nullptr;
    if (log == nullptr)
        return;
    if (message == nullptr) {
        log->LogMessage(Core::IMessageLog::Information, "Unknown Error", 0);
        return;
    }
    std::string text;
    int type = Core::IMessageLog::Information;
    if (message->type == asMSGTYPE_WARNING) {
        text = "Warning: ";
        type = Core::IMessageLog::Warning;
    } else if (message->type == asMSGTYPE_ERROR) {
        text = "Error: ";
        type = Core::IMessageLog::Error;
    }
    text += message->message != nullptr ? message->message : "";
    if (message->section != nullptr) {
        text += " in ";
        text += message->section;
        text += "(" + std::to_string(message->row) + ":" + std::to_string(message->col) + ")";
    }
    log->LogMessage(type, text.c_str(), 0);
}

void CASEngine::OnException(asIScriptContext* context, void* self)
{
    Core::IMessageLog* log = static_cast<CASEngine*>(self)->m_log;
    if (log == nullptr || context == nullptr)
        return;
    std::string text = "Exception: ";
    const char* exception = context->GetExceptionString();
    text += exception != nullptr ? exception : "";
    int column = 0;
    const char* section = nullptr;
    const int line = context->GetExceptionLineNumber(&column, &section);
    if (section != nullptr && *section != 0) {
        text += " in ";
        text += section;
        text += "(" + std::to_string(line) + ":" + std::to_string(column) + ")";
    }
    log->LogMessage(Core::IMessageLog::Error, text.c_str(), 0);
}

// Called at every loop turn and function entry; the clock is read only now and then.
void CASEngine::OnLine(asIScriptContext* context, void* self)
{
    auto* engine = static_cast<CASEngine*>(self);
    if (engine->m_runDepth == 0 || (++engine->m_linesSinceCheck & 255u) != 0)
        return;
    if (std::chrono::steady_clock::now() < engine->m_deadline)
        return;
    engine->AbortRun(context, nullptr);
}

std::chrono::steady_clock::time_point CASEngine::CurrentRunDeadline()
{
    return t_budgetedEngine != nullptr ? t_budgetedEngine->m_deadline : std::chrono::steady_clock::time_point::max();
}

void CASEngine::AbortAtDeadline(const char* stopped)
{
    asIScriptContext* context = asGetActiveContext();
    if (t_budgetedEngine != nullptr && context != nullptr)
        t_budgetedEngine->AbortRun(context, stopped);
}

void CASEngine::ResumeOuterRun()
{
    m_context->PopState();
    // An aborted nested run ends the run it is part of: the outer script would otherwise go on, and could
    // report that it finished, when it never reaches another check of the budget.
    if (m_budgetReported)
        m_context->Abort();
}

void CASEngine::AbortRun(asIScriptContext* context, const char* stopped)
{
    // An abort cannot be caught by the script; every nested run ends in turn at its next check.
    context->Abort();
    if (m_budgetReported)
        return;
    m_budgetReported = true;
    if (m_log == nullptr)
        return;
    std::string text =
        "Script aborted: it ran for longer than " + std::to_string(static_cast<long long>(m_runBudget.count())) + " ms";
    int column = 0;
    const char* section = nullptr;
    const int line = context->GetLineNumber(0, &column, &section);
    if (section != nullptr && *section != 0)
        text += std::string(" in ") + section + "(" + std::to_string(line) + ":" + std::to_string(column) + ")";
    if (stopped != nullptr)
        text += std::string("; ") + stopped;
    if (m_abortNote != nullptr)
        text += std::string("; ") + m_abortNote;
    m_log->LogMessage(Core::IMessageLog::Error, text.c_str(), 0);
}

// ---- shell commands ----------------------------------------------------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;

// What poll waits until the deadline: -1 without one, 0 once it has passed.
int PollTimeout(Clock::time_point deadline)
{
    if (deadline == Clock::time_point::max())
        return -1;
    const long long left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// True when the command ended (its status read), false at the deadline.
bool WaitForExit(pid_t pid, Clock::time_point deadline, int& status)
{
    // A descriptor that becomes readable when the process ends, so that the wait needs no polling.
    const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    bool ended = false;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) {
            if (r < 0)
                status = 0;
            ended = true;
            break;
        }
        const int timeout = PollTimeout(deadline);
        if (timeout == 0)
            break;
        if (exited >= 0) {
            pollfd entry{exited, POLLIN, 0};
            ::poll(&entry, 1, timeout);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeout < 0 || timeout > 10 ? 10 : timeout));
        }
    }
    if (exited >= 0)
        close(exited);
    return ended;
}

} // namespace

int RunSystemCommand(const char* command, std::string* output, Clock::time_point deadline, bool* stopped)
{
    if (stopped != nullptr)
        *stopped = false;
    // The script's own text is the whole command line: nothing is added to it or quoted into it.
    const char* text = command != nullptr ? command : "";
    int outPipe[2] = {-1, -1};
    int inPipe[2] = {-1, -1};
    if (output != nullptr) {
        output->clear();
        if (pipe2(outPipe, O_CLOEXEC) != 0)
            return errno;
        if (pipe2(inPipe, O_CLOEXEC) != 0) {
            const int error = errno;
            close(outPipe[0]);
            close(outPipe[1]);
            return error;
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 2);
    } else {
        // Without capture the command has no console to write to, as a hidden one would be.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // A group of its own, so that a command past its deadline is killed with what it started; the signals the
    // host or our own writes hold are the command's as usual.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char shell[] = "/bin/sh";
    char flag[] = "-c";
    std::string line(text);
    char* argv[] = {shell, flag, line.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, shell, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    bool late = false;
    if (output != nullptr) {
        close(inPipe[1]);
        close(outPipe[1]);
        close(inPipe[0]);
        if (spawned == 0) {
            char buffer[1024];
            for (;;) {
                pollfd entry{outPipe[0], POLLIN, 0};
                const int timeout = PollTimeout(deadline);
                if (timeout == 0) {
                    late = true;
                    break;
                }
                if (::poll(&entry, 1, timeout) == 0)
                    continue;
                const ssize_t n = read(outPipe[0], buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                output->append(buffer, static_cast<std::size_t>(n));
            }
        }
        close(outPipe[0]);
    }
    if (spawned != 0)
        return spawned;
    int status = 0;
    if (late || !WaitForExit(pid, deadline, status)) {
        ::kill(-pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (stopped != nullptr)
            *stopped = true;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 0;
}

} // namespace Tessik::AngelScriptEngine
