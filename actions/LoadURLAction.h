// "LoadURL": one HTTP or HTTPS GET whose status, headers, final address, body and byte counts go to model
// objects, and whose body may also go to a file. Threaded by default: the request runs on a worker of its own
// and every result is applied on the skin model's thread.
#pragma once

#include "core/CancellableThreadInvoker.h"
#include "core/Command.h"
#include "core/EventProvider.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "skin/model/CustomAction.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace Tessik::AppEngine::ModelActions {

class CLoadURLAction : public CBaseCustomAction
{
public:
    // Bodies larger than this are refused by default.
    static constexpr std::uint64_t kDefaultMaxBytes = 256ull << 20;
    // A body that goes to a string is refused beyond this: the model holds it whole and every update copies it
    // on the model thread.
    static constexpr std::uint64_t kMaxStringBodyBytes = 8ull << 20;
    // Redirections followed before the request fails.
    static constexpr int kMaxRedirects = 10;
    static constexpr int kNoResponse = 1;
    static constexpr int kReadTimeoutSeconds = 5;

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
    Core::IEventProvider* GetCompletionEvent() override;
    void SetMaxBytes(std::uint64_t bytes) { m_maxBytes = bytes; }
    int GetConnectionTimeoutSeconds() const { return m_connectionTimeout; }
    // A request that holds its caller (not threaded) ends by this: the caller is a host's call into the editor
    // or the plug-in, which must not wait for the network's time-outs.
    static constexpr int kSynchronousDeadlineSeconds = 3;
    // The synchronous bound of the requests started from now on: kSynchronousDeadlineSeconds unless a test
    // shortened it, so that its requests that hold their caller end in a fraction of the time.
    static std::chrono::milliseconds GetSynchronousDeadline();
    static void SetSynchronousDeadline(std::chrono::milliseconds deadline);
    // No request lasts longer than this: its connection time-out and one read time-out, and no more than the
    // synchronous bound when it holds its caller.
    int GetRequestDeadlineSeconds() const
    {
        const int deadline = m_connectionTimeout + kReadTimeoutSeconds;
        return IsThreaded() ? deadline : std::min(deadline, kSynchronousDeadlineSeconds);
    }

private:
    enum Output
    {
        Body,
        FinalURL,
        Headers,
        Status,
        Received,
        Expected,
        OutputCount
    };

    // One download, shared by the thread that runs its request and the model thread. The worker keeps it
    // alive, so that a stopped download is never waited for.
    class CDownload;

    bool IsThreaded() const { return m_threaded && m_invoker != nullptr; }
    // Stops the current download without waiting for it and drops its queued updates.
    void StopDownload();
    // Ends the captures an execution began.
    void CloseExecution();
    // Ends an execution, finished or stopped: its captures, its completion, the skin's gesture.
    void CompleteExecution();
    void EndEarly();
    void DisableIfPastDeadline(CDownload& download);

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
    // Set when a request that held its caller ended at its deadline: the action does nothing any more.
    bool m_disabled = false;
    Core::IMessageLog* m_runLog = nullptr;

    std::shared_ptr<CDownload> m_download;

    Core::TCommand<CLoadURLAction> m_statusCommand;
    Core::TCommand<CLoadURLAction> m_bodyCommand;
    Core::TCommand<CLoadURLAction> m_finishCommand;
    Core::TCommand<CLoadURLAction> m_cancelCommand;
    Core::CEventProvider m_completion;
};

class CLoadURLActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLoadURLActionFactory(); }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

// Registers "LoadURL" as a built-in type of the factory (GUIActions::InstallModelActionTypes gives it to
// every factory of the process).
void RegisterLoadURLType(CSkinModelFactory& factory);

} // namespace Tessik::AppEngine::ModelActions
