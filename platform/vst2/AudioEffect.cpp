/*
 * Connects the C function pointers of an AEffect record to a C++ plug-in object. The constructor
 * fills the record embedded in the object and stores the object's address in it; the static
 * entries recover that address through FromAEffect and call the matching virtual method inside
 * Guarded. Dispatcher calls are then sorted by opcode, with the editor ones passed on to
 * DispatchEditor. Calls in the other direction go through CallHost, which hands the host the same
 * record. The object and its record live until effClose, which deletes both.
 */
#include "platform/vst2/AudioEffect.h"

#include <cstdio>
#include <exception>

namespace Tessik::VST2 {

namespace {

// No exception may leave a call the host makes: it would end the host's process. It is logged and the
// call answers failure.
template <class R, class Body>
R Guarded(const char* entry, R failure, Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "VST 2 %s failed: %s\n", entry, e.what());
    } catch (...) {
        std::fprintf(stderr, "VST 2 %s failed\n", entry);
    }
    // Reached only after a catch, since the try block returns the body's own result.
    return failure;
}

// The record's entries: find the object and call it; a record without one answers nothing.
VstIntPtr DispatchEntry(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    AudioEffect* object = AudioEffect::FromAEffect(effect);
    if (object == nullptr)
        return 0;
    // The result is kept in a local because the object may be gone by the return. If close()
    // throws, Guarded answers 0 and the deletion below still happens.
    const VstIntPtr result =
        Guarded<VstIntPtr>("dispatcher", 0, [&] { return object->dispatcher(opcode, index, value, ptr, opt); });
    // Deleting here, after the virtual dispatcher has returned, means no method of the object is
    // still running when it is destroyed.
    if (opcode == effClose)
        Guarded<int>("close", 0, [&] {
            delete object; // the host is done with it; the record goes with the object
            return 0;
        });
    return result;
}

// The deprecated accumulating call: plug-ins of this interface version process replacing only.
void ProcessEntry(AEffect*, float**, float**, VstInt32)
{
}

// Guarded needs a return type, so the lambda of a void call returns a dummy 0 that is dropped.
void ProcessReplacingEntry(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames)
{
    if (AudioEffect* object = AudioEffect::FromAEffect(effect))
        Guarded<int>("processReplacing", 0, [&] {
            object->processReplacing(inputs, outputs, sampleFrames);
            return 0;
        });
}

void ProcessDoubleReplacingEntry(AEffect* effect, double** inputs, double** outputs, VstInt32 sampleFrames)
{
    if (AudioEffect* object = AudioEffect::FromAEffect(effect))
        Guarded<int>("processDoubleReplacing", 0, [&] {
            object->processDoubleReplacing(inputs, outputs, sampleFrames);
            return 0;
        });
}

void SetParameterEntry(AEffect* effect, VstInt32 index, float value)
{
    if (AudioEffect* object = AudioEffect::FromAEffect(effect))
        Guarded<int>("setParameter", 0, [&] {
            object->setParameter(index, value);
            return 0;
        });
}

float GetParameterEntry(AEffect* effect, VstInt32 index)
{
    AudioEffect* object = AudioEffect::FromAEffect(effect);
    return object != nullptr ? Guarded<float>("getParameter", 0.0f, [&] { return object->getParameter(index); }) : 0.0f;
}

} // namespace

