// A shell module for the hosting tests: three sub-plug-ins behind one entry point (TESSIK_SHELL_COUNT of them
// when defined). The host asks for one by answering its id to audioMasterCurrentId during the entry call; with 0
// the module presents the shell, whose list, as in real shells, has no reset but a new instance.
#include "platform/vst2/AEffect.h"

#include <cstring>

namespace {

using namespace Tessik::VST2;

#ifndef TESSIK_SHELL_COUNT
#define TESSIK_SHELL_COUNT 3
#endif
constexpr int kCount = TESSIK_SHELL_COUNT;
constexpr VstInt32 kIds[] = {1001, 1002, 1003};
constexpr const char* kNames[] = {"Shell One", "Shell Two", "Shell Three"};

struct Plugin
{
    AEffect effect{};
    int next = 0;
    int which = -1;
};

VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    Plugin* self = static_cast<Plugin*>(effect->object);
    switch (opcode) {
    case effGetPlugCategory:
        return self->which < 0 ? kPlugCategShell : kPlugCategEffect;
    case effShellGetNextPlugin:
        if (self->next >= kCount)
            return 0;
        std::strcpy(static_cast<char*>(ptr), kNames[self->next]);
        return kIds[self->next++];
    case effGetEffectName:
        std::strcpy(static_cast<char*>(ptr), self->which < 0 ? "Shell" : kNames[self->which]);
        return 1;
    case effClose:
        delete self;
        return 0;
    default:
        return 0;
    }
}

float GetParameter(AEffect*, VstInt32)
{
    return 0.0f;
}

void SetParameter(AEffect*, VstInt32, float)
{
}

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    auto* plugin = new Plugin;
    const VstIntPtr asked = host(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0.0f);
    for (int i = 0; i < kCount; ++i)
        if (kIds[i] == asked)
            plugin->which = i;
    plugin->effect.magic = kEffectMagic;
    plugin->effect.dispatcher = &Dispatch;
    plugin->effect.getParameter = &GetParameter;
    plugin->effect.setParameter = &SetParameter;
    plugin->effect.object = plugin;
    plugin->effect.uniqueID = plugin->which >= 0 ? kIds[plugin->which] : 1000;
    return &plugin->effect;
}
