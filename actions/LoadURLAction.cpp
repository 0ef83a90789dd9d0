/*
 * Downloads an http or https address into the strings and parameters a skin names, and optionally
 * into a file. Execute opens the captures of the outputs and fills a CDownload, whose Run fetches
 * on the calling thread or on a detached one. The network side writes only to that record, under
 * its lock, and posts commands; ApplyStatusAndHeaders, ApplyBodyAndProgress and Finish copy the
 * record to the outputs. An execution that opened captures must end in CompleteExecution, reached
 * from Finish, from a new Execute or from Unbind. Stop silences a download for good, while
 * Interrupt still lets it finish, without response.
 */
#include "actions/LoadURLAction.h"

#include "actions/ActionTexts.h"
#include "core/DynamicObject.h"
#include "platform/kernel/BrokenPipe.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/SkinModelFactory.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <utf8.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace Tessik::AppEngine::ModelActions {

using DataModel::Objects::IConstAction;
using DataModel::Objects::TICaptureParam;
using DataModel::Objects::TICaptureString;
using DataModel::Objects::TIConstCaptureString;
using GUIActions::TextOf;

namespace {

// Switches are on unless the attribute says "false" or "0"; any other text leaves them on.
bool IsOn(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    return !attributes.IsValueEqual(name, "false") && !attributes.IsValueEqual(name, "0");
}

// Gives whole seconds: "2.9" becomes 2, "true" 1 and "false" 0. A missing or unreadable text gives
// 300.
int ConnectionTimeout(const Containers::IConstNamedAttributes& attributes)
{
    const std::string text = TextOf(attributes, "timeout_seconds");
    double seconds = 300;
    if (text == "true")
        seconds = 1;
    else if (text == "false")
        seconds = 0;
    else if (std::from_chars(text.data(), text.data() + text.size(), seconds).ec != std::errc())
        seconds = 300;
    // Negative numbers fail this test, and so does "nan", which from_chars accepts. The upper
    // bound keeps the conversion within the range of int, outside which it would be undefined.
    const float single = static_cast<float>(seconds);
    return single >= 0 && single < 1e9f ? static_cast<int>(single) : 300;
}

// The address split into what the client connects to and what it asks for; false when it does not parse.
bool SplitURL(const std::string& url, std::string& base, std::string& pathAndQuery)
{
    static const std::regex pattern(
        R"((?:(https?):)?(?://(?:\[([\d:]+)\]|([^:/?#]+))(?::(\d+))?)?([^?#]*)(\?[^#]*)?(?:#.*)?)",
        std::regex::ECMAScript);
    std::smatch match;
    if (!std::regex_match(url, match, pattern))
        return false;
    const std::string scheme = match[1].matched ? match[1].str() : "http";
    // The group holds the address without its brackets; they are put back so that its colons are
    // not read as a port.
    const std::string host = match[2].matched ? "[" + match[2].str() + "]" : match[3].str();
    base = scheme + "://" + host + (match[4].matched ? ":" + match[4].str() : "");
    pathAndQuery = (match[5].length() == 0 ? std::string("/") : match[5].str()) + match[6].str();
    return true;
}

bool HasHost(const std::string& base)
{
    // A base that ends in "://" has no host. The length test comes first because the subtraction
    // would wrap around on a shorter text.
    return base.size() > 3 && base.compare(base.size() - 3, 3, "://") != 0;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A redirection target made absolute against the address that answered; empty when the target leaves http
// and https, so that a server can never send the client to another kind of address.
std::string ResolveLocation(const std::string& location, const std::string& base, const std::string& pathAndQuery)
{
    static const std::regex scheme(R"(^([A-Za-z][A-Za-z0-9+.\-]*):)", std::regex::ECMAScript);
    std::smatch match;
    if (std::regex_search(location, match, scheme)) {
        const std::string name = Lower(match[1].str());
        if (name != "http" && name != "https")
            return "";
        return name + location.substr(match[1].length());
    }
    if (location.rfind("//", 0) == 0)
        return base.substr(0, base.find(':') + 1) + location;
    if (!location.empty() && location[0] == '/')
        return base + location;
    // The query goes first, since it may hold slashes of its own. From "/a/b?q=1/2" the target "c"
    // then becomes "/a/c".
    const std::string path = pathAndQuery.substr(0, pathAndQuery.find('?'));
    return base + path.substr(0, path.rfind('/') + 1) + location;
}

// One "name=value" line per header; a header sent twice appears twice.
std::string HeadersText(const httplib::Headers& headers)
{
    std::string text;
    for (const auto& [name, value] : headers)
        text += name + "=" + value + "\r\n";
    return text;
}

void BeginIfFree(Core::ICapture* capture, bool& captured)
{
    // True means there is nothing for this action to end: no such output, or a capture someone
    // else already holds. CloseExecution ends only those left false.
    captured = capture == nullptr || capture->IsCaptured();
    if (!captured)
        capture->BeginCapture();
}

// The temporary file a download is written to, beside its target: only a complete answer replaces it.
class CTargetFile
{
public:
    explicit CTargetFile(const std::string& target)
    {
        const std::filesystem::path path(target);
        const std::string name = path.filename().string();
        // Without a usable file name m_file stays null, and the download goes on without writing a
        // file.
        if (target.empty() || name.empty() || name == "." || name == "..")
            return;
        m_target = target;
        const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
        // For "/d/a.txt" the pattern is "/d/.a.txt.XXXXXX". Being in the target's folder keeps
        // both names on one file system, which rename needs to replace the target in a single
        // step.
        m_temp = (folder / ("." + name + ".XXXXXX")).string();
        // mkstemp writes the name it chose into m_temp, so the later rename and unlink refer to
        // the real file.
        const int fd = ::mkstemp(m_temp.data());
        if (fd < 0 || (m_file = ::fdopen(fd, "wb")) == nullptr) {
            // The file may exist although no stream could be opened on it; both the descriptor and
            // the file are then removed.
            if (fd >= 0) {
                ::close(fd);
                ::unlink(m_temp.c_str());
            }
            m_temp.clear();
        }
    }
    CTargetFile(const CTargetFile&) = delete;
    CTargetFile& operator=(const CTargetFile&) = delete;
    // A file that was not explicitly kept is discarded, and after an earlier Close this does
    // nothing.
    ~CTargetFile() { Close(false); }

    std::FILE* Get() const { return m_file; }
    void Close(bool keep)
    {
        if (m_file == nullptr)
            return;
        // fclose writes out the last buffered data, so a full disk may only show here; a failure
        // counts as an incomplete file.
        const bool written = std::fclose(m_file) == 0;
        m_file = nullptr;
        // The temporary file is removed in every case but a successful rename, a failed rename
        // included.
        if (!(keep && written && std::rename(m_temp.c_str(), m_target.c_str()) == 0))
            ::unlink(m_temp.c_str());
    }

private:
    std::string m_target;
    std::string m_temp;
    std::FILE* m_file = nullptr;
};

// Threads of downloads that were stopped and not waited for; the library waits for them, bounded, when it
// is unloaded, so that none runs on in code that is gone.
class CDetachedWorkers
{
public:
    CDetachedWorkers() = default;
    CDetachedWorkers(const CDetachedWorkers&) = delete;
    CDetachedWorkers& operator=(const CDetachedWorkers&) = delete;
    ~CDetachedWorkers()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The wait is limited, so a worker that hangs can delay the unloading by 30 seconds at
        // most.
        m_idle.wait_for(lock, std::chrono::seconds(30), [&] { return m_count == 0; });
    }
    void Enter()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        // Counted by the starting thread before the worker exists; counting inside the worker
        // would let the destructor see 0 while one is about to run.
        ++m_count;
    }
    void Leave()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        // Notified with the lock held, so the waiting destructor cannot go on to destroy the
        // condition variable while it is still in use here.
        if (--m_count == 0)
            m_idle.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_idle;
    int m_count = 0;
};

