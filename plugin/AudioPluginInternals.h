// The host-format-independent core of one plug-in instance: it owns the DSP filter and everything between
// the host and the filter: the "Bypass" parameter and the bypass crossfade, the hand-over of input values
// under a try-lock, the publication of outputs, MIDI mapping, the timers of the process-wide message-loop
// thread and the preparation of the filter. A host adapter holds one and calls it at fixed points of each
// audio block.
#pragma once

#include "core/Collections.h"
#include "core/Command.h"
#include "core/ContainerAdapters.h"
#include "core/CriticalSection.h"
#include "core/EventProvider.h"
#include "core/Folder.h"
#include "core/LockableBool.h"
#include "core/MessageLoop.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/CustomPropertyDelayLoadHandler.h"
#include "datamodel/CustomPropertyInit.h"
#include "datamodel/MetadataItems.h"
#include "datamodel/ObjectInfo.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/Value.h"
#include "datamodel/proxies/MTCaptureObjects.h"
#include "datamodel/proxies/NamedObjectsMTProxyFactory.h"
#include "dsp/Filter.h"
#include "dsp/FilterProductInfo.h"
#include "dsp/FilterPropertiesVariations.h"
#include "dsp/OutputDataSync.h"
#include "dsp/PackageInfo.h"
#include "dsp/ParamsValues.h"
#include "plugin/AudioPluginDefaultSettings.h"
#include "plugin/AudioPluginFactoryInfo.h"
#include "plugin/AudioPluginModel.h"
#include "plugin/AudioSettings.h"
#include "plugin/CpuMeter.h"
#include "plugin/CustomPropertyConnection.h"
#include "plugin/CustomPropertyHooks.h"
#include "plugin/DisplayNameWatcher.h"
#include "plugin/FilterBypassManager.h"
#include "plugin/GUIConnections.h"
#include "plugin/GestureRecorder.h"
#include "plugin/HistoryManager.h"
#include "plugin/InputHandOver.h"
#include "plugin/MIDIController.h"
#include "plugin/MIDIDefaults.h"
#include "plugin/MIDIMapping.h"
#include "plugin/MTCaptureObjectFactory.h"
#include "plugin/OutputPublisher.h"
#include "plugin/PluginTimers.h"
#include "plugin/PresetLists.h"
#include "plugin/PresetsManager.h"
#include "plugin/XMLPresetFile.h"
#include "serialization/DataStream.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Tessik::GUI {
class CMainThreadInvoker;
}

