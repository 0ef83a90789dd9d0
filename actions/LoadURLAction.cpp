#include "actions/LoadURLAction.h"

#include "actions/ActionTexts.h"
#include "core/DynamicObject.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/SkinModelFactory.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <utf8.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <unistd.h>

namespace Tessik::AppEngine::ModelActions {

using DataModel::Objects::IConstAction;
using DataModel::Objects::TICaptureParam;
using DataModel::Objects::TICaptureString;
using DataModel::Objects::TIConstCaptureString;
using GUIActions::TextOf;

namespace {

bool IsOn(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    return !attributes.IsValueEqual(name, "false") && !attributes.IsValueEqual(name, "0");
}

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
    const float single = static_cast<float>(seconds);
    return single >= 0 && single < 1e9f ? static_cast<int>(single) : 300;
}

// The address split into what the client connects to and what it asks for; false when it does not parse.
bool SplitURL(const std::string& url, std::string& base, std::string& pathAndQuery)
{
    static const std::regex pattern(R"((?:(https?):)?(?://(?:\[([\d:]+)\]|([^:/?#]+))(?::(\d+))?)?([^?#]*)(\?[^#]*)?(?:#.*)?)",
                                    std::regex::ECMAScript);
    std::smatch match;
    if (!std::regex_match(url, match, pattern))
        return false;
    const std::string scheme = match[1].matched ? match[1].str() : "http";
    const std::string host = match[2].matched ? "[" + match[2].str() + "]" : match[3].str();
    base = scheme + "://" + host + (match[4].matched ? ":" + match[4].str() : "");
    pathAndQuery = (match[5].length() == 0 ? std::string("/") : match[5].str()) + match[6].str();
    return true;
}

bool HasHost(const std::string& base)
{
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
    const std::string path = pathAndQuery.substr(0, pathAndQuery.find('?'));
    return base + path.substr(0, path.rfind('/') + 1) + location;
}

std::string HeadersText(const httplib::Headers& headers)
{
    std::string text;
    for (const auto& [name, value] : headers)
        text += name + "=" + value + "\r\n";
    return text;
}

void BeginIfFree(Core::ICapture* capture, bool& captured)
{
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
        if (target.empty() || name.empty() || name == "." || name == "..")
            return;
        m_target = target;
        const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
        m_temp = (folder / ("." + name + ".XXXXXX")).string();
        const int fd = ::mkstemp(m_temp.data());
        if (fd < 0 || (m_file = ::fdopen(fd, "wb")) == nullptr) {
            if (fd >= 0) {
                ::close(fd);
                ::unlink(m_temp.c_str());
            }
            m_temp.clear();
        }
    }
    CTargetFile(const CTargetFile&) = delete;
    CTargetFile& operator=(const CTargetFile&) = delete;
    ~CTargetFile() { Close(false); }

    std::FILE* Get() const { return m_file; }
    void Close(bool keep)
    {
        if (m_file == nullptr)
            return;
        const bool written = std::fclose(m_file) == 0;
        m_file = nullptr;
        if (!(keep && written && std::rename(m_temp.c_str(), m_target.c_str()) == 0))
            ::unlink(m_temp.c_str());
    }

private:
    std::string m_target;
    std::string m_temp;
    std::FILE* m_file = nullptr;
};

} // namespace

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
      m_connectionTimeout(ConnectionTimeout(attributes)), m_requestCommand(this, &CLoadURLAction::RunRequest),
      m_statusCommand(this, &CLoadURLAction::ApplyStatusAndHeaders),
      m_bodyCommand(this, &CLoadURLAction::ApplyBodyAndProgress), m_finishCommand(this, &CLoadURLAction::Finish),
      m_cancelCommand(this, &CLoadURLAction::Cancel)
{
}

CLoadURLAction::~CLoadURLAction()
{
    Unbind();
}

bool CLoadURLAction::Bind(IAppModelConnect& connection)
{
    Unbind();
    auto findAction = [&](const char* id) -> IConstAction* {
        Runtime::IDynamicObject* object = connection.GetObject(id);
        return object != nullptr ? Runtime::GetInterfaceOf<IConstAction>(*object) : nullptr;
    };
    if (m_trackUndo) {
        m_beginCapture = findAction("gui.BeginCapture");
        m_endCapture = findAction("gui.EndCapture");
    }
    if (m_threaded && connection.GetThreadInvoker() != nullptr)
        m_invoker = std::make_unique<System::CCancellableThreadInvoker>(connection.GetThreadInvoker());
    bool unused = true;
    m_urlString = FindTypedObjectIfNamed<TIConstCaptureString>(connection, m_urlStringId.c_str(), m_log, "string", unused);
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
    StopWorker();
    if (m_invoker != nullptr) {
        m_invoker->SetEnabled(false);
        m_invoker->CancelPending();
    }
    // The gestures a stopped download opened are closed here, or the host would wait for their end forever.
    if (m_open)
        CompleteExecution();
    m_invoker.reset();
    if (m_cancelEvent != nullptr)
        m_cancelEvent->RemoveListener(&m_cancelCommand);
    m_urlString = nullptr;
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
    if (!m_threaded)
        return nullptr;
    return &m_completion;
}

