// The plug-in's own models: loading from the data folder, the process-wide cache of shared and global models,
// the global model's state file, and the instance model inside the plug-in state.
#include "plugin-ui/AudioPluginModel.h"
#include "../core/TempTree.h"
#include "core/Command.h"
#include "core/MessageLoop.h"
#include "core/ThreadTestSupport.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/EmptyDataObject.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/GUIConnections.h"
#include "serialization/NamedAttributes.h"
#include "serialization/XmlDataObject.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinModel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace Plugin = Tessik::Audio::Plugin;
using Tessik::AppEngine::CSkinModelFactory;
using Tessik::AppEngine::ISkinModel;
using Tessik::DataModel::Objects::TICaptureParam;

// Gives the model tests real paths for the three model files and the settings folder, all inside
// one temporary tree. The other getters are fixed stubs that only complete the interface.
class CModelPaths : public Plugin::IAudioPluginDataPath
{
public:
    // The paths are computed but no model file is created. A test writes just the files it needs,
    // and a file it leaves out means that kind of model does not exist for the test. The folder
    // has to be made here because an output file stream creates files but not directories.
    explicit CModelPaths(const TempTree& tree)
        : m_model(tree.Path("Model/model.model")), m_shared(tree.Path("Model/shared.model")),
          m_global(tree.Path("Model/global.model")), m_settings(tree.Path("settings"))
    {
        tree.Folder("Model");
    }
    const char* GetModelFilePath() const override { return m_model.c_str(); }
    const char* GetSharedModelFilePath() const override { return m_shared.c_str(); }
    const char* GetGlobalModelFilePath() const override { return m_global.c_str(); }
    const char* GetManualFilePath() const override { return ""; }
    const char* GetAboutFilePath() const override { return ""; }
    const char* GetDefaultSkinFilePath() const override { return ""; }
    const char* GetDataFolder() const override { return ""; }
    const char* GetFactoryPresetsFolder() const override { return ""; }
    const char* GetSkinsFolder() const override { return ""; }
    const char* GetLegalFolder() const override { return ""; }
    const char* GetGlobalSettingsFilePath() const override { return ""; }
    const char* GetSettingsFolder() const override { return m_settings.c_str(); }
    const char* GetUserDataFolder() const override { return ""; }
    const char* GetUserPresetsFolder() const override { return ""; }
    const char* GetUserSkinsFolder() const override { return ""; }
    const char* GetPackageKey() const override { return ""; }

    // These strings own the text behind the c_str() getters, so the object must outlive whoever
    // keeps those pointers. They are public so that tests can write to the same paths, compare
    // logged names with them and pick one through a pointer to member.
    std::string m_model;
    std::string m_shared;
    std::string m_global;
    std::string m_settings;
};

// The connections record with the plug-in user interface's two model hooks observed.
class CRecordingConnections : public Plugin::CGUIConnections
{
public:
    // Both hooks append to one list, so a test can check their relative order as well as whether
    // they ran.
    void RegisterModelObjects(CSkinModelFactory&) override { calls.push_back("register"); }
    void PublishModelObjects(ISkinModel&, Tessik::Core::ICommand&, Tessik::Core::ICommand&) override
    {
        calls.push_back("publish");
    }
    std::vector<std::string> calls;
};

