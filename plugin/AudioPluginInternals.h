// The host-format-independent core of one plug-in instance: it owns the DSP filter and everything between
// the host and the filter. The core itself runs the audio block and the preparation; its parts do the rest:
// what the factory record describes, the hand-over of input values, the publication of outputs, MIDI, the
// state, the presets, the work of the message-loop thread and what the editor and the model are given. A
// host adapter holds one and calls it at fixed points of each audio block.
#pragma once

#include "core/CriticalSection.h"
#include "core/EventProvider.h"
#include "dsp/Filter.h"
#include "plugin/AudioPluginCoreWrapper.h"
#include "plugin/AudioPluginFactoryInfo.h"
#include "plugin/AudioSettings.h"
#include "plugin/BlockState.h"
#include "plugin/DisplayNameWatcher.h"
#include "plugin/EditorLink.h"
#include "plugin/FilterBypassManager.h"
#include "plugin/GestureRecorder.h"
#include "plugin/HistoryManager.h"
#include "plugin/InputHandOver.h"
#include "plugin/MIDIDefaults.h"
#include "plugin/MIDIMapping.h"
#include "plugin/OutputPublisher.h"
#include "plugin/PluginCoreObjects.h"
#include "plugin/PluginDescription.h"
#include "plugin/PluginPresets.h"
#include "plugin/PluginState.h"
#include "plugin/PluginTimerWork.h"
#include "plugin/PluginTimers.h"
#include "serialization/DataStream.h"

#include <atomic>
#include <memory>