void CLoadURLAction::StopWorker()
{
    Cancel();
    if (m_thread != nullptr) {
        m_thread->Wait(-1);
        m_thread.reset();
    }
    if (m_invoker != nullptr)
        m_invoker->CancelPending();
}

void CLoadURLAction::CloseExecution()
{
    m_open = false;
    Core::ICapture* const outputs[OutputCount] = {m_bodyString,    m_finalURLString, m_headersString,
                                                  m_statusParam,   m_receivedParam,  m_expectedParam};
    for (int i = 0; i < OutputCount; ++i)
        if (!m_captured[static_cast<size_t>(i)] && outputs[i] != nullptr)
            outputs[i]->EndCapture();
    m_captured.fill(true);
}

void CLoadURLAction::CompleteExecution()
{
    CloseExecution();
    if (IsThreaded())
        m_completion.Notify();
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
    if (m_urlString == nullptr)
        return EndEarly();
    if (m_open) {
        // The stopped download's queued finish is dropped with its other updates; it completes here instead.
        StopWorker();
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
    Core::ICapture* const outputs[OutputCount] = {m_bodyString,    m_finalURLString, m_headersString,
                                                  m_statusParam,   m_receivedParam,  m_expectedParam};
    for (int i = 0; i < OutputCount; ++i)
        BeginIfFree(outputs[i], m_captured[static_cast<size_t>(i)]);
    m_open = true;

    const char* filePath = m_filePathString != nullptr ? m_filePathString->GetValue() : nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_record.requestURL = url;
        m_record.baseAddress = base;
        m_record.pathAndQuery = pathAndQuery;
        m_record.filePath = filePath != nullptr ? filePath : "";
        m_record.status = 0;
        m_record.headers.clear();
        m_record.body.clear();
        m_record.finalURL = url;
        m_record.received = 0;
        m_record.expected = 0;
        m_record.updateWanted = true;
    }
    m_truncated = false;
    m_running = true;
    if (IsThreaded()) {
        m_thread = std::make_unique<System::CCommandThread>(&m_requestCommand, false, false);
        m_thread->Start(-1.0f);
    } else {
        RunRequest();
    }
}

void CLoadURLAction::Post(Core::ICommand& command)
{
    if (IsThreaded())
        m_invoker->InvokeAsync(&command, false);
    else
        command.Execute();
}

void CLoadURLAction::RunRequest()
{
    std::string filePath;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        filePath = m_record.filePath;
    }
    CTargetFile file(filePath);
    const bool answered = Fetch(file.Get());
    int status = kNoResponse;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        if (!answered)
            m_record.status = kNoResponse;
        status = m_record.status;
    }
    // Only a whole, successful answer replaces what the target held.
    file.Close(answered && !m_truncated && status >= 200 && status < 300);
    Post(m_finishCommand);
    if (IsThreaded())
        OPENSSL_thread_stop();
}

bool CLoadURLAction::Fetch(std::FILE* file)
{
    std::string base;
    std::string pathAndQuery;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        base = m_record.baseAddress;
        pathAndQuery = m_record.pathAndQuery;
    }
    const httplib::Headers headers = {{"User-Agent", "Tessik-HttpClient"}};
    for (int redirects = 0;; ++redirects) {
        if (!HasHost(base))
            return false;
        httplib::Client client(base);
        // Redirections are followed here, where their target's scheme is checked.
        client.set_follow_location(false);
        client.set_connection_timeout(m_connectionTimeout, 0);
        client.set_read_timeout(5, 0);
        client.enable_server_certificate_verification(true);
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            if (!m_running)
                return false;
            m_record.client = &client;
        }
        std::string location;
        bool redirect = false;
        const httplib::Result result = client.Get(
            pathAndQuery, headers,
            [&](const httplib::Response& response) {
                redirect = m_followRedirects && response.status >= 300 && response.status < 400 &&
                           response.has_header("Location");
                if (redirect) {
                    location = response.get_header_value("Location");
                    return m_running.load();
                }
                return OnResponse(response.status, m_headersString != nullptr ? HeadersText(response.headers) : "",
                                  response.has_header("Content-Length") &&
                                      std::strtoull(response.get_header_value("Content-Length").c_str(), nullptr,
                                                    10) > m_maxBytes);
            },
            [&](const char* data, size_t length) { return redirect ? m_running.load() : OnContent(data, length, file); },
            [&](std::uint64_t received, std::uint64_t expected) {
                return redirect ? m_running.load() : OnProgress(received, expected);
            });
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_record.client = nullptr;
        }
        if (!result || !m_running)
            return false;
        if (!redirect)
            return true;
        const std::string next = ResolveLocation(location, base, pathAndQuery);
        if (next.empty() || redirects + 1 > kMaxRedirects || !SplitURL(next, base, pathAndQuery))
            return false;
        const std::lock_guard<std::mutex> lock(m_lock);
        m_record.finalURL = next;
    }
}

