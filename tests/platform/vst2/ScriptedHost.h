// A host callback for tests: records every call and answers from a script.
#pragma once

#include "platform/vst2/AEffect.h"

#include <map>
#include <string>
#include <vector>

namespace Tessik::VST2::Testing {

struct HostCall
{
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    void* ptr;
    float opt;
    std::string text; // ptr read as a text for audioMasterCanDo
};

class CScriptedHost
{
public:
    CScriptedHost();
    ~CScriptedHost();

    // The callback to give a plug-in; it reaches the host that was created last.
    static audioMasterCallback Callback();

    std::map<VstInt32, VstIntPtr> answers;  // by opcode; absent opcodes answer 0
    std::map<std::string, VstIntPtr> canDo; // audioMasterCanDo answers by text
    std::vector<HostCall> calls;

    // The calls with this opcode.
    std::vector<HostCall> CallsOf(VstInt32 opcode) const;

private:
    static VstIntPtr Answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    CScriptedHost* m_previous;
};

} // namespace Tessik::VST2::Testing
