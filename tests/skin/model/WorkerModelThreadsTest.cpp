/*
 * Tests models declared by WORKER_MODEL elements, which work on a thread of their own while a host
 * model reaches their objects through proxies. The fixture writes the XML into a temporary folder
 * and the factory parses it into the host; the tests then look at what the host exposes under the
 * worker's name. A write through a proxy takes effect on the other thread, so a test has to drain
 * the worker before it checks the result.
 */
#include "tests/skin/model/ActionFixture.h"

#include "core/DynamicObject.h"
#include "core/MutexThreadInvoker.h"
#include "datamodel/CaptureObjectIds.h"

namespace Tessik::AppEngine::ActionTesting {

using DataModel::Objects::CCaptureParam;
using DataModel::Objects::TICaptureParam;

namespace {

// Does nothing when run; only the moment at which it has run matters to Drain.
struct CNothing : Core::ICommand
{
    void Execute() override {}
};

} // namespace

class WorkerModelThreadsTest : public ::testing::Test
{
protected:
    WorkerModelThreadsTest()
        : library(&timers, &libraryInvoker), host(&timers, &hostInvoker, nullptr, &log), parser(log),
          factory(&log, &parser, &host)
    {
        // The worker names lib.gain although some tests import no lib; it loads all the same.
        folder.Write("worker.xml", R"(<MODEL id="inner"><EXPOSED_OBJECTS object_ids="alive;lib.gain"/></MODEL>)");
    }

    // Wraps the body in a MODEL root, so a test passes only the child elements. The result is that
    // of the host's parse, which can succeed while the worker is dropped.
    bool Load(const std::string& body)
    {
        return factory.ParseModel(folder.Write("host.xml", "<MODEL>" + body + "</MODEL>").c_str(), true);
    }
    // Compares whole texts, so an expected message has to match to the last character.
    bool Logged(const std::string& text) const
    {
        for (const auto& entry : log.entries)
            if (entry.text == text)
                return true;
        return false;
    }
    // Null when the host exposes no model under the id.
    ISkinModel* Worker(const char* id) { return GetSkinModel(host.GetExposedObjects(), id, false); }
    // Returns once the worker's thread has run everything queued before.
    static void Drain(ISkinModel& worker)
    {
        CNothing nothing;
        // The command is a local, so Invoke must be done with it before this returns. A failed
        // ASSERT leaves only Drain, and the calling test goes on.
        ASSERT_TRUE(worker.GetThreadInvoker()->Invoke(&nothing, false));
    }
    // Publishes a model of the host's thread with a script object "gain" under "lib".
    void PublishLibrary()
    {
        library.SetName("lib");
        gain = new CCaptureParam();
        // The maximum is raised before the value is set, so that 4 cannot exceed it.
        gain->GetWritableInfo().SetMax(10);
        gain->SetValue(4);
        library.ExposeParam("gain", gain, nullptr, 1);
        // Looks up the object that ExposeParam has just registered, so the two calls cannot be
        // swapped.
        library.AddSecondaryObject("gain", library.GetExposedObjects().GetObject("gain"));
        library.ExposeParam("other", new CCaptureParam(), nullptr, 1);
        library.AddSecondaryObject("other", library.GetExposedObjects().GetObject("other"));
        auto* entry = new Runtime::CDynamicObject();
        // library is a member of the fixture and is destroyed with it, so the entry must not
        // delete it.
        entry->AddTypedInterface<ISkinModel>(&library, false);
        auto& objects = dynamic_cast<Runtime::IDynamicObjectsDictionary&>(host.GetExposedObjects());
        ASSERT_TRUE(objects.AddObject("lib", entry, true));
    }