// Global because the hook is a plain function with no place for a context. It keeps its contents
// from one use to the next, so a test has to clear it before connecting.
std::vector<std::string> g_callbackPaths;
// A failed assertion here returns from the hook only, leaving the path unrecorded, and the calling
// test carries on.
void RecordingHook(CSkinModelFactory* factory, const char* path)
{
    ASSERT_NE(factory, nullptr);
    g_callbackPaths.push_back(path);
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the text is on disk before the caller connects a model. A file that cannot be
// opened is not reported.
void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// Returns an empty string when the file is missing, so a search in the result fails instead of the
// read.
std::string Read(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Null stands for both a missing model and an id that is not among the model's exposed objects, so
// callers that need the parameter assert on it first. The model owns the result, which must not be
// used once the model is released.
TICaptureParam* ParamOf(ISkinModel* model, const char* id)
{
    return model != nullptr ? Tessik::AppEngine::LookupObject<TICaptureParam>(model->GetExposedObjects(), id, false)
                            : nullptr;
}

class AudioPluginModelTest : public ::testing::Test
{
protected:
    // The connections keep a raw pointer to the paths. The members are declared so that the tree
    // exists before the paths built from it, and the connections are destroyed before the paths
    // they point to.
    AudioPluginModelTest() : paths(tree) { connections.dataPaths = &paths; }

    TempTree tree;
    CModelPaths paths;
    CRecordingConnections connections;
};

TEST_F(AudioPluginModelTest, WithoutModelFilesThereIsNoModelAndStateCallsSucceed)
{
    Plugin::CAudioPluginModel model(&Plugin::NoModelHook);
    model.Connect(&connections);
    EXPECT_EQ(model.GetModel(), nullptr);
    EXPECT_EQ(model.GetSharedModel(), nullptr);
    EXPECT_EQ(model.GetGlobalModel(), nullptr);
    // Being enabled does not depend on having a model: the flag is already true with nothing
    // loaded.
    EXPECT_TRUE(model.IsEnabled());
    Tessik::Serialization::CXmlDataObject document("Preset", 0);
    EXPECT_TRUE(model.Serialize(document));
    Tessik::Serialization::CEmptyDataObject empty(false, nullptr);
    EXPECT_TRUE(model.DeSerialize(empty));
    // With no instance model file, not even the registration hook is called.
    EXPECT_TRUE(connections.calls.empty());
    model.Connect(nullptr);
}

TEST_F(AudioPluginModelTest, AModelFileWithAnErrorYieldsNoModelAndItsReasonsAreLogged)
{
    // Two different failures: this text is malformed XML, since PARAM is never closed, while the
    // shared file below is well formed but has the wrong root element.
    Write(paths.m_model, "<MODEL><PARAM id=\"a\"></MODEL>");
    Write(paths.m_shared, "<SKIN/>");
    Plugin::CAudioPluginModel model(&Plugin::NoModelHook);
    ::testing::internal::CaptureStderr();
    model.Connect(&connections);
    const std::string log = ::testing::internal::GetCapturedStderr();
    for (const std::string& file : {paths.m_model, paths.m_shared})
        EXPECT_NE(log.find("There were errors while loading " + file + ":\n- error: "), std::string::npos) << log;
    EXPECT_EQ(model.GetModel(), nullptr);
    EXPECT_EQ(model.GetSharedModel(), nullptr);
    // A shared model that failed to load leaves no entry in the cache.
    EXPECT_EQ(Plugin::CAudioPluginModel::GetCachedModelsCount(), 0);
    // The failed first pass published nothing.
    EXPECT_EQ(connections.calls, (std::vector<std::string>{"register"}));
    model.Connect(nullptr);
}

TEST_F(AudioPluginModelTest, TheSharedModelIsLoadedOnceAndLivesWhileAnInstanceUsesIt)
{
    Write(paths.m_shared, "<MODEL id=\"shared\"/>");
    Plugin::CAudioPluginModel first(&Plugin::NoModelHook);
    Plugin::CAudioPluginModel second(&Plugin::NoModelHook);
    first.Connect(&connections);
    second.Connect(&connections);
    ASSERT_NE(first.GetSharedModel(), nullptr);
    EXPECT_EQ(first.GetSharedModel(), second.GetSharedModel());
    EXPECT_STREQ(first.GetSharedModel()->GetName(), "shared");
    EXPECT_EQ(Plugin::CAudioPluginModel::GetCachedModelsCount(), 1);
    // Both instances share one model thread, whose timer serializer runs the models' timers on one base period.
    EXPECT_EQ(first.GetModelThread(), second.GetModelThread());

    // The first instance lets go of the shared model while the second still holds it, so the cache
    // count stays at 1. It drops to 0 only when the second disconnects.
    first.UnloadInstanceAndSharedModels();
    EXPECT_EQ(first.GetSharedModel(), nullptr);
    EXPECT_EQ(Plugin::CAudioPluginModel::GetCachedModelsCount(), 1);
    second.Connect(nullptr);
    EXPECT_EQ(Plugin::CAudioPluginModel::GetCachedModelsCount(), 0);
}

// The models of the plug-in's thread run their timers on the thread's serializer, on one base period: a 15 ms and
// a 50 ms timer run every 20 ms and 50 ms, and their counts start again when another instance builds a model of
// any kind (one that it finds built in the cache is not built again). The test ticks the serializer itself, on its
// thread.
TEST(AudioPluginModelTimersTest, ModelTimersRunOnOneBasePeriodAndRestartWhenAnotherModelIsBuilt)
{
    using CModelOf = ISkinModel* (Plugin::CAudioPluginModel::*)();
    using CFileOf = std::string CModelPaths::*;
    // Each row names the file that holds the timers and the getter for its model, then the same
    // for the model built later. The timers are never put in an instance model, because the second
    // plug-in model must find them in the cache and instance models are not cached.
    const struct
    {
        const char* name;
        CFileOf timersFile;
        CModelOf timersModel;
        CFileOf laterFile;
        CModelOf laterModel;
    } cases[] = {
        {"the shared model's timers, an instance model", &CModelPaths::m_shared,
         &Plugin::CAudioPluginModel::GetSharedModel, &CModelPaths::m_model, &Plugin::CAudioPluginModel::GetModel},
        {"the shared model's timers, a global model", &CModelPaths::m_shared,
         &Plugin::CAudioPluginModel::GetSharedModel, &CModelPaths::m_global,
         &Plugin::CAudioPluginModel::GetGlobalModel},
        {"the global model's timers, a shared model", &CModelPaths::m_global,
         &Plugin::CAudioPluginModel::GetGlobalModel, &CModelPaths::m_shared,
         &Plugin::CAudioPluginModel::GetSharedModel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        CModelPaths paths(tree);
        CRecordingConnections connections;
        connections.dataPaths = &paths;
        Write(paths.*c.timersFile, R"(<MODEL><TIMER id="fast" refresh_time_ms="15"/>)"
                                   R"(<TIMER id="slow" refresh_time_ms="50"/>)"
                                   R"(<REQUIRED_OBJECTS object_ids="fast.elapsed;slow.elapsed"/></MODEL>)");
        Plugin::CAudioPluginModel first(&Plugin::NoModelHook);
        first.Connect(&connections);
        ISkinModel* timers = (first.*c.timersModel)();
        ASSERT_NE(timers, nullptr);
        Tessik::System::CMessageLoopThread* thread = first.GetModelThread();
        Tessik::System::CTimerSerializer& serializer = thread->GetTimerSerializer();
        EXPECT_EQ(timers->GetTimerProvider(), &serializer);
        // Counted on the model thread and read on the test's thread, without a lock. This works
        // only because the reads come after Invoke has finished the call.
        struct CRuns
        {
            int count = 0;
            void Add() { ++count; }
        } fast, slow;
        Tessik::Core::TCommand<CRuns> onFast(&fast, &CRuns::Add);
        Tessik::Core::TCommand<CRuns> onSlow(&slow, &CRuns::Add);
        auto elapsed = [&](const char* id) {
            return Tessik::AppEngine::LookupObject<Tessik::Core::IEventProvider>(timers->GetExposedObjects(), id,
                                                                                 false);
        };
        // The command and the captured locals live on this stack, so the call must be complete
        // when Invoke returns. The assertion leaves only the lambda, not the test.
        auto onThread = [&](const std::function<void()>& call) {
            TessikTest::CFunctionCommand command(call);
            ASSERT_TRUE(thread->Invoke(&command, false));
        };
        ASSERT_NE(elapsed("fast.elapsed"), nullptr);
        ASSERT_NE(elapsed("slow.elapsed"), nullptr);
        onThread([&] {
            // Stops the serializer's own ticking, so that the counts move only through the
            // explicit Execute calls below.
            serializer.Enable(false);
            elapsed("fast.elapsed")->AddListener(&onFast);
            elapsed("slow.elapsed")->AddListener(&onSlow);
        });
        // One tick is one base period, 10 ms here, so tick(3) stands for 30 ms without any
        // waiting.
        auto tick = [&](int ticks) {
            onThread([&] {
                for (int i = 0; i < ticks; ++i)
                    serializer.Execute();
            });
        };
        // On a 10 ms base the 15 ms timer runs every second tick and the 50 ms timer every fifth.
        // After three ticks the fast one has run once, at 20 ms, and the slow one not yet.
        EXPECT_EQ(serializer.GetBasePeriod(), 10);
        tick(3);
        EXPECT_EQ(fast.count, 1);
        EXPECT_EQ(slow.count, 0);

        // Another instance builds a model of its own: the counts start again, so the slow timer, 30 ms into its
        // period, is 50 ms from its next run again.
        Write(paths.*c.laterFile, "<MODEL/>");
        Plugin::CAudioPluginModel second(&Plugin::NoModelHook);
        second.Connect(&connections);
        EXPECT_NE((second.*c.laterModel)(), nullptr);
        EXPECT_EQ((second.*c.timersModel)(), timers) << "found in the cache, not built again";
        // Five ticks in total since the start: without the restart the slow timer would run now.
        // Counted from the restart only 20 ms have passed, so just the fast timer runs.
        tick(2);
        EXPECT_EQ(fast.count, 2);
        EXPECT_EQ(slow.count, 0);
        // 50 ms after the restart, the fast timer has run at 20 and 40 ms, making three in all,
        // and the slow one runs for the first time. Counts that had not restarted would give the
        // fast timer four runs by now.
        tick(3);
        EXPECT_EQ(fast.count, 3);
        EXPECT_EQ(slow.count, 1);

        // The listeners are locals of this iteration and the events belong to the timers' model,
        // so they are detached while both still exist, on the thread that runs the timers.
        onThread([&] {
            elapsed("fast.elapsed")->RemoveListener(&onFast);
            elapsed("slow.elapsed")->RemoveListener(&onSlow);
            serializer.Enable(true);
        });
        // Both instances disconnect before the connections, paths and tree of this iteration are
        // destroyed.
        second.Connect(nullptr);
        first.Connect(nullptr);
    }
}

TEST_F(AudioPluginModelTest, TheInstanceModelIsParsedInTwoPassesAroundThePublication)
{
    Write(paths.m_model, "<MODEL id=\"inst\"/>");
    Write(paths.m_shared, "<MODEL/>");
    g_callbackPaths.clear();
    Plugin::CAudioPluginModel model(&RecordingHook);
    model.Connect(&connections);
    ASSERT_NE(model.GetModel(), nullptr);
    EXPECT_STREQ(model.GetModel()->GetName(), "inst");
    // Two models were loaded but each hook ran once, so the hooks belong to the instance model
    // alone. Together with the failed load above, which stops after "register", this places the
    // publication after a successful first pass.
    EXPECT_EQ(connections.calls, (std::vector<std::string>{"register", "publish"}));
    // The shared model comes first, so its objects exist when the instance model is parsed. The
    // hook gets one call per file, although the instance model is parsed twice, and none for the
    // absent global file.
    EXPECT_EQ(g_callbackPaths, (std::vector<std::string>{paths.m_shared, paths.m_model}));
    // An instance model is never cached.
    EXPECT_EQ(Plugin::CAudioPluginModel::GetCachedModelsCount(), 1);
    model.Connect(nullptr);
    EXPECT_EQ(model.GetModel(), nullptr);
}

TEST_F(AudioPluginModelTest, TheInstanceModelReachesTheSharedObjectsItUses)
{
    // Two shared parameters, of which the instance model's link names only the first.
    Write(paths.m_shared, R"(<MODEL><PARAM id="shared_gain" max="4" default="3" persistent="true"/>)"
                          R"(<PARAM id="shared_other" persistent="true"/></MODEL>)");
    Write(paths.m_model, R"(<MODEL><PARAM id="local" max="4"/><PARAM_LINK from="shared_gain" to="local"/></MODEL>)");
    Plugin::CAudioPluginModel model(&Plugin::NoModelHook);
    model.Connect(&connections);
    ASSERT_NE(model.GetModel(), nullptr);
    // The same object, not a copy: the instance model exposes the shared parameter it refers to.
    // The one it does not mention stays out of its objects.
    EXPECT_EQ(ParamOf(model.GetModel(), "shared_gain"), ParamOf(model.GetSharedModel(), "shared_gain"));
    EXPECT_EQ(ParamOf(model.GetModel(), "shared_other"), nullptr);
    // The value 1 differs from the default of 3, so reading 1 from the local parameter shows that
    // the link passes on later changes and not just the starting value.
    ParamOf(model.GetSharedModel(), "shared_gain")->SetValue(1);
    EXPECT_DOUBLE_EQ(ParamOf(model.GetModel(), "local")->GetValue(), 1);
    model.Connect(nullptr);
}

TEST_F(AudioPluginModelTest, TheGlobalModelKeepsItsValuesInAStateFile)
{
    Write(paths.m_global,
          "<MODEL><PARAM id=\"volume\" min=\"0\" max=\"1\" default=\"0.5\" persistent=\"true\"/></MODEL>");
    // The state file takes the full name of the model file and adds .xml, in the settings folder.
    const std::string stateFile = paths.m_settings + "/global.model.xml";
    {
        Plugin::CAudioPluginModel model(&Plugin::NoModelHook);
        model.Connect(&connections);
        TICaptureParam* volume = ParamOf(model.GetGlobalModel(), "volume");
        ASSERT_NE(volume, nullptr);
        EXPECT_DOUBLE_EQ(volume->GetValue(), 0.5);
        // Different from the default of 0.5, so the second run below can only get 0.25 from what
        // was saved.
        volume->SetValue(0.25);
        model.Connect(nullptr);
    }
    // Saved on the change, inside "Global", as an element named after the file without its extension.
    Tessik::Serialization::CXmlDataObject saved("Global", 0);
    ASSERT_TRUE(saved.LoadFile(stateFile.c_str()));
    EXPECT_NE(Read(stateFile).find("<global.model"), std::string::npos);
    {
        // A new plug-in model after the first has disconnected, so the global model is loaded
        // again and takes its value from the state file.
        Plugin::CAudioPluginModel model(&Plugin::NoModelHook);
        model.Connect(&connections);
        TICaptureParam* volume = ParamOf(model.GetGlobalModel(), "volume");
        ASSERT_NE(volume, nullptr);
        EXPECT_DOUBLE_EQ(volume->GetValue(), 0.25);
        model.Connect(nullptr);
    }
}

TEST_F(AudioPluginModelTest, RestoringAStateWithoutTheModelResetsItUnlessIncremental)
{
    Write(paths.m_model, "<MODEL><PARAM id=\"depth\" min=\"0\" max=\"10\" default=\"2\" persistent=\"true\"/></MODEL>");
    Plugin::CAudioPluginModel model(&Plugin::NoModelHook);
    model.Connect(&connections);
    TICaptureParam* depth = ParamOf(model.GetModel(), "depth");
    ASSERT_NE(depth, nullptr);

    depth->SetValue(7);
    Tessik::Serialization::CXmlDataObject state("Preset", 0);
    ASSERT_TRUE(model.Serialize(state));
    // Moves the value away from the saved 7, so that the restore has something visible to undo.
    depth->SetValue(3);
    ASSERT_TRUE(model.DeSerialize(state));
    EXPECT_DOUBLE_EQ(depth->GetValue(), 7);

    // An incremental state says nothing about what it leaves out, so the value stays at 7. The
    // complete but empty state after it resets the same parameter to its default, 2.
    Tessik::Serialization::CEmptyDataObject incremental(true, nullptr);
    EXPECT_TRUE(model.DeSerialize(incremental));
    EXPECT_DOUBLE_EQ(depth->GetValue(), 7);
    Tessik::Serialization::CEmptyDataObject whole(false, nullptr);
    EXPECT_TRUE(model.DeSerialize(whole));
    EXPECT_DOUBLE_EQ(depth->GetValue(), 2);

    model.Enable(false);
    EXPECT_FALSE(model.IsEnabled());
    model.Enable(true);
    EXPECT_TRUE(model.IsEnabled());
    model.Connect(nullptr);
}

} // namespace
