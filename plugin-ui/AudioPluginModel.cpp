/*
 * Builds the plug-in's models from their files: one private to each object, and shared and global
 * ones taken from a process-wide cache. Connect drives the work: a loader asks the connections for
 * a path, then builds or acquires the model through RunOnModelThread, and relays pass changes of
 * the instance and shared models on as this object's own events. Cached models are keyed by path
 * and use-counted under a lock. A global model with a usable settings folder also gets a helper
 * that keeps its values in an XML file. Unloading runs in reverse, since the instance model refers
 * to objects of the others.
 */
#include "plugin-ui/AudioPluginModel.h"
#include "plugin-ui/AudioPluginSkinGUIReports.h"
#include "plugin-ui/PluginModelObjects.h"

#include "core/FilePath.h"
#include "core/FileSystem.h"
#include "core/HashMap.h"
#include "core/MemMessageLog.h"
#include "datamodel/EmptyDataObject.h"
#include "plugin-ui/PluginModelFile.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/PluginGUI.h"
#include "serialization/XmlDataObject.h"
#include "skin/model/SkinModelFile.h"
#include "skin/parser/SkinModel.h"

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace Tessik::Audio::Plugin {

using AppEngine::CSkinModel;
using AppEngine::ISkinModel;

namespace {

// Wraps a function as a command so that a lambda can be passed to the message loop.
class CCallCommand : public virtual Core::ICommand
{
public:
    explicit CCallCommand(const std::function<void()>& call) : m_call(call) {}
    void Execute() override { m_call(); }

private:
    // A reference, not a copy: the command must not outlive the function it was given.
    // RunOnModelThread meets this by keeping both alive on the caller's side until the call has
    // run.
    const std::function<void()>& m_call;
};

// Only messages of the Error level make a load fail; a log holding nothing but lesser messages
// still counts as a success.
bool HasErrors(const CoreUtilities::CMemMessageLog& log)
{
    return log.GetMessagesCount(Core::IMessageLog::Error) > 0;
}

} // namespace

// Loads the global model's values from its state file and writes them back on every change.
class CGlobalModelAutoLoadSaveUtility
{
public:
    // The paths are copied into members because the caller's strings are temporaries, while this
    // object stays with the model. The model is held by reference and must still exist when the
    // destructor runs.
    CGlobalModelAutoLoadSaveUtility(ISkinModel& model, const char* stateFilePath, const char* objectName)
        : m_model(model), m_stateFilePath(stateFilePath), m_objectName(objectName),
          m_listener(this, &CGlobalModelAutoLoadSaveUtility::OnChanged)
    {
        Serialization::CXmlDataObject document("Global", 0);
        // Without a readable state file, as on a first run, the model keeps the values its own
        // file gave it.
        if (document.LoadFile(m_stateFilePath.GetCString()))
            document.ReadObject(m_objectName.GetCString(), m_model);
        // Listening starts after the read, so that restoring the values does not write the same
        // file straight back.
        m_model.GetStateChangedEvent().AddListener(m_listener);
    }
    CGlobalModelAutoLoadSaveUtility(const CGlobalModelAutoLoadSaveUtility&) = delete;
    CGlobalModelAutoLoadSaveUtility& operator=(const CGlobalModelAutoLoadSaveUtility&) = delete;
    ~CGlobalModelAutoLoadSaveUtility() { m_model.GetStateChangedEvent().RemoveListener(&m_listener); }

private:
    void OnChanged()
    {
        m_pending = true;
        Save();
    }
    // Failures are not reported: the values stay in the model and the next change tries again.
    void Save()
    {
        // The whole model is written anew for each change, on the thread that raised the event.
        // The file is saved only if the model could be written to the document, so a failed write
        // leaves the previous file in place.
        m_pending = false;
        Serialization::CXmlDataObject document("Global", 0);
        if (document.WriteObject(m_objectName.GetCString(), m_model))
            document.SaveFile(m_stateFilePath.GetCString());
    }

    ISkinModel& m_model;
    bool m_pending = false;
    Core::CCharString m_stateFilePath;
    Core::CCharString m_objectName;
    Core::TCommand<CGlobalModelAutoLoadSaveUtility> m_listener;
};

struct CAudioPluginModel::CCachedModel
{
    Core::CEventProvider event;
    // Goes before the event, which its objects may listen to.
    std::unique_ptr<CSkinModel> model;
    // Guarded by the cache's lock.
    int useCount = 1;
};

namespace {

// Only the hash is special; equality stays that of std::string. Two spellings of one file's path
// therefore give two entries and two separate models.
struct CModelPathHash
{
    std::size_t operator()(const std::string& path) const noexcept { return Containers::HashStringKey(path.c_str()); }
};

// Instances reach the cache on the model thread, or on their own threads once that loop has stopped (at
// exit): the entries and their use counts are taken under the lock.
struct CModelCache
{
    System::CCriticalSection lock;
    std::unordered_map<std::string, std::unique_ptr<CAudioPluginModel::CCachedModel>, CModelPathHash> entries{16};
};

CModelCache& ModelCache()
{
    // Never destroyed: a model thread still running while the host exits reaches it until the end.
    static CModelCache& cache = *new CModelCache;
    return cache;
}

} // namespace

CAudioPluginModel::CAudioPluginModel(ModelHook modelCallback)
    : m_changeRelay(this, &CAudioPluginModel::OnModelChanged), m_secondaryRelay(this, &CAudioPluginModel::OnSecondary),
      m_enabledRelay(this, &CAudioPluginModel::OnEnabledChanged), m_modelCallback(modelCallback)
{
    // The model files get the plug-in's constants and "dsp." objects.
    InstallPluginModelObjects();
}

CAudioPluginModel::~CAudioPluginModel()
{
    // Skipped when nothing is loaded. Unloading runs on the model thread, so it has to come before
    // the thread is released.
    if (m_instanceModel != nullptr || m_sharedModel != nullptr || m_globalModel != nullptr)
        Connect(nullptr);
    m_modelThread.Release();
}

System::CMessageLoopThread* CAudioPluginModel::GetModelThread()
{
    return m_modelThread.Acquire();
}

// Counts entries, not users: two instances on the same shared model count as one. The call waits
// while another thread is loading a model, because the lock is held through the load.
int CAudioPluginModel::GetCachedModelsCount()
{
    CModelCache& cache = ModelCache();
    Core::CLockGuard guard(cache.lock);
    return static_cast<int>(cache.entries.size());
}

void CAudioPluginModel::RunOnModelThread(const std::function<void()>& call) const
{
    System::CMessageLoopThread* thread = m_modelThread.Acquire();
    CCallCommand command(call);
    // When the loop does not take the command, the call runs here on the caller's thread instead,
    // so that unloading still happens after the loop has stopped.
    if (!thread->Invoke(&command, false))
        call();
}

void CAudioPluginModel::GetModelPath(Core::CCharString& out) const
{
    out.Clear(false);
    if (m_connections != nullptr && m_connections->GetFilePaths() != nullptr)
        out = m_connections->GetFilePaths()->GetModelFilePath();
}

void CAudioPluginModel::GetSharedModelPath(Core::CCharString& out) const
{
    out.Clear(false);
    if (m_connections != nullptr && m_connections->GetFilePaths() != nullptr)
        out = m_connections->GetFilePaths()->GetSharedModelFilePath();
}

void CAudioPluginModel::GetGlobalModelPath(Core::CCharString& out) const
{
    out.Clear(false);
    if (m_connections != nullptr && m_connections->GetFilePaths() != nullptr)
        out = m_connections->GetFilePaths()->GetGlobalModelFilePath();
}

// The pointers from these getters are borrowed: they are null while the model is not loaded, and
// unloading can end the object behind them.
const ISkinModel* CAudioPluginModel::GetModel() const
{
    return m_instanceModel.get();
}
ISkinModel* CAudioPluginModel::GetModel()
{
    return m_instanceModel.get();
}
const ISkinModel* CAudioPluginModel::GetSharedModel() const
{
    return m_sharedModel;
}
ISkinModel* CAudioPluginModel::GetSharedModel()
{
    return m_sharedModel;
}
const ISkinModel* CAudioPluginModel::GetGlobalModel() const
{
    return m_globalModel;
}
ISkinModel* CAudioPluginModel::GetGlobalModel()
{
    return m_globalModel;
}

const Runtime::IConstDynamicObjectsDictionary* CAudioPluginModel::GetPreferencesObjects() const
{
    if (m_globalModel == nullptr)
        return nullptr;
    return &static_cast<const ISkinModel*>(m_globalModel)->GetExposedObjects();
}

System::IThreadInvoker* CAudioPluginModel::GetThreadInvoker() const
{
    return m_globalModel != nullptr ? static_cast<const ISkinModel*>(m_globalModel)->GetThreadInvoker() : nullptr;
}

// Without an instance model nothing needs the model thread (plug-ins without model files never start it).
bool CAudioPluginModel::IsEnabled() const
{
    if (m_instanceModel == nullptr)
        return true;
    bool enabled = true;
    // Tested again inside the call, because the model may have been unloaded between the first
    // test and the moment the call runs.
    RunOnModelThread([&] { enabled = m_instanceModel == nullptr || m_instanceModel->IsEnabled(); });
    return enabled;
}

void CAudioPluginModel::Enable(bool enable)
{
    if (m_instanceModel == nullptr)
        return;
    RunOnModelThread([&] {
        if (m_instanceModel != nullptr)
            m_instanceModel->Enable(enable);
    });
}

bool CAudioPluginModel::Serialize(Serialization::IWriteDataStream& stream) const
{
    if (m_instanceModel == nullptr)
        return true;
    RunOnModelThread([&] {
        const char* name = m_instanceModel->GetName();
        // A model without a name is stored as "model". DeSerialize uses the same rule, so both
        // must change together or saved states are no longer found.
        stream.WriteObject(name != nullptr && name[0] != '\0' ? name : "model", *m_instanceModel);
    });
    return true;
}

bool CAudioPluginModel::DeSerialize(Serialization::IReadDataStream& stream)
{
    if (m_instanceModel == nullptr)
        return true;
    RunOnModelThread([&] {
        const char* name = m_instanceModel->GetName();
        // An incremental stream that lacks the model's object leaves the current values alone; a
        // full one that lacks it falls through to the reset.
        if (!stream.ReadObject(name != nullptr && name[0] != '\0' ? name : "model", *m_instanceModel) &&
            !stream.IsIncremental()) {
            // No state of the model in the stream: every model object returns to its default.
            Serialization::CEmptyDataObject empty(stream.IsIncremental(), stream.GetAttributes());
            m_instanceModel->DeSerialize(empty);
        }
    });
    return true;
}

void CAudioPluginModel::Connect(IPluginGUIConnections* connections)
{
    // Set before the loaders run, which read their paths from it. When disconnecting it is already
    // null during the unloads, so these rely on the stored paths and not on the connections.
    m_connections = connections;
    if (connections != nullptr) {
        LoadGlobalModel();
        LoadSharedModel();
        ReloadInstanceModel();
    } else {
        UnloadInstanceModel();
        UnloadSharedModel();
        UnloadGlobalModel();
    }
}

// The global model and the connections stay, so preferences remain available. The next Connect
// with connections loads the shared model again.
void CAudioPluginModel::UnloadInstanceAndSharedModels()
{
    UnloadInstanceModel();
    UnloadSharedModel();
}

// Has to run inside RunOnModelThread, which acquires the thread that Get returns here. On a hit
// the file is not read again, so the model keeps the hook and the settings folder of the instance
// that first loaded it.
CSkinModel* CAudioPluginModel::AcquireCachedModel(const char* path, bool global)
{
    CModelCache& cache = ModelCache();
    // Held through the load: a second instance waits for the model rather than loading it twice.
    Core::CLockGuard guard(cache.lock);
    if (auto found = cache.entries.find(path); found != cache.entries.end()) {
        ++found->second->useCount;
        found->second->event.Notify();
        return found->second->model.get();
    }
    System::CMessageLoopThread* thread = m_modelThread.Get();
    auto entry = std::make_unique<CCachedModel>();
    // The models' timers run on the loop's serializer: periods rounded to 10 ms on one base period.
    entry->model = std::make_unique<CSkinModel>(&thread->GetTimerSerializer(), thread);
    CSkinModel& model = *entry->model;
    CLoggedMessageLog log;
    model.SetMessageLog(&log);
    AppEngine::LoadSkinModelFile(path, model, log, m_modelCallback);
    // Every timer of the thread's models counts again from the model just built.
    thread->GetTimerSerializer().ResetCounters();
    // The entry is not in the cache yet, so returning deletes the half-built model, and the next
    // request for this path tries the file again.
    if (HasErrors(log)) {
        // No window to report over while a host creates the plug-in: the reasons go to the log.
        log.LogErrors(path);
        // The log is declared after the entry and so is destroyed before it; detaching keeps the
        // dying model from holding a pointer to a dead log.
        model.SetMessageLog(nullptr);
        return nullptr;
    }
    cache.entries.emplace(path, std::move(entry));
    // Runs only for the instance that builds the model, so one saver serves every user of the
    // entry. If the folder is missing or cannot be created, the model still works but its values
    // are not kept.
    if (global && m_connections != nullptr && m_connections->GetFilePaths() != nullptr) {
        const char* folder = m_connections->GetFilePaths()->GetSettingsFolder();
        if (folder != nullptr && folder[0] != '\0' && System::CreateFolder(folder)) {
            const char* modelName = model.GetName();
            const bool named = modelName != nullptr && modelName[0] != '\0';
            const std::unique_ptr<char[]> modelFile(System::CFilePath(path).GetFileName());
            // With folder "/settings" and a model named "prefs", the state file is
            // "/settings/prefs.xml" and the object in it is "prefs".
            Core::CCharString fileName(named ? modelName : modelFile.get());
            Core::CCharString stateFile(folder);
            stateFile.Append("/");
            stateFile.Append(fileName);
            stateFile.Append(".xml");
            // The object is named after the model, or after the state file without its extension.
            auto* saver = new CGlobalModelAutoLoadSaveUtility(model, stateFile.GetCString(), fileName.GetCString());
            // Ownership passes to the model, so the saver lives as long as the cached model and
            // not merely as long as the instance that created it.
            model.AddOwned(new CoreUtilities::TDestroyAdapter<CGlobalModelAutoLoadSaveUtility>(saver));
        }
    }
    model.SetMessageLog(nullptr);
    return &model;
}

// The last release deletes the model (and what is attached to it) and the entry.
void CAudioPluginModel::ReleaseCachedModel(const Core::CCharString& path)
{
    CModelCache& cache = ModelCache();
    Core::CLockGuard guard(cache.lock);
    auto found = cache.entries.find(path.GetCString());
    // Two instances on one path take the count to 2; the first release leaves 1 and keeps the
    // entry, the second reaches 0 and erases it. Erasing under the lock keeps another instance
    // from picking up a model that is being deleted. An unknown path is ignored.
    if (found != cache.entries.end() && --found->second->useCount == 0)
        cache.entries.erase(found);
}

void CAudioPluginModel::LoadGlobalModel()
{
    // A repeated Connect keeps the model already held, so its use is counted once per instance.
    // The same holds for the shared model; only the instance model is rebuilt.
    if (m_globalModel != nullptr)
        return;
    Core::CCharString path;
    GetGlobalModelPath(path);
    if (path.IsEmpty() || !System::FileExists(path.GetCString()))
        return;
    RunOnModelThread([&] {
        m_globalModel = AcquireCachedModel(path.GetCString(), true);
        // The path is remembered only on success. It is the key the release needs later, when the
        // connections may be gone or give another path.
        if (m_globalModel != nullptr)
            m_globalPath = path;
    });
}

void CAudioPluginModel::LoadSharedModel()
{
    if (m_sharedModel != nullptr)
        return;
    Core::CCharString path;
    GetSharedModelPath(path);
    if (path.IsEmpty() || !System::FileExists(path.GetCString()))
        return;
    RunOnModelThread([&] {
        m_sharedModel = AcquireCachedModel(path.GetCString(), false);
        if (m_sharedModel != nullptr) {
            m_sharedPath = path;
            m_sharedModel->GetStateChangedEvent().AddListener(m_changeRelay);
            m_sharedModel->GetTrackedStateChangedEvent().AddListener(m_secondaryRelay);
        }
    });
}

void CAudioPluginModel::ReloadInstanceModel()
{
    // The old model goes first, even if the new path turns out empty or its file is missing; the
    // object then has no instance model.
    UnloadInstanceModel();
    Core::CCharString path;
    GetModelPath(path);
    if (path.IsEmpty() || !System::FileExists(path.GetCString()))
        return;
    // The connections are not null here, since a path can only be non-empty when they supplied it.
    RunOnModelThread([&] {
        System::CMessageLoopThread* thread = m_modelThread.Get();
        m_instanceModel =
            std::make_unique<CSkinModel>(&thread->GetTimerSerializer(), thread, m_connections->GetModelContext());
        m_instancePath = path;
        CLoggedMessageLog log;
        m_instanceModel->SetMessageLog(&log);
        // The shared and global models outlive the instance model that refers to their objects.
        LoadPluginModelFile(path.GetCString(), *m_instanceModel, *m_connections, log, m_changeRelay, m_secondaryRelay,
                            m_sharedModel, m_globalModel, m_modelCallback);
        thread->GetTimerSerializer().ResetCounters();
        m_instanceModel->SetMessageLog(nullptr);
        // A failed model is dropped before any relay is attached to its events below, so there is
        // nothing to unsubscribe.
        if (HasErrors(log)) {
            log.LogErrors(path.GetCString());
            m_instanceModel.reset();
            m_instancePath.Clear(false);
            return;
        }
        m_instanceModel->GetTrackedStateChangedEvent().AddListener(m_secondaryRelay);
        m_instanceModel->GetStateChangedEvent().AddListener(m_changeRelay);
        m_instanceModel->GetEnableChangedEvent().AddListener(m_enabledRelay);
    });
}

void CAudioPluginModel::UnloadInstanceModel()
{
    if (m_instanceModel == nullptr)
        return;
    RunOnModelThread([&] {
        // The relays are members of this object and are removed before the model is destroyed.
        m_instanceModel->GetTrackedStateChangedEvent().RemoveListener(&m_secondaryRelay);
        m_instanceModel->GetStateChangedEvent().RemoveListener(&m_changeRelay);
        m_instanceModel->GetEnableChangedEvent().RemoveListener(&m_enabledRelay);
        m_instanceModel.reset();
        m_instancePath.Clear(false);
    });
}

void CAudioPluginModel::UnloadSharedModel()
{
    if (m_sharedModel == nullptr)
        return;
    RunOnModelThread([&] {
        // Unsubscribing is essential here: the model may live on for other instances and would
        // otherwise keep calling relays of an object that is gone.
        m_sharedModel->GetStateChangedEvent().RemoveListener(&m_changeRelay);
        m_sharedModel->GetTrackedStateChangedEvent().RemoveListener(&m_secondaryRelay);
        // Cleared before the release, which may delete the model. The path is cleared only
        // afterwards, because the release looks the entry up by it.
        m_sharedModel = nullptr;
        ReleaseCachedModel(m_sharedPath);
        m_sharedPath.Clear(false);
    });
}

void CAudioPluginModel::UnloadGlobalModel()
{
    if (m_globalModel == nullptr)
        return;
    RunOnModelThread([&] {
        m_globalModel->GetStateChangedEvent().RemoveListener(&m_changeRelay);
        m_globalModel->GetTrackedStateChangedEvent().RemoveListener(&m_secondaryRelay);
        m_globalModel = nullptr;
        ReleaseCachedModel(m_globalPath);
        m_globalPath.Clear(false);
    });
}

// Forwarding through an event of this object lets listeners subscribe once and stay subscribed
// while the models behind it are unloaded and reloaded.
void CAudioPluginModel::OnModelChanged()
{
    m_modelChangedEvent.Notify();
}

void CAudioPluginModel::OnSecondary()
{
    m_secondaryEvent.Notify();
}

void CAudioPluginModel::OnEnabledChanged()
{
    m_enabledChangedEvent.Notify();
}

} // namespace Tessik::Audio::Plugin