    // Members are destroyed in reverse order: the log, the timers and the invokers come before the
    // models and the parser that are given them, and so outlive them.
    Tessik::Testing::CRecordingLog log;
    CTempFolder folder;
    CManualTimerProvider timers;
    System::CMutexThreadInvoker libraryInvoker;
    System::CMutexThreadInvoker hostInvoker;
    // Outlives the host: the worker's proxies of its objects leave them when the worker goes.
    CSkinModel library;
    CCaptureParam* gain = nullptr;
    CSkinModel host;
    CSkinParser parser;
    CSkinModelFactory factory;
};

TEST_F(WorkerModelThreadsTest, HostReachesTheEnabledWorkerThroughProxies)
{
    auto* probe = new CProbeActionFactory();
    factory.AddCustomActionFactory("Probe", probe, true);
    ASSERT_TRUE(Load(R"(<WORKER_MODEL id="w" src="worker.xml"/><ACTION id="p" type="Probe" target_id="w.alive"/>
                        <REQUIRED_OBJECTS object_ids="w;p"/>)"));
    // Still off while the host links its objects.
    EXPECT_EQ(probe->boundValues, (std::vector<double>{0}));
    ISkinModel* worker = Worker("w");
    ASSERT_NE(worker, nullptr);
    EXPECT_STREQ(worker->GetName(), "w");
    EXPECT_NE(worker->GetThreadInvoker(), &hostInvoker);
    // The switch to enabled happens on the worker's thread, so its state is read only after a
    // drain.
    Drain(*worker);
    EXPECT_TRUE(worker->IsEnabled());

    auto* alive = Runtime::GetInterfaceOf<TICaptureParam>(*host.GetExposedObjects().GetObject("w.alive"));
    ASSERT_NE(alive, nullptr);
    // The alive parameter mirrors the enabled state: 1 while the worker is on, and writing 0 turns
    // it off.
    EXPECT_EQ(alive->GetValue(), 1);
    // The write runs on the worker's thread, which switches the worker off.
    alive->SetValue(0);
    Drain(*worker);
    EXPECT_FALSE(worker->IsEnabled());
}

TEST_F(WorkerModelThreadsTest, WithoutIdTheWorkerKeepsItsDocumentsIdentifier)
{
    // With no id on the element, the MODEL id "inner" from worker.xml becomes both the name and
    // the prefix of the proxies.
    ASSERT_TRUE(Load(R"(<WORKER_MODEL src="worker.xml"/><REQUIRED_OBJECTS object_ids="inner.alive"/>)"));
    ISkinModel* worker = Worker("inner");
    ASSERT_NE(worker, nullptr);
    EXPECT_STREQ(worker->GetName(), "inner");
    EXPECT_NE(host.GetExposedObjects().GetObject("inner.alive"), nullptr);
}

TEST_F(WorkerModelThreadsTest, ImportedModelsAreReachedOnlyAsFarAsTheWorkerUsesThem)
{
    // The library has to be in the host's dictionary before the load, which resolves
    // imported_models against it.
    PublishLibrary();
    ASSERT_TRUE(Load(R"(<WORKER_MODEL id="w" src="worker.xml" imported_models="lib"/>
                        <REQUIRED_OBJECTS object_ids="w;w.lib.gain"/>)"));
    ISkinModel* worker = Worker("w");
    ASSERT_NE(worker, nullptr);
    const IConstAppObjectsDictionary& inside = worker->GetExposedObjects();
    // The library exposes gain and other, but worker.xml names only lib.gain, so only that one
    // appears inside the worker.
    EXPECT_NE(inside.GetObject("lib.gain"), nullptr);
    EXPECT_EQ(inside.GetObject("lib.other"), nullptr);
    ASSERT_NE(inside.GetObject("lib"), nullptr);
    EXPECT_EQ(Runtime::GetInterfaceOf<ISkinModel>(*inside.GetObject("lib")), &library);
    // The host sees the library's gain through the worker, proxy over proxy.
    auto* relayed = Runtime::GetInterfaceOf<TICaptureParam>(*host.GetExposedObjects().GetObject("w.lib.gain"));
    ASSERT_NE(relayed, nullptr);
    EXPECT_EQ(relayed->GetValue(), 4);
}

TEST_F(WorkerModelThreadsTest, FailuresDropTheWorkerButOnlyAMissingSourceFailsTheHost)
{
    struct Case
    {
        const char* element;
        bool parses;
        const char* message;
    };
    // Only the element without src makes the load return false. One bad import drops the worker
    // even beside the valid lib, and t.elapsed exists but is not a model, hence the wrong type
    // message.
    const Case cases[] = {
        {R"(<WORKER_MODEL id="w"/>)", false, "cannot create worker model, src field is empty"},
        {R"(<WORKER_MODEL id="w" src="absent.xml"/>)", true, nullptr},
        {R"(<WORKER_MODEL id="w" src="worker.xml" imported_models="lib;t.elapsed"/>)", true,
         "t.elapsed: Unknown model identifier (wrong object type)."},
        {R"(<WORKER_MODEL id="w" src="worker.xml" imported_models="nobody"/>)", true,
         "nobody: Unknown identifier (object does not exist)."},
        {R"(<WORKER_MODEL id="w" src="unknown-type.xml"/>)", true, "Unregistered: unkown action type"},
        {R"(<WORKER_MODEL id="w" src="broken.xml"/>)", true, "Fatal error: model parsing failed"},
    };
    folder.Write("unknown-type.xml", R"(<MODEL><ACTION id="a" type="Unregistered"/></MODEL>)");
    // The pre-parse skips timers, the parse fails on this one.
    folder.Write("broken.xml", R"(<MODEL><TIMER/></MODEL>)");
    PublishLibrary();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // A message left by an earlier case could otherwise satisfy the check of this one.
        log.entries.clear();
        EXPECT_EQ(Load(std::string(c.element) + R"(<TIMER id="t"/><REQUIRED_OBJECTS object_ids="w;t.elapsed"/>)"),
                  c.parses);
        if (c.message != nullptr) {
            EXPECT_TRUE(Logged(c.message));
        }
        EXPECT_EQ(Worker("w"), nullptr);
    }
}

} // namespace Tessik::AppEngine::ActionTesting
