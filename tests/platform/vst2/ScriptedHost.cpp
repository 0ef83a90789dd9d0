/*
 * Each host makes itself the current one and keeps the one it displaced, so the static callback,
 * which is given no host pointer, can find its target through g_current. Hosts must therefore be
 * destroyed in reverse order of creation.
 */
#include "ScriptedHost.h"

namespace Tessik::VST2::Testing {

namespace {
CScriptedHost* g_current = nullptr;
}

CScriptedHost::CScriptedHost() : m_previous(g_current)
{
    g_current = this;
}

CScriptedHost::~CScriptedHost()
{
    g_current = m_previous;
}

audioMasterCallback CScriptedHost::Callback()
{
    return &CScriptedHost::Answer;
}

VstIntPtr CScriptedHost::Answer(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    CScriptedHost* host = g_current;
    if (host == nullptr)
        return 0;
    HostCall call{opcode, index, value, ptr, opt, {}};
    if (opcode == audioMasterCanDo && ptr != nullptr)
        call.text = static_cast<const char*>(ptr);
    // Recorded before the lookup, so calls that the script has no answer for are kept too.
    host->calls.push_back(call);
    if (opcode == audioMasterCanDo) {
        const auto found = host->canDo.find(call.text);
        return found != host->canDo.end() ? found->second : 0;
    }
    const auto found = host->answers.find(opcode);
    return found != host->answers.end() ? found->second : 0;
}

std::vector<HostCall> CScriptedHost::CallsOf(VstInt32 opcode) const
{
    std::vector<HostCall> found;
    for (const HostCall& call : calls)
        if (call.opcode == opcode)
            found.push_back(call);
    return found;
}

} // namespace Tessik::VST2::Testing
