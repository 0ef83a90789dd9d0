// The host's side of the plug-in's parameters: one model parameter per VST 2 host parameter, mapping the
// host's 0-to-1 value to the plain value and telling the host about model changes and edit gestures, on the
// thread that created the plug-in when the change comes from another thread.
#pragma once

#include "core/Collections.h"
#include "core/Command.h"
#include "core/MTEventProvider.h"
#include "core/ThreadInvoker.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/ParamInfo.h"
#include "plugin/MIDICCSetting.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace Tessik::VST2 {
class AudioEffectX;
}

namespace TessikExt::VSTPlugin {

using Tessik::Audio::Plugin::IMIDICCSetting;
using Tessik::DataModel::Objects::IConstParamInfo;
using Tessik::DataModel::Objects::TICaptureParam;
using Tessik::DataModel::Objects::TIConstCaptureParam;
using Tessik::System::IThreadInvoker;
using Tessik::VST2::AudioEffectX;

// Value, capture flag and the pointers that Detach clears are atomics: the audio thread reads and writes them
// while the host and the editor do on their threads.
class CVSTParamAdapter final : public virtual TICaptureParam
{
public:
    CVSTParamAdapter();
    CVSTParamAdapter(const CVSTParamAdapter&) = delete;
    CVSTParamAdapter& operator=(const CVSTParamAdapter&) = delete;
    ~CVSTParamAdapter() override = default;

    // Set once by the collection that holds the adapter. Without a setting the host spans the whole
    // position range, linearly.
    void Init(AudioEffectX* plug, const IConstParamInfo& info, const IMIDICCSetting* setting, std::int32_t hostIndex,
              IThreadInvoker* invoker);
    // Nothing reaches the plug-in afterwards, neither now nor from commands still queued.
    void Detach();
    void SetHostNotification(bool enabled) { m_hostNotification.store(enabled); }
    // A count that every change of the value raises (after the value is stored), shared by the adapters of
    // one side: a reader that finds it unchanged knows that no value moved.
    void SetChangeCount(std::atomic<std::uint32_t>* count) { m_changeCount = count; }

    void SetFromHost(float normalised);
    float GetNormalised() const;
    // The host side only: the host hears of it without recording automation.
    void SetPlainValue(double value);
    // An output's value from the plug-in's own publication: stored, counted and announced as SetPlainValue
    // does it, without the round trip through the plug-in's setParameter, which hands an output's value
    // straight back here as an echo. The host reads it with getParameter.
    void SetPublishedValue(double value);
    double ToNormalised(double plain) const;
    // A typed text's value as the editor reads it (its unit, SI prefixes), limited to the range; false,
    // value unchanged, for a text that names no value.
    bool ParseText(const char* text, double& value) const;
    double FromNormalised(double normalised) const;
    std::int32_t GetHostIndex() const { return m_hostIndex; }

    Tessik::Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChanged; }
    double GetValue() const override { return m_value.load(std::memory_order_relaxed); }
    Tessik::Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Tessik::Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override { return m_captured.load(); }
    const IConstParamInfo& GetInfo() const override { return m_info; }
    char* GetValueAsText() const override;
    void SetValue(double value) override;
    void BeginCapture() override;
    void EndCapture() override;
    bool SetValueAsText(const char* text) override;

private:
    void SendBeginEdit();
    void SendEndEdit();
    void SendPendingAutomation();
    // Off the invoker's thread the command is posted (it stays ours); false when the caller must reach the
    // host itself.
    bool Post(Tessik::Core::ICommand& command);
    // Queues at most one automation command: the latest value waits in m_pendingAutomation, so the audio
    // thread posts nothing newly made and a burst of values costs one post.
    bool PostAutomation(float normalised);
    void CountChange();

