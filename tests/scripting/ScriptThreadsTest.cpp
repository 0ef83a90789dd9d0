// Script threads: their queues, wait and run, the main-thread guard, and their end with the engine.
#include "ScriptFixture.h"

#include "scripting/ASThread.h"

#include <angelscript.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace Tessik::AngelScriptEngine::Test {
namespace {

// Answers every number n with n * 10 until it receives a negative one.
constexpr char kEcho[] = "void Echo() { for (;;) { any@ m = Thread::ReceiveForever(); int64 v = 0; m.retrieve(v);"
                         " if (v < 0) return; Thread::Send(any(v * 10)); } }"
                         "int64 Take(Thread@ t) { any@ m = t.receive(); int64 v = -99; if (m !is null) m.retrieve(v);"
                         " return v; }"
                         "Thread@ kept;"
                         "void Poll() { for (;;) { Thread::Receive(1); } }"
                         "void Block() { Thread::Receive(-1); }";

// GoogleTest makes a new fixture object for each test and calls SetUp first, so each test body can
// name Echo, Take, Poll, Block and kept without building them itself.
class ScriptThreadsTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a module that does not
        // build is reported here with its log.
        ASSERT_TRUE(Build(kEcho)) << log.Joined();
    }
};

TEST_F(ScriptThreadsTest, QueuesAreFirstInFirstOutAndWaitJoins)
{
    // The expected string in order: wait gives -1 before the first run, and the second run gives
    // false because Echo still blocks on its inbox. Messages 1, 2 and 3 come back as 10, 20 and
    // 30, then a receive with time-out 0 finds nothing. Echo returns on -1 without answering, so
    // wait gives 1, and 1 again once joined.
    EXPECT_EQ(Evaluate("Thread@ t = Thread::CreateThread(Echo); string s = '' + t.wait() + ',';"
                       "s += '' + t.run() + t.run() + ',';"
                       "t.send(any(1)); t.send(any(2)); t.send(any(3));"
                       "s += '' + Take(t) + ',' + Take(t) + ',' + Take(t) + ',';"
                       "s += (t.receive(0) is null ? 'empty' : 'more') + ',';"
                       "t.send(any(-1)); s += '' + t.wait() + ',' + t.wait() + ',' + t.isRunning();"
                       "return s;"),
              "-1,truefalse,10,20,30,empty,1,-1,false")
        << log.Joined();
}

TEST_F(ScriptThreadsTest, AThreadRunsAgainAfterItWasJoinedOrHasEnded)
{
    // The second run proves itself by answering 4 with 40. The busy loop then waits for the end
    // without a join, so the third run meets a thread that has ended but was not waited for.
    EXPECT_EQ(Evaluate("Thread@ t = Thread::CreateThread(Echo); t.run(); t.send(any(-1)); t.wait();"
                       "t.run(); t.send(any(4)); int64 v = Take(t); t.send(any(-1));"
                       // Ended but not joined: a new run joins the old system thread first.
                       "while (t.isRunning()) {} bool again = t.run(); t.send(any(-1));"
                       "return '' + v + ',' + again + ',' + t.wait();"),
              "40,true,1")
        << log.Joined();
}

TEST_F(ScriptThreadsTest, WaitTimesOutWhileTheFunctionRuns)
{
    // Nothing has been sent when wait(10) starts, so Echo cannot end in that time: wait gives 0
    // and isRunning stays true. The -1 then lets the last wait give 1.
    EXPECT_EQ(Evaluate("Thread@ t = Thread::CreateThread(Echo); t.run(); string s = '' + t.wait(10) + t.isRunning();"
                       "t.send(any(-1)); return s + t.wait();"),
              "0true1")
        << log.Joined();
}