CDetachedWorkers& DetachedWorkers()
{
    static CDetachedWorkers workers;
    return workers;
}

} // namespace

// One request with its settings, its record and its connection. The action and the worker thread
// share ownership, so a stopped download can run to its end after the action has let go of it.
class CLoadURLAction::CDownload
{
public:
    // Fixed before the request starts.
    std::string requestURL;
    std::string baseAddress;
    std::string pathAndQuery;
    std::string filePath;
    // Copied from the action's bindings, so the request's thread does not have to read pointers
    // that Unbind clears.
    bool wantBody = false;
    bool wantHeaders = false;
    bool wantProgress = false;
    bool followRedirects = true;
    int connectionTimeout = 300;
    std::uint64_t maxBytes = 0;
    // Covers the whole request, redirections included, whereas the client's own time-outs apply to
    // single steps.
    std::chrono::steady_clock::time_point deadline;
    // The action's commands and its invoker, used only while the download is not stopped; without an invoker
    // the commands run at once on the request's thread.
    Core::ICommand* statusCommand = nullptr;
    Core::ICommand* bodyCommand = nullptr;
    Core::ICommand* finishCommand = nullptr;
    System::IThreadInvoker* invoker = nullptr;

    // Atomic because the client's callbacks read it without the lock. Once false, their return
    // value makes the client abandon the request.
    std::atomic<bool> running{true};