// Fields not set here, such as flags and initialDelay, stay zero from the record's initializer in
// the class.
AudioEffect::AudioEffect(audioMasterCallback master, VstInt32 programs, VstInt32 params)
    : audioMaster(master), numPrograms(programs), numParams(params)
{
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = DispatchEntry;
    cEffect.process = ProcessEntry;
    cEffect.setParameter = SetParameterEntry;
    cEffect.getParameter = GetParameterEntry;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    // Stored as an AudioEffect pointer, the exact type FromAEffect casts back to; a derived
    // pointer stored here could come back with the wrong address.
    cEffect.object = this;
    cEffect.uniqueID = CCONST('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = ProcessReplacingEntry;
    // Both processing pointers are set in any case; canProcessReplacing and canDoubleReplacing set
    // the flags that announce them.
    cEffect.processDoubleReplacing = ProcessDoubleReplacingEntry;
}

// The derived plug-in's part is already destroyed at this point, so an editor's destructor must
// not rely on it.
AudioEffect::~AudioEffect()
{
    delete editor;
}

AudioEffect* AudioEffect::FromAEffect(AEffect* effect)
{
    // The null test has to come before the magic number is read.
    if (effect == nullptr || effect->magic != kEffectMagic)
        return nullptr;
    return static_cast<AudioEffect*>(effect->object);
}

// Other bits are left alone: with flags 256, setting 16 gives 272, and clearing 16 gives 256
// again.
void AudioEffect::SetFlag(VstInt32 flag, bool state)
{
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

VstIntPtr AudioEffect::CallHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return audioMaster != nullptr ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    editor = newEditor;
    SetFlag(effFlagsHasEditor, newEditor != nullptr);
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    // The new value is in place before the host is told, so a host that reads the parameter back
    // during the callback gets it.
    setParameter(index, value);
    CallHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstInt32 AudioEffect::getMasterVersion()
{
    const auto version = static_cast<VstInt32>(CallHost(audioMasterVersion));
    // A missing callback also ends up as 1, because CallHost answers 0 then.
    return version != 0 ? version : 1;
}

VstInt32 AudioEffect::getCurrentUniqueId()
{
    return static_cast<VstInt32>(CallHost(audioMasterCurrentId));
}

void AudioEffect::masterIdle()
{
    CallHost(audioMasterIdle);
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // Hosts pass text buffers and records in ptr: a call without one is refused.
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    case effSetProgram:
        // The range is tested on the pointer-sized value before it is narrowed, so a large number
        // cannot wrap into a valid index. With 16 programs, 0 to 15 pass and 16 is ignored.
        if (value >= 0 && value < numPrograms)
            setProgram(static_cast<VstInt32>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (text != nullptr)
            setProgramName(text);
        return 0;
    case effGetProgramName:
        if (text != nullptr)
            getProgramName(text);
        return 0;
    case effGetParamLabel:
        if (text != nullptr)
            getParameterLabel(index, text);
        return 0;
    case effGetParamDisplay:
        if (text != nullptr)
            getParameterDisplay(index, text);
        return 0;
    case effGetParamName:
        if (text != nullptr)
            getParameterName(index, text);
        return 0;
    case effSetSampleRate:
        // The rate arrives in opt, the float argument, while the block size below arrives in
        // value.
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<VstInt32>(value));
        return 0;
    case effMainsChanged:
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case effGetChunk:
        if (ptr == nullptr)
            return 0;
        // Here ptr is the address of a pointer to fill in; for effSetChunk it is the data itself,
        // with its size in value.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        if (ptr == nullptr)
            return 0;
        return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    case effEditGetRect:
    case effEditOpen:
    case effEditClose:
    case effEditIdle:
    case effEditKeyDown:
    case effEditKeyUp:
    case effSetEditKnobMode:
        return DispatchEditor(opcode, index, value, ptr, opt);
    default:
        // Opcodes not listed above answer 0; a plug-in that supports more of them has to override
        // dispatcher.
        return 0;
    }
}

VstIntPtr AudioEffect::DispatchEditor(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (editor == nullptr)
        return 0;
    switch (opcode) {
    case effEditGetRect:
        if (ptr == nullptr)
            return 0;
        return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        return editor->open(ptr) ? 1 : 0;
    case effEditClose:
        editor->close();
        return 0;
    case effEditIdle:
        editor->idle();
        return 0;
    case effEditKeyDown:
    case effEditKeyUp: {
        VstKeyCode key{};
        key.character = index;
        key.virt = static_cast<unsigned char>(value);
        // The modifiers come as a float and go through an integer first, since converting a float
        // straight to unsigned char is undefined outside that type's range. An opt of 2.0 becomes
        // 2.
        key.modifier = static_cast<unsigned char>(static_cast<VstInt32>(opt));
        const bool used = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
        return used ? 1 : 0;
    }
    case effSetEditKnobMode:
        return editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;
    default:
        return 0;
    }
}

} // namespace Tessik::VST2
