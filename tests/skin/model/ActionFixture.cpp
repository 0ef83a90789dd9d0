/*
 * Implements the recorders used in place of timers, scripts, custom actions and URL opening, and
 * the fixture that loads a model around them. A load writes the document to a temporary file and
 * gives its path to the factory. Executing a script command or probe action afterwards only adds
 * to lists and counters, which a test then compares. The URL list is shared by the whole process,
 * so the fixture empties it when constructed.
 */
#include "tests/skin/model/ActionFixture.h"

#include "datamodel/CaptureObjectIds.h"
#include "skin/model/SkinModelActionElements.h"

#include <atomic>
#include <fstream>
#include <unistd.h>
#include <utility>

namespace Tessik::AppEngine::ActionTesting {

bool CManualTimerProvider::StartTimer(int periodMs, Core::ICommand* command)
{
    // Starting a running command again replaces its period but still counts as a start.
    periods[command] = periodMs;
    ++starts;
    return true;
}

void CManualTimerProvider::StopTimer(Core::ICommand* command, bool destroyCommand)
{
    // Only a command that was running counts as a stop; the deletion below does not depend on
    // that.
    if (periods.erase(command) != 0)
        ++stops;
    if (destroyCommand)
        delete command;
}

void CManualTimerProvider::Tick()
{
    // Commands may start or stop timers as they run, so the keys are copied before the map can
    // change. A timer started during a tick waits for the next one.
    std::vector<Core::ICommand*> running;
    for (const auto& entry : periods)
        running.push_back(entry.first);
    for (Core::ICommand* command : running)
        command->Execute();
}

namespace {

class CScriptRun : public Core::ICommand
{
public:
    CScriptRun(CFakeScriptEngine& engine, std::string text) : m_engine(engine), m_text(std::move(text)) {}
    void Execute() override { m_engine.runs.push_back(m_text); }

private:
    CFakeScriptEngine& m_engine;
    std::string m_text;
};

class CProbeAction : public CBaseCustomAction
{
public:
    CProbeAction(CProbeActionFactory& factory, const char* target) : m_factory(factory), m_target(target ? target : "")
    {
    }
    bool Bind(IAppModelConnect& connection) override
    {
        // Noted before the lookup, so failed lookups are listed too.
        m_factory.lookups.push_back(m_target);
        m_found = connection.GetObject(m_target.c_str());
        if (m_found != nullptr)
            if (auto* param = Runtime::GetInterfaceOf<DataModel::Objects::TIConstCaptureParam>(*m_found))
                m_factory.boundValues.push_back(param->GetValue());
        if (m_found == nullptr && m_log != nullptr)
            m_log->LogMessage(Core::IMessageLog::Error, (m_target + ": probe target missing").c_str(), 0);
        return m_found != nullptr;
    }
    void Unbind() override { m_found = nullptr; }
    void Execute() override { ++m_factory.runs; }

private:
    CProbeActionFactory& m_factory;
    std::string m_target;
    Runtime::IDynamicObject* m_found = nullptr;
};

} // namespace

Core::ICommand* CFakeScriptEngine::CreateScriptCommand(const char* text, const char* ownerId, const char*, int line)
{
    requests.push_back({text != nullptr ? text : "", ownerId != nullptr ? ownerId : "", line});
    return new CScriptRun(*this, text != nullptr ? text : "");
}

IAppScriptEngine* CFakeScriptEngineFactory::Create(const ScriptEngineSettings*)
{
    engine = new CFakeScriptEngine();
    return engine;
}

ICustomAction* CProbeActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
    if (attributes.IsTrue("fail")) {
        if (m_log != nullptr)
            m_log->LogMessage(Core::IMessageLog::Error, "Probe: refused", 0);
        return nullptr;
    }
    ++created;
    return new CProbeAction(*this, attributes.GetValue("target_id"));
}

std::vector<std::string>& OpenedUrls()
{
    static std::vector<std::string> urls;
    return urls;
}

bool RecordUrl(const char* path, const char* application)
{
    // With an application the entry is path, bar, application: "a" and "b" give "a|b". A null
    // application leaves the path alone.
    OpenedUrls().push_back(std::string(path) + (application != nullptr ? std::string("|") + application : ""));
    return true;
}

CTempFolder::CTempFolder()
{
    // The process id keeps parallel test processes apart, and the counter keeps folders within one
    // process apart.
    static std::atomic<int> counter{0};
    m_path = std::filesystem::temp_directory_path() /
             ("actions-worker-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(m_path);
}

CTempFolder::~CTempFolder()
{
    // With an error code, a failed removal is not thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string CTempFolder::Write(const std::string& name, const std::string& text) const
{
    const std::filesystem::path path = m_path / name;
    // The temporary stream closes at the end of this statement, so writing is over before the path
    // is returned. An earlier file of that name is replaced.
    std::ofstream(path) << text;
    return path.string();
}

ActionModelFixture::ActionModelFixture()
    : model(&timers, &invoker, nullptr, &log), parser(log), factory(&log, &parser, &model)
{
    OpenedUrls().clear();
    factory.GetActions().SetUrlOpener(&RecordUrl);
}

bool ActionModelFixture::Load(const std::string& document, bool prePass)
{
    return factory.ParseModel(folder.Write("model.xml", document).c_str(), prePass);
}

bool ActionModelFixture::Logged(const std::string& text) const
{
    for (const auto& entry : log.entries)
        if (entry.text == text)
            return true;
    return false;
}

void ActionModelFixture::ExpectFailures(std::initializer_list<CFailureCase> cases, const std::string& context)
{
    for (const CFailureCase& c : cases) {
        SCOPED_TRACE(c.element);
        // Otherwise a message left by an earlier case could satisfy the check below.
        log.entries.clear();
        EXPECT_FALSE(Load(Model(context + c.element), false));
        EXPECT_TRUE(Logged(c.message));
    }
}

} // namespace Tessik::AppEngine::ActionTesting
