// The worker model element: a model-only document loaded into a model on a thread of its own, which the host
// reaches through thread-safe proxies.
#include "skin/model/SkinModelWorkerElement.h"

#include "skin/model/SkinModelBuildQueues.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinParser.h"
#include "skin/parser/WorkerSkinModel.h"

#include <memory>

namespace Tessik::AppEngine {

namespace {

// Enables the worker on its own thread once the host's links are made.
class CWorkerModelPostBuildCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    explicit CWorkerModelPostBuildCommand(CWorkerSkinModel* worker) : m_worker(worker) {}

    bool Execute() override
    {
        if (m_worker != nullptr)
            m_worker->GetMessageLoop().InvokeAsync(&m_worker->GetEnableCommand(), false);
        return true;
    }

private:
    CWorkerSkinModel* m_worker;
};

// The nested parser needs a log; a factory without one gets this.
class CSilentLog : public Core::IMessageLog
{
public:
    void LogMessage(int, const char*, int) override {}
};

} // namespace

bool CSkinModelWorkerElement::StartWorkerModel(const Attributes& attributes)
{
    const std::unique_ptr<char[]> path(m_context.GetParser()->GetFilePathAttribute(attributes, "src"));
    if (path == nullptr) {
        m_context.Log(Core::IMessageLog::Error, "cannot create worker model, src field is empty");
        return false;
    }

    auto worker = std::make_unique<CWorkerSkinModel>();
    worker->GetMessageLoop().Start(-1.0f);
    CSilentLog silent;
    CSkinParser parser(m_context.GetMessageLog() != nullptr ? *m_context.GetMessageLog() : silent);
    CSkinModelFactory factory(m_context.GetMessageLog(), &parser, &worker->GetModel(), nullptr);
    // The worker is switched on later, on its own thread.
    factory.SetEnableAfterBuild(false);
    CSkinModel& model = worker->GetSkinModel();
    Core::IMessageLog* previousLog = model.SetMessageLog(m_context.GetMessageLog());

    bool ok = factory.PreParseModel(path.get());
    if (ok)
        ForEachListItem(attributes.GetValue("imported_models"), [&](const char* id) {
            if (!ok)
                return;
            ISkinModel* imported = GetSkinModel(m_context.GetModel()->GetExposedObjects(), id, true);
            ok = imported != nullptr && model.ExposeThreadedModel(*imported, &model.GetUsedIdentifiers());
        });
    if (ok)
        ok = factory.ParseModel(path.get(), true);

    CWorkerSkinModel* handed = nullptr;
    if (ok) {
        if (const char* id = attributes.GetValue("id"))
            model.SetName(id);
        // The host destroys what it owns newest first: its proxies of the worker's objects, taken after the
        // worker, leave them while the worker's thread still runs.
        handed = worker.release();
        m_context.GetModel()->AddDisconnectable(handed, 1);
        m_context.GetModel()->ExposeThreadedModel(model, &m_context.GetUsedNames());
        m_context.GetQueues().AddPostBuildCommand(new CWorkerModelPostBuildCommand(handed));
    }
    model.SetMessageLog(previousLog);
    // A worker that failed goes with its loop here (worker still set); the host owns a handed one.
    return true;
}

} // namespace Tessik::AppEngine
