// MODEL documents parsed by a skin parser and a model factory into a skin model, with a recording log, hand-
// driven timers and a script engine that records what it is given.
#pragma once

#include "core/MessageLog.h"
#include "datamodel/ManualClock.h"
#include "datamodel/QueueInvoker.h"
#include "skin/model/CustomActionTestLog.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/AppScriptEngine.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::AppEngine::Testing {

// Records script sections, files, commands and classes; a script command counts its runs.
class CFakeScriptEngine : public virtual IAppScriptEngine
{
public:
    struct CSection
    {
        std::string name;
        std::string text;
        int lineOffset;
    };
    struct CCommand
    {
        std::string text;
        std::string ownerId;
        std::string section;
        int line;
        int runs = 0;
    };

    bool LoadScriptFile(const char* path, Core::IMessageLog*) override;
    bool LoadScriptText(const char* sectionName, const char* text, Core::IMessageLog*, int lineOffset) override;
    bool RequireAPI(const char*) override { return true; }
    Core::ICommand* CreateScriptCommand(const char* text, const char* ownerId, const char* sectionName,
                                        int line) override;
    bool CompileScripts(Core::IMessageLog*) override;
    bool DeclareObjectClass(const char* objectPath, const char* className) override;
    bool PreCompileScriptModel(Runtime::IConstDynamicObjectsDictionary&, Core::IMessageLog*) override { return true; }
    bool BuildScriptModel(Runtime::IConstDynamicObjectsDictionary&, Core::IMessageLog*) override { return true; }
    void Disconnect() override {}

    std::vector<std::string> files;
    std::vector<CSection> sections;
    std::vector<std::unique_ptr<CCommand>> commands;
    std::map<std::string, std::string> classes;
    bool makeCommands = true;
    bool loadResult = true;
    int compilations = 0;
};

class CFakeScriptEngineFactory : public virtual IAppScriptEngineFactory
{
public:
    IAppScriptEngine* Create(const ScriptEngineSettings*) override
    {
        last = new CFakeScriptEngine();
        return last;
    }
    CFakeScriptEngine* last = nullptr;
};

// One model with its parser and factory.
struct CLoadedModel
{
    CLoadedModel(Core::IMessageLog& log, System::ITimerProvider& timers, System::IThreadInvoker& invoker,
                 ISkinModel* owner = nullptr);

    CSkinModel model;
    CSkinParser parser;
    CSkinModelFactory factory;
};

class ModelObjectFixture : public ::testing::Test
{
protected:
    ModelObjectFixture();
    ~ModelObjectFixture() override;

    // Writes the file into the test's own folder and returns its path.
    std::string WriteFile(const std::string& name, const std::string& content);
    // Parses "<MODEL>" + body + "</MODEL>" from a file; with prePass the names the document uses decide
    // which objects exist, without it every name counts as used.
    bool Parse(const std::string& body, bool prePass = false) { return Parse(loaded, body, prePass); }
    bool Parse(CLoadedModel& target, const std::string& body, bool prePass = false);
    // Gives the model a script engine factory; the engine exists once something asks for it.
    void EnableScripts() { loaded.model.SetScriptEngineFactory(&scripts); }
    CFakeScriptEngine* Engine() { return dynamic_cast<CFakeScriptEngine*>(loaded.model.GetScriptEngine()); }

    template <class T>
    T* Find(const char* id)
    {
        return LookupObject<T>(loaded.model.GetExposedObjects(), id, false);
    }
    bool Exists(const char* id) { return loaded.model.GetExposedObjects().GetObject(id) != nullptr; }
    bool Logged(int type, const std::string& text) const;
    // Every message of the type, in order.
    std::vector<std::string> Texts(int type) const;

    Tessik::Testing::CRecordingLog log;
    Tests::CManualTimers timers;
    CQueueInvoker invoker;
    CFakeScriptEngineFactory scripts;
    std::string folder;
    CLoadedModel loaded;
};

} // namespace Tessik::AppEngine::Testing