    // The record, under lock.
    std::mutex lock;
    int status = 0;
    std::string headers;
    std::string body;
    std::string finalURL;
    std::uint64_t received = 0;
    std::uint64_t expected = 0;
    // True when no body or progress update is waiting in the queue.
    bool updateWanted = true;
    // Set when the deadline, not the server or a cancel, ended the request.
    bool pastDeadline = false;

    // The request, from connection to finish.
    void Run();
    // From the model thread: nothing of this download reaches the action any more, and its connection ends.
    void Stop()
    {
        // Cleared before the lock is taken, so a socket attached at the same moment is not missed:
        // either it is found here, or AttachSocket sees the cleared flag.
        running = false;
        const std::lock_guard<std::mutex> guard(lock);
        // Post tests this under the same lock, so nothing more is queued once Stop has returned.
        // Commands queued earlier are for the caller to cancel.
        m_stopped = true;
        ShutDownLocked();
    }
    // A cancel or the deadline: the download ends as one without response.
    void Interrupt()
    {
        // Leaves m_stopped alone, so the finish command is still posted and the execution gets
        // completed.
        running = false;
        const std::lock_guard<std::mutex> guard(lock);
        ShutDownLocked();
    }

private:
    bool Fetch(std::FILE* file);
    bool OnResponse(int responseStatus, const std::string& responseHeaders, bool tooLarge);
    bool OnContent(const char* data, size_t length, std::FILE* file);
    bool OnProgress(std::uint64_t receivedBytes, std::uint64_t expectedBytes);
    void Post(Core::ICommand* command, bool coalesced);
    void AttachSocket(int socket);
    void DetachSocket();
    // Shuts the connection down through a descriptor of our own: the client's lock, which a connection or
    // a TLS handshake holds, is never waited for.
    void ShutDownLocked()
    {
        // Shutting down acts on the connection itself, also when done through a duplicate
        // descriptor, and wakes a blocked read. The descriptor stays open until DetachSocket
        // closes it.
        if (m_socket >= 0)
            ::shutdown(m_socket, SHUT_RDWR);
    }

    bool m_stopped = false;
    // A duplicate of the client's descriptor, owned here; -1 when there is none.
    int m_socket = -1;
    bool m_done = false;
    std::condition_variable m_doneChanged;
    // Set by the request's thread when the body ran past the cap, so that the file is not kept.
    bool m_truncated = false;
};

void CLoadURLAction::CDownload::Run()
{
    // A stop shuts the socket down under a TLS handshake or its close alert, whose writes then fail.
    const Platform::CBrokenPipeGuard noBrokenPipeSignal;
    // Enforces the deadline from a second thread, since the request's own thread may be blocked in
    // the network.
    std::thread watchdog([this] {
        std::unique_lock<std::mutex> guard(lock);
        // False only when the time ran out with the request still going; being done or waking up
        // spuriously does not count as late.
        if (!m_doneChanged.wait_until(guard, deadline, [&] { return m_done; })) {
            pastDeadline = true;
            running = false;
            // The lock is already held by the wait, so calling Interrupt here would lock it a
            // second time.
            ShutDownLocked();
        }
    });
    CTargetFile file(filePath);
    const bool answered = Fetch(file.Get());
    int finalStatus = kNoResponse;
    {
        const std::lock_guard<std::mutex> guard(lock);
        // A request cut off after its headers may have recorded 200 already; that is overwritten,
        // so a partial answer does not pass for a success.
        if (!answered)
            status = kNoResponse;
        finalStatus = status;
        m_done = true;
    }
    m_doneChanged.notify_all();
    // The watchdog uses this object and must be gone before Run returns. Without the notification
    // above, the join would last until the deadline.
    watchdog.join();
    // Only a whole, successful answer replaces what the target held.
    file.Close(answered && !m_truncated && finalStatus >= 200 && finalStatus < 300);
    // Posted after the file is closed and renamed, so whoever reacts to the completion finds the
    // target in place.
    Post(finishCommand, false);
}

