// The threaded "LoadURL" against a server of the test's own on the loopback interface: what lands in the
// target file and the model, what a failure leaves behind, and how quickly an unbind lets go.
#include "actions/LoadURLAction.h"
#include "skin/model/CustomAction.h"
#include "tests/actions/SkinActionsFixture.h"
#include "tests/datamodel/LockedQueueInvoker.h"

#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace Tessik::Testing {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLongWait = std::chrono::seconds(30);

// The model thread's queue, filled by the worker and run by the test while it waits.
using CPostedQueue = CLockedQueueInvoker;

struct CCounter : Core::INotify
{
    void Notify() override { ++count; }
    int count = 0;
};

// A port nothing listens on: bound once and closed.
int UnusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

class CLoadURLTest : public CSkinActionsTest
{
protected:
    CLoadURLTest() : threadedModel(&timers, &queue, nullptr, &log), threadedFactory(&log, &parser, &threadedModel)
    {
        server.Get("/file", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("fresh \xff bytes", "application/octet-stream");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("gone", "text/plain");
        });
        server.Get("/away",
                   [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/file"); });
        server.Get("/elsewhere", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("file:///etc/passwd");
        });
        server.Get("/large", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(4000, 'x'), "text/plain");
        });
        server.Get("/stream", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                const std::string piece(500, 'y');
                for (int i = 0; i < 8; ++i)
                    if (!sink.write(piece.data(), piece.size()))
                        return false;
                sink.done();
                return true;
            });
        });
        server.Get("/held", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                sink.write("first", 5);
                std::unique_lock<std::mutex> lock(m_stallMutex);
                if (!m_stallEnd.wait_for(lock, kLongWait, [&] { return m_heldReleased; }))
                    return false;
                sink.write(" second", 7);
                sink.done();
                return true;
            });
        });
        server.Get("/drip", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                // A byte every 100 ms: never silent for a read time-out, never done.
                std::unique_lock<std::mutex> lock(m_stallMutex);
                while (!m_stallEnd.wait_for(lock, std::chrono::milliseconds(100), [&] { return m_stallReleased; }))
                    if (!sink.write("d", 1))
                        return false;
                return false;
            });
        });
        server.Get("/endless", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                const std::string piece(1 << 16, 'z');
                return sink.write(piece.data(), piece.size());
            });
        });
        server.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                sink.write("first", 5);
                std::unique_lock<std::mutex> lock(m_stallMutex);
                m_stallEnd.wait_for(lock, kLongWait, [&] { return m_stallReleased; });
                return false;
            });
        });
        port = server.bind_to_any_port("127.0.0.1");
        listener = std::thread([this] { server.listen_after_bind(); });
        // A stop that came before the listening started would leave the listener waiting for a connection
        // forever, and the fixture's join with it. A server that cannot listen fails the test it serves.
        const auto bound = std::chrono::steady_clock::now() + kLongWait;
        while (port > 0 && !server.is_running() && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CLoadURLTest() override
    {
        {
            const std::lock_guard<std::mutex> lock(m_stallMutex);
            m_stallReleased = true;
        }
        m_stallEnd.notify_all();
        threadedFactory.Reset();
        threadedModel.Clear();
        server.stop();
        listener.join();
    }

    bool LoadThreaded()
    {
        const std::filesystem::path file = folder / "download.xml";
        std::ofstream(file)
            << "<MODEL><EXPOSED_OBJECTS object_ids='load.running'/><STRING id='url' exposed='true'/><STRING id='body' "
               "exposed='true'/>"
               "<STRING id='headers' exposed='true'/><STRING id='final' exposed='true'/>"
               "<STRING id='target' exposed='true'/>"
               "<PARAM id='status' min='-1' max='1000' default='-1' exposed='true'/>"
               "<PARAM id='received' min='0' max='1000000' exposed='true'/>"
               "<PARAM id='expected' min='0' max='1000000' exposed='true'/>"
               "<ACTION id='load' type='LoadURL' exposed='true' url_string_id='url' response_body_string_id='body' "
               "response_headers_string_id='headers' response_url_string_id='final' response_status_param_id='status' "
               "response_file_path_id='target' progress_param_id='received' max_progress_param_id='expected'/>"
               "<ACTION id='loadNow' type='LoadURL' exposed='true' url_string_id='url' threaded='false' "
               "timeout_seconds='1' "
               "response_body_string_id='body' response_url_string_id='final' response_status_param_id='status'/>"
               "<ACTION id='loadNowPatient' type='LoadURL' exposed='true' url_string_id='url' threaded='false' "
               "response_status_param_id='status'/>"
               "</MODEL>";
        if (!threadedFactory.ParseModel(file.c_str(), true))
            return false;
        auto* wrapper =
            dynamic_cast<AppEngine::CCustomActionWrapper*>(ObjectOf<DataModel::Objects::IConstAction>("load"));
        action = wrapper != nullptr ? dynamic_cast<AppEngine::ModelActions::CLoadURLAction*>(wrapper->GetCustomAction())
                                    : nullptr;
        if (action == nullptr)
            return false;
        action->GetCompletionEvent()->AddListener(completions);
        return true;
    }
    // As the skin's reload does: the actions are made anew.
    void ReloadThreaded()
    {
        threadedFactory.Reset();
        threadedModel.Clear();
        ASSERT_TRUE(LoadThreaded());
    }
    template <class T>
    T* ObjectOf(const char* id)
    {
        Runtime::IDynamicObject* object = threadedModel.GetExposedObjects().GetObject(id);
        return object != nullptr ? Runtime::GetInterfaceOf<T>(*object) : nullptr;
    }
    std::string TextIn(const char* id) { return ObjectOf<DataModel::Objects::TIConstCaptureString>(id)->GetValue(); }
    double ValueIn(const char* id) { return ObjectOf<DataModel::Objects::TIConstCaptureParam>(id)->GetValue(); }
    void Put(const char* id, const std::string& text)
    {
        ObjectOf<DataModel::Objects::TICaptureString>(id)->SetValue(text.c_str());
    }
    std::string URL(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    // Runs one download to its completion.
    bool Download(const std::string& url)
    {
        Put("url", url);
        const int before = completions.count;
        ObjectOf<DataModel::Objects::IConstAction>("load")->Execute();
        return queue.RunUntil([&] { return completions.count > before; }) && completions.count == before + 1;
    }
    std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const std::filesystem::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    bool OnlyTargetInFolder()
    {
        int entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            entries += entry.path().filename() != "download.xml" ? 1 : 0;
        return entries == 1;
    }

    CPostedQueue queue;
    AppEngine::CSkinModel threadedModel;
    AppEngine::CSkinModelFactory threadedFactory;
    AppEngine::ModelActions::CLoadURLAction* action = nullptr;
    CCounter completions;
    httplib::Server server;
    int port = -1;
    std::thread listener;

private:
    std::mutex m_stallMutex;
    std::condition_variable m_stallEnd;
    bool m_stallReleased = false;

protected:
    void ReleaseHeld()
    {
        {
            const std::lock_guard<std::mutex> lock(m_stallMutex);
            m_heldReleased = true;
        }
        m_stallEnd.notify_all();
    }

private:
    bool m_heldReleased = false;
};

// A listening socket that accepts connections (the kernel does) and never says a word.
class CSilentServer
{
public:
    CSilentServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(m_fd, 8) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
    }
    CSilentServer(const CSilentServer&) = delete;
    CSilentServer& operator=(const CSilentServer&) = delete;
    ~CSilentServer()
    {
        CloseAccepted();
        ::close(m_fd);
    }
    // Takes the next connection, so that the client is known to be past its connect and waiting for a word.
    bool Accept()
    {
        pollfd entry{m_fd, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(std::chrono::milliseconds(kLongWait).count())) != 1)
            return false;
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            m_accepted.push_back(fd);
        return fd >= 0;
    }

    // Hangs up on every connection taken so far.
    void CloseAccepted()
    {
        for (const int fd : m_accepted)
            ::close(fd);
        m_accepted.clear();
    }

    int port = -1;

