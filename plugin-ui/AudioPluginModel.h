// The plug-in's own data model, written in TUIML beside the plug-in: a private model per plug-in instance
// ("model.model", saved with the plug-in state), a model shared by every instance of the process
// ("shared.model") and a global model whose values persist between sessions in a file of their own
// ("global.model"). Every load, unload, serialisation and enabling runs synchronously on one process-wide
// model thread.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/MTEventProvider.h"
#include "core/MessageLoop.h"
#include "core/SingletonInstance.h"
#include "plugin/AudioPluginFactoryInfo.h"
#include "plugin/AudioPluginModels.h"
#include "plugin/CustomPropertyConnection.h"

#include <functional>
#include <memory>

namespace Tessik::AppEngine {
class ISkinModel;
class CSkinModel;
class CSkinModelFactory;
} // namespace Tessik::AppEngine

namespace Tessik::Audio::Plugin {

class CAudioPluginModel : public virtual IAudioPluginModels, public virtual PluginHost::IPreferencesOwner
{
public:
    // The factory a deliverable puts into CAudioPluginFactoryInfo::createModels.
    static IAudioPluginModels* Create(ModelHook modelCallback) { return new CAudioPluginModel(modelCallback); }

    explicit CAudioPluginModel(ModelHook modelCallback);
    CAudioPluginModel(const CAudioPluginModel&) = delete;
    CAudioPluginModel& operator=(const CAudioPluginModel&) = delete;
    // Unloads whatever is still loaded and lets go of the model thread.
    ~CAudioPluginModel() override;

    // Each clears out and, when the connections give data paths, copies the file path into it.
    virtual void GetModelPath(Core::CCharString& out) const;
    virtual void GetSharedModelPath(Core::CCharString& out) const;
    virtual void GetGlobalModelPath(Core::CCharString& out) const;

    const AppEngine::ISkinModel* GetModel() const override;
    AppEngine::ISkinModel* GetModel() override;
    const AppEngine::ISkinModel* GetSharedModel() const override;
    AppEngine::ISkinModel* GetSharedModel() override;
    const AppEngine::ISkinModel* GetGlobalModel() const override;
    AppEngine::ISkinModel* GetGlobalModel() override;
    Core::IEventProvider& GetModelChangedEvent() override { return m_modelChangedEvent; }
    Core::IEventProvider& GetSecondaryEvent() override { return m_secondaryEvent; }

    // The preferences that custom-property values connect to: the global model's objects, on its thread;
    // null while there is no global model.
    const Runtime::IConstDynamicObjectsDictionary* GetPreferencesObjects() const override;
    System::IThreadInvoker* GetThreadInvoker() const override;

    // True without an instance model.
    bool IsEnabled() const override;
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enabledChangedEvent; }
    void Enable(bool enable) override;

    // Both answer true whatever the instance model's own result.
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

    // With connections: loads the global, the shared and the instance model, in this order; with null
    // unloads them in the reverse order.
    void Connect(IPluginGUIConnections* connections) override;
    void UnloadInstanceAndSharedModels() override;

    // The model thread's share of this object (for tests: the thread is shared by every plug-in model).
    System::CMessageLoopThread* GetModelThread();
    // Number of models the process-wide cache holds (for tests).
    static int GetCachedModelsCount();

    // An entry of the process-wide model cache.
    struct CCachedModel;

private:
    void LoadGlobalModel();
    void LoadSharedModel();
    void ReloadInstanceModel();
    void UnloadInstanceModel();
    void UnloadSharedModel();
    void UnloadGlobalModel();
    // Loads a model of the cache (or takes the cached one); null when the file logs an error.
    AppEngine::CSkinModel* AcquireCachedModel(const char* path, bool global);
    void ReleaseCachedModel(const Core::CCharString& path);
    void SubscribeRelays(AppEngine::ISkinModel& model);
    void UnsubscribeRelays(AppEngine::ISkinModel& model);
    // Runs the call on the model thread and returns when it has run.
    void RunOnModelThread(const std::function<void()>& call) const;

    void OnModelChanged();
    void OnSecondary();
    void OnEnabledChanged();

    std::unique_ptr<AppEngine::CSkinModel> m_instanceModel;
    AppEngine::CSkinModel* m_sharedModel = nullptr;
    AppEngine::CSkinModel* m_globalModel = nullptr;
    IPluginGUIConnections* m_connections = nullptr;
    mutable System::TSingletonInstance<System::CMessageLoopThread, CAudioPluginModel, System::CCriticalSection>
        m_modelThread;
    Core::CCharString m_instancePath;
    Core::CCharString m_sharedPath;
    Core::CCharString m_globalPath;
    System::CMTEventProvider m_modelChangedEvent;
    Core::TCommand<CAudioPluginModel> m_changeRelay;
    System::CMTEventProvider m_secondaryEvent;
    Core::TCommand<CAudioPluginModel> m_secondaryRelay;
    System::CMTEventProvider m_enabledChangedEvent;
    Core::TCommand<CAudioPluginModel> m_enabledRelay;
    ModelHook m_modelCallback;
};

} // namespace Tessik::Audio::Plugin