void CLoadURLAction::CDownload::AttachSocket(int socket)
{
    const std::lock_guard<std::mutex> guard(lock);
    // The client tries one socket per address: the last one is the connection.
    if (m_socket >= 0)
        ::close(m_socket);
    // With a descriptor of its own, a later shutdown cannot hit an unrelated file that was given
    // the number of a socket the client has closed. A failed duplication gives -1, which counts as
    // no socket.
    m_socket = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    // Catches a stop or cancel that came before this socket existed and so had nothing to shut
    // down.
    if (!running)
        ShutDownLocked();
}

void CLoadURLAction::CDownload::DetachSocket()
{
    const std::lock_guard<std::mutex> guard(lock);
    // Runs after each hop, so that a redirection starts without the previous connection's
    // descriptor.
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

void CLoadURLAction::CDownload::Post(Core::ICommand* command, bool coalesced)
{
    // Runs the command in place, without the lock: the commands take it themselves and would
    // deadlock. For the same reason the callers post only after leaving their own locked block.
    if (invoker == nullptr)
        return command->Execute();
    const std::lock_guard<std::mutex> guard(lock);
    // At most one update waits in the queue; the update re-arms the flag before it reads, so no data is missed.
    if (m_stopped || (coalesced && !std::exchange(updateWanted, false)))
        return;
    // Queued while the lock is held, so a Stop cannot slip in between the test and the queueing.
    invoker->InvokeAsync(command, false);
}

bool CLoadURLAction::CDownload::Fetch(std::FILE* file)
{
    std::string base = baseAddress;
    std::string path = pathAndQuery;
    const httplib::Headers requestHeaders = {{"User-Agent", "Tessik-HttpClient"}};
    // One pass per address; only a followed redirection leads to another.
    for (int redirects = 0;; ++redirects) {
        // Checked at each hop, because a redirection may also lead to an address without a host.
        if (!HasHost(base) || !running)
            return false;
        // A client is tied to one base address, so each hop gets a new one.
        httplib::Client client(base);
        // Redirections are followed here, where their target's scheme is checked.
        client.set_follow_location(false);
        client.set_connection_timeout(connectionTimeout, 0);
        // Limits the wait for data, not the whole transfer; a server that sends slowly but
        // steadily is ended by the watchdog.
        client.set_read_timeout(kReadTimeoutSeconds, 0);
        client.enable_server_certificate_verification(true);
        client.set_socket_options([this](int socket) { AttachSocket(socket); });
        std::string location;
        bool redirect = false;
        // The three callbacks receive the headers, the body pieces and the progress. Returning
        // false from one of them ends the request with an error result.
        const httplib::Result result = client.Get(
            path, requestHeaders,
            [&](const httplib::Response& response) {
                // A 3xx answer without a Location, such as 304, is treated as the final answer.
                redirect = followRedirects && response.status >= 300 && response.status < 400 &&
                           response.has_header("Location");
                if (redirect) {
                    // The answer of a redirecting hop reaches neither the record nor the outputs;
                    // only its target is kept.
                    location = response.get_header_value("Location");
                    return running.load();
                }
                // An announced length above the cap is refused before any of the body is read.
                return OnResponse(response.status, wantHeaders ? HeadersText(response.headers) : "",
                                  response.has_header("Content-Length") &&
                                      std::strtoull(response.get_header_value("Content-Length").c_str(), nullptr, 10) >
                                          maxBytes);
            },
            [&](const char* data, size_t length) { return redirect ? running.load() : OnContent(data, length, file); },
            [&](std::uint64_t receivedBytes, std::uint64_t expectedBytes) {
                return redirect ? running.load() : OnProgress(receivedBytes, expectedBytes);
            });
        DetachSocket();
        // An aborted request and a network error both end here, and Run then records that there
        // was no response.
        if (!result || !running)
            return false;
        if (!redirect)
            return true;
        // Resolved against the current base and path, which SplitURL overwrites next. The
        // redirection count allows exactly kMaxRedirects hops; the one after that fails the
        // download.
        const std::string next = ResolveLocation(location, base, path);
        if (next.empty() || redirects + 1 > kMaxRedirects || !SplitURL(next, base, path))
            return false;
        const std::lock_guard<std::mutex> guard(lock);
        // The model thread reads this field too, hence the lock. It ends up as the last address
        // asked for.
        finalURL = next;
    }
}

bool CLoadURLAction::CDownload::OnResponse(int responseStatus, const std::string& responseHeaders, bool tooLarge)
{
    if (!running)
        return false;
    {
        const std::lock_guard<std::mutex> guard(lock);
        status = responseStatus;
        if (wantHeaders)
            headers = responseHeaders;
    }
    // Posted before the size test, so the status is shown even for a body that is refused. Run
    // then resets the recorded status, and Finish applies that.
    Post(statusCommand, false);
    if (tooLarge) {
        m_truncated = true;
        return false;
    }
    return running;
}

bool CLoadURLAction::CDownload::OnContent(const char* data, size_t length, std::FILE* file)
{
    if (!running)
        return false;
    {
        // With a cap of 1000 and 900 bytes received, a piece of 200 is refused whole rather than
        // cut to fit.
        const std::lock_guard<std::mutex> guard(lock);
        // Counted here too: a body without a length reaches the cap only through its pieces.
        if (received + length > maxBytes || body.size() + length > maxBytes) {
            m_truncated = true;
            return false;
        }
        if (wantBody)
            body.append(data, length);
    }
    // A failed write costs only the file: it will not replace the target, but the body goes on to
    // its string.
    if (file != nullptr && std::fwrite(data, 1, length, file) != length)
        m_truncated = true;
    if (wantBody)
        Post(bodyCommand, true);
    return running;
}

bool CLoadURLAction::CDownload::OnProgress(std::uint64_t receivedBytes, std::uint64_t expectedBytes)
{
    if (!running)
        return false;
    // Either number above the cap ends the request, whether it was announced or has arrived.
    if (expectedBytes > maxBytes || receivedBytes > maxBytes) {
        m_truncated = true;
        return false;
    }
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Both numbers change under one lock, so a reader gets a matching pair.
        received = receivedBytes;
        expected = expectedBytes;
    }
    // Uses the same command as the body, so text and progress share a single queued update.
    if (wantProgress)
        Post(bodyCommand, true);
    return running;
}