private:
    int m_fd = -1;
    std::vector<int> m_accepted;
};

TEST_F(CLoadURLTest, DownloadLandsInTheTargetAndTheModel)
{
    ASSERT_GT(port, 0);
    ASSERT_TRUE(LoadThreaded());
    const std::filesystem::path target = folder / "fresh.bin";
    Put("target", target.string());

    ASSERT_TRUE(Download(URL("/away?x=1#part")));
    EXPECT_EQ(ValueIn("status"), 200);
    EXPECT_EQ(Read(target), "fresh \xff bytes");
    EXPECT_EQ(TextIn("body"), "fresh \xEF\xBF\xBD bytes");
    EXPECT_EQ(TextIn("final"), URL("/file"));
    EXPECT_NE(TextIn("headers").find("Content-Length=13\r\n"), std::string::npos);
    EXPECT_EQ(ValueIn("received"), 13);
    EXPECT_EQ(ValueIn("expected"), 13);
    EXPECT_TRUE(OnlyTargetInFolder());
}

// Every failure reports itself and keeps the file an earlier download left.
TEST_F(CLoadURLTest, FailuresLeaveTheEarlierFileIntact)
{
    ASSERT_TRUE(LoadThreaded());
    const std::filesystem::path target = folder / "kept.bin";
    Put("target", target.string());
    const struct
    {
        std::string url;
        double status;
    } cases[] = {
        {URL("/missing"), 404}, {"http://127.0.0.1:" + std::to_string(UnusedPort()) + "/file", 1},
        {URL("/elsewhere"), 1}, {URL("/large"), 1},
        {URL("/stream"), 1},    {"ftp://127.0.0.1/file", 1},
    };
    action->SetMaxBytes(1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Write(target, "earlier");
        ASSERT_TRUE(Download(c.url));
        EXPECT_EQ(ValueIn("status"), c.status);
        EXPECT_EQ(Read(target), "earlier");
        EXPECT_LE(ValueIn("received"), 1000);
        EXPECT_TRUE(OnlyTargetInFolder());
    }
    EXPECT_EQ(TextIn("final"), "ftp://127.0.0.1/file");
}

