/*
 * Stands in for the plug-in in the adapter tests: each overridden call goes through Record, which
 * appends it with the calling thread's id under the mutex, so Calls can hand out a consistent copy
 * while another thread still writes.
 */
#include "TestPlug.h"

namespace TessikExt::VSTPlugin::Testing {

using namespace Tessik::VST2;

CTestPlug::CTestPlug(VstInt32 paramCount) : AudioEffectX(&CTestPlug::Host, 1, paramCount)
{
}

VstIntPtr CTestPlug::Host(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr value, void*, float)
{
    // The cast yields null for an effect that is no CTestPlug, and also while the base constructor
    // still runs, so those calls get 0 and leave the counters alone.
    auto* plug = dynamic_cast<CTestPlug*>(AudioEffect::FromAEffect(effect));
    if (plug == nullptr || opcode != audioMasterGetTime)
        return 0;
    ++plug->getTimeCalls;
    plug->lastTimeMask = value;
    return plug->hasTimeInfo ? reinterpret_cast<VstIntPtr>(&plug->timeInfo) : 0;
}

void CTestPlug::setParameter(VstInt32 index, float value)
{
    Record(PlugCall::SetParameter, index, value);
}

void CTestPlug::setParameterAutomated(VstInt32 index, float value)
{
    Record(PlugCall::SetParameterAutomated, index, value);
}

bool CTestPlug::beginEdit(VstInt32 index)
{
    Record(PlugCall::BeginEdit, index, 0.0f);
    return true;
}

bool CTestPlug::endEdit(VstInt32 index)
{
    Record(PlugCall::EndEdit, index, 0.0f);
    return true;
}

void CTestPlug::Record(PlugCall kind, VstInt32 index, float value)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back({kind, index, value, std::this_thread::get_id()});
}

std::vector<RecordedCall> CTestPlug::Calls() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
}

void CTestPlug::ClearCalls()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_calls.clear();
}

} // namespace TessikExt::VSTPlugin::Testing
