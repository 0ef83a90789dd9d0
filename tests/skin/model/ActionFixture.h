// A model built from MODEL documents written as strings, with the timer provider, thread invoker, script engine
// and URL opener replaced by recorders, for the tests of actions, triggers, timers and worker models.
#pragma once

#include "skin/model/CustomAction.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"
#include "tests/datamodel/QueueInvoker.h"
#include "tests/skin/model/CustomActionTestLog.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::AppEngine::ActionTesting {

// Periodic timers that run only when the test ticks them.
class CManualTimerProvider : public System::ITimerProvider
{
public:
    bool StartTimer(int periodMs, Core::ICommand* command) override;
    void StopTimer(Core::ICommand* command, bool destroyCommand) override;
    // Runs every running timer once.
    void Tick();
    bool IsRunning(Core::ICommand* command) const { return periods.count(command) != 0; }

    std::map<Core::ICommand*, int> periods;
    int starts = 0;
    int stops = 0;
};

// Counts its runs.
struct CCounter : Core::ICommand
{
    void Execute() override { ++runs; }
    int runs = 0;
};

// Counts nested begins, so that the tests see every begin and end a trigger makes.
class CCountingCapture : public Core::ICapture
{
public:
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_begin; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_end; }
    bool IsCaptured() const override { return depth > 0; }
    void BeginCapture() override { ++depth; }
    void EndCapture() override { --depth; }

    int depth = 0;

private:
    mutable Core::CEventProvider m_begin;
    mutable Core::CEventProvider m_end;
};

// A script engine whose commands record the script text they were made from when they run.
class CFakeScriptEngine : public IAppScriptEngine
{
public:
    struct Request
    {
        std::string text;
        std::string ownerId;
        int line;
    };

    bool LoadScriptFile(const char*, Core::IMessageLog*) override { return true; }
    bool LoadScriptText(const char*, const char*, Core::IMessageLog*, int) override { return true; }
    bool RequireAPI(const char*) override { return true; }
    Core::ICommand* CreateScriptCommand(const char* text, const char* ownerId, const char* sectionName,
                                        int line) override;
    bool CompileScripts(Core::IMessageLog*) override { return true; }
    void Disconnect() override {}
    bool DeclareObjectClass(const char*, const char*) override { return true; }
    bool PreCompileScriptModel(Runtime::IConstDynamicObjectsDictionary&, Core::IMessageLog*) override { return true; }
    bool BuildScriptModel(Runtime::IConstDynamicObjectsDictionary&, Core::IMessageLog*) override { return true; }

    std::vector<Request> requests;
    std::vector<std::string> runs;
};

class CFakeScriptEngineFactory : public IAppScriptEngineFactory
{
public:
    IAppScriptEngine* Create(const ScriptEngineSettings*) override;
    // The last engine created (owned by its model).
    CFakeScriptEngine* engine = nullptr;
};

// An action type "Probe": its actions look up "target_id" when bound (noting a parameter's value then) and
// count their runs; "fail" makes the factory refuse the element.
class CProbeActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CProbeActionFactory(); }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;

    int created = 0;
    int runs = 0;
    std::vector<std::string> lookups;
    std::vector<double> boundValues;
};

// Opens nothing: records what it was asked to open.
std::vector<std::string>& OpenedUrls();
bool RecordUrl(const char* path, const char* application);

// A folder of its own under the system's temporary folder, removed with the object.
class CTempFolder
{
public:
    CTempFolder();
    ~CTempFolder();
    // Writes the file and returns its path.
    std::string Write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path m_path;
};

// An element that fails the parse, and the message it logs.
struct CFailureCase
{
    const char* element;
    const char* message;
};

class ActionModelFixture : public ::testing::Test
{
protected:
    ActionModelFixture();

    // Parses the document (written to a file) with the factory; prePass false makes every name used.
    bool Load(const std::string& document, bool prePass = true);
    Runtime::IDynamicObject* Find(const char* id) { return model.GetExposedObjects().GetObject(id); }
    template <class T>
    T* Get(const char* id)
    {
        Runtime::IDynamicObject* object = Find(id);
        return object != nullptr ? Runtime::GetInterfaceOf<T>(*object) : nullptr;
    }
    bool Logged(const std::string& text) const;
    // Each element, after the context elements, fails a parse without pre-parse and logs its message.
    void ExpectFailures(std::initializer_list<CFailureCase> cases, const std::string& context = "");
    // "<MODEL>" + body + "</MODEL>".
    static std::string Model(const std::string& body) { return "<MODEL>" + body + "</MODEL>"; }

    Tessik::Testing::CRecordingLog log;
    CManualTimerProvider timers;
    CQueueInvoker invoker;
    CTempFolder folder;
    CSkinModel model;
    CSkinParser parser;
    CSkinModelFactory factory;
};

} // namespace Tessik::AppEngine::ActionTesting