TEST_F(CLoadURLTest, UnbindDuringADownloadReturnsPromptly)
{
    ASSERT_TRUE(LoadThreaded());
    auto* status = ObjectOf<DataModel::Objects::TICaptureParam>("status");
    Put("url", URL("/stall"));
    ObjectOf<DataModel::Objects::IConstAction>("load")->Execute();
    ASSERT_TRUE(queue.RunUntil([&] { return TextIn("body") == "first"; }));
    EXPECT_TRUE(status->IsCaptured());

    const auto start = Clock::now();
    action->Unbind();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(status->IsCaptured());
    EXPECT_EQ(completions.count, 1);
    // Nothing of the stopped download arrives later.
    EXPECT_TRUE(queue.RunUntil([] { return true; }));
    EXPECT_EQ(TextIn("body"), "first");
}

// The stopped download completes once; its queued finish neither ends the new one nor completes twice.
TEST_F(CLoadURLTest, RestartCompletesEachExecutionOnce)
{
    ASSERT_TRUE(LoadThreaded());
    auto* status = ObjectOf<DataModel::Objects::TICaptureParam>("status");
    Put("url", URL("/stall"));
    ObjectOf<DataModel::Objects::IConstAction>("load")->Execute();
    ASSERT_TRUE(queue.RunUntil([&] { return TextIn("body") == "first"; }));

    Put("url", URL("/file"));
    ObjectOf<DataModel::Objects::IConstAction>("load")->Execute();
    EXPECT_EQ(completions.count, 1);
    EXPECT_TRUE(status->IsCaptured());
    ASSERT_TRUE(queue.RunUntil([&] { return completions.count == 2; }));
    EXPECT_TRUE(queue.RunUntil([] { return true; }));
    EXPECT_EQ(completions.count, 2);
    EXPECT_EQ(ValueIn("status"), 200);
    EXPECT_EQ(TextIn("final"), URL("/file"));
    EXPECT_FALSE(status->IsCaptured());
}

// Unthreaded, the execution returns with the answer applied; an address without a scheme is plain http.
TEST_F(CLoadURLTest, UnthreadedDownloadIsDoneOnReturn)
{
    ASSERT_TRUE(LoadThreaded());
    Put("url", "127.0.0.1:" + std::to_string(port) + "/file");
    ObjectOf<DataModel::Objects::IConstAction>("loadNow")->Execute();
    EXPECT_EQ(ValueIn("status"), 200);
    EXPECT_EQ(TextIn("body"), "fresh \xEF\xBF\xBD bytes");
    EXPECT_EQ(TextIn("final"), URL("/file"));
    EXPECT_FALSE(ObjectOf<DataModel::Objects::TICaptureParam>("status")->IsCaptured());
    EXPECT_EQ(completions.count, 0);
}

