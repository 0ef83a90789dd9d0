/*
 * Drives the model factory through its stages and checks what each leaves in the model, the log
 * and the order of calls. A document goes through an optional pre-parse that collects the names in
 * use, then a second parse that creates the objects, then a build that runs the queued commands
 * and script stages. Some tests parse real documents; others call InitModel, fill the queues by
 * hand and call BuildModel, which isolates one stage. The fakes below record what the factory asks
 * of them, and the fixture supplies the shared model, parser, log and factory.
 */
#include "SkinModelFactoryFixture.h"

#include "core/RefreshTime.h"
#include "datamodel/Capture.h"
#include "skin/model/SkinModelBuildQueues.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Tessik::Testing {
namespace {

// Beside the test's source, whatever folder the test runs from.
std::string TwoPassModel()
{
    return std::string(TESSIK_TESTS_DIR) + "/skin/model/data/factory/two-pass.model";
}

using AppEngine::CSkinModelFactory;
using Core::IMessageLog;

// Stands for a published object's refresh time. The start value of -5 is one that no test assigns,
// so reading it back proves that the factory did not touch the target.
class CRefreshTarget : public virtual Core::IRefreshTime
{
public:
    void SetRefreshTime(int milliseconds) override { time = milliseconds; }
    int GetRefreshTime() const override { return time; }
    int time = -5;
};

// Script engine that compiles nothing and records the order of the three build stages. It also
// keeps the ids it is shown at the pre-compile stage, which is how a test sees which objects reach
// the scripts.
class CFakeEngine : public virtual AppEngine::IAppScriptEngine
{
public:
    bool LoadScriptFile(const char*, Core::IMessageLog*) override { return true; }
    bool LoadScriptText(const char*, const char*, Core::IMessageLog*, int) override { return true; }
    bool RequireAPI(const char*) override { return true; }
    Core::ICommand* CreateScriptCommand(const char*, const char*, const char*, int) override { return nullptr; }
    bool CompileScripts(Core::IMessageLog*) override
    {
        calls.push_back("compile");
        return true;
    }
    void Disconnect() override {}
    bool DeclareObjectClass(const char*, const char*) override { return true; }
    bool PreCompileScriptModel(Runtime::IConstDynamicObjectsDictionary& objects, Core::IMessageLog*) override
    {
        calls.push_back("precompile");
        // The iterator is allocated for the caller, so the unique_ptr releases it when the walk
        // over the ids ends.
        const std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(objects.CreateIdsIterator());
        for (ids->GoToFirst(); !ids->IsEnd(); ids->GoToNext())
            declared.push_back(ids->GetValue());
        return true;
    }
    bool BuildScriptModel(Runtime::IConstDynamicObjectsDictionary&, Core::IMessageLog*) override
    {
        calls.push_back("build");
        // A test can set this to false to make the middle stage fail while the other two still
        // succeed.
        return buildResult;
    }