namespace {
// Shared by all actions of the process, and atomic so that it can be changed while another thread
// reads it. Execute reads it at the start, so a change affects later downloads only.
std::atomic<std::int64_t> g_synchronousDeadlineMs{
    std::chrono::milliseconds(std::chrono::seconds(CLoadURLAction::kSynchronousDeadlineSeconds)).count()};
} // namespace

std::chrono::milliseconds CLoadURLAction::GetSynchronousDeadline()
{
    return std::chrono::milliseconds(g_synchronousDeadlineMs.load());
}

void CLoadURLAction::SetSynchronousDeadline(std::chrono::milliseconds deadline)
{
    g_synchronousDeadlineMs = deadline.count();
}

// The four commands call back into this object, so it must outlive any that are queued or
// registered; Unbind sees to that.
CLoadURLAction::CLoadURLAction(const Containers::IConstNamedAttributes& attributes)
    : m_urlStringId(TextOf(attributes, "url_string_id")), m_bodyStringId(TextOf(attributes, "response_body_string_id")),
      m_headersStringId(TextOf(attributes, "response_headers_string_id")),
      m_statusParamId(TextOf(attributes, "response_status_param_id")),
      m_finalURLStringId(TextOf(attributes, "response_url_string_id")),
      m_filePathStringId(TextOf(attributes, "response_file_path_id")),
      m_cancelEventId(TextOf(attributes, "cancel_event_id")),
      m_progressParamId(TextOf(attributes, "progress_param_id")),
      m_maxProgressParamId(TextOf(attributes, "max_progress_param_id")), m_threaded(IsOn(attributes, "threaded")),
      m_trackUndo(IsOn(attributes, "track_undo")), m_followRedirects(IsOn(attributes, "follow_redirects")),
      m_connectionTimeout(ConnectionTimeout(attributes)), m_statusCommand(this, &CLoadURLAction::ApplyStatusAndHeaders),
      m_bodyCommand(this, &CLoadURLAction::ApplyBodyAndProgress), m_finishCommand(this, &CLoadURLAction::Finish),
      m_cancelCommand(this, &CLoadURLAction::Cancel)
{
}

CLoadURLAction::~CLoadURLAction()
{
    // Ends the download and removes the cancel listener while the members they use still exist.
    Unbind();
}

