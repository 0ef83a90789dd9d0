// "LoadURL": one HTTP or HTTPS GET whose status, headers, final address, body and byte counts go to model
// objects, and whose body may also go to a file. Threaded by default: the request runs on a worker of its own
// and every result is applied on the skin model's thread.
#pragma once

#include "core/CancellableThreadInvoker.h"
#include "core/Command.h"
#include "core/EventProvider.h"
#include "core/Thread.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "skin/model/CustomAction.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Client;
}

namespace Tessik::AppEngine::ModelActions {

class CLoadURLAction : public CBaseCustomAction
{
public:
    // Bodies larger than this are refused by default.
    static constexpr std::uint64_t kDefaultMaxBytes = 256ull << 20;
    // Redirections followed before the request fails.
    static constexpr int kMaxRedirects = 10;
    static constexpr int kNoResponse = 1;

    explicit CLoadURLAction(const Containers::IConstNamedAttributes& attributes);
    CLoadURLAction(const CLoadURLAction&) = delete;
    CLoadURLAction& operator=(const CLoadURLAction&) = delete;
    ~CLoadURLAction() override;

    void Execute() override;
    // True when the URL string was found.
    bool Bind(IAppModelConnect& connection) override;
    // Stops a running download at once and closes what it opened; nothing of it reaches the model afterwards.
    void Unbind() override;

    // Notified once for every threaded execution; null when not threaded.
    Core::IEventProvider* GetCompletionEvent();
    void SetMaxBytes(std::uint64_t bytes) { m_maxBytes = bytes; }
    int GetConnectionTimeoutSeconds() const { return m_connectionTimeout; }

private:
    enum Output { Body, FinalURL, Headers, Status, Received, Expected, OutputCount };

    // Shared by the worker and the model thread, under m_lock.
    struct CRecord
    {
        std::string requestURL;
        std::string baseAddress;
        std::string pathAndQuery;
        std::string filePath;
        int status = -1;
        std::string headers;
        std::string body;
        std::string finalURL;
        std::uint64_t received = 0;
        std::uint64_t expected = 0;
        bool updateWanted = true;
        httplib::Client* client = nullptr;
    };

    bool IsThreaded() const { return m_threaded && m_invoker != nullptr; }
    void Post(Core::ICommand& command);
    // Joins the worker and drops its queued updates; the download's captures stay open.
    void StopWorker();
    // Ends the captures an execution began.
    void CloseExecution();
    // Ends an execution, finished or stopped: its captures, its completion, the skin's gesture.
    void CompleteExecution();
    void EndEarly();

    void RunRequest();
    bool Fetch(std::FILE* file);
    bool OnResponse(int status, const std::string& headers, bool tooLarge);
    bool OnContent(const char* data, size_t length, std::FILE* file);
    bool OnProgress(std::uint64_t received, std::uint64_t expected);
    void PostBodyAndProgress();
    void ApplyStatusAndHeaders();
    void ApplyBodyAndProgress();
    void Finish();
    void Cancel();

    std::string m_urlStringId;
    std::string m_bodyStringId;
    std::string m_headersStringId;
    std::string m_statusParamId;
    std::string m_finalURLStringId;
    std::string m_filePathStringId;
    std::string m_cancelEventId;
    std::string m_progressParamId;
    std::string m_maxProgressParamId;
    bool m_threaded;
    bool m_trackUndo;
    bool m_followRedirects;
    int m_connectionTimeout;
    std::uint64_t m_maxBytes = kDefaultMaxBytes;

    const DataModel::Objects::TIConstCaptureString* m_urlString = nullptr;
    DataModel::Objects::TICaptureString* m_bodyString = nullptr;
    DataModel::Objects::TICaptureString* m_headersString = nullptr;
    DataModel::Objects::TICaptureString* m_finalURLString = nullptr;
    DataModel::Objects::TICaptureParam* m_statusParam = nullptr;
    Core::IEventProvider* m_cancelEvent = nullptr;
    const DataModel::Objects::TIConstCaptureString* m_filePathString = nullptr;
    DataModel::Objects::TICaptureParam* m_receivedParam = nullptr;
    DataModel::Objects::TICaptureParam* m_expectedParam = nullptr;
    DataModel::Objects::IConstAction* m_beginCapture = nullptr;
    DataModel::Objects::IConstAction* m_endCapture = nullptr;
    std::unique_ptr<System::CCancellableThreadInvoker> m_invoker;

    // True for an output this execution did not capture (absent, or already captured by someone else).
    std::array<bool, OutputCount> m_captured{};
    // An execution is open from its captures until its finish, its restart or the unbind.
    bool m_open = false;

    std::mutex m_lock;
    CRecord m_record;
    std::atomic<bool> m_running{false};
    // Set by the worker when the body ran past the cap, so that the file is not kept.
    bool m_truncated = false;

    Core::TCommand<CLoadURLAction> m_requestCommand;
    Core::TCommand<CLoadURLAction> m_statusCommand;
    Core::TCommand<CLoadURLAction> m_bodyCommand;
    Core::TCommand<CLoadURLAction> m_finishCommand;
    Core::TCommand<CLoadURLAction> m_cancelCommand;
    std::unique_ptr<System::CCommandThread> m_thread;
    Core::CEventProvider m_completion;
};

class CLoadURLActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLoadURLActionFactory(); }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Tessik::AppEngine::ModelActions