    Tessik::Core::TCommand<CVSTParamAdapter> m_beginEditCommand;
    Tessik::Core::TCommand<CVSTParamAdapter> m_endEditCommand;
    Tessik::Core::TCommand<CVSTParamAdapter> m_automationCommand;
    std::atomic<bool> m_hostNotification{true};
    std::int32_t m_hostIndex = 0;
    std::atomic<AudioEffectX*> m_plug{nullptr};
    Tessik::DataModel::Objects::CParamInfo m_info;
    const IMIDICCSetting* m_controlSetting = nullptr;
    mutable Tessik::System::CMTEventProvider m_valueChanged;
    // Right after the event a change announces, whose listener flag ends it: an output's publication reads
    // these together.
    std::atomic<double> m_value{0.0};
    std::atomic<std::uint32_t>* m_changeCount = nullptr;
    mutable Tessik::System::CMTEventProvider m_beginCaptureEvent;
    mutable Tessik::System::CMTEventProvider m_endCaptureEvent;
    std::atomic<bool> m_captured{false};
    // The host was told of the gesture's begin and waits for its end.
    std::atomic<bool> m_hostEditOpen{false};
    std::atomic<IThreadInvoker*> m_invoker{nullptr};
    std::atomic<float> m_pendingAutomation{0.0f};
    std::atomic<bool> m_automationQueued{false};
    // What SetPlainValue is passing to the plug-in's setParameter, which hands it back here; no host value
    // is negative.
    static constexpr float kNoEcho = -1.0f;
    std::atomic<float> m_echo{kNoEcho};
};

namespace Detail {

// The adapters of one side, owned by value; their addresses never change, which the commands they post rely on.
template <class I, class V>
class TVSTParamsAdapter
    : public Tessik::CoreUtilities::TDynamicCollection<CVSTParamAdapter, I, V,
                                                       Tessik::Core::TNCDynamicVector<CVSTParamAdapter>>
{
    using Base = Tessik::CoreUtilities::TDynamicCollection<CVSTParamAdapter, I, V,
                                                           Tessik::Core::TNCDynamicVector<CVSTParamAdapter>>;

public:
    // Adapter j: a copy of parameter j's description, host index hostIndexBase + j, control setting j.
    TVSTParamsAdapter(AudioEffectX* plug, const Tessik::Containers::IConstVector<IConstParamInfo>& parameters,
                      const Tessik::Containers::IConstVector<IMIDICCSetting>& controlSettings,
                      std::int32_t hostIndexBase, IThreadInvoker* invoker)
        : Base(parameters.GetCount())
    {
        for (int j = 0; j < this->GetCount(); ++j) {
            const IMIDICCSetting* setting = j < controlSettings.GetCount() ? &controlSettings.Get(j) : nullptr;
            this->GetElement(j).Init(plug, parameters.Get(j), setting, hostIndexBase + j, invoker);
            this->GetElement(j).SetChangeCount(&m_changes);
        }
    }

    // Raised by every change of any adapter's value.
    const std::atomic<std::uint32_t>& GetChangeCount() const { return m_changes; }

    void Detach()
    {
        for (int j = 0; j < this->GetCount(); ++j)
            this->GetElement(j).Detach();
    }

    void SetHostNotification(bool enabled)
    {
        for (int j = 0; j < this->GetCount(); ++j)
            this->GetElement(j).SetHostNotification(enabled);
    }

    // Ends every gesture still open, the host told as for any end.
    void EndOpenGestures()
    {
        for (int j = 0; j < this->GetCount(); ++j)
            if (this->GetElement(j).IsCaptured())
                this->GetElement(j).EndCapture();
    }

private:
    std::atomic<std::uint32_t> m_changes{0};
};

} // namespace Detail

// The input parameters, host indices from 0 ("Bypass" first).
class CVSTParamsAdapter : public Detail::TVSTParamsAdapter<TICaptureParam, Tessik::Containers::IVector<TICaptureParam>>
{
public:
    using TVSTParamsAdapter::TVSTParamsAdapter;
};

// The output parameters, host indices after the inputs; read-only for the model.
class CConstVSTParamsAdapter
    : public Detail::TVSTParamsAdapter<TIConstCaptureParam, Tessik::Containers::IConstVector<TIConstCaptureParam>>
{
public:
    using TVSTParamsAdapter::TVSTParamsAdapter;
};

} // namespace TessikExt::VSTPlugin