bool CLoadURLAction::Bind(IAppModelConnect& connection)
{
    Unbind();
    m_runLog = connection.GetRunLog();
    // The gesture actions are looked up by fixed names and without a message when absent, since
    // undo tracking works only if they are there.
    auto findAction = [&](const char* id) -> IConstAction* {
        Runtime::IDynamicObject* object = connection.GetObject(id);
        return object != nullptr ? Runtime::GetInterfaceOf<IConstAction>(*object) : nullptr;
    };
    if (m_trackUndo) {
        m_beginCapture = findAction("gui.BeginCapture");
        m_endCapture = findAction("gui.EndCapture");
    }
    // Each action wraps the host's invoker in its own, so it can cancel its pending commands
    // without touching the host's invoker.
    if (m_threaded && connection.GetThreadInvoker() != nullptr)
        m_invoker = std::make_unique<System::CCancellableThreadInvoker>(connection.GetThreadInvoker());
    // Required by the lookups but not evaluated: apart from the address, each output is optional
    // and tested before use.
    bool unused = true;
    m_urlString =
        FindTypedObjectIfNamed<TIConstCaptureString>(connection, m_urlStringId.c_str(), m_log, "string", unused);
    m_bodyString = FindTypedObjectIfNamed<TICaptureString>(connection, m_bodyStringId.c_str(), m_log, "string", unused);
    m_headersString =
        FindTypedObjectIfNamed<TICaptureString>(connection, m_headersStringId.c_str(), m_log, "string", unused);
    m_finalURLString =
        FindTypedObjectIfNamed<TICaptureString>(connection, m_finalURLStringId.c_str(), m_log, "string", unused);
    m_statusParam = FindTypedObjectIfNamed<TICaptureParam>(connection, m_statusParamId.c_str(), m_log, "param", unused);
    m_cancelEvent =
        FindTypedObjectIfNamed<Core::IEventProvider>(connection, m_cancelEventId.c_str(), m_log, "event", unused);
    m_filePathString =
        FindTypedObjectIfNamed<TIConstCaptureString>(connection, m_filePathStringId.c_str(), m_log, "string", unused);
    m_receivedParam =
        FindTypedObjectIfNamed<TICaptureParam>(connection, m_progressParamId.c_str(), m_log, "param", unused);
    m_expectedParam =
        FindTypedObjectIfNamed<TICaptureParam>(connection, m_maxProgressParamId.c_str(), m_log, "param", unused);
    if (m_cancelEvent != nullptr)
        m_cancelEvent->AddListener(m_cancelCommand);
    return m_urlString != nullptr;
}

void CLoadURLAction::Unbind()
{
    // The order matters: the download is silenced first, then open captures are ended while the
    // output pointers still hold, and only then are the invoker and the pointers dropped.
    StopDownload();
    if (m_invoker != nullptr) {
        m_invoker->SetEnabled(false);
        m_invoker->CancelPending();
    }
    // The gestures a stopped download opened are closed here, or the host would wait for their end forever.
    if (m_open)
        CompleteExecution();
    // The download holds this as a plain pointer, but no longer uses it once stopped.
    m_invoker.reset();
    if (m_cancelEvent != nullptr)
        m_cancelEvent->RemoveListener(&m_cancelCommand);
    m_urlString = nullptr;
    m_runLog = nullptr;
    m_bodyString = nullptr;
    m_headersString = nullptr;
    m_finalURLString = nullptr;
    m_statusParam = nullptr;
    m_cancelEvent = nullptr;
    m_filePathString = nullptr;
    m_receivedParam = nullptr;
    m_expectedParam = nullptr;
    m_beginCapture = nullptr;
    m_endCapture = nullptr;
}

Core::IEventProvider* CLoadURLAction::GetCompletionEvent()
{
    // Decided by the attribute alone, like the notifications in CompleteExecution and EndEarly, so
    // a listener of this event is notified even when no invoker was found.
    if (!m_threaded)
        return nullptr;
    return &m_completion;
}

void CLoadURLAction::StopDownload()
{
    // Stopped before the queue is cleared; the other way round, a last command could be queued
    // after the clearing.
    if (m_download != nullptr)
        m_download->Stop();
    // Gives up only the action's share; a worker still running holds its own.
    m_download.reset();
    if (m_invoker != nullptr)
        m_invoker->CancelPending();
}

void CLoadURLAction::CloseExecution()
{
    m_open = false;
    // Must list the outputs in the same order as Execute, because m_captured is indexed by
    // position.
    Core::ICapture* const outputs[OutputCount] = {m_bodyString,  m_finalURLString, m_headersString,
                                                  m_statusParam, m_receivedParam,  m_expectedParam};
    for (int i = 0; i < OutputCount; ++i)
        if (!m_captured[static_cast<size_t>(i)] && outputs[i] != nullptr)
            outputs[i]->EndCapture();
    // Marks every slot as not ours, so a second call ends nothing twice.
    m_captured.fill(true);
}

