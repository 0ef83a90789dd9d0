/*
 * Builds one plug-in instance around its filter, wires it to the host adapter and the editor, and
 * runs preparation, suspension and the frame of each audio block. Construction comes first, then
 * ConnectHostAdapter; Init prepares the filter, and ReInit repeats that with the saved setup. The
 * block methods, SuspendFilter and Init share the processing lock: an audio block tries it and
 * gives up, while preparation and suspension wait. Where several locks are held, the order is
 * state, processing, output, DSP state. Shutdown takes the wiring apart before the filter, the
 * editor and the model go.
 */
#include "plugin/AudioPluginInternals.h"

#include "core/Thread.h"
#include "dsp/IOConfiguration.h"
#include "dsp/IOConfigurationQueries.h"
#include "plugin/AudioPluginDllFilePaths.h"

#include <algorithm>
#include <mutex>

namespace Tessik::Audio::Plugin {

namespace {

using CStaticSettings = TAudioPluginConfig<CAudioPluginDllFilePaths>;

} // namespace

// The temporary holder lives until the delegated constructor returns or throws, so a filter or
// editor not yet moved into its member is still freed once.
CAudioPluginInternalsBase::CAudioPluginInternalsBase(const CAudioPluginFactoryInfo& factoryInfo,
                                                     IStaticSettings* staticSettings, const char* formatName)
    : CAudioPluginInternalsBase(factoryInfo, staticSettings, formatName, CAudioPluginParts(factoryInfo))
{
}

// Members are built in the order the class declares them, not the order of this list: m_editor
// needs the invoker of m_timerWork and so must stay declared after it. The record's raw filter
// pointer is still read after ownership has moved to m_filter, so it must be non-null and the same
// object as the one in the holder.
CAudioPluginInternalsBase::CAudioPluginInternalsBase(const CAudioPluginFactoryInfo& factoryInfo,
                                                     IStaticSettings* staticSettings, const char* formatName,
                                                     CAudioPluginParts&& parts)
    : m_filter(std::move(parts.filter)), m_block(factoryInfo.options.hasCpuMeter),
      m_description(factoryInfo, staticSettings, formatName, m_filter),
      m_midiMapping(m_description.GetInputParamsInfo(), factoryInfo.filter->GetOutputParamsInfo()),
      m_midiDefaults(m_midiMapping.GetController(), staticSettings), m_outputs(*factoryInfo.filter),
      m_handOver(*factoryInfo.filter),
      m_editor(m_objects, *this, factoryInfo, std::move(parts.gui), m_timerWork.GetMainThreadInvoker())
{
    const DSP::IFilter& filter = *m_filter;
    const CAudioPluginOptions& options = m_description.GetOptions();
    // Init fetches this pointer again once the filter is prepared.
    m_block.filterSync = m_filter->GetOutputDataSync();

    // A selection made before the first preparation is only remembered: ReInit returns at once
    // until m_block.initialised is set, and Init then reads the selected index itself.
    m_audio.selectedIOConfig.GetValueChangedEvent().AddListener(&m_selectedIOConfigListener);

    m_history.SetMaxDepth(options.undoDepth);
    m_history.SetApplyDifferences(true);

    // This rate holds when there are no static settings; otherwise OnOutputRefreshRateChanged
    // below replaces it with the one from the settings.
    m_block.outputDataSync.SetRefreshRate(factoryInfo.outputRefreshRate);
    if (staticSettings != nullptr) {
        // The setter belongs to the concrete class, so another implementation of the default
        // settings keeps its own default rate.
        auto* defaults = dynamic_cast<CAudioPluginDefaultSettings*>(&staticSettings->GetDefaultSettings());
        if (defaults != nullptr)
            defaults->SetDefaultOutputRefreshRate(factoryInfo.outputRefreshRate);
        // Must come before the settings are read for the MIDI controller and the refresh rate, and
        // after the factory's default rate has been handed in.
        staticSettings->InitializeOnce(m_description.GetInputParamsInfo(), filter.GetOutputParamsInfo());
        staticSettings->GetDefaultSettings().GetInputCCSettings(m_midiMapping.GetController().GetInputCCSettings());
        staticSettings->GetDefaultSettings().GetOutputCCSettings(m_midiMapping.GetController().GetOutputCCSettings());
        OnOutputRefreshRateChanged();
    }

    // The preset lists and the default-preset rule.
    m_presets.Init();

    // The DSP-state lock also guards a state object's reads and writes against preparation.
    m_block.hasDSPState = filter.ProcessesOutputsInAudioThread() != 0 || m_state.GetDSPStateObject() != nullptr;

    m_timerWork.StartCollection();

    // These counts describe the plug-in until the first Init, which replaces them with those of
    // the configuration it prepares. Both are set before Publish, so they go out as a pair.
    int inputs = 0;
    int outputs = 0;
    m_description.GetIOChannelCounts(inputs, outputs);
    m_audio.connectedInputs.SetValue(inputs);
    m_audio.connectedOutputs.SetValue(outputs);
    m_audio.Publish();

    m_editor.Init();

    m_displayNames.Watch(filter.GetInputParamsInfo());
    m_displayNames.Watch(filter.GetOutputParamsInfo());

    // The take-over counts from the creation until the first block.
    m_block.blockClock.Mark();
    m_timerWork.StartBlockTimers();

    // A self-builtin plug-in keeps the channel m_midiDefaults started with; the mapping is given
    // the resulting channel in either case.
    if (staticSettings != nullptr && !m_description.IsSelfBuiltin())
        m_midiDefaults.GetProgramChangeChannel().SetValue(
            staticSettings->GetDefaultSettings().GetProgramChangeChannel());
    m_midiMapping.SetProgramChangeChannel(m_midiDefaults.GetProgramChangeChannel().GetValue());

    // Last: the settings outlive this instance, and a throw above runs no destructor that would take the
    // listener off again. The rate is read once more for a change made meanwhile.
    if (staticSettings != nullptr) {
        staticSettings->GetDefaultSettings().GetOutputRefreshRateChangedEvent().AddListener(&m_refreshRateListener);
        OnOutputRefreshRateChanged();
    }
}

// The refresh-rate listener stays on until after Shutdown, so a change can still arrive when the
// filter is gone; OnOutputRefreshRateChanged checks for that. It has to come off here because the
// settings outlive the instance.
CAudioPluginInternalsBase::~CAudioPluginInternalsBase()
{
    Shutdown();
    if (IStaticSettings* settings = m_description.GetStaticSettings())
        settings->GetDefaultSettings().GetOutputRefreshRateChangedEvent().RemoveListener(&m_refreshRateListener);
}

// Runs its steps once: the destructor calls it again, and the flag set at the end makes that call
// return at once.
void CAudioPluginInternalsBase::Shutdown()
{
    if (m_shutDown)
        return;
    m_displayNames.Release();
    // Timer work stops before anything it uses is taken apart, but its objects are released only
    // after the filter and the editor.
    m_timerWork.Stop();
    // Before the host adapter's parameters go: the wrappers listen to "Bypass", the callbacks to the inputs.
    m_editor.DetachCoreWrappers();
    // Needs the host inputs still connected, so it comes before ConnectHostInputs(nullptr).
    m_gestures.Stop(m_handOver.GetHostInputs(), m_handOver);
    m_editor.ReleaseConnections();
    m_midiMapping.BindHostParams(nullptr);
    m_handOver.ConnectHostInputs(nullptr);
    m_audio.selectedIOConfig.GetValueChangedEvent().RemoveListener(&m_selectedIOConfigListener);
    m_editor.StopRelaying();
    m_handOver.ReleaseItems();
    // By now the host parameters, the relays and the hand-over's items have let go, and the editor
    // is freed only after the filter.
    m_filter.reset();
    m_editor.ReleaseGUI();
    m_timerWork.Release();
    m_editor.ReleaseModel();
    m_shutDown = true;
}

// Thread id 0 stands for no editor thread. The flag is stored relaxed because it is a plain yes or
// no and orders no other data between threads.
void CAudioPluginInternalsBase::SetGUIConnected(bool connected)
{
    m_gestures.SetEditorThread(connected ? System::CThread::GetCurrentThreadId() : 0);
    m_block.guiConnected.store(connected, std::memory_order_relaxed);
    m_block.cpuMeter.SetGuiConnected(connected);
}

// The host inputs are connected first because FillGUIConnections and the gesture recorder both
// fetch them from the hand-over; in another order they would get the earlier collection. The
// connection record is filled before the editor is connected with it.
void CAudioPluginInternalsBase::ConnectHostAdapter(IHostParams* inputParams, IConstHostParams* outputParams,
                                                   Core::ICommand* dirtyTarget, Core::ICommand* outputsUpdatedCommand)
{
    m_handOver.ConnectHostInputs(inputParams);
    m_midiMapping.BindHostParams(inputParams);
    m_midiMapping.BindOutputValues(&m_filter->GetOutputParamsValues());
    FillGUIConnections(m_editor.GetGUIConnections());
    m_editor.Connect(outputParams, dirtyTarget);
    m_gestures.Watch(m_handOver.GetHostInputs(), m_handOver);
    m_timerWork.SetOutputsUpdatedCommand(outputsUpdatedCommand);
    m_editor.ConnectSelfHosting();
}

// Apart from the copied options, the record mostly holds pointers into this instance and its
// parts, so it must not be used after they are gone. Null marks what this instance does not offer:
// a selectable configuration, static settings or a CPU meter.
void CAudioPluginInternalsBase::FillGUIConnections(CGUIConnections& c)
{
    const CAudioPluginOptions& options = m_description.GetOptions();
    IStaticSettings* settings = m_description.GetStaticSettings();
    c.productInfo = &m_description.GetProductInfo();
    c.ioConfigurations = m_filter->GetDefaultIOConfiguration();
    // Plain ifs: g++ 12 warns about the conversions to virtual bases inside a conditional expression.
    c.selectedIOConfig = nullptr;
    if (options.selectableIOConfiguration)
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
    c.privateOutputs = &m_outputs.GetSecondaryParams();
    c.outputStrings = &m_outputs.GetStrings();
    c.outputCurves = &m_outputs.GetCurves();
    c.outputSurfaces = &m_outputs.GetSurfaces();
    c.outputCustomProperties = &m_outputs.GetCustomProperties();
    c.state = this;
    c.history = &m_history;
    c.midiController = &m_midiMapping.GetController();
    c.midiControllerInfo = &m_state.GetMIDIControllerInfo();
    c.defaultSettings = settings != nullptr ? &settings->GetDefaultSettings() : nullptr;
    c.midiInputDefault = &m_midiDefaults.GetInputDefault();
    c.midiOutputDefault = &m_midiDefaults.GetOutputDefault();
    c.midiProgramChangeChannel = &m_midiDefaults.GetProgramChangeChannel();
    c.dataPaths = settings != nullptr ? &settings->GetDataPaths() : nullptr;
    c.presets = &m_presets;
    c.reports = &m_reports;
    c.sampleRate = &m_audio.sampleRate;
    c.maxBlockSize = &m_audio.maxBlockSize;
    c.options = options;
    c.idleCommand = &m_timerWork.GetGUIIdleCommand();
    c.extra = m_description.GetFactoryExtra();
    c.connectNotify = this;
    c.cpuMeter = nullptr;
    if (options.hasCpuMeter)
        c.cpuMeter = &m_block.cpuMeter;
}

// ---- the audio block ----

bool CAudioPluginInternalsBase::BeginBlock(bool wait)
{
    // Marked before the lock is tried, so a block that is turned away still counts as a sign that
    // the host is calling.
    m_block.blockClock.Mark();
    if (wait)
        m_block.processing.Lock();
    else if (!m_block.processing.TryLock())
        return false;
    m_block.processing.Set(true);
    m_block.cpuMeter.Start();
    return true;
}

void CAudioPluginInternalsBase::AfterProcess(int blockLength)
{
    m_block.AdvanceOwnOutputSync(blockLength);
    CountDownMIDIGestures(blockLength);
}

void CAudioPluginInternalsBase::UpdateDSPStateInAudioThread()
{
    // The audio thread skips this update rather than wait for another thread that holds the
    // DSP-state lock.
    if (!m_block.hasDSPState || !m_block.dspStateLock.TryLock())
        return;
    // While a filter reset is pending the outputs are left alone, but the lock taken above is
    // still given back.
    if (!m_handOver.IsFilterResetPending())
        m_filter->UpdateOutputsInAudioThread();
    m_block.dspStateLock.Unlock();
}

void CAudioPluginInternalsBase::EndBlock(int blockLength)
{
    // The meter is closed before the lock is released, since a waiting Init or SuspendFilter
    // starts the same meter as soon as it gets in.
    m_block.cpuMeter.EndBlock(blockLength, m_audio.sampleRate.GetValue());
    m_block.processing.Unlock();
}

// Waits for a running block to end, then takes the locks in the same order as Init, so the two
// cannot deadlock each other. The clock is marked at both ends, so the time spent here does not
// look like a gap between blocks.
void CAudioPluginInternalsBase::SuspendFilter()
{
    m_block.blockClock.Mark();
    Core::CLockGuard processing(m_block.processing);
    m_block.processing.Set(true);
    m_block.cpuMeter.Start();
    Core::CLockGuard output(m_outputs.GetLock());
    if (m_block.hasDSPState)
        m_block.dspStateLock.Lock();
    m_filter->Suspend();
    if (m_block.hasDSPState)
        m_block.dspStateLock.Unlock();
    m_block.cpuMeter.Stop();
    m_block.blockClock.Mark();
}

// ---- preparation ----

void CAudioPluginInternalsBase::Init(double sampleRate, const CProcessSetup& setup)
{
    // The default preset loads under the state lock, which comes before the processing lock.
    std::unique_lock<std::recursive_mutex> load(m_state.GetLock(), std::defer_lock);
    if (setup.resetToDefaults)
        load.lock();
    m_block.blockClock.Mark();
    Core::CLockGuard processing(m_block.processing);
    m_block.processing.Set(true);
    m_block.cpuMeter.Start();

    m_audio.sampleRate.SetValue(sampleRate);
    // An announced 100000 becomes 32768 and a negative size becomes 0; the filter, the gesture
    // length and the bypass manager below all get this clamped value.
    m_audio.maxBlockSize.SetValue(static_cast<double>(std::clamp(setup.maxBlockSize, 0, kMaxPreparedBlockSize)));
    m_midiMapping.SetGestureLength(m_audio.maxBlockSize.GetValue(), sampleRate);
    // At least one slot is prepared, even when the setup asks for 0.
    m_handOver.PrepareVariations(std::max(1, setup.valueChangeSlots));
    m_block.outputDataSync.SetSampleRate(sampleRate);
    if (setup.resetToDefaults)
        m_presets.LoadDefaultPreset();

    m_savedProcessSetup = setup;
    // A repeated preparation must keep the current values instead of loading the default preset.
    // With the flag off it also skips the state lock, which ReInit could not take in the right
    // order because it already holds the processing lock.
    m_savedProcessSetup.resetToDefaults = false;
    DSP::CFilterInitSetup filterSetup = setup;
    filterSetup.maxBlockSize = static_cast<std::int32_t>(m_audio.maxBlockSize.GetValue());

    const DSP::IProcessInfo* processInfo = m_filter->GetDefaultIOConfiguration();
    const int selected = m_audio.selectedIOConfig.GetValue();
    // An index outside the list, or a plug-in without selectable configurations, leaves the host's
    // own configuration and channel counts in force.
    if (m_description.GetOptions().selectableIOConfiguration && processInfo != nullptr && selected >= 0 &&
        selected < processInfo->GetIOConfigurations().GetCount()) {
        const DSP::IIOConfiguration& chosen = processInfo->GetIOConfigurations().Get(selected);
        filterSetup.ioConfigurationIndex = selected;
        filterSetup.inputChannels = chosen.GetInputs().GetCount();
        filterSetup.outputChannels = chosen.GetOutputs().GetCount();
    }
    if (processInfo != nullptr) {
        const DSP::IIOConfiguration& configuration =
            DSP::GetIOConfiguration(*processInfo, filterSetup.ioConfigurationIndex);
        // A negative count means all channels of the configuration: -1 with two inputs gives 2,
        // while 0 stays 0.
        const int inputs =
            filterSetup.inputChannels < 0 ? configuration.GetInputs().GetCount() : filterSetup.inputChannels;
        const int outputs =
            filterSetup.outputChannels < 0 ? configuration.GetOutputs().GetCount() : filterSetup.outputChannels;
        m_audio.connectedInputs.SetValue(inputs);
        m_audio.connectedOutputs.SetValue(outputs);
        m_audio.inputBusses.SetValue(DSP::GetInputBusCountForChannels(configuration, inputs));
        m_audio.outputBusses.SetValue(DSP::GetOutputBusCountForChannels(configuration, outputs));
    }
    m_audio.Publish();
    m_editor.GetHooks().UpdateAudioSettings();

    {
        // This scope ends before PublishOutputs below, which needs the output lock itself.
        Core::CLockGuard output(m_outputs.GetLock());
        if (m_block.hasDSPState)
            m_block.dspStateLock.Lock();
        m_filter->Init(sampleRate, filterSetup);
        if (m_block.hasDSPState)
            m_block.dspStateLock.Unlock();
    }
    // Read only after the filter's Init. The counts are 0 when the filter reports no current
    // configuration.
    const DSP::IIOConfiguration* current = m_filter->GetCurrentIOConfiguration();
    m_block.preparedInputs = current != nullptr ? current->GetInputs().GetCount() : 0;
    m_block.preparedOutputs = current != nullptr ? current->GetOutputs().GetCount() : 0;
    m_block.filterSync = m_filter->GetOutputDataSync();

    m_bypassManager.Init(m_filter.get(), sampleRate, static_cast<int>(m_audio.maxBlockSize.GetValue()));
    m_bypassManager.SetCrossfadeTime(10.0);

    m_handOver.Restart(sampleRate);

    m_filter->CompleteInit();
    m_filter->UpdateOutputValues();
    // Forced, so the values of the fresh preparation are published at once.
    PublishOutputs(true);
    m_midiMapping.ResetLastValues();
    // From here on ReInit does its work instead of returning early.
    m_block.initialised = true;
    m_block.cpuMeter.Stop();
    m_block.blockClock.Mark();
}

void CAudioPluginInternalsBase::ReInit()
{
    if (!m_block.initialised)
        return;
    // Waits: this runs on the timer thread, and a block in progress finishes first.
    (void)BeginBlock(true);
    // Init takes the processing lock a second time on this thread, so that lock must allow
    // nesting. Its setup argument is m_savedProcessSetup itself, which Init also writes to; this
    // works because the saved resetToDefaults is already false.
    Init(m_audio.sampleRate.GetValue(), m_savedProcessSetup);
    // Still under the processing lock, so no audio block runs between the new preparation and this
    // notice.
    m_editor.NotifyReinitialised();
    m_block.cpuMeter.Stop();
    m_block.processing.Unlock();
    m_block.blockClock.Mark();
}

// Reads the rate from the settings instead of receiving it, so the constructor can call it
// directly and extra calls do no harm. The filter's own synchronisation, if it has one, gets the
// same rate as ours.
void CAudioPluginInternalsBase::OnOutputRefreshRateChanged()
{
    IStaticSettings* settings = m_description.GetStaticSettings();
    if (settings == nullptr)
        return;
    const double rate = settings->GetDefaultSettings().GetOutputRefreshRate();
    m_block.outputDataSync.SetRefreshRate(rate);
    if (m_filter != nullptr && m_filter->GetOutputDataSync() != nullptr)
        m_filter->GetOutputDataSync()->SetRefreshRate(rate);
}

// ---- the static settings ----

IStaticSettings* CAudioPluginInternals::GetStaticSettings(const IPackageInfo* package)
{
    // Never destroyed: the timers of an instance still open when the host exits read them until the end.
    static CStaticSettings* const settings = new CStaticSettings(package);
    // Later calls get this same object whatever package they pass, because the initialiser above
    // runs once; threads that arrive during the first call wait for it.
    return settings;
}

// The holder must have been made from this same record, since the base still reads the record's
// filter pointer after taking the filter from the holder.
CAudioPluginInternals::CAudioPluginInternals(const CAudioPluginFactoryInfo& factoryInfo, const char* formatName,
                                             CAudioPluginParts&& parts)
    : CAudioPluginInternalsBase(factoryInfo, GetStaticSettings(factoryInfo.packageInfo), formatName, std::move(parts))
{
}

} // namespace Tessik::Audio::Plugin
