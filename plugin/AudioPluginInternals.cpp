#include "plugin/AudioPluginInternals.h"

#include "core/Thread.h"
#include "core/ThreadInvokerWindows.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/EnumToText.h"
#include "datamodel/MetadataItems.h"
#include "datamodel/proxies/SharedMetadata.h"
#include "dsp/IOConfiguration.h"
#include "dsp/IOConfigurationQueries.h"
#include "plugin/AudioPluginCoreWrapper.h"
#include "plugin/AudioPluginDllFilePaths.h"
#include "plugin/BuiltInPluginValueFactory.h"
#include "plugin/DSPStateProperty.h"
#include "plugin/PluginGUI.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>

namespace Tessik::Audio::Plugin {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;

namespace {

constexpr std::size_t kMaxFormatNameLength = 256;

// The process-wide empty description, for a plug-in whose record and filter have none.
const DSP::IConstFilterProductInfo& EmptyProductInfo()
{
    static const DSP::CFilterProductInfo info(nullptr, nullptr, nullptr, nullptr, nullptr, 13, nullptr);
    return info;
}

using CStaticSettings = TAudioPluginConfig<CAudioPluginDllFilePaths>;

// Host parameter 0: "Off" or "On", which preset loading leaves alone (its "locked" item defaults to 1).
void DescribeBypass(CParamInfo& bypass)
{
    const CParamInfo description(0, 0.0, 1.0, 0.0, "Bypass", "", "", new DataModel::Objects::CEnumToText("Off;On", 0));
    bypass.AssignParam(description);
    DataModel::Objects::CMTSharedMetadata metadata;
    const CParamInfo locked(0, 0.0, 1.0, 1.0, "locked");
    metadata.AddParam("locked", locked);
    bypass.SetMetadata(&metadata);
}

template <class Factories>
void CollectRetired(Factories& factories)
{
    for (int i = 0; i < factories.GetCount(); ++i) {
        auto& factory = factories.GetFactory(i);
        Core::CLockGuard guard(factory.GetRetireLock());
        factory.CollectRetiredValues();
    }
}

} // namespace

CAudioPluginInternalsBase::CAudioPluginInternalsBase(const CAudioPluginFactoryInfo& factoryInfo,
                                                     IStaticSettings* staticSettings, const char* formatName)
    : m_filter(factoryInfo.filter), m_cpuMeter(factoryInfo.options.hasCpuMeter), m_gui(factoryInfo.gui),
      m_model(factoryInfo.createModels != nullptr ? factoryInfo.createModels(factoryInfo.modelHook)
                                                  : new CNoAudioPluginModels),
      m_internalInputParams(1), m_inputParamsInfo(&m_internalInputParams, &factoryInfo.filter->GetInputParamsInfo()),
      m_midiMapping(m_inputParamsInfo, factoryInfo.filter->GetOutputParamsInfo()),
      m_midiDefaults(m_midiMapping.GetController(), staticSettings), m_outputs(*factoryInfo.filter),
      m_handOver(*factoryInfo.filter), m_staticSettings(staticSettings), m_factoryExtra(factoryInfo.extra),
      m_currentPresetName("Default Settings"), m_options(factoryInfo.options)
{
    const DSP::IFilter& filter = *m_filter;
    m_filterSync = m_filter->GetOutputDataSync();

    DescribeBypass(m_internalInputParams.GetElement(0));
    if (formatName != nullptr)
        m_formatName.Append(formatName, static_cast<int>(std::min(std::strlen(formatName), kMaxFormatNameLength)));

    m_mainThreadInvoker = std::make_unique<GUI::CMainThreadInvoker>();
    m_mainThreadInvoker->BindToCurrentThread();

    if (factoryInfo.packageInfo != nullptr) {
        m_packageInfo.CopyFrom(*factoryInfo.packageInfo);
        m_guiConnections.packageInfo = &m_packageInfo;
    }
    m_guiConnections.SetFormatName(formatName);

    m_hooks.Install(m_customPropertyInitFactory, m_mainThreadInvoker.get());

    if (m_staticSettings != nullptr)
        m_staticSettings->GetDefaultSettings().GetOutputRefreshRateChangedEvent().AddListener(&m_refreshRateListener);
    m_audio.selectedIOConfig.GetValueChangedEvent().AddListener(&m_selectedIOConfigListener);

    if (factoryInfo.productInfo != nullptr)
        m_productInfo = std::make_unique<DSP::CFilterProductInfo>(*factoryInfo.productInfo);

    m_history.SetMaxDepth(m_options.undoDepth);
    m_history.SetApplyDifferences(true);

    m_outputDataSync.SetRefreshRate(factoryInfo.outputRefreshRate);
    if (m_staticSettings != nullptr) {
        auto* defaults = dynamic_cast<CAudioPluginDefaultSettings*>(&m_staticSettings->GetDefaultSettings());
        if (defaults != nullptr)
            defaults->SetDefaultOutputRefreshRate(factoryInfo.outputRefreshRate);
        m_staticSettings->InitializeOnce(m_inputParamsInfo, filter.GetOutputParamsInfo());
        m_staticSettings->GetDefaultSettings().GetInputCCSettings(GetMIDIController().GetInputCCSettings());
        m_staticSettings->GetDefaultSettings().GetOutputCCSettings(GetMIDIController().GetOutputCCSettings());
        OnOutputRefreshRateChanged();
    }

    // The preset lists, the default-preset rule and the MIDI controller's description.
    InitPresets();

    // The DSP-state lock also guards a state object's reads and writes against preparation.
    m_dspStateObject = dynamic_cast<Serialization::ISerializable*>(m_filter.get());
    m_hasDSPState = filter.ProcessesOutputsInAudioThread() != 0 || m_dspStateObject != nullptr;

    if (HasInputItems()) {
        if (m_options.collectCustomPropertiesOnUIThread)
            for (int i = 0; i < m_handOver.GetCustomProperties().GetCount(); ++i)
                m_handOver.GetCustomProperties().GetFactory(i).SetOwnerThread(System::CThread::GetCurrentThreadId());
        StartTimer(CPluginTimers::kGC, &CAudioPluginInternalsBase::OnGCTimer, 100);
    }

    int inputs = 0;
    int outputs = 0;
    GetIOChannelCounts(inputs, outputs);
    m_audio.connectedInputs.SetValue(inputs);
    m_audio.connectedOutputs.SetValue(outputs);

    m_audio.selectedIOConfig.GetValueChangedEvent().AddListener(&m_changeRelayCommand);
    m_model->GetModelChangedEvent().AddListener(&m_changeRelayCommand);
    // What the editor changes (an edit, its zoom, its skin, confirmed settings) is a change of the plug-in.
    if (m_gui != nullptr && m_gui->GetChangedEvent() != nullptr)
        m_gui->GetChangedEvent()->AddListener(&m_changeRelayCommand);
    RelayInputChanges(true);

    m_displayNames.Watch(filter.GetInputParamsInfo());
    m_displayNames.Watch(filter.GetOutputParamsInfo());

    // The take-over counts from the creation until the first block.
    MarkBlock();
    StartBlockTimers();

    if (m_staticSettings != nullptr && std::strcmp(m_formatName.GetCString(), "SelfBuiltin") != 0)
        m_midiDefaults.GetProgramChangeChannel().SetValue(
            m_staticSettings->GetDefaultSettings().GetProgramChangeChannel());
    m_midiMapping.SetProgramChangeChannel(m_midiDefaults.GetProgramChangeChannel().GetValue());
}

CAudioPluginInternalsBase::~CAudioPluginInternalsBase()
{
    Shutdown();
    if (m_staticSettings != nullptr) {
        m_staticSettings->GetDefaultSettings().GetOutputRefreshRateChangedEvent().RemoveListener(
            &m_refreshRateListener);
    }
}

void CAudioPluginInternalsBase::StartTimer(CPluginTimers::ETimer timer, void (CAudioPluginInternalsBase::*method)(),
                                           int periodMs)
{
    if (m_timers.GetLoop() != nullptr)
        m_timers.Start(timer, std::make_unique<Core::TCommand<CAudioPluginInternalsBase>>(this, method), periodMs);
}

void CAudioPluginInternalsBase::StartBlockTimers()
{
    StartTimer(CPluginTimers::kIdle, &CAudioPluginInternalsBase::RunIdleTimer, kIdleTickMs);
    StartTimer(CPluginTimers::kRequests, &CAudioPluginInternalsBase::OnRequestsTimer, 50);
    // Requests raised on the audio thread wake their timers: nothing polls for them.
    if (System::CTimerTrigger* trigger = m_timers.MakeTriggered(CPluginTimers::kIdle, false))
        m_bypassManager.SetPreparationRequestedCommand(trigger);
    if (System::CTimerTrigger* trigger = m_timers.MakeTriggered(CPluginTimers::kRequests, true))
        m_midiMapping.SetRequestRaisedCommand(trigger);
}

void CAudioPluginInternalsBase::StopTimers()
{
    m_bypassManager.SetPreparationRequestedCommand(nullptr);
    m_midiMapping.SetRequestRaisedCommand(nullptr);
    m_timers.Stop();
}

void CAudioPluginInternalsBase::Shutdown()
{
    if (m_shutDown)
        return;
    m_displayNames.Release();
    StopTimers();
    // Before the host adapter's parameters go: the wrappers listen to "Bypass", the callbacks to the inputs.
    DetachCoreWrappers();
    m_hooks.ConnectDirtyTarget(nullptr);
    m_gestures.Stop(m_handOver.GetHostInputs(), m_handOver);
    // Before the invoker they post to: a load finishing later finds nothing to apply.
    m_hooks.ForgetDelayedLoads();
    m_outputsUpdatedCommand = nullptr;
    if (m_gui != nullptr) {
        if (m_gui->GetChangedEvent() != nullptr)
            m_gui->GetChangedEvent()->RemoveListener(&m_changeRelayCommand);
        m_gui->Connect(nullptr);
    }
    m_hooks.ReleasePreferences();
    m_model->UnloadInstanceAndSharedModels();
    m_midiMapping.BindHostParams(nullptr);
    m_handOver.ConnectHostInputs(nullptr);
    m_hostOutputs = nullptr;
    m_audio.selectedIOConfig.GetValueChangedEvent().RemoveListener(&m_selectedIOConfigListener);
    m_audio.selectedIOConfig.GetValueChangedEvent().RemoveListener(&m_changeRelayCommand);
    RelayInputChanges(false);
    m_handOver.ReleaseItems();
    m_filter.reset();
    m_gui.reset();
    // The last collection runs here, whatever thread the values usually go back to.
    const bool collectOnUIThread = m_options.collectCustomPropertiesOnUIThread;
    m_options.collectCustomPropertiesOnUIThread = false;
    OnGCTimer();
    m_options.collectCustomPropertiesOnUIThread = collectOnUIThread;
    m_model->GetModelChangedEvent().RemoveListener(&m_changeRelayCommand);
    m_model->Connect(nullptr);
    m_mainThreadInvoker.reset();
    m_timers.ReleaseLoop();
    m_shutDown = true;
}

const DSP::IConstFilterProductInfo& CAudioPluginInternalsBase::GetProductInfo() const
{
    if (m_productInfo)
        return *m_productInfo;
    if (m_filter != nullptr)
        return m_filter->GetProductInfo();
    return EmptyProductInfo();
}

void CAudioPluginInternalsBase::GetIOChannelCounts(int& inputs, int& outputs) const
{
    DSP::GetHostChannelCounts(m_filter != nullptr ? m_filter->GetDefaultIOConfiguration() : nullptr, inputs, outputs);
}

System::ITimerProvider* CAudioPluginInternalsBase::GetTimerProvider()
{
    return GetMessageLoop();
}

System::CMessageLoop* CAudioPluginInternalsBase::GetMessageLoop()
{
    return m_timers.GetLoop();
}

System::IThreadInvoker* CAudioPluginInternalsBase::GetMainThreadInvoker() const
{
    return m_mainThreadInvoker.get();
}

const Containers::IConstValueVector<double>& CAudioPluginInternalsBase::GetSecondaryParamsValues() const
{
    return m_filter->GetSecondaryParamsValues();
}

void CAudioPluginInternalsBase::RelayInputChanges(bool relay)
{
    auto each = [&](auto& factories) {
        for (int i = 0; i < factories.GetCount(); ++i) {
            Core::IEventProvider& event = factories.GetFactory(i).GetValueChangedEvent();
            if (relay)
                event.AddListener(&m_changeRelayCommand);
            else
                event.RemoveListener(&m_changeRelayCommand);
        }
    };
    each(m_handOver.GetStrings());
    each(m_handOver.GetCurves());
    each(m_handOver.GetSurfaces());
    each(m_handOver.GetCustomProperties());
}

void CAudioPluginInternalsBase::SetGUIConnected(bool connected)
{
    m_gestures.SetEditorThread(connected ? System::CThread::GetCurrentThreadId() : 0);
    m_guiConnected.store(connected, std::memory_order_relaxed);
    m_cpuMeter.SetGuiConnected(connected);
}

bool CAudioPluginInternalsBase::HasInputItems() const
{
    return m_handOver.GetStrings().GetCount() + m_handOver.GetCurves().GetCount() +
               m_handOver.GetSurfaces().GetCount() + m_handOver.GetCustomProperties().GetCount() >
           0;
}

void CAudioPluginInternalsBase::ConnectHostAdapter(IHostParams* inputParams, IConstHostParams* outputParams,
                                                   Core::ICommand* dirtyTarget, Core::ICommand* outputsUpdatedCommand)
{
    m_handOver.ConnectHostInputs(inputParams);
    m_hostOutputs = outputParams;
    m_midiMapping.BindHostParams(inputParams);
    m_midiMapping.BindOutputValues(&m_filter->GetOutputParamsValues());
    FillGUIConnections();
    m_model->Connect(&m_guiConnections);
    m_hooks.ConnectPreferences(m_model.get());
    if (m_gui != nullptr)
        m_gui->Connect(&m_guiConnections);
    m_dirtyTarget = dirtyTarget;
    m_hooks.ConnectDirtyTarget(dirtyTarget);
    m_gestures.Watch(m_handOver.GetHostInputs(), m_handOver);
    m_outputsUpdatedCommand = outputsUpdatedCommand;
    ConnectSelfHosting();
}

// ---- the audio block ----

void CAudioPluginInternalsBase::CountDownMIDIGestures(int blockLength)
{
    m_midiMapping.CountDownMIDIGestures(blockLength);
}

bool CAudioPluginInternalsBase::BeginBlock(bool wait)
{
    MarkBlock();
    if (wait)
        m_processing.Lock();
    else if (!m_processing.TryLock())
        return false;
    m_processing.Set(true);
    m_cpuMeter.Start();
    return true;
}

DSP::IOutputDataSync& CAudioPluginInternalsBase::GetActiveOutputDataSync()
{
    return m_filterSync != nullptr ? *m_filterSync : m_outputDataSync;
}

void CAudioPluginInternalsBase::AfterProcess(int blockLength)
{
    if (m_filterSync == nullptr)
        m_outputDataSync.Advance(blockLength);
    CountDownMIDIGestures(blockLength);
}

void CAudioPluginInternalsBase::UpdateDSPStateInAudioThread()
{
    if (!m_hasDSPState || !m_dspStateLock.TryLock())
        return;
    if (!m_handOver.IsFilterResetPending())
        m_filter->UpdateOutputsInAudioThread();
    m_dspStateLock.Unlock();
}

void CAudioPluginInternalsBase::EndBlock(int blockLength)
{
    m_cpuMeter.EndBlock(blockLength, m_audio.sampleRate.GetValue());
    m_processing.Unlock();
}

void CAudioPluginInternalsBase::SuspendFilter()
{
    MarkBlock();
    Core::CLockGuard processing(m_processing);
    m_processing.Set(true);
    m_cpuMeter.Start();
    Core::CLockGuard output(m_outputs.GetLock());
    if (m_hasDSPState)
        m_dspStateLock.Lock();
    m_filter->Suspend();
    if (m_hasDSPState)
        m_dspStateLock.Unlock();
    m_cpuMeter.Stop();
    MarkBlock();
}

// ---- preparation ----

void CAudioPluginInternalsBase::Init(double sampleRate, const CProcessSetup& setup)
{
    MarkBlock();
    Core::CLockGuard processing(m_processing);
    m_processing.Set(true);
    m_cpuMeter.Start();

    m_audio.sampleRate.SetValue(sampleRate);
    m_audio.maxBlockSize.SetValue(static_cast<double>(std::clamp(setup.maxBlockSize, 0, kMaxPreparedBlockSize)));
    m_midiMapping.SetGestureLength(m_audio.maxBlockSize.GetValue(), sampleRate);
    m_handOver.PrepareVariations(std::max(1, setup.valueChangeSlots));
    m_outputDataSync.SetSampleRate(sampleRate);
    if (setup.resetToDefaults)
        LoadDefaultPreset();

    m_savedProcessSetup = setup;
    m_savedProcessSetup.resetToDefaults = false;
    DSP::CFilterInitSetup filterSetup = setup;
    filterSetup.maxBlockSize = static_cast<std::int32_t>(m_audio.maxBlockSize.GetValue());

    const DSP::IProcessInfo* processInfo = m_filter->GetDefaultIOConfiguration();
    const int selected = m_audio.selectedIOConfig.GetValue();
    if (m_options.selectableIOConfiguration && processInfo != nullptr && selected >= 0 &&
        selected < processInfo->GetIOConfigurations().GetCount()) {
        const DSP::IIOConfiguration& chosen = processInfo->GetIOConfigurations().Get(selected);
        filterSetup.ioConfigurationIndex = selected;
        filterSetup.inputChannels = chosen.GetInputs().GetCount();
        filterSetup.outputChannels = chosen.GetOutputs().GetCount();
    }
    if (processInfo != nullptr) {
        const DSP::IIOConfiguration& configuration =
            DSP::GetIOConfiguration(*processInfo, filterSetup.ioConfigurationIndex);
        const int inputs =
            filterSetup.inputChannels < 0 ? configuration.GetInputs().GetCount() : filterSetup.inputChannels;
        const int outputs =
            filterSetup.outputChannels < 0 ? configuration.GetOutputs().GetCount() : filterSetup.outputChannels;
        m_audio.connectedInputs.SetValue(inputs);
        m_audio.connectedOutputs.SetValue(outputs);
        m_audio.inputBusses.SetValue(DSP::GetInputBusCountForChannels(configuration, inputs));
        m_audio.outputBusses.SetValue(DSP::GetOutputBusCountForChannels(configuration, outputs));
    }
    m_hooks.UpdateAudioSettings();

    {
        Core::CLockGuard output(m_outputs.GetLock());
        if (m_hasDSPState)
            m_dspStateLock.Lock();
        m_filter->Init(sampleRate, filterSetup);
        if (m_hasDSPState)
            m_dspStateLock.Unlock();
    }
    const DSP::IIOConfiguration* current = m_filter->GetCurrentIOConfiguration();
    m_preparedInputs = current != nullptr ? current->GetInputs().GetCount() : 0;
    m_preparedOutputs = current != nullptr ? current->GetOutputs().GetCount() : 0;
    m_filterSync = m_filter->GetOutputDataSync();

    m_bypassManager.Init(m_filter.get(), sampleRate, static_cast<int>(m_audio.maxBlockSize.GetValue()));
    m_bypassManager.SetCrossfadeTime(10.0);

    m_handOver.Restart(sampleRate);

    m_filter->CompleteInit();
    m_filter->UpdateOutputValues();
    PublishOutputs(true);
    m_midiMapping.ResetLastValues();
    m_initialised = true;
    m_cpuMeter.Stop();
    MarkBlock();
}

void CAudioPluginInternalsBase::ReInit()
{
    if (!m_initialised)
        return;
    // Waits: this runs on the timer thread, and a block in progress finishes first.
    (void)BeginBlock(true);
    Init(m_audio.sampleRate.GetValue(), m_savedProcessSetup);
    m_reinitialisedEvent.Notify();
    m_cpuMeter.Stop();
    m_processing.Unlock();
    MarkBlock();
}

void CAudioPluginInternalsBase::OnSelectedIOConfigChanged()
{
    ReInit();
}

// ---- timers ----

void CAudioPluginInternalsBase::RunIdleOutputPath()
{
    m_handOver.HandOverIdle();
    if (m_hasDSPState) {
        Core::CLockGuard guard(m_dspStateLock);
        m_filter->UpdateOutputsInAudioThread();
    }
    DSP::IOutputDataSync& sync = GetActiveOutputDataSync();
    if (sync.IsDue()) {
        sync.ResetCounter();
        m_filter->UpdateOutputValues();
        if (Core::ICommand* command = m_outputsUpdatedCommand.load())
            command->Execute();
        m_outputs.PublishOrRetryLater();
    }
    m_outputs.RetryPending();
}

void CAudioPluginInternalsBase::OnIdleTimer()
{
    // One tick at a time, whoever calls it.
    std::unique_lock<std::mutex> tick(m_idleTickLock, std::try_to_lock);
    if (!tick.owns_lock())
        return;
    // The filter's latency grew past what the bypass path was prepared for: prepare again, here, where
    // allocating is allowed (the audio thread waits for the processing lock meanwhile).
    if (m_initialised && m_bypassManager.TakePreparationRequest())
        ReInit();
    if (m_outputsUpdatedCommand == nullptr || !m_initialised || m_stateLoading)
        return;
    if (m_processing.Get() && m_blockClock.Elapsed() >= TakeOverTime() && m_processing.TryLock()) {
        // Looked at again under the lock: a block that began meanwhile keeps processing with the host.
        if (m_blockClock.Elapsed() >= TakeOverTime())
            m_processing.Set(false);
        m_processing.Unlock();
    }
    if (m_processing.Get() || !m_processing.TryLock())
        return;
    if (m_processing.Get()) {
        m_processing.Unlock();
        return;
    }
    AfterProcess(static_cast<int>(m_audio.sampleRate.GetValue() * 0.05));
    RunIdleOutputPath();
    m_processing.Unlock();
}

void CAudioPluginInternalsBase::RunIdleTimer()
{
    OnIdleTimer();
    if (m_timers.GetStartedLoop() == nullptr || !m_initialised || m_stateLoading ||
        m_outputsUpdatedCommand == nullptr || !m_processing.Get())
        return; // the period stands: the idle path works, or the loop waits for a preparation
    // While blocks come there is nothing to poll: the next look is when the take-over would be due, and the
    // bypass manager's request raises the trigger. A block meanwhile moves that look on again.
    const std::int64_t frequency = m_blockClock.Frequency();
    const std::int64_t left = TakeOverTime() - m_blockClock.Elapsed();
    const std::int64_t ms = std::clamp<std::int64_t>((left * 1000 + frequency - 1) / frequency, 1, INT_MAX);
    m_timers.Delay(CPluginTimers::kIdle, static_cast<int>(ms));
}

void CAudioPluginInternalsBase::SetIdleClock(const System::IPerformanceCounter* clock)
{
    m_blockClock.SetClock(clock);
}

void CAudioPluginInternalsBase::OnRequestsTimer()
{
    // Requests that must run on the main-thread invoker's thread are posted there by the call itself.
    ApplyPendingPresetRequests();
}

void CAudioPluginInternalsBase::CollectCustomPropertiesHere()
{
    const unsigned thread = System::CThread::GetCurrentThreadId();
    for (int i = 0; i < m_handOver.GetCustomProperties().GetCount(); ++i) {
        auto& factory = m_handOver.GetCustomProperties().GetFactory(i);
        Core::CLockGuard guard(factory.GetRetireLock());
        factory.SetOwnerThread(thread);
        factory.CollectRetiredValues();
    }
}

void CAudioPluginInternalsBase::OnGUIIdle()
{
    if (!m_mainThreadInvokerAttached && m_mainThreadInvoker) {
        m_mainThreadInvokerAttached = true;
        m_mainThreadInvoker->BindToCurrentThread();
    }
    const bool invokerWindow = m_mainThreadInvoker && m_mainThreadInvoker->HasWindow();
    if (m_options.collectCustomPropertiesOnUIThread && !invokerWindow)
        CollectCustomPropertiesHere();
    if (m_options.applyPresetRequestsThroughMainThread && !invokerWindow)
        ApplyPendingPresetRequests();
}

void CAudioPluginInternalsBase::OnGCTimer()
{
    CollectRetired(m_handOver.GetStrings());
    CollectRetired(m_handOver.GetCurves());
    CollectRetired(m_handOver.GetSurfaces());
    // Custom property values may belong to the user-interface thread (hosted plug-ins), which then frees
    // them itself.
    if (m_options.collectCustomPropertiesOnUIThread) {
        if (m_mainThreadInvoker && m_handOver.GetCustomProperties().GetCount() > 0)
            m_mainThreadInvoker->InvokeAsync(&m_customPropertyGCCommand, false);
        return;
    }
    CollectRetired(m_handOver.GetCustomProperties());
}

void CAudioPluginInternalsBase::OnChangeRelay()
{
    m_changedEvent.Notify();
}

void CAudioPluginInternalsBase::OnOutputRefreshRateChanged()
{
    if (m_staticSettings == nullptr)
        return;
    const double rate = m_staticSettings->GetDefaultSettings().GetOutputRefreshRate();
    m_outputDataSync.SetRefreshRate(rate);
    if (m_filter != nullptr && m_filter->GetOutputDataSync() != nullptr)
        m_filter->GetOutputDataSync()->SetRefreshRate(rate);
}

// ---- editor connections and custom-property hooks ----

void CAudioPluginInternalsBase::FillGUIConnections()
{
    CGUIConnections& c = m_guiConnections;
    c.productInfo = &GetProductInfo();
    c.ioConfigurations = m_filter->GetDefaultIOConfiguration();
    // Plain ifs: g++ 12 warns about the conversions to virtual bases inside a conditional expression.
    c.selectedIOConfig = nullptr;
    if (m_options.selectableIOConfiguration)
        c.selectedIOConfig = &m_audio.selectedIOConfig;
    c.connectedInputs = &m_audio.connectedInputs;
    c.connectedOutputs = &m_audio.connectedOutputs;
    c.inputBusses = &m_audio.inputBusses;
    c.outputBusses = &m_audio.outputBusses;
    c.inputParams = m_handOver.GetHostInputs();
    c.inputStrings = &m_handOver.GetStrings();
    c.inputCurves = &m_handOver.GetCurves();
    c.inputSurfaces = &m_handOver.GetSurfaces();
    c.inputCustomProperties = &m_handOver.GetCustomProperties();
    c.outputParams = m_hostOutputs;
    c.privateOutputs = &m_outputs.GetSecondaryParams();
    c.outputStrings = &m_outputs.GetStrings();
    c.outputCurves = &m_outputs.GetCurves();
    c.outputSurfaces = &m_outputs.GetSurfaces();
    c.outputCustomProperties = &m_outputs.GetCustomProperties();
    c.model = m_model.get();
    c.state = this;
    c.history = &m_history;
    c.midiController = &GetMIDIController();
    c.midiControllerInfo = &m_midiControllerInfo;
    c.defaultSettings = m_staticSettings != nullptr ? &m_staticSettings->GetDefaultSettings() : nullptr;
    c.midiInputDefault = &m_midiDefaults.GetInputDefault();
    c.midiOutputDefault = &m_midiDefaults.GetOutputDefault();
    c.midiProgramChangeChannel = &m_midiDefaults.GetProgramChangeChannel();
    c.dataPaths = m_staticSettings != nullptr ? &m_staticSettings->GetDataPaths() : nullptr;
    c.presets = this;
    c.sampleRate = &m_audio.sampleRate;
    c.maxBlockSize = &m_audio.maxBlockSize;
    c.options = m_options;
    c.idleCommand = &m_guiIdleCommand;
    c.customPropertyInitFactory = &m_customPropertyInitFactory;
    c.customPropertyFactory = nullptr;
    if (m_dspStateObject != nullptr)
        c.customPropertyFactory = &m_dspStatePropertyFactory;
    c.extra = m_factoryExtra;
    c.connectNotify = this;
    c.cpuMeter = nullptr;
    if (m_options.hasCpuMeter)
        c.cpuMeter = &m_cpuMeter;
}

void CAudioPluginInternalsBase::WatchDelayedLoad(int index, DataModel::Objects::IDynamicPropertyValue* value)
{
    m_hooks.WatchDelayedLoad(index, value);
}

bool CAudioPluginInternalsBase::IsSelfHostingProperty(const DataModel::Objects::IConstCustomPropertyInfo& description)
{
    double self = 0;
    return DataModel::ReadMetadataNumber(description.GetMetadata(), "self_plugin", self) && self != 0;
}

void CAudioPluginInternalsBase::ConnectSelfHosting()
{
    // The options' self-hosting value names the plug-in; 0 names none.
    const std::string id = m_options.selfHostingValue != 0 ? std::to_string(m_options.selfHostingValue) : "";
    PluginHost::IBuiltInPluginValueFactory* values = PluginHost::GetBuiltInPluginValueFactory();
    if (values == nullptr)
        return;
    for (int i = 0; i < m_handOver.GetCustomProperties().GetCount(); ++i) {
        auto& property = m_handOver.GetCustomProperties().GetFactory(i);
        if (!IsSelfHostingProperty(property.GetInfo()))
            continue;
        const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(values->CreateValue(
            new CAudioPluginCoreWrapper(this, m_handOver.GetHostInputs()), id.empty() ? nullptr : id.c_str()));
        // The factory keeps a copy, which shares the wrapper.
        if (value != nullptr)
            property.SetValue(*value);
    }
}

void CAudioPluginInternalsBase::ForgetCoreWrapper(CAudioPluginCoreWrapper* wrapper)
{
    std::erase(m_coreWrappers, wrapper);
}

void CAudioPluginInternalsBase::DetachCoreWrappers()
{
    for (CAudioPluginCoreWrapper* wrapper : m_coreWrappers)
        wrapper->Detach();
    m_coreWrappers.clear();
}

void CAudioPluginInternalsBase::CAudioPluginCustomPropertyInit::Execute(
    DataModel::Objects::IDynamicPropertyValue* value)
{
    if (value == nullptr)
        return;
    PluginHost::AudioInitInfo info;
    m_internals.FillAudioInitInfo(info);
    PluginHost::ConnectPropertyValue(*value, m_description, m_internals.GetPreferences(), &info);
}

void CAudioPluginInternalsBase::CCustomPropertyValuePostCreateCallback::Execute(
    DataModel::Objects::IDynamicPropertyValue* value)
{
    if (value != nullptr)
        PluginHost::ConnectPropertyValue(*value, m_description, m_preferences, &m_setup);
}

DataModel::Objects::TICaptureCustomProperty*
CAudioPluginInternalsBase::CDSPStatePropertyFactory::CreateCustomPropertyValue()
{
    return new CDSPStateProperty(m_internals.m_dspStateObject, &m_internals.m_dspStateLock);
}

// ---- the static settings ----

IStaticSettings* CAudioPluginInternals::GetStaticSettings(const IPackageInfo* package)
{
    static CStaticSettings settings(package);
    return &settings;
}

CAudioPluginInternals::CAudioPluginInternals(const CAudioPluginFactoryInfo& factoryInfo, const char* formatName)
    : CAudioPluginInternalsBase(factoryInfo, GetStaticSettings(factoryInfo.packageInfo), formatName)
{
}

} // namespace Tessik::Audio::Plugin