TEST_F(ScriptThreadsTest, GlobalMessagingOutsideAThreadIsAScriptException)
{
    // ReceiveForever would hang the test if the guard let it through, and a call that did not
    // throw would return 'none'.
    for (const char* call : {"Thread::Send(any(1));", "Thread::Receive(0);", "Thread::ReceiveForever();"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(
            Evaluate((std::string("try { ") + call + " return 'none'; } catch { return getExceptionInfo(); }").c_str()),
            "Cannot call global thread messaging in the main thread");
    }
}

TEST_F(ScriptThreadsTest, DroppingTheLastHandleWhileRunningEndsCleanly)
{
    // The running thread keeps its object; its own last release cannot join itself.
    EXPECT_EQ(Evaluate("Thread@ t = Thread::CreateThread(Echo); t.run(); t.send(any(-1)); @t = null; return 'ok';"),
              "ok")
        << log.Joined();
    // Whichever release came last, once the thread has ended nothing of it is left.
    engine.StopThreads();
    engine.CollectGarbageFull();
    engine.CollectGarbageFull();
    AngelScript::asUINT size = 0;
    // The first value GetGCStatistics reports is the number of objects the collector still tracks,
    // so zero means that neither the thread object nor a message is held.
    engine.GetEngine()->GetGCStatistics(&size);
    EXPECT_EQ(size, 0u);
    // The user data is an untyped pointer to a shared_ptr, not to the registry itself. The cast
    // must name exactly the type that was stored, and the registry is reached by dereferencing
    // twice.
    auto* registry =
        static_cast<std::shared_ptr<CASThreadRegistry>*>(engine.GetEngine()->GetUserData(kThreadRegistryUserData));
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ((*registry)->GetCount(), 0u);
}

TEST_F(ScriptThreadsTest, TheCollectorBreaksAThreadAnyCycle)
{
    // The thread's queue holds an any, which holds a handle to the same thread. Once t and a are
    // gone, the two keep each other alive, and reference counts alone cannot free them. The thread
    // is not run, so nothing takes the message out.
    EXPECT_EQ(Evaluate("Thread@ t = Thread::CreateThread(Echo); any a(@t); t.send(a); @t = null; return 'ok';"), "ok")
        << log.Joined();
    engine.CollectGarbageFull();
    engine.CollectGarbageFull();
    AngelScript::asUINT size = 0;
    engine.GetEngine()->GetGCStatistics(&size);
    EXPECT_EQ(size, 0u);
}

TEST_F(ScriptThreadsTest, DestroyingTheEngineStopsBlockedThreads)
{
    // One thread blocks on its inbox forever, one polls it, one waits with a time-out: all end with the engine.
    EXPECT_EQ(Evaluate("@kept = Thread::CreateThread(Echo); kept.run();"
                       "Thread@ p = Thread::CreateThread(Poll); p.run(); Thread@ b = Thread::CreateThread(Block);"
                       "b.run(); return '' + kept.isRunning();"),
              "true")
        << log.Joined();
    engine.StopThreads();
    // The global kept still holds the thread object after the stop, so the script can ask it: it
    // no longer runs, and a new run is refused.
    EXPECT_EQ(Evaluate("return '' + kept.isRunning() + kept.run();"), "falsefalse");
    engine.Destroy();
}

// Native calls that block end with the budget of the run they are part of: a command is killed with what it
// started, a wait for a script thread gives up, and the report says which; a global initialiser is no exception.
TEST_F(ScriptThreadsTest, BlockingNativeCallsEndWithTheRunsBudget)
{
    using Clock = std::chrono::steady_clock;
    engine.SetRunBudget(std::chrono::milliseconds(300));
    const std::filesystem::path pidFile =
        std::filesystem::temp_directory_path() / ("script-command-" + std::to_string(::getpid()));
    // The shell writes its own process id, and exec then puts sleep in the same process, so the
    // recorded id is that of the long-running command. The variable text must be declared by the
    // script that uses this line.
    const std::string recorded = "system('echo $$ > " + pidFile.string() + "; exec sleep 60', text);";
    // Each row pairs a script with a fragment its log must hold. In the loop each command takes
    // 200 ms, so the 300 ms run out in a later command than the first, and the row asks only for
    // the general abort message.
    const struct
    {
        std::string text;
        const char* stopped;
    } cases[] = {
        {"system('sleep 60');", "the command it ran was killed"},
        {"string text; " + recorded, "the command it ran was killed"},
        {"while (true) { system('sleep 0.2'); }", "Script aborted"},
        {"Thread@ t = Thread::CreateThread(Block); t.run(); t.wait();", "waiting for a script thread"},
        {"Thread@ t = Thread::CreateThread(Block); t.run(); t.receive(-1);", "waiting for a script thread"},
        {"Thread@ t = Thread::CreateThread(Block); t.run(); t.receiveForever();", "waiting for a script thread"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this, a fragment logged by an earlier case could satisfy the searches below.
        log.entries.clear();
        std::unique_ptr<IASScript> script(engine.CompileFunction(SwapQuotes(c.text).c_str(), &log, nullptr, 0));
        ASSERT_NE(script, nullptr) << log.Joined();
        const auto start = Clock::now();
        EXPECT_FALSE(script->Run(&log));
        // The bound lies far above the 300 ms budget, to allow for a slow machine, and far below
        // the 60 seconds that sleep would take if it were waited out.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
        EXPECT_NE(log.Joined().find("Script aborted: it ran for longer than 300 ms"), std::string::npos)
            << log.Joined();
        EXPECT_NE(log.Joined().find(c.stopped), std::string::npos) << log.Joined();
    }
    int pid = 0;
    std::ifstream(pidFile) >> pid;
    // The id stays 0 if the file is missing or empty. kill with id 0 addresses the caller's own
    // process group, so it must be ruled out first.
    ASSERT_GT(pid, 0);
    // Signal 0 sends nothing and only checks that the process exists. ESRCH also rules out a
    // zombie: the killed command has been reaped.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    std::filesystem::remove(pidFile);

    CASEngine model;
    ASSERT_TRUE(model.Create(&log, true, false));
    model.SetRunBudget(std::chrono::milliseconds(300));
    ASSERT_TRUE(model.LoadScriptText("model", "int slow = system(\"sleep 60\");", &log, 0));
    const auto start = Clock::now();
    // The initialiser runs as part of the build, so loading the text succeeds and the build fails.
    // The log was last cleared before a case that waits for a thread, so the message about a
    // killed command comes from here.
    EXPECT_FALSE(model.BuildModule(&log));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
    EXPECT_NE(log.Joined().find("the command it ran was killed"), std::string::npos) << log.Joined();
    engine.Destroy();
}

} // namespace
} // namespace Tessik::AngelScriptEngine::Test
