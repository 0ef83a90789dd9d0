// A skin's script threads end when its engine disconnects from the skin.
#include "AppScriptFixture.h"

namespace Tessik::AppEngineAngelScript::Test {
namespace {

using namespace AngelScript;

// The worker waits for a message that is never sent, so it cannot end by itself; only Disconnect
// can stop it. The global handle keeps the thread object reachable afterwards.
TEST_F(AppScriptEngineTest, DisconnectStopsScriptThreads)
{
    ASSERT_TRUE(Load("Thread@ worker; void Work() { Thread::ReceiveForever(); }")) << log.Joined();
    Run("@worker = Thread::CreateThread(Work); worker.run();");
    std::unique_ptr<AngelScriptEngine::IASScript> running(
        engine.GetEngine().CompileTypedFunction("return worker.isRunning();", asTYPEID_BOOL, &log));
    ASSERT_NE(running, nullptr);
    bool isRunning = false;
    // Confirms that the thread really started, as one that never ran would also pass the last
    // check.
    EXPECT_TRUE(running->RunWithResult(&isRunning, asTYPEID_BOOL, &log));
    EXPECT_TRUE(isRunning);
    engine.Disconnect();
    // The variable still holds true from the first run, so false has to come from this one.
    EXPECT_TRUE(running->RunWithResult(&isRunning, asTYPEID_BOOL, &log));
    EXPECT_FALSE(isRunning);
}

} // namespace
} // namespace Tessik::AppEngineAngelScript::Test