    std::vector<std::string> calls;
    std::vector<std::string> declared;
    bool buildResult = true;
};

// Hands out fake engines and remembers the last one together with the settings it was created
// with. The engine pointer is for looking only: this class never deletes the engine, so it must be
// read while whoever received the engine still keeps it.
class CFakeEngineFactory : public virtual AppEngine::IAppScriptEngineFactory
{
public:
    AppEngine::IAppScriptEngine* Create(const AppEngine::ScriptEngineSettings* given) override
    {
        // The settings are copied, so a test can read them after the call that passed them has
        // returned. A null pointer is recorded as default settings.
        settings = given != nullptr ? *given : AppEngine::ScriptEngineSettings();
        engine = new CFakeEngine();
        return engine;
    }
    AppEngine::ScriptEngineSettings settings;
    CFakeEngine* engine = nullptr;
};

// A collection-count command: records "count" when it runs.
class CCountCommand : public virtual Core::ICommand
{
public:
    explicit CCountCommand(std::vector<std::string>& record) : m_record(record) {}
    void Execute() override { m_record.push_back("count"); }

private:
    std::vector<std::string>& m_record;
};

class SkinModelFactoryTest : public CSkinModelFactoryFixture
{
protected:
    // The information messages in log order, without the notices about skipped tags. The rfind
    // call with position 0 tests for a prefix only. Information messages minus these lines
    // therefore gives the number of skip notices, 2 for the two-pass document.
    std::vector<std::string> Progress() const
    {
        std::vector<std::string> lines;
        for (const CRecordingLog::Entry& entry : log.entries)
            if (entry.type == IMessageLog::Information && entry.text.rfind("Skipping", 0) != 0)
                lines.push_back(entry.text);
        return lines;
    }
    Runtime::IDynamicObjectsDictionary& Objects(AppEngine::ISkinModel& target)
    {
        // The cast is to a reference, so a dictionary of another type throws std::bad_cast at once
        // and never yields a null to check.
        return dynamic_cast<Runtime::IDynamicObjectsDictionary&>(target.GetExposedObjects());
    }
    DataModel::Objects::TICaptureParam* Param(const char* id)
    {
        return AppEngine::GetParam(model.GetExposedObjects(), id, false);
    }
};

TEST_F(SkinModelFactoryTest, PredefinedVariablesReachTheDocument)
{
    const char* max = factory->GetVariables().GetValue("_PARAM_MAX_");
    ASSERT_NE(max, nullptr);
    // The largest double written out in full: 309 digits before the point, then the point and six
    // zeros, 309 + 7 = 316 characters. This is why the tail is read from position 309.
    EXPECT_EQ(std::strlen(max), 316u);
    EXPECT_EQ(std::string(max).substr(0, 17), "17976931348623157");
    EXPECT_EQ(std::string(max).substr(309), ".000000");

    // Setting a name twice replaces the first value, so the document below must see "two".
    factory->SetVariable("mine", "one");
    factory->SetVariable("mine", "two");
    std::vector<std::string> seen;
    // The attributes are read inside the handler, while the parse is running, which shows the
    // variables already replaced by the time an element handler is called.
    EXPECT_TRUE(ParseWith(
        "PARAM",
        [&](const Containers::IConstNamedAttributes& attributes) {
            for (const char* name : {"version", "max_int", "mine"})
                seen.push_back(attributes.GetValue(name));
            return true;
        },
        R"(<MODEL><PARAM version="$_TUIML_VERSION_$" max_int="$_PARAM_MAX_INT_$" mine="$mine$"/></MODEL>)"));
    EXPECT_EQ(seen, (std::vector<std::string>{"2.7.4", "9007199254740992", "two"}));
}

TEST_F(SkinModelFactoryTest, TwoPassesFromAModelFile)
{
    // The link's target is the host's.
    model.ExposeParam("dsp.level", new DataModel::Objects::CCaptureParam(), nullptr, 1);
    ASSERT_TRUE(factory->ParseModel(TwoPassModel().c_str(), true));

    EXPECT_EQ(std::string(model.GetName()), "analyser");
    // A name can be in use without being visible to scripts. "kept" is in the used list but not
    // among the exposed identifiers, while "shown" is in both.
    for (const char* id : {"gain", "dsp.level", "shown", "kept", "host.a", "host.b", "host.c"})
        EXPECT_TRUE(Used(id)) << id;
    EXPECT_FALSE(Used("nobody"));
    EXPECT_TRUE(ScriptName("shown"));
    EXPECT_FALSE(ScriptName("kept"));
    EXPECT_TRUE(model.IsEnabled());

    // The pre-parse skips unknown tags silently; REQUIRED_OBJECTS exists only there.
    EXPECT_EQ(Count(IMessageLog::Information) - static_cast<int>(Progress().size()), 2);
    EXPECT_TRUE(Logged(IMessageLog::Information, "Skipping 'UNKNOWN_TAG': unknown tag"));
    EXPECT_TRUE(Logged(IMessageLog::Information, "Skipping 'REQUIRED_OBJECTS': unknown tag"));
    EXPECT_EQ(Count(IMessageLog::Error), 0);
    EXPECT_EQ(Progress(), (std::vector<std::string>{"Pre-Parsing the model...", "Parsing the model...",
                                                    "Pre-Linking objects (managing dynamic collections)...",
                                                    "Pre-Compiling Collections...", "Storing objects information...",
                                                    "Setting up collections count...", "Linking objects...",
                                                    "Executing Post Build Commands", "Cleaning..."}));
}

TEST_F(SkinModelFactoryTest, WithoutPrePassEveryNameIsUsed)
{
    // Without a pre-parse there is no list of used names to filter by, so the factory treats any
    // name as used, even one that the document never mentions.
    ASSERT_TRUE(Parse("<MODEL/>", false));
    EXPECT_TRUE(Used("anything.at.all"));
    EXPECT_EQ(Progress().front(), "Parsing the model...");

    // "alive" is the model's enabled state.
    DataModel::Objects::TICaptureParam* alive = Param("alive");
    ASSERT_NE(alive, nullptr);
    EXPECT_EQ(alive->GetValue(), 1.0);
    EXPECT_EQ(alive->GetInfo().GetType(), 0);
    // The parameter works on the model itself: writing 0 to it disables the model, and its text
    // changes to match.
    alive->SetValue(0);
    EXPECT_FALSE(model.IsEnabled());
    // The text comes back as an array that the caller has to free, hence the unique_ptr with
    // delete[].
    std::unique_ptr<char[]> text(alive->GetValueAsText());
    EXPECT_STREQ(text.get(), "asleep");
}

TEST_F(SkinModelFactoryTest, ExplicitPreParseIsNotRepeated)
{
    // Written once and kept as a path, because both calls must read the same file; the fixture's
    // Parse and PreParse would each write a new one.
    const std::string path = Write(R"(<MODEL><PARAM id="a"/><PARAM id="b"/><PARAM_LINK from="a" to="b"/></MODEL>)");
    ASSERT_TRUE(factory->PreParseModel(path.c_str()));
    ASSERT_TRUE(factory->ParseModel(path.c_str(), true));
    EXPECT_EQ(std::count_if(log.entries.begin(), log.entries.end(),
                            [](const CRecordingLog::Entry& entry) { return entry.text == "Pre-Parsing the model..."; }),
              1);
    // The build cleared the flag: the next parse (into an emptied model) pre-parses again.
    model.Clear();
    ASSERT_TRUE(factory->ParseModel(path.c_str(), true));
    EXPECT_EQ(std::count_if(log.entries.begin(), log.entries.end(),
                            [](const CRecordingLog::Entry& entry) { return entry.text == "Pre-Parsing the model..."; }),
              2);
}

// How the plug-in loads a model file: the pre-parse, then the host publishes what the document uses, then the
// second pass.
TEST_F(SkinModelFactoryTest, HostPublishesWhatThePrePassFoundUsed)
{
    // The order is the point. The used names exist only after the pre-parse, and passing them as
    // the third argument makes ExposeParam a filter: "dsp.level" is in the document and gets
    // published, "dsp.unused" is not and is dropped.
    ASSERT_TRUE(factory->PreParseModel(TwoPassModel().c_str()));
    model.ExposeParam("dsp.level", new DataModel::Objects::CCaptureParam(), &model.GetUsedIdentifiers(), 1);
    model.ExposeParam("dsp.unused", new DataModel::Objects::CCaptureParam(), &model.GetUsedIdentifiers(), 1);
    ASSERT_TRUE(factory->ParseModel(TwoPassModel().c_str(), true));
    EXPECT_NE(Param("dsp.level"), nullptr);
    EXPECT_EQ(Param("dsp.unused"), nullptr);
    // Entry 0 is the explicit pre-parse. If ParseModel had repeated it, entry 1 would be a second
    // pre-parse message.
    EXPECT_EQ(Progress()[1], "Parsing the model...");
}

TEST_F(SkinModelFactoryTest, ModelIdentifierComesFromThePrePass)
{
    // The document carries no identifier. Parsing it without the pre-parse leaves the host's name
    // alone, while the pre-parse overwrites it with an empty one.
    model.SetName("host");
    ASSERT_TRUE(Parse("<MODEL/>", false));
    EXPECT_STREQ(model.GetName(), "host");
    ASSERT_TRUE(PreParse("<MODEL/>"));
    EXPECT_STREQ(model.GetName(), "");
}

TEST_F(SkinModelFactoryTest, SyntaxErrorFailsWithoutException)
{
    // The PARAM element is never closed. With the pre-parse requested, the error already appears
    // there and the second pass does not start, so its progress message must be missing.
    EXPECT_FALSE(Parse(R"(<MODEL><PARAM id="a"></MODEL>)", true));
    EXPECT_TRUE(Logged(IMessageLog::Error, "Fatal error: model parsing failed"));
    EXPECT_FALSE(Logged(IMessageLog::Information, "Parsing the model..."));

    // Emptied so that the error found below has to come from the second call and not from the
    // first.
    log.entries.clear();
    EXPECT_FALSE(Parse(R"(<MODEL><PARAM id="a"></MODEL>)", false));
    EXPECT_TRUE(Logged(IMessageLog::Error, "Fatal error: model parsing failed"));
}

// The commands are queued out of order on purpose: the recorded order then comes from the stages
// and not from the calls. Within the link queue the order of adding is kept, so "link1" runs
// before "link2".
TEST_F(SkinModelFactoryTest, BuildRunsEveryQueueInOrderAndGoesOnAfterFailures)
{
    struct Case
    {
        bool preLinkResult;
        bool linkResult;
        std::vector<std::string> expected;
    };
    // A failed link command stops nothing: "link2" and "post" still run. A failed pre-link command
    // costs just the collection counts, so "count" is missing from the third row. In both cases
    // the build reports false.
    for (const Case& c : {Case{true, true, {"pre", "count", "link1", "link2", "post"}},
                          Case{true, false, {"pre", "count", "link1", "link2", "post"}},
                          Case{false, true, {"pre", "link1", "link2", "post"}}}) {
        std::vector<std::string> record;
        const Containers::CNamedAttributes none;
        // The false marks a model that is not a template item; a template item would skip the
        // count commands and spoil the expected order.
        factory->InitModel(none, false);
        factory->AddLinkCommand(new CRecordedCommand(record, "link1", c.linkResult));
        factory->GetQueues().AddPreLinkCommand(new CRecordedCommand(record, "pre", c.preLinkResult));
        factory->AddLinkCommand(new CRecordedCommand(record, "link2"));
        factory->GetQueues().AddPostBuildCommand(new CRecordedCommand(record, "post"));
        factory->GetQueues().AddCollectionCountCommand(new CCountCommand(record));
        EXPECT_EQ(factory->BuildModel(), c.preLinkResult && c.linkResult);
        EXPECT_EQ(record, c.expected);

        // Every queue is empty afterwards.
        record.clear();
        // The second build succeeds even after a row with a failing command, since neither the
        // command nor its result is carried over.
        EXPECT_TRUE(factory->BuildModel());
        EXPECT_TRUE(record.empty());
    }
}

TEST_F(SkinModelFactoryTest, ResetDropsQueuedWorkButKeepsPostBuildCommands)
{
    std::vector<std::string> record;
    factory->AddLinkCommand(new CRecordedCommand(record, "link"));
    factory->GetQueues().AddPreLinkCommand(new CRecordedCommand(record, "pre"));
    factory->GetQueues().AddPostBuildCommand(new CRecordedCommand(record, "post"));
    // Reset empties the pre-link and link queues. The post-build command survives it and runs in
    // the next build, so "post" is the whole record.
    factory->Reset();
    EXPECT_TRUE(factory->BuildModel());
    EXPECT_EQ(record, std::vector<std::string>{"post"});
}

TEST_F(SkinModelFactoryTest, ModelIsEnabledAfterTheBuildUnlessAskedOtherwise)
{
    struct Case
    {
        bool templateItem;
        bool enableAfterBuild;
        bool enabled;
        bool countsRun;
    };
    // A model ends up enabled when it is not a template item and enabling was not switched off.
    // The third row asks for enabling and still stays disabled, because being a template item
    // wins; it also leaves the count command unrun.
    for (const Case& c :
         {Case{false, true, true, true}, Case{false, false, false, true}, Case{true, true, false, false}}) {
        // Enabled beforehand so that the check after InitModel proves that InitModel itself
        // disables the model. Otherwise a row could pass on the state left by the one before.
        model.Enable(true);
        factory->SetEnableAfterBuild(c.enableAfterBuild);
        std::vector<std::string> record;
        factory->InitModel(Containers::CNamedAttributes(), c.templateItem);
        EXPECT_FALSE(model.IsEnabled());
        factory->GetQueues().AddCollectionCountCommand(new CCountCommand(record));
        factory->AddLinkCommand(new CRecordedCommand(record, "link"));
        EXPECT_TRUE(factory->BuildModel());
        EXPECT_EQ(model.IsEnabled(), c.enabled);
        EXPECT_EQ(record, (c.countsRun ? std::vector<std::string>{"count", "link"} : std::vector<std::string>{"link"}));
    }
}

TEST_F(SkinModelFactoryTest, RefreshTimesOfPublishedObjects)
{
    CRefreshTarget first;
    CRefreshTarget second;
    for (auto [id, target] : {std::pair{"first", &first}, std::pair{"second", &second}}) {
        auto* object = new Runtime::CDynamicObject();
        object->AddRefreshTime(target, false);
        ASSERT_TRUE(Objects(model).AddObject(id, object, true));
    }
    Containers::CNamedAttributes attributes;
    // With neither attribute present, InitModel must leave the refresh times alone and not reset
    // them to a default.
    factory->InitModel(attributes, false);
    EXPECT_EQ(first.time, -5);
    EXPECT_EQ(second.time, -5);

    // The general attribute applies to all published objects, and one named after an object's id
    // overrides it. So "first" takes 20 from first_refresh_time and "second" falls back to 100.
    attributes.SetValue("refresh_time_ms", "100");
    attributes.SetValue("first_refresh_time", "20");
    factory->InitModel(attributes, false);
    EXPECT_EQ(first.time, 20);
    EXPECT_EQ(second.time, 100);
}

TEST_F(SkinModelFactoryTest, ScriptOptionsAndScriptStages)
{
    CFakeEngineFactory engines;
    factory->SetScriptEngineFactory(&engines);
    Containers::CNamedAttributes attributes;
    // "0" switches an option off but "no" does not, so garbage collection ends up disabled and the
    // JIT stays enabled.
    attributes.SetValue("script_gc_enabled", "0");
    attributes.SetValue("script_jit_enabled", "no");
    factory->InitModel(attributes, false);
    // The engine is requested after InitModel because the options are handed over when it is
    // created, and InitModel is what reads them from the attributes.
    ASSERT_NE(factory->GetOrCreateScriptEngine(), nullptr);
    EXPECT_FALSE(engines.settings.garbageCollectionEnabled);
    EXPECT_TRUE(engines.settings.jitEnabled);

    auto* shown = new DataModel::Objects::CCaptureParam();
    auto* hidden = new DataModel::Objects::CCaptureParam();
    // Both parameters are published in the model, but just one is listed for scripts. The checks
    // below follow that difference through the pre-compile stage and into the secondary objects.
    model.ExposeParam("shown", shown, nullptr, 1);
    model.ExposeParam("hidden", hidden, nullptr, 1);
    model.GetExposedIdentifiers().ExposeObjects("shown");

    EXPECT_TRUE(factory->BuildModel());
    EXPECT_EQ(engines.engine->calls, (std::vector<std::string>{"precompile", "build", "compile"}));
    EXPECT_NE(std::find(engines.engine->declared.begin(), engines.engine->declared.end(), "shown"),
              engines.engine->declared.end());
    EXPECT_EQ(std::find(engines.engine->declared.begin(), engines.engine->declared.end(), "hidden"),
              engines.engine->declared.end());
    EXPECT_NE(model.GetSecondaryObjects().GetObject("shown"), nullptr);
    EXPECT_EQ(model.GetSecondaryObjects().GetObject("hidden"), nullptr);

    // A failing stage fails the build; the later ones still run.
    engines.engine->calls.clear();
    engines.engine->buildResult = false;
    EXPECT_FALSE(factory->BuildModel());
    EXPECT_EQ(engines.engine->calls, (std::vector<std::string>{"precompile", "build", "compile"}));
}

TEST_F(SkinModelFactoryTest, PersistentSelectionRegistersObjectsAtTheBuild)
{
    model.ExposeParam("saved", new DataModel::Objects::CCaptureParam(), nullptr, 1);
    model.ExposeParam("other", new DataModel::Objects::CCaptureParam(), nullptr, 1);
    // The pattern is added after InitModel and resolved by the build against the published
    // objects: "sav*" matches "saved" and not "other".
    factory->InitModel(Containers::CNamedAttributes(), false);
    factory->AddPersistentName("sav*");
    EXPECT_TRUE(factory->BuildModel());
    EXPECT_NE(model.GetPersistentObjects().GetObject("saved"), nullptr);
    EXPECT_EQ(model.GetPersistentObjects().GetObject("other"), nullptr);
}

TEST_F(SkinModelFactoryTest, AnOwnerlessModelGetsTheDefaultEngineFactoryAndAnItemModelLeavesItsOwnersAlone)
{
    CFakeEngineFactory defaults, owners;
    // The default factory is static and shared by all tests in the process. The previous one is
    // put back at the end, since this one is a local variable. Keep to EXPECT checks in between: a
    // failing ASSERT would return early and leave the default pointing at a destroyed object.
    AppEngine::IAppScriptEngineFactory* previous = CSkinModelFactory::SetDefaultScriptEngineFactory(&defaults);
    {
        // The inner scope destroys these models and factories, and what they created, while the
        // two fake engine factories still exist.
        AppEngine::CSkinModel top(nullptr, nullptr);
        CSkinModelFactory topFactory(&log, &parser, &top);
        EXPECT_NE(top.GetOrCreateScriptEngine(), nullptr);
        EXPECT_NE(defaults.engine, nullptr) << "made by the default factory";

        model.SetScriptEngineFactory(&owners);
        AppEngine::CSkinModel item(nullptr, nullptr);
        // The fourth argument makes the fixture's model the owner. The item gets no engine factory
        // of its own and answers null, while its skin model factory reaches the owner's, which is
        // why the owner's fake has created an engine.
        CSkinModelFactory itemFactory(&log, &parser, &item, &model);
        EXPECT_EQ(item.GetOrCreateScriptEngine(), nullptr) << "an item's scripts are its owner's";
        EXPECT_NE(itemFactory.GetOrCreateScriptEngine(), nullptr);
        EXPECT_NE(owners.engine, nullptr) << "the owner keeps the factory it was given";
    }
    CSkinModelFactory::SetDefaultScriptEngineFactory(previous);
}

TEST_F(SkinModelFactoryTest, ItemModelCopiesItsObjectsIntoTheOwnerBeforeLinking)
{
    AppEngine::CSkinModel item(nullptr, nullptr);
    // Marks every name as used in the owner, so that copying from the item is not held back by the
    // filter of used names.
    model.GetUsedIdentifiers().ExposeObjects("*");
    CSkinModelFactory itemFactory(&log, &parser, &item, &model);
    itemFactory.InitModel(Containers::CNamedAttributes(), false);
    EXPECT_EQ(AppEngine::GetParam(item.GetExposedObjects(), "alive", false), nullptr);

    auto* param = new DataModel::Objects::CCaptureParam();
    item.ExposeParam("item.gain", param, nullptr, 1);
    // Runs in the link stage, the moment at which real link commands look up their objects. Its
    // result becomes the build's result, so BuildModel returns true only if "item.gain" could be
    // found by then.
    struct CLookup : Core::TIReturnCommand<bool>
    {
        explicit CLookup(CSkinModelFactory& f) : factory(f) {}
        bool Execute() override { return AppEngine::GetParam(factory.GetLookupDictionary(), "item.gain") != nullptr; }
        CSkinModelFactory& factory;
    };
    itemFactory.AddLinkCommand(new CLookup(itemFactory));
    EXPECT_TRUE(itemFactory.BuildModel());
    // The pointers are compared: the owner's dictionary refers to the same object as the item's,
    // not to a duplicate of it.
    EXPECT_EQ(model.GetExposedObjects().GetObject("item.gain"), item.GetExposedObjects().GetObject("item.gain"));
}

TEST_F(SkinModelFactoryTest, GuiCaptureObjects)
{
    Core::CCapture& capture = guiCapture;
    // Set before the parse, which then publishes the gui objects; the lookups below depend on
    // that.
    factory->SetGUICapture(&capture);
    ASSERT_TRUE(Parse("<MODEL/>", false));

    DataModel::Objects::IConstAction* begin = AppEngine::GetAction(model.GetExposedObjects(), "gui.BeginCapture");
    DataModel::Objects::IConstAction* end = AppEngine::GetAction(model.GetExposedObjects(), "gui.EndCapture");
    DataModel::Objects::TIConstCaptureParam* capturing =
        AppEngine::GetConstParam(model.GetExposedObjects(), "gui.capturing");
    ASSERT_NE(begin, nullptr);
    ASSERT_NE(end, nullptr);
    ASSERT_NE(capturing, nullptr);
    EXPECT_STREQ(capturing->GetInfo().GetName(), "User Capture");

    int changes = 0;
    // Counts notifications. Beginning and ending the capture each change the parameter once, which
    // gives 2.
    struct CCounter : Core::INotify
    {
        explicit CCounter(int& c) : count(c) {}
        void Notify() override { ++count; }
        int& count;
    } counter(changes);
    capturing->GetValueChangedEvent().AddListener(counter);
    begin->Execute();
    EXPECT_TRUE(capture.IsCaptured());
    EXPECT_EQ(capturing->GetValue(), 1.0);
    end->Execute();
    EXPECT_EQ(capturing->GetValue(), 0.0);
    EXPECT_EQ(changes, 2);
    // The counter is a local variable while the parameter belongs to the fixture's model and lives
    // longer, so the listener has to be removed before the test returns.
    capturing->GetValueChangedEvent().RemoveListener(&counter);
}

TEST(SkinModelFactoryHelpers, PreprocessorImportFlags)
{
    struct Case
    {
        const char* name;
        const char* value;
        int flags;
    };
    // The flags start at 3 when no attribute is given. Turning variables off takes away 2 and
    // leaves 1, defines add 8 to make 11, and templates add 4 to make 7. Only "0", "1", "true" and
    // "false" are shown to have an effect: "yes" and "no" leave the 3 unchanged.
    for (const Case& c :
         {Case{nullptr, nullptr, 3}, Case{"import_variables", "false", 1}, Case{"import_variables", "0", 1},
          Case{"import_variables", "no", 3}, Case{"import_defines", "true", 11}, Case{"import_templates", "1", 7},
          Case{"import_templates", "yes", 3}}) {
        Containers::CNamedAttributes attributes;
        if (c.name != nullptr)
            attributes.SetValue(c.name, c.value);
        EXPECT_EQ(AppEngine::GetPreprocessorImportFlags(attributes), c.flags) << (c.name ? c.name : "none");
    }
}

TEST(SkinModelFactoryHelpers, QuotedText)
{
    // Two quotes are the shortest quoted text. A lone quote cannot be both the opening and the
    // closing one, so it counts as unquoted, and null is accepted and answers false.
    for (auto [text, quoted] : {std::pair<const char*, bool>{"'a'", true},
                                {"''", true},
                                {"'", false},
                                {"a", false},
                                {"'a", false},
                                {nullptr, false}})
        EXPECT_EQ(AppEngine::IsQuotedText(text), quoted) << (text ? text : "null");
}

} // namespace
} // namespace Tessik::Testing