void CLoadURLAction::CompleteExecution()
{
    CloseExecution();
    // Also without an invoker: the wrapper listens whenever the event exists.
    if (m_threaded)
        m_completion.Notify();
    // Comes after the outputs' captures have ended, mirroring Execute, which begins the gesture
    // before them.
    if (m_endCapture != nullptr)
        m_endCapture->Execute();
}

// An execution that starts nothing still completes, or its wrapper would stay executing.
void CLoadURLAction::EndEarly()
{
    if (m_threaded)
        m_completion.Notify();
}

void CLoadURLAction::Execute()
{
    // The early exits lie before any capture begins, so they only have to notify.
    if (m_urlString == nullptr || m_disabled)
        return EndEarly();
    if (m_open) {
        // The stopped download's queued finish is dropped with its other updates; it completes here instead.
        StopDownload();
        CompleteExecution();
    }
    const char* value = m_urlString->GetValue();
    std::string url = value != nullptr ? value : "";
    if (url.empty())
        return EndEarly();
    if (url.find("://") == std::string::npos)
        url = "http://" + url;
    std::string base;
    std::string pathAndQuery;
    if (!SplitURL(url, base, pathAndQuery))
        return EndEarly();

    if (m_beginCapture != nullptr)
        m_beginCapture->Execute();
    Core::ICapture* const outputs[OutputCount] = {m_bodyString,  m_finalURLString, m_headersString,
                                                  m_statusParam, m_receivedParam,  m_expectedParam};
    for (int i = 0; i < OutputCount; ++i)
        BeginIfFree(outputs[i], m_captured[static_cast<size_t>(i)]);
    // From here on the execution owes a CompleteExecution.
    m_open = true;

    auto download = std::make_shared<CDownload>();
    const char* filePath = m_filePathString != nullptr ? m_filePathString->GetValue() : nullptr;
    download->requestURL = url;
    download->baseAddress = base;
    download->pathAndQuery = pathAndQuery;
    download->filePath = filePath != nullptr ? filePath : "";
    download->finalURL = url;
    download->wantBody = m_bodyString != nullptr;
    download->wantHeaders = m_headersString != nullptr;
    download->wantProgress = m_receivedParam != nullptr || m_expectedParam != nullptr;
    download->followRedirects = m_followRedirects;
    // Connecting may not take longer than the whole request: 300 seconds are cut to the request's
    // deadline when that is shorter.
    download->connectionTimeout = std::min(m_connectionTimeout, GetRequestDeadlineSeconds());
    // A body that goes into a string has the lower of the two caps, and that cap then holds for
    // the file as well.
    download->maxBytes = download->wantBody ? std::min(m_maxBytes, kMaxStringBodyBytes) : m_maxBytes;
    std::chrono::milliseconds deadline = std::chrono::seconds(GetRequestDeadlineSeconds());
    // A download that holds its caller gets the shorter of the two deadlines.
    if (!IsThreaded())
        deadline = std::min(deadline, GetSynchronousDeadline());
    download->deadline = std::chrono::steady_clock::now() + deadline;
    download->statusCommand = &m_statusCommand;
    download->bodyCommand = &m_bodyCommand;
    download->finishCommand = &m_finishCommand;
    // Set before Run, as the commands find their download through this member and do nothing when
    // it is null.
    m_download = download;
    if (!IsThreaded()) {
        // Returns only after the finish command has run in place, so the outputs are already set
        // and their captures ended.
        download->Run();
        DisableIfPastDeadline(*download);
        return;
    }
    download->invoker = m_invoker.get();
    // Never joined: a stop shuts its connection down and lets it end on its own.
    DetachedWorkers().Enter();
    // The thread copies the shared pointer, so the download lives on after the action drops its
    // own.
    std::thread([download] {
        download->Run();
        // Frees what OpenSSL keeps for this thread. It must come before Leave, after which the
        // library may be unloaded.
        OPENSSL_thread_stop();
        DetachedWorkers().Leave();
    }).detach();
}