// The skin's running object of the action follows the download, not the return of Execute.
TEST_F(CLoadURLTest, TheActionRunsUntilTheBodyHasArrived)
{
    ASSERT_TRUE(LoadThreaded());
    auto* load = ObjectOf<DataModel::Objects::IConstAction>("load");
    auto* running = ObjectOf<DataModel::Objects::TIConstCaptureParam>("load.running");
    ASSERT_NE(running, nullptr);
    std::vector<std::string> bodiesAtChange;
    struct CSeen : Core::INotify
    {
        std::function<void()> seen;
        void Notify() override { seen(); }
    } changed;
    changed.seen = [&] { bodiesAtChange.push_back(TextIn("body")); };
    load->GetExecutingChangedEvent().AddListener(changed);
    Put("url", URL("/held"));
    load->Execute();
    EXPECT_EQ(running->GetValue(), 1);
    ASSERT_TRUE(queue.RunUntil([&] { return TextIn("body") == "first"; }));
    EXPECT_EQ(running->GetValue(), 1);
    ReleaseHeld();
    ASSERT_TRUE(queue.RunUntil([&] { return running->GetValue() == 0; }));
    EXPECT_EQ(TextIn("body"), "first second");
    EXPECT_EQ(bodiesAtChange, (std::vector<std::string>{"", "first second"}));
    load->GetExecutingChangedEvent().RemoveListener(&changed);
}

// A server that accepts a TLS connection and never answers holds the handshake: neither a new execution nor
// the unbind waits for it.
TEST_F(CLoadURLTest, ASilentServerNeverHoldsTheModelThread)
{
    ASSERT_TRUE(LoadThreaded());
    CSilentServer silent;
    ASSERT_GT(silent.port, 0);
    auto* load = ObjectOf<DataModel::Objects::IConstAction>("load");
    for (const char* scheme : {"https", "http"}) {
        SCOPED_TRACE(scheme);
        Put("url", std::string(scheme) + "://127.0.0.1:" + std::to_string(silent.port) + "/");
        load->Execute();
        ASSERT_TRUE(silent.Accept());
        const int before = completions.count;
        const auto start = Clock::now();
        load->Execute();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
        EXPECT_EQ(completions.count, before + 1);
        ASSERT_TRUE(silent.Accept());
    }
    const auto start = Clock::now();
    action->Unbind();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(completions.count, 4);
    EXPECT_FALSE(load->IsExecuting());
    EXPECT_TRUE(queue.RunUntil([] { return true; }));
    EXPECT_EQ(completions.count, 4);
}

// In a host that leaves SIGPIPE at its default, restarting a download in its TLS handshake, again and again,
// and unbinding one there, neither kills the host nor leaves a temporary file behind.
TEST_F(CLoadURLTest, RestartsInATLSHandshakeRaiseNoSignal)
{
    struct sigaction previous
    {};
    struct sigaction fatal
    {};
    fatal.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &fatal, &previous);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t mask;
    ::pthread_sigmask(SIG_UNBLOCK, &pipe, &mask);

    ASSERT_TRUE(LoadThreaded());
    CSilentServer silent;
    ASSERT_GT(silent.port, 0);
    Put("target", (folder / "download.bin").string());
    Put("url", "https://127.0.0.1:" + std::to_string(silent.port) + "/");
    auto* load = ObjectOf<DataModel::Objects::IConstAction>("load");
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        load->Execute();
        ASSERT_TRUE(silent.Accept());
        // Every other round the server hangs up too, so that the client's next write meets a closed peer.
        if (round % 2 == 1)
            silent.CloseAccepted();
    }
    action->Unbind();
    EXPECT_EQ(completions.count, kRounds);
    // The stopped downloads end on their own threads; each removes its temporary file.
    const auto bound = Clock::now() + kLongWait;
    auto leftovers = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            count += entry.path().filename().string().rfind(".download.bin.", 0) == 0 ? 1 : 0;
        return count;
    };
    while (leftovers() > 0 && Clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(leftovers(), 0);

    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    ::sigaction(SIGPIPE, &previous, nullptr);
}

// The synchronous bound shortened for the requests of one test, which then wait a fraction of the product's.
class CShortSynchronousDeadline
{
public:
    static constexpr std::chrono::milliseconds kDeadline{500};
    CShortSynchronousDeadline() { AppEngine::ModelActions::CLoadURLAction::SetSynchronousDeadline(kDeadline); }
    ~CShortSynchronousDeadline() { AppEngine::ModelActions::CLoadURLAction::SetSynchronousDeadline(m_previous); }
    CShortSynchronousDeadline(const CShortSynchronousDeadline&) = delete;
    CShortSynchronousDeadline& operator=(const CShortSynchronousDeadline&) = delete;

private:
    const std::chrono::milliseconds m_previous = AppEngine::ModelActions::CLoadURLAction::GetSynchronousDeadline();
};