namespace Tessik::Audio::Plugin {

class CAudioPluginCoreWrapper;

using IConstHostParams = Containers::IConstVector<DataModel::Objects::TIConstCaptureParam>;

// What the host adapter gives for one preparation; the filter's own preparation takes the same record.
using CProcessSetup = DSP::CFilterInitSetup;

class IConnectNotify
{
public:
    virtual void SetGUIConnected(bool connected) = 0;
    virtual ~IConnectNotify() = default;
};

class CAudioPluginInternalsBase : public virtual Serialization::ISerializable,
                                  public virtual IPresetsManager,
                                  public virtual IConnectNotify,
                                  public IPresetFileLoader
{
public:
    // Takes over the record's filter and editor. formatName may be null.
    CAudioPluginInternalsBase(const CAudioPluginFactoryInfo& factoryInfo, IStaticSettings* staticSettings,
                              const char* formatName);
    CAudioPluginInternalsBase(const CAudioPluginInternalsBase&) = delete;
    CAudioPluginInternalsBase& operator=(const CAudioPluginInternalsBase&) = delete;
    ~CAudioPluginInternalsBase() override;

    // Stops the timers and releases the filter, editor and model; the destructor runs it too (once).
    void Shutdown();

    DSP::IFilter* GetFilter() const { return m_filter.get(); }
    // "Bypass" followed by the filter's input parameters.
    const DSP::IConstParamsInfo& GetInputParamsInfo() const { return m_inputParamsInfo; }
    const DSP::IConstParamsInfo& GetOutputParamsInfo() const { return m_filter->GetOutputParamsInfo(); }
    int GetHostInputCount() const { return m_inputParamsInfo.GetCount(); }
    int GetOutputCount() const { return GetOutputParamsInfo().GetCount(); }
    const DSP::IConstFilterProductInfo& GetProductInfo() const;
    const CPackageInfo& GetPackageInfo() const { return m_packageInfo; }
    const char* GetFormatName() const { return m_formatName.GetCString(); }
    // From the filter's default configuration; a zero count takes the other, two zeros give 2 and 2.
    void GetIOChannelCounts(int& inputs, int& outputs) const;
    System::ITimerProvider* GetTimerProvider();
    // The process-wide message loop the timers run on; null when it could not start.
    System::CMessageLoop* GetMessageLoop();
    System::IThreadInvoker* GetMainThreadInvoker() const;
    GUI::CMainThreadInvoker* GetMainThreadInvokerObject() const { return m_mainThreadInvoker.get(); }
    bool IsInitialised() const { return m_initialised; }
    // The inputs and outputs of the filter's configuration since the last preparation, which alone changes it.
    int GetPreparedInputCount() const { return m_preparedInputs; }
    int GetPreparedOutputCount() const { return m_preparedOutputs; }
    DSP::CFilterBypassManager& GetBypassManager() { return m_bypassManager; }
    CMIDIController& GetMIDIController() { return m_midiMapping.GetController(); }
    CMIDIMapping& GetMIDIMapping() { return m_midiMapping; }
    IStaticSettings* GetStaticSettings() const { return m_staticSettings; }
    const CAudioPluginOptions& GetOptions() const { return m_options; }
    bool IsGUIConnected() const { return m_guiConnected.load(std::memory_order_relaxed); }
    double GetSampleRate() const { return m_audio.sampleRate.GetValue(); }
    int GetConnectedInputsCount() const { return m_audio.connectedInputs.GetValue(); }
    int GetConnectedOutputsCount() const { return m_audio.connectedOutputs.GetValue(); }
    Core::TIValue<int>& GetSelectedIOConfig() { return m_audio.selectedIOConfig; }
    Core::IEventProvider& GetReinitialisedEvent() { return m_reinitialisedEvent; }
    Core::IEventProvider& GetChangedEvent() { return m_changedEvent; }

    // What the host adapter reports of the engine and the host's transport to editors; before
    // ConnectHostAdapter, which hands the connections on. It must outlive the internals.
    void SetAudioEngineControl(IAudioEngineControl* control) { m_guiConnections.engineControl = control; }
    // The host adapter's parameter collections and the command run after outputs were published.
    void ConnectHostAdapter(IHostParams* inputParams, IConstHostParams* outputParams, Core::ICommand* dirtyTarget,
                            Core::ICommand* outputsUpdatedCommand);
    bool IsHostAdapterConnected() const { return m_handOver.GetHostInputs() != nullptr; }
    // A count that the host adapter raises on every change of an input parameter's value: while it stands
    // still the hand-over reads none of them. Optional; it must live as long as the input collection.
    void SetHostInputsChangeCount(const std::atomic<std::uint32_t>* count)
    {
        m_handOver.SetHostInputsChangeCount(count);
    }

    // The audio block, in this order (host adapter's steps between them).
    void CountDownMIDIGestures(int blockLength);
    // Takes the processing lock. The audio thread never waits: false when a preparation, a suspension or an
    // idle tick holds it, and the block must leave the filter alone (and skip EndBlock). Other threads wait.
    [[nodiscard]] bool BeginBlock(bool wait = false);
    // Null when the hand-over lock was busy or nothing changed.
    DSP::CFilterPropertiesVariations* HandOverInputValues(int blockLength) { return m_handOver.HandOver(blockLength); }
    void AfterProcess(int blockLength);
    void CommitVariations() { m_handOver.Commit(); }
    void UpdateDSPStateInAudioThread();
    // Copies the filter's outputs into the output capture objects; false when the output lock was busy.
    bool PublishOutputs(bool force) { return m_outputs.Publish(force); }
    // Publishes again while an earlier attempt found the lock busy.
    void RetryPendingPublication() { m_outputs.RetryPending(); }
    void EndBlock(int blockLength);
    void SuspendFilter();
    // The output synchronisation in use: the filter's own or ours.
    DSP::IOutputDataSync& GetActiveOutputDataSync();

    // Preparation; the host adapter calls it while the host does not process.
    void Init(double sampleRate, const CProcessSetup& setup);
    void ReInit();

    bool ConsumeDisplayNameChanged() { return m_displayNames.ConsumeChanged(); }
    // Whether the filter's descriptions have display names, which change with nothing to announce it.
    bool WatchesDisplayNames() const { return m_displayNames.IsWatching(); }
    const Containers::IConstValueVector<double>& GetSecondaryParamsValues() const;

    Serialization::IHistoryManager& GetHistoryManager() { return m_history; }
    // The filter's non-numeric inputs and outputs as other threads reach them.
    CStringInputFactories& GetInputStrings() { return m_handOver.GetStrings(); }
    CCurveInputFactories& GetInputCurves() { return m_handOver.GetCurves(); }
    CSurfaceInputFactories& GetInputSurfaces() { return m_handOver.GetSurfaces(); }
    CCustomPropertyInputFactories& GetInputCustomProperties() { return m_handOver.GetCustomProperties(); }
    CStringOutputFactories& GetOutputStrings() { return m_outputs.GetStrings(); }
    CCurveOutputFactories& GetOutputCurves() { return m_outputs.GetCurves(); }
    CSurfaceOutputFactories& GetOutputSurfaces() { return m_outputs.GetSurfaces(); }
    CCustomPropertyOutputFactories& GetOutputCustomProperties() { return m_outputs.GetCustomProperties(); }
    // Null unless the options ask for a CPU meter.
    ICpuMeter* GetCpuMeter() { return m_options.hasCpuMeter ? &m_cpuMeter : nullptr; }

    // IConnectNotify; the editor calls it on its own thread, where its gestures end.
    void SetGUIConnected(bool connected) override;

    // ISerializable: the plug-in state (host project and presets).
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

    // ---- state and presets ----

    // IPresetsManager
    const IPresets& GetFactoryPresets() const override { return m_presets.GetFactory(); }
    const IPresetsFolder& GetFactoryPresetsTree() const override { return m_presets.GetFactoryTree(); }
    const IPresets& GetUserPresets() const override { return m_presets.GetUser(); }
    const IPresetsFolder& GetUserPresetsTree() const override { return m_presets.GetUserTree(); }
    void RescanUserPresets() override;
    char* GetCurrentPresetName() const override;
    char* GetCurrentPresetFilePath() const override;
    int GetCurrentPresetIndex() const override;
    void PreviousPreset() override;
    void NextPreset() override;
    Core::IEventProvider& GetPresetChangedEvent() override { return m_presetChangedEvent; }
    void SetCurrentPresetFilePath(const char* path) override;
    bool SavePreset(const char* path, const char* context) override;
    bool LoadPresetFile(const char* path, const char* context) override;
    bool SaveDefaultPreset() override;
    // The user's or the factory "Default" preset when there is one, else every input to its default.
    bool LoadDefaultPreset() override;
    void RemoveDefaultPreset() override;

    // Whether saving may overwrite the current preset file without asking: a path restored from a project
    // or another state is kept for display, and only a file below the user presets folder, or one chosen in
    // this session, is a save target. Factory presets never are.
    bool IsCurrentPresetFileSavable() const;
    // Writes nothing and succeeds while the options switch state serialisation off.
    bool SerializeIfEnabled(Serialization::IWriteDataStream& stream) const;
    bool IsStateLoading() const { return m_stateLoading; }
    int GetDefaultPresetRule() const { return m_options.defaultPresetRule; }
    const std::vector<int>& GetUserPresetSectionStarts() const { return m_presets.GetUserSectionStarts(); }
    const DataModel::IConstObjectInfo& GetMIDIControllerInfo() const { return m_midiControllerInfo; }
    CStringInputFactories& GetInputStringFactories() { return m_handOver.GetStrings(); }
    CCurveInputFactories& GetInputCurveFactories() { return m_handOver.GetCurves(); }
    CSurfaceInputFactories& GetInputSurfaceFactories() { return m_handOver.GetSurfaces(); }
    CCustomPropertyInputFactories& GetInputCustomPropertyFactories() { return m_handOver.GetCustomProperties(); }

    // A value just read into input custom property index that finishes loading later is applied, when it
    // does, on the main-thread invoker's thread; null forgets the value watched before.
    void WatchDelayedLoad(int index, DataModel::Objects::IDynamicPropertyValue* value);
    // Every input parameter, string, curve, surface and custom property to its default.
    void ResetInputsToDefaults();
    void ResetInputObjectsToDefaults();

    // Program-change and preset-step requests raised by MIDI on the audio thread. A request that rescans
    // the user presets is handed to the main-thread invoker's thread when it arrives elsewhere: the lists
    // are rebuilt only there, where the editor reads them.
    void ApplyPendingPresetRequests();
    void SelectPresetByBankAndProgram(int bank, int program);
    // Wraps around both lists.
    void LoadPresetAtIndex(int index);

    // The timer works, public for tests that drive them without the message-loop thread. The idle timer
    // takes processing over once no block came for the take-over time; the loop runs it only when that is
    // due or the bypass manager asks for a preparation, and every tick while the idle path works.
    void OnIdleTimer();
    void OnRequestsTimer();
    void OnGCTimer();
    // The editor's idle command, on its thread: the main-thread invoker moves there the first time.
    void OnGUIIdle();
    Core::ICommand& GetGUIIdleCommand() { return m_guiIdleCommand; }

    // Ticks of the idle path's period after which it takes over (1.5 s without a block).
    static constexpr int kIdleTicksBeforeTakeOver = 30;
    static constexpr int kIdleTickMs = 50;
    // The clock that times the take-over; tests hand in their own. Not owned; null takes the system's.
    void SetIdleClock(const System::IPerformanceCounter* clock);
    // The longest block a preparation sizes buffers for, whatever the host announces; longer blocks are
    // processed in slices of the prepared size.
    static constexpr int kMaxPreparedBlockSize = 32768;

protected:
    using CMessageLoopHandle = CPluginTimers::CMessageLoopHandle;

    void RunIdleOutputPath();
    void OnSelectedIOConfigChanged();
    void OnChangeRelay();
    void CollectCustomPropertiesHere();
    // The change event follows every input string, curve, surface and custom property.
    void RelayInputChanges(bool relay);
    void OnOutputRefreshRateChanged();
    bool HasInputItems() const;
    void StartTimer(CPluginTimers::ETimer timer, void (CAudioPluginInternalsBase::*method)(), int periodMs);
    // The idle and the requests timers, woken by the audio thread's requests.
    void StartBlockTimers();
    // The loop's run of the idle timer: the tick, then when the next one is due.
    void RunIdleTimer();
    // A block or a preparation: the take-over counts from here.
    void MarkBlock() { m_blockClock.Mark(); }
    std::int64_t TakeOverTime() const
    {
        return m_blockClock.Counts(std::int64_t(kIdleTicksBeforeTakeOver) * kIdleTickMs);
    }
    void StopTimers();

    // Owned; Shutdown releases the filter before the editor.
    std::unique_ptr<DSP::IFilter> m_filter;
    // What every block reads of the internals comes first and together: a block that starts cold reads a
    // few lines here, not one in each part of the object.
    // Measures only when the options ask for it and an editor is connected.
    CCpuMeter m_cpuMeter;
    // Times the idle path's take-over.
    CBlockClock m_blockClock;
    System::CLockableBool m_processing{true};
    std::atomic<bool> m_initialised{false};
    std::atomic<bool> m_guiConnected{false};
    bool m_hasDSPState = false;
    // The channels of the filter's configuration as the last preparation left it.
    int m_preparedInputs = 0;
    int m_preparedOutputs = 0;
    DSP::COutputDataSync m_outputDataSync;
    // The filter's own synchronisation as it answered when built and at the last preparation; null: ours.
    DSP::IOutputDataSync* m_filterSync = nullptr;
    std::unique_ptr<IPluginGUI> m_gui;
    std::unique_ptr<IAudioPluginModels> m_model;
    DSP::CFilterBypassManager m_bypassManager;
    CoreUtilities::TDynamicCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>
        m_internalInputParams;
    Containers::TConstVectorMux<DataModel::Objects::IConstParamInfo> m_inputParamsInfo;
    Core::CCharString m_formatName;
    std::unique_ptr<DSP::CFilterProductInfo> m_productInfo;
    CMIDIMapping m_midiMapping;
    CMIDIDefaults m_midiDefaults;
    COutputPublisher m_outputs;
    CInputHandOver m_handOver;
    CAudioSettings m_audio;
    std::unique_ptr<GUI::CMainThreadInvoker> m_mainThreadInvoker;
    bool m_mainThreadInvokerAttached = false;
    Serialization::CIncrementalHistoryManager m_history{this};
    IStaticSettings* m_staticSettings = nullptr;
    void* m_factoryExtra = nullptr;
    CProcessSetup m_savedProcessSetup;
    CPackageInfo m_packageInfo;
    Core::CCharString m_currentPresetName;
    Core::CCharString m_currentPresetFilePath;
    int m_currentPresetIndex = -1;
    System::CCriticalSection m_dspStateLock;
    mutable System::CCriticalSection m_presetsLock;
    // Read by the idle timer on the message-loop thread.
    std::atomic<Core::ICommand*> m_outputsUpdatedCommand{nullptr};
    Core::ICommand* m_dirtyTarget = nullptr;
    IConstHostParams* m_hostOutputs = nullptr;
    CAudioPluginOptions m_options;
    CPluginTimers m_timers;
    Core::TCommand<CAudioPluginInternalsBase> m_changeRelayCommand{this, &CAudioPluginInternalsBase::OnChangeRelay};
    Core::TCommand<CAudioPluginInternalsBase> m_guiIdleCommand{this, &CAudioPluginInternalsBase::OnGUIIdle};
    Core::TCommand<CAudioPluginInternalsBase> m_customPropertyGCCommand{
        this, &CAudioPluginInternalsBase::CollectCustomPropertiesHere};
    Core::TCommand<CAudioPluginInternalsBase> m_selectedIOConfigListener{
        this, &CAudioPluginInternalsBase::OnSelectedIOConfigChanged};
    Core::TCommand<CAudioPluginInternalsBase> m_refreshRateListener{
        this, &CAudioPluginInternalsBase::OnOutputRefreshRateChanged};
    Core::CEventProvider m_changedEvent;
    Core::CEventProvider m_reinitialisedEvent;
    CDisplayNameWatcher m_displayNames;
    std::mutex m_idleTickLock;
    std::atomic<bool> m_stateLoading{false};
    bool m_shutDown = false;
    CGestureRecorder m_gestures{m_history, m_stateLoading};

    // ---- state and presets ----
    void InitPresets();
    void UpdateCurrentPresetIndexFromPath();
    void SetCurrentPresetIndex(int index);
    bool LoadPresetFile(const char* path, const char* context, int index) override;
    void OnPostedPresetRequests();
    void RestorePresetIdentity(Serialization::IReadDataStream& stream);
    void RestoreMIDISettings(Serialization::IReadDataStream& stream, bool preset, bool hostLocked);
    // False for an XML stream whose root is not "Preset".
    static bool IsStateDocument(const Serialization::IReadDataStream& stream);
    const char* FactoryPresetsFolder() const;
    const char* UserPresetsFolder() const;
    bool IsInFolder(const char* path, const char* folder) const;

    CPresetLists m_presets{this};
    System::CMTEventProvider m_presetChangedEvent;
    DataModel::CObjectInfo m_midiControllerInfo;
    // The current path was chosen in this session (saved or loaded by the user), not restored from a state.
    bool m_presetPathChosen = false;
    std::atomic<bool> m_presetRequestsPosted{false};
    Core::TCommand<CAudioPluginInternalsBase> m_presetRequestsCommand{
        this, &CAudioPluginInternalsBase::OnPostedPresetRequests};

    // ---- editor connections and custom-property hooks ----
public:
    // Connects every new value of one input custom property before the factory keeps it: metadata,
    // preferences and the audio settings of the moment.
    class CAudioPluginCustomPropertyInit : public virtual DataModel::Objects::ICustomPropertyInit
    {
    public:
        explicit CAudioPluginCustomPropertyInit(const CAudioPluginInternalsBase& internals) : m_internals(internals) {}
        void Connect(const DataModel::Objects::IConstCustomPropertyInfo* description) override
        {
            m_description = description;
        }
        void Execute(DataModel::Objects::IDynamicPropertyValue* value) override;

    private:
        const CAudioPluginInternalsBase& m_internals;
        const DataModel::Objects::IConstCustomPropertyInfo* m_description = nullptr;
    };

    class CAudioCustomPropInitFactory : public virtual DataModel::Objects::ICustomPropertyInitFactory
    {
    public:
        explicit CAudioCustomPropInitFactory(const CAudioPluginInternalsBase& internals) : m_internals(internals) {}
        DataModel::Objects::ICustomPropertyInit* CreateCustomPropertyInit() override
        {
            return new CAudioPluginCustomPropertyInit(m_internals);
        }

    private:
        const CAudioPluginInternalsBase& m_internals;
    };

    // Connects the values a state reader creates, with the audio settings fixed when the reading began;
    // Connect names the property whose item is read next.
    class CCustomPropertyValuePostCreateCallback
        : public virtual Core::TIConnect<const DataModel::Objects::IConstCustomPropertyInfo>,
          public virtual Core::TIArgCommand<DataModel::Objects::IDynamicPropertyValue*>
    {
    public:
        CCustomPropertyValuePostCreateCallback(const Runtime::INamedObjectsFactory* preferences,
                                               const PluginHost::AudioInitInfo& setup)
            : m_preferences(preferences), m_setup(setup)
        {
        }
        void Connect(const DataModel::Objects::IConstCustomPropertyInfo* description) override
        {
            m_description = description;
        }
        void Execute(DataModel::Objects::IDynamicPropertyValue* value) override;

    private:
        const Runtime::INamedObjectsFactory* m_preferences;
        PluginHost::AudioInitInfo m_setup;
        const DataModel::Objects::IConstCustomPropertyInfo* m_description = nullptr;
    };

    // The editor's DSP-state property over the filter's own state object, under the DSP-state lock.
    class CDSPStatePropertyFactory : public virtual ICustomPropertyFactory
    {
    public:
        explicit CDSPStatePropertyFactory(CAudioPluginInternalsBase& internals) : m_internals(internals) {}
        DataModel::Objects::TICaptureCustomProperty* CreateCustomPropertyValue() override;

    private:
        CAudioPluginInternalsBase& m_internals;
    };

    const CGUIConnections& GetGUIConnections() const { return m_guiConnections; }
    IAudioPluginModels& GetModel() { return *m_model; }
    // The audio settings of the last preparation, as custom-property values receive them.
    void FillAudioInitInfo(PluginHost::AudioInitInfo& info) const { m_audio.Fill(info); }
    // The preferences that custom-property values connect to: the model's, seen through proxies on its
    // thread; none before the model is connected or when it has none.
    const Runtime::INamedObjectsFactory* GetPreferences() const { return m_hooks.GetPreferences(); }
    // The filter's internal state object: a filter offers one by being serialisable itself.
    Serialization::ISerializable* GetDSPStateObject() const { return m_dspStateObject; }
    // Core wrappers register while they exist, so that shutting down detaches those still alive.
    void AttachCoreWrapper(CAudioPluginCoreWrapper* wrapper) { m_coreWrappers.push_back(wrapper); }
    void ForgetCoreWrapper(CAudioPluginCoreWrapper* wrapper);
    // A property whose metadata "self_plugin" is not 0 presents the plug-in itself.
    static bool IsSelfHostingProperty(const DataModel::Objects::IConstCustomPropertyInfo& description);

protected:
    void FillGUIConnections();
    void ConnectSelfHosting();
    void DetachCoreWrappers();
    CGUIConnections m_guiConnections;
    Serialization::ISerializable* m_dspStateObject = nullptr;
    CAudioCustomPropInitFactory m_customPropertyInitFactory{*this};
    CDSPStatePropertyFactory m_dspStatePropertyFactory{*this};
    CCustomPropertyHooks m_hooks{m_handOver, m_audio};
    std::vector<CAudioPluginCoreWrapper*> m_coreWrappers;
};

// Builds the process-wide static settings (data folders and default settings) on first use.
class CAudioPluginInternals : public CAudioPluginInternalsBase
{
public:
    CAudioPluginInternals(const CAudioPluginFactoryInfo& factoryInfo, const char* formatName);

    // The static settings of this process, keyed by the first package description that asks.
    static IStaticSettings* GetStaticSettings(const IPackageInfo* package);
};

} // namespace Tessik::Audio::Plugin