// A request that holds its caller and ends at its deadline would do so again at every execution: a timer
// or a handler that starts it would hold the host's editor calls for most of their time.
void CLoadURLAction::DisableIfPastDeadline(CDownload& download)
{
    {
        const std::lock_guard<std::mutex> lock(download.lock);
        // A cancel or a network failure does not set this, so the action stays usable after them.
        if (!download.pastDeadline)
            return;
    }
    // Makes Execute end early from now on, without a request.
    m_disabled = true;
    if (Core::IMessageLog* log = m_runLog != nullptr ? m_runLog : m_log)
        log->LogMessage(Core::IMessageLog::Error,
                        ("LoadURL: the download of " + download.requestURL + " took longer than " +
                         std::to_string(GetRequestDeadlineSeconds()) +
                         " s; the action is disabled until the skin reloads")
                            .c_str(),
                        0);
}

void CLoadURLAction::ApplyStatusAndHeaders()
{
    // A copy of the pointer keeps the record alive even if setting a value below leads to a new
    // execution or an Unbind.
    const std::shared_ptr<CDownload> download = m_download;
    if (download == nullptr)
        return;
    int status = 0;
    std::string headers;
    {
        // The values are copied and the lock is released before they are set: a listener that
        // cancels would otherwise wait for a lock its own thread holds.
        const std::lock_guard<std::mutex> lock(download->lock);
        status = download->status;
        headers = download->headers;
    }
    if (m_statusParam != nullptr)
        m_statusParam->SetValue(status);
    if (m_headersString != nullptr)
        m_headersString->SetValue(headers.c_str());
}

void CLoadURLAction::ApplyBodyAndProgress()
{
    const std::shared_ptr<CDownload> download = m_download;
    if (download == nullptr)
        return;
    std::string body;
    std::uint64_t received = 0;
    std::uint64_t expected = 0;
    {
        const std::lock_guard<std::mutex> lock(download->lock);
        // Re-armed under the same lock as the reads below, so data that arrives later queues a new
        // update.
        download->updateWanted = true;
        if (m_bodyString != nullptr)
            body = download->body;
        received = download->received;
        expected = download->expected;
    }
    if (m_bodyString != nullptr) {
        // A piece may end in the middle of a character. Only this copy is repaired; the record
        // keeps the raw bytes, so the next update shows the character once it is complete.
        if (!utf8::is_valid(body.begin(), body.end())) {
            std::string repaired;
            utf8::replace_invalid(body.begin(), body.end(), std::back_inserter(repaired));
            body.swap(repaired);
        }
        m_bodyString->SetValue(body.c_str());
    }
    // Without an announced length the expected size is 0 and the received one is used, so progress
    // does not exceed its maximum. The maximum is set first, so the new progress value already
    // fits it.
    if (m_expectedParam != nullptr)
        m_expectedParam->SetValue(static_cast<double>(std::max(expected, received)));
    if (m_receivedParam != nullptr)
        m_receivedParam->SetValue(static_cast<double>(received));
}

void CLoadURLAction::Finish()
{
    const std::shared_ptr<CDownload> download = m_download;
    if (download == nullptr)
        return;
    std::string finalURL;
    bool failed = false;
    {
        const std::lock_guard<std::mutex> lock(download->lock);
        failed = download->status == kNoResponse;
        finalURL = download->finalURL.empty() ? download->requestURL : download->finalURL;
    }
    // The outputs may still show a status that arrived before the failure, or nothing at all, so
    // they are brought in line with the final record here.
    if (failed) {
        ApplyStatusAndHeaders();
        ApplyBodyAndProgress();
    }
    download->running = false;
    if (m_finalURLString != nullptr)
        m_finalURLString->SetValue(finalURL.c_str());
    // Comes last, since it ends the captures under which the values above are set.
    CompleteExecution();
}

void CLoadURLAction::Cancel()
{
    // Ends the connection now rather than at the network's time-out; the download finishes without response.
    if (m_download != nullptr)
        m_download->Interrupt();
}

ICustomAction* CLoadURLActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("url_string_id");
    // The address string is the one attribute the action cannot do without, so it is refused here
    // instead of failing at every Bind.
    if (id == nullptr || *id == 0) {
        if (m_log != nullptr)
            m_log->LogMessage(Core::IMessageLog::Error,
                              "cannot create LoadURL action: url_string_id attribute is empty.", 0);
        return nullptr;
    }
    return new CLoadURLAction(attributes);
}

void RegisterLoadURLType(CSkinModelFactory& factory)
{
    factory.AddBuiltInActionFactory("LoadURL", new CLoadURLActionFactory(), true);
}

} // namespace Tessik::AppEngine::ModelActions
