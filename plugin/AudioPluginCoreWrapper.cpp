/*
 * Puts a plug-in's core behind the hosted plug-in interface while allowing the core to go away
 * first. The wrapper and its nested processor borrow the core and test their pointers before use,
 * so after Detach they answer null, 0, false or an empty description. Bypass is held twice, in an
 * atomic flag and in host parameter 0: SetBypass carries the flag to the parameter, and a listener
 * carries parameter changes back to the flag.
 */
#include "plugin/AudioPluginCoreWrapper.h"

#include "plugin/PresetsManager.h"

namespace Tessik::Audio::Plugin {

namespace {

// Clears a re-entrancy flag on every way out.
class CReentryGuard
{
public:
    // The old flag is read in the initialiser, before the body raises it, so a nested guard gets
    // m_entered false.
    explicit CReentryGuard(bool& flag) : m_flag(flag), m_entered(!flag) { m_flag = true; }
    ~CReentryGuard()
    {
        // Only the guard that raised the flag lowers it; a nested one would otherwise reopen the
        // section while the outer call is still running.
        if (m_entered)
            m_flag = false;
    }
    bool Entered() const { return m_entered; }

private:
    bool& m_flag;
    bool m_entered;
};

} // namespace

CAudioPluginCoreWrapper::CAudioPluginCoreWrapper(IWrappedPluginCore* internals, IAudioProcessorParams* hostParameters)
    : m_internals(internals), m_processor(internals, hostParameters)
{
    // m_processor is already built here, so the core receives a wrapper whose Detach can be
    // called.
    if (m_internals != nullptr)
        m_internals->AttachCoreWrapper(this);
}

// After Detach the pointer is null and the core is not touched. Without it, the core and the host
// parameters must both outlive the wrapper, because m_processor still removes its listener
// afterwards.
CAudioPluginCoreWrapper::~CAudioPluginCoreWrapper()
{
    if (m_internals != nullptr)
        m_internals->ForgetCoreWrapper(this);
}

void CAudioPluginCoreWrapper::Detach()
{
    m_processor.Detach();
    m_internals = nullptr;
}

const DSP::IConstFilterProductInfo* CAudioPluginCoreWrapper::GetProductInfo() const
{
    // Static, so the returned pointer stays valid after the call and does not depend on the
    // wrapper's lifetime.
    static const DSP::CFilterProductInfo empty(nullptr, nullptr, nullptr, nullptr, nullptr, 13, nullptr);
    return m_internals != nullptr ? &m_internals->GetWrappedProductInfo() : &empty;
}

const Containers::IVector<IPreset>* CAudioPluginCoreWrapper::GetPresets()
{
    return m_internals != nullptr ? &m_internals->GetWrappedPresets().GetFactoryPresets() : nullptr;
}

IPresetsManager* CAudioPluginCoreWrapper::GetPresetsManager()
{
    return m_internals != nullptr ? &m_internals->GetWrappedPresets() : nullptr;
}

bool CAudioPluginCoreWrapper::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Serialize and DeSerialize share this flag, so restoring from within a save is refused too.
    const CReentryGuard guard(m_inState);
    return guard.Entered() && m_internals != nullptr && m_internals->Serialize(stream);
}

bool CAudioPluginCoreWrapper::DeSerialize(Serialization::IReadDataStream& stream)
{
    const CReentryGuard guard(m_inState);
    return guard.Entered() && m_internals != nullptr && m_internals->DeSerialize(stream);
}

// ---- the processor ----

CAudioPluginCoreWrapper::CAudioProcessor::CAudioProcessor(IWrappedPluginCore* internals,
                                                          IAudioProcessorParams* hostParameters)
    : m_internals(internals), m_hostParameters(hostParameters)
{
    // Parameter 0 is taken as bypass, on above 0.5; exactly 0.5 is off.
    if (m_hostParameters != nullptr && m_hostParameters->GetCount() > 0) {
        // A core created after a state switched bypass on starts bypassed.
        m_bypassed = m_hostParameters->Get(0).GetValue() > 0.5;
        m_hostParameters->Get(0).GetValueChangedEvent().AddListener(&m_bypassListener);
    }
}

CAudioPluginCoreWrapper::CAudioProcessor::~CAudioProcessor()
{
    Detach();
}

void CAudioPluginCoreWrapper::CAudioProcessor::Detach()
{
    // The listener is removed while the parameters are still reachable. A second call, as from the
    // destructor, finds null pointers and does nothing.
    if (m_hostParameters != nullptr && m_hostParameters->GetCount() > 0)
        m_hostParameters->Get(0).GetValueChangedEvent().RemoveListener(&m_bypassListener);
    m_hostParameters = nullptr;
    m_internals = nullptr;
}

const DSP::IFilter* CAudioPluginCoreWrapper::CAudioProcessor::Filter() const
{
    return m_internals != nullptr ? m_internals->GetWrappedFilter() : nullptr;
}

const DSP::IIOConfiguration* CAudioPluginCoreWrapper::CAudioProcessor::GetDefaultIOConfiguration() const
{
    return Filter() != nullptr ? Filter()->GetDefaultIOConfiguration() : nullptr;
}

const DSP::IIOConfiguration* CAudioPluginCoreWrapper::CAudioProcessor::GetCurrentIOConfiguration() const
{
    return Filter() != nullptr ? Filter()->GetCurrentIOConfiguration() : nullptr;
}

int CAudioPluginCoreWrapper::CAudioProcessor::GetTailSize()
{
    return Filter() != nullptr ? Filter()->GetTailSize() : 0;
}

int CAudioPluginCoreWrapper::CAudioProcessor::GetLatency()
{
    return Filter() != nullptr ? Filter()->GetLatency() : 0;
}

void CAudioPluginCoreWrapper::CAudioProcessor::SetBypass(bool bypassed)
{
    const bool old = m_bypassed.exchange(bypassed);
    // bypassed is set first, so the listener that the parameter change runs finds nothing new.
    if (m_hostParameters != nullptr && m_hostParameters->GetCount() > 0)
        m_hostParameters->Get(0).SetValue(bypassed ? 1.0 : 0.0);
    // Going from off to on, old is false and the flag now true, so one event is raised here. The
    // flag is read again because listeners of the parameter may have changed it during SetValue.
    if (IsBypassed() != old)
        m_bypassChanged.Notify();
}

const IAudioProcessorStrings* CAudioPluginCoreWrapper::CAudioProcessor::GetInputStrings() const
{
    return m_internals != nullptr ? &m_internals->GetWrappedInputStrings() : nullptr;
}

IAudioProcessorStrings* CAudioPluginCoreWrapper::CAudioProcessor::GetInputStrings()
{
    return m_internals != nullptr ? &m_internals->GetWrappedInputStrings() : nullptr;
}

void CAudioPluginCoreWrapper::CAudioProcessor::SetParameter(int index, double value)
{
    if (m_hostParameters != nullptr && index >= 0 && index < m_hostParameters->GetCount())
        m_hostParameters->Get(index).SetValue(value);
}

void CAudioPluginCoreWrapper::CAudioProcessor::OnBypassParameterChanged()
{
    const bool bypassed = m_hostParameters != nullptr && m_hostParameters->Get(0).GetValue() > 0.5;
    // The exchange compares and stores in one step, so of two threads reporting the same change
    // only one notifies.
    if (m_bypassed.exchange(bypassed) != bypassed)
        m_bypassChanged.Notify();
}

} // namespace Tessik::Audio::Plugin