// A body that never ends fails at the string's bound, and a drip that is never silent long enough for a read
// time-out ends at the request's deadline.
TEST_F(CLoadURLTest, EndlessBodiesAndDripsEnd)
{
    const CShortSynchronousDeadline shortened;
    ASSERT_TRUE(LoadThreaded());
    ASSERT_TRUE(Download(URL("/endless")));
    EXPECT_EQ(ValueIn("status"), 1);
    EXPECT_LE(TextIn("body").size(), AppEngine::ModelActions::CLoadURLAction::kMaxStringBodyBytes);

    Put("url", URL("/drip"));
    ObjectOf<DataModel::Objects::IConstAction>("loadNow")->Execute();
    EXPECT_EQ(ValueIn("status"), 1);
    EXPECT_NE(TextIn("body").find("d"), std::string::npos);
}

// A request that holds its caller (a host's call) ends at the synchronous bound, whatever its time-out: against
// a server that accepts and never answers, with the default of 300 s, and against one that drips for ever. Each
// would otherwise wait at least the read time-out.
TEST_F(CLoadURLTest, ARequestThatHoldsItsCallerEndsWithinTheSynchronousBound)
{
    using AppEngine::ModelActions::CLoadURLAction;
    EXPECT_EQ(CLoadURLAction::GetSynchronousDeadline(),
              std::chrono::seconds(CLoadURLAction::kSynchronousDeadlineSeconds));
    EXPECT_EQ(CLoadURLAction::kSynchronousDeadlineSeconds, 3) << "the product's bound";
    const CShortSynchronousDeadline shortened;
    CSilentServer silent;
    ASSERT_GT(silent.port, 0);
    const std::string silentAddress = "127.0.0.1:" + std::to_string(silent.port) + "/";
    const std::pair<const char*, std::string> cases[] = {
        {"silent_tls", "https://" + silentAddress}, {"silent", "http://" + silentAddress}, {"drip", URL("/drip")}};
    for (const auto& [name, url] : cases) {
        SCOPED_TRACE(url);
        // A deadline disables the action until the skin reloads.
        ReloadThreaded();
        Put("url", url);
        const auto start = Clock::now();
        ObjectOf<DataModel::Objects::IConstAction>("loadNowPatient")->Execute();
        const auto held = Clock::now() - start;
        EXPECT_LT(held, std::chrono::seconds(CLoadURLAction::kReadTimeoutSeconds));
        EXPECT_EQ(ValueIn("status"), 1);
        RecordProperty(std::string("held_ms_") + name,
                       static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(held).count()));
    }
}

// A request that holds its caller and ends at its deadline is not started again until the skin reloads: a timer
// would otherwise hold the host's editor calls for most of their time. The skin's log says so once.
TEST_F(CLoadURLTest, ARequestPastTheSynchronousDeadlineDisablesItsActionUntilTheSkinReloads)
{
    const CShortSynchronousDeadline shortened;
    Testing::CRecordingLog skinLog;
    threadedModel.SetUserInterfaceScripts(&skinLog);
    ASSERT_TRUE(LoadThreaded());
    Put("url", URL("/drip"));
    auto* loadNow = ObjectOf<DataModel::Objects::IConstAction>("loadNow");
    loadNow->Execute();
    EXPECT_EQ(ValueIn("status"), 1);
    auto disabled = [&] {
        return std::count_if(
            skinLog.entries.begin(), skinLog.entries.end(), [](const Testing::CRecordingLog::Entry& e) {
                return e.type == Core::IMessageLog::Error &&
                       e.text.find("took longer than 3 s; the action is disabled until the skin reloads") !=
                           std::string::npos;
            });
    };
    EXPECT_EQ(disabled(), 1);
    Put("url", URL("/file"));
    const auto start = Clock::now();
    loadNow->Execute();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(ValueIn("status"), 1);
    EXPECT_EQ(disabled(), 1);

    ReloadThreaded();
    Put("url", URL("/file"));
    ObjectOf<DataModel::Objects::IConstAction>("loadNow")->Execute();
    EXPECT_EQ(ValueIn("status"), 200);
}

// An execution that starts nothing still completes once.
TEST_F(CLoadURLTest, EmptyURLCompletesAtOnce)
{
    ASSERT_TRUE(LoadThreaded());
    ObjectOf<DataModel::Objects::IConstAction>("load")->Execute();
    EXPECT_EQ(completions.count, 1);
    EXPECT_EQ(ValueIn("status"), -1);
}

} // namespace

} // namespace Tessik::Testing