bool CLoadURLAction::OnResponse(int status, const std::string& headers, bool tooLarge)
{
    if (!m_running)
        return false;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_record.status = status;
        if (m_headersString != nullptr)
            m_record.headers = headers;
    }
    Post(m_statusCommand);
    if (tooLarge) {
        m_truncated = true;
        return false;
    }
    return m_running;
}

bool CLoadURLAction::OnContent(const char* data, size_t length, std::FILE* file)
{
    if (!m_running)
        return false;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        // Counted here too: a body without a length reaches the cap only through its pieces.
        if (m_record.received + length > m_maxBytes || m_record.body.size() + length > m_maxBytes) {
            m_truncated = true;
            return false;
        }
        if (m_bodyString != nullptr)
            m_record.body.append(data, length);
    }
    if (file != nullptr && std::fwrite(data, 1, length, file) != length)
        m_truncated = true;
    if (m_bodyString != nullptr)
        PostBodyAndProgress();
    return m_running;
}

bool CLoadURLAction::OnProgress(std::uint64_t received, std::uint64_t expected)
{
    if (!m_running)
        return false;
    if (expected > m_maxBytes || received > m_maxBytes) {
        m_truncated = true;
        return false;
    }
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_record.received = received;
        m_record.expected = expected;
    }
    if (m_receivedParam != nullptr || m_expectedParam != nullptr)
        PostBodyAndProgress();
    return m_running;
}

// At most one update waits in the queue; the update re-arms the flag before it reads, so no data is missed.
void CLoadURLAction::PostBodyAndProgress()
{
    if (!IsThreaded())
        return ApplyBodyAndProgress();
    bool wanted = false;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        wanted = std::exchange(m_record.updateWanted, false);
    }
    if (wanted)
        m_invoker->InvokeAsync(&m_bodyCommand, false);
}

void CLoadURLAction::ApplyStatusAndHeaders()
{
    int status = 0;
    std::string headers;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        status = m_record.status;
        headers = m_record.headers;
    }
    if (m_statusParam != nullptr)
        m_statusParam->SetValue(status);
    if (m_headersString != nullptr)
        m_headersString->SetValue(headers.c_str());
}

void CLoadURLAction::ApplyBodyAndProgress()
{
    std::string body;
    std::uint64_t received = 0;
    std::uint64_t expected = 0;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_record.updateWanted = true;
        if (m_bodyString != nullptr)
            body = m_record.body;
        received = m_record.received;
        expected = m_record.expected;
    }
    if (m_bodyString != nullptr) {
        if (!utf8::is_valid(body.begin(), body.end())) {
            std::string repaired;
            utf8::replace_invalid(body.begin(), body.end(), std::back_inserter(repaired));
            body.swap(repaired);
        }
        m_bodyString->SetValue(body.c_str());
    }
    if (m_expectedParam != nullptr)
        m_expectedParam->SetValue(static_cast<double>(std::max(expected, received)));
    if (m_receivedParam != nullptr)
        m_receivedParam->SetValue(static_cast<double>(received));
}

void CLoadURLAction::Finish()
{
    std::string finalURL;
    bool failed = false;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        failed = m_record.status == kNoResponse;
        finalURL = m_record.finalURL.empty() ? m_record.requestURL : m_record.finalURL;
    }
    if (failed) {
        ApplyStatusAndHeaders();
        ApplyBodyAndProgress();
    }
    m_running = false;
    if (m_thread != nullptr && !m_thread->IsCurrentThread()) {
        // The worker posted this as its last act; joining it here keeps no thread behind the download.
        m_thread->Wait(-1);
        m_thread.reset();
    }
    if (m_finalURLString != nullptr)
        m_finalURLString->SetValue(finalURL.c_str());
    CompleteExecution();
}

void CLoadURLAction::Cancel()
{
    m_running = false;
    // Breaks a read in progress, so that the download ends now rather than at the network's time-out.
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_record.client != nullptr)
        m_record.client->stop();
}

ICustomAction* CLoadURLActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("url_string_id");
    if (id == nullptr || *id == 0) {
        if (m_log != nullptr)
            m_log->LogMessage(Core::IMessageLog::Error,
                              "cannot create LoadURL action: url_string_id attribute is empty.", 0);
        return nullptr;
    }
    return new CLoadURLAction(attributes);
}

namespace {

void RegisterLoadURLType(CSkinModelFactory& factory)
{
    factory.AddBuiltInActionFactory("LoadURL", new CLoadURLActionFactory(), true);
}

[[maybe_unused]] const bool kLoadURLTypeHooked = CSkinModelFactory::AddBuiltInTypesHook(&RegisterLoadURLType);

} // namespace

} // namespace Tessik::AppEngine::ModelActions