namespace Tessik::Audio::Plugin {

// What the host adapter gives for one preparation; the filter's own preparation takes the same record.
using CProcessSetup = DSP::CFilterInitSetup;

class IConnectNotify
{
public:
    virtual void SetGUIConnected(bool connected) = 0;
    virtual ~IConnectNotify() = default;
};

// A record's filter and editor while they wait for the internals that take them: what is still here when the
// holder goes is freed with it, so a creation that fails half-way frees each exactly once.
struct CAudioPluginParts
{
    explicit CAudioPluginParts(const CAudioPluginFactoryInfo& factoryInfo)
        : filter(factoryInfo.filter), gui(factoryInfo.gui)
    {
    }
    std::unique_ptr<DSP::IFilter> filter;
    std::unique_ptr<IPluginGUI> gui;
};

class CAudioPluginInternalsBase : public virtual Serialization::ISerializable,
                                  public virtual IConnectNotify,
                                  public virtual IWrappedPluginCore
{
public:
    // Takes over the record's filter and editor. formatName may be null.
    CAudioPluginInternalsBase(const CAudioPluginFactoryInfo& factoryInfo, IStaticSettings* staticSettings,
                              const char* formatName);
    // Takes them from the holder, each as the member that owns it is built.
    CAudioPluginInternalsBase(const CAudioPluginFactoryInfo& factoryInfo, IStaticSettings* staticSettings,
                              const char* formatName, CAudioPluginParts&& parts);
    CAudioPluginInternalsBase(const CAudioPluginInternalsBase&) = delete;
    CAudioPluginInternalsBase& operator=(const CAudioPluginInternalsBase&) = delete;
    ~CAudioPluginInternalsBase() override;

    // Stops the timers and releases the filter, editor and model; the destructor runs it too (once).
    void Shutdown();

    // The host adapter's parameter collections and the command run after outputs were published.
    void ConnectHostAdapter(IHostParams* inputParams, IConstHostParams* outputParams, Core::ICommand* dirtyTarget,
                            Core::ICommand* outputsUpdatedCommand);

    // The audio block, in this order (host adapter's steps between them): CountDownMIDIGestures,
    // BeginBlock, HandOverInputValues, the filter, AfterProcess, the hand-over's Commit,
    // UpdateDSPStateInAudioThread, PublishOutputs, EndBlock.
    // Takes the processing lock. The audio thread never waits: false when a preparation, a suspension or an
    // idle tick holds it, and the block must leave the filter alone (and skip EndBlock). Other threads wait.
    [[nodiscard]] bool BeginBlock(bool wait = false);
    void CountDownMIDIGestures(int blockLength) { m_midiMapping.CountDownMIDIGestures(blockLength); }
    // Null when the hand-over lock was busy or nothing changed.
    DSP::CFilterPropertiesVariations* HandOverInputValues(int blockLength) { return m_handOver.HandOver(blockLength); }
    void AfterProcess(int blockLength);
    void UpdateDSPStateInAudioThread();
    // Copies the filter's outputs into the output capture objects; false when the output lock was busy.
    bool PublishOutputs(bool force) { return m_outputs.Publish(force); }
    void EndBlock(int blockLength);
    void SuspendFilter();
    // The output synchronisation in use: the filter's own or ours.
    DSP::IOutputDataSync& GetActiveOutputDataSync() { return m_block.GetActiveOutputDataSync(); }

    // Preparation; the host adapter calls it while the host does not process. With resetToDefaults it loads the
    // default preset under the state lock: a caller that holds the processing lock then holds that lock already.
    void Init(double sampleRate, const CProcessSetup& setup);
    void ReInit();
    bool IsInitialised() const { return m_block.initialised; }
    // The inputs and outputs of the filter's configuration since the last preparation, which alone changes it.
    int GetPreparedInputCount() const { return m_block.preparedInputs; }
    int GetPreparedOutputCount() const { return m_block.preparedOutputs; }
    bool IsGUIConnected() const { return m_block.guiConnected.load(std::memory_order_relaxed); }

    // IConnectNotify; the editor calls it on its own thread, where its gestures end.
    void SetGUIConnected(bool connected) override;

    // ISerializable: the plug-in state (host project and presets), see CPluginState.
    bool Serialize(Serialization::IWriteDataStream& stream) const override { return m_state.Serialize(stream); }
    bool DeSerialize(Serialization::IReadDataStream& stream) override { return m_state.DeSerialize(stream); }

    // The parts.
    DSP::IFilter* GetFilter() const { return m_filter.get(); }
    const CPluginDescription& GetDescription() const { return m_description; }
    // The filter's inputs as other threads reach them, and their hand-over to the audio thread.
    CInputHandOver& GetHandOver() { return m_handOver; }
    // The filter's outputs as other threads reach them, and their publication.
    COutputPublisher& GetOutputs() { return m_outputs; }
    DSP::CFilterBypassManager& GetBypassManager() { return m_bypassManager; }
    CMIDIMapping& GetMIDIMapping() { return m_midiMapping; }
    CAudioSettings& GetAudioSettings() { return m_audio; }
    Serialization::IHistoryManager& GetHistoryManager() { return m_history; }
    CDisplayNameWatcher& GetDisplayNames() { return m_displayNames; }
    CPluginState& GetState() { return m_state; }
    CPluginPresets& GetPresets() { return m_presets; }
    CPluginReports& GetReports() { return m_reports; }
    CPluginTimerWork& GetTimerWork() { return m_timerWork; }
    CEditorLink& GetEditorLink() { return m_editor; }

    // The longest block a preparation sizes buffers for, whatever the host announces; longer blocks are
    // processed in slices of the prepared size.
    static constexpr int kMaxPreparedBlockSize = 32768;

protected:
    // IWrappedPluginCore
    const DSP::IConstFilterProductInfo& GetWrappedProductInfo() const override
    {
        return m_description.GetProductInfo();
    }
    IPresetsManager& GetWrappedPresets() override { return m_presets; }
    const DSP::IFilter* GetWrappedFilter() const override { return m_filter.get(); }
    IAudioProcessorStrings& GetWrappedInputStrings() override { return m_handOver.GetStrings(); }
    void AttachCoreWrapper(CAudioPluginCoreWrapper* wrapper) override { m_editor.AttachCoreWrapper(wrapper); }
    void ForgetCoreWrapper(CAudioPluginCoreWrapper* wrapper) override { m_editor.ForgetCoreWrapper(wrapper); }

    // What the editor and the models are given of the core's own objects and parts.
    void FillGUIConnections(CGUIConnections& c);
    void OnOutputRefreshRateChanged();
    void ApplyPresetRequests() { m_presets.ApplyPendingPresetRequests(); }

    // Owned; Shutdown releases the filter before the editor.
    std::unique_ptr<DSP::IFilter> m_filter;
    CBlockState m_block;
    DSP::CFilterBypassManager m_bypassManager;
    CPluginDescription m_description;
    CMIDIMapping m_midiMapping;
    CMIDIDefaults m_midiDefaults;
    COutputPublisher m_outputs;
    CInputHandOver m_handOver;
    CAudioSettings m_audio;
    Serialization::CIncrementalHistoryManager m_history{this};
    // The preparation the idle path and a new configuration repeat.
    CProcessSetup m_savedProcessSetup;
    // What the parts share of the members above.
    CPluginReports m_reports;
    CPluginCoreObjects m_objects{m_filter,  m_block,    m_bypassManager, m_description, m_midiMapping, m_midiDefaults,
                                 m_outputs, m_handOver, m_audio,         m_history,     m_reports};
    // A new configuration is prepared at once; the timer work prepares again through it too.
    Core::TCommand<CAudioPluginInternalsBase> m_selectedIOConfigListener{this, &CAudioPluginInternalsBase::ReInit};
    Core::TCommand<CAudioPluginInternalsBase> m_presetRequestsCommand{this,
                                                                      &CAudioPluginInternalsBase::ApplyPresetRequests};
    // The presets come first: the state writes and restores their identity.
    CPluginPresets m_presets{m_objects, m_state, m_editor, m_gestures, m_timerWork};
    CPluginState m_state{m_objects, m_editor, m_presets};
    CPluginTimerWork m_timerWork{m_objects, m_state.GetLoadingFlag(), m_selectedIOConfigListener,
                                 m_presetRequestsCommand};
    CEditorLink m_editor;
    CDisplayNameWatcher m_displayNames;
    CGestureRecorder m_gestures{m_history, m_state.GetLoadingFlag()};
    Core::TCommand<CAudioPluginInternalsBase> m_refreshRateListener{
        this, &CAudioPluginInternalsBase::OnOutputRefreshRateChanged};
    bool m_shutDown = false;
};

// Builds the process-wide static settings (data folders and default settings) on first use.
class CAudioPluginInternals : public CAudioPluginInternalsBase
{
public:
    CAudioPluginInternals(const CAudioPluginFactoryInfo& factoryInfo, const char* formatName,
                          CAudioPluginParts&& parts);

    // The static settings of this process, keyed by the first package description that asks.
    static IStaticSettings* GetStaticSettings(const IPackageInfo* package);
};

} // namespace Tessik::Audio::Plugin
