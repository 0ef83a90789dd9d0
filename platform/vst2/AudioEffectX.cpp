/*
 * Turns the host's numbered requests into typed virtual calls, and the plug-in's own requests into
 * calls back to the host. The dispatcher unpacks index, value, ptr and opt for each opcode, calls
 * the matching virtual method and packs the answer into one integer; opcodes it has no case for go
 * on to AudioEffect. In the other direction, small wrappers hand an audioMaster opcode to CallHost
 * and convert the integer that returns. The two meet in resume, which puts the plug-in's own canDo
 * answer to use before asking the host for MIDI.
 */
#include "platform/vst2/AudioEffectX.h"

namespace Tessik::VST2 {

// Boolean answers become 1 or 0, while counts and enums pass through unchanged. Where a case tests
// ptr or text for null, the neutral answer is given here and the override is not called. The
// offline cases, effProcessVarIo, effVendorSpecific and effString2Parameter pass the pointer on
// untested, so their overrides must cope with null.
VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effProcessEvents:
        return ptr != nullptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        return string2parameter(index, text) ? 1 : 0; // a null text asks whether the index exists
    case effGetProgramNameIndexed:
        // The category travels in value and the program in index, so the arguments change places
        // on the way to the method.
        return text != nullptr && getProgramNameIndexed(static_cast<VstInt32>(value), index, text) ? 1 : 0;
    case effGetInputProperties:
        return ptr != nullptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
        return ptr != nullptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effOfflineNotify:
        // The file count travels in value, and index carries the start argument.
        return offlineNotify(ptr, static_cast<VstInt32>(value), index) ? 1 : 0;
    case effOfflinePrepare:
        return offlinePrepare(ptr, static_cast<VstInt32>(value)) ? 1 : 0;
    case effOfflineRun:
        return offlineRun(ptr, static_cast<VstInt32>(value)) ? 1 : 0;
    case effProcessVarIo:
        return processVariableIo(ptr) ? 1 : 0;
    case effSetSpeakerArrangement: {
        // The input arrangement travels in value.
        auto* input = reinterpret_cast<VstSpeakerArrangement*>(value);
        auto* output = static_cast<VstSpeakerArrangement*>(ptr);
        if (input == nullptr || output == nullptr)
            return 0;
        return setSpeakerArrangement(input, output) ? 1 : 0;
    }
    case effGetSpeakerArrangement: {
        // Here both arguments point at pointers that the plug-in fills in; the base method sets
        // both to null and answers false.
        auto** input = reinterpret_cast<VstSpeakerArrangement**>(value);
        auto** output = static_cast<VstSpeakerArrangement**>(ptr);
        if (input == nullptr || output == nullptr)
            return 0;
        return getSpeakerArrangement(input, output) ? 1 : 0;
    }
    case effSetBlockSizeAndSampleRate:
        // One opcode carries two settings, the block size in value and the sample rate in opt, and
        // the answer is 0 whatever the setters do.
        setBlockSize(static_cast<VstInt32>(value));
        setSampleRate(opt);
        return 0;
    case effSetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
        return text != nullptr && getEffectName(text) ? 1 : 0;
    case effGetVendorString:
        return text != nullptr && getVendorString(text) ? 1 : 0;
    case effGetProductString:
        return text != nullptr && getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        return text != nullptr ? canDo(text) : 0;
    case effGetTailSize:
        return getGetTailSize();
    case effGetParameterProperties:
        return ptr != nullptr && getParameterProperties(index, ptr) ? 1 : 0;
    case effGetVstVersion:
        return getVstVersion();
    case effGetMidiProgramName:
        return ptr != nullptr ? getMidiProgramName(index, ptr) : 0;
    case effGetCurrentMidiProgram:
        // The fallback is -1, as in the base method, because 0 could be taken for the first
        // program.
        return ptr != nullptr ? getCurrentMidiProgram(index, ptr) : -1;
    case effGetMidiProgramCategory:
        return ptr != nullptr ? getMidiProgramCategory(index, ptr) : 0;
    case effHasMidiProgramsChanged:
        return hasMidiProgramsChanged(index) ? 1 : 0;
    case effGetMidiKeyName:
        return ptr != nullptr && getMidiKeyName(index, ptr) ? 1 : 0;
    case effBeginSetProgram:
        return beginSetProgram() ? 1 : 0;
    case effEndSetProgram:
        return endSetProgram() ? 1 : 0;
    case effShellGetNextPlugin:
        return text != nullptr ? getNextShellPlugin(text) : 0;
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    case effSetTotalSampleToProcess:
        return setTotalSampleToProcess(static_cast<VstInt32>(value));
    case effSetPanLaw:
        return setPanLaw(static_cast<VstInt32>(value), opt) ? 1 : 0;
    case effBeginLoadBank:
        return ptr != nullptr ? beginLoadBank(ptr) : 0;
    case effBeginLoadProgram:
        return ptr != nullptr ? beginLoadProgram(ptr) : 0;
    case effSetProcessPrecision:
        return setProcessPrecision(static_cast<VstInt32>(value)) ? 1 : 0;
    case effGetNumMidiInputChannels:
        return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
        return getNumMidiOutputChannels();
    default:
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

void AudioEffectX::resume()
{
    // canDo takes a non-const char*, so the text needs a writable array; a string literal does not
    // convert to that type.
    char receiveMidi[] = "receiveVstMidiEvent";
    // The comparison is with 1 because canDo answers -1 for no, which a plain truth test would
    // take for yes.
    if (canDo(receiveMidi) == 1)
        wantEvents();
}

VstPlugCategory AudioEffectX::getPlugCategory()
{
    // The category follows the flag that isSynth sets; a plug-in of another category has to
    // override this.
    return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategUnknown;
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter)
{
    // The host answers with an address in integer form, and a 0 becomes the null that callers must
    // check for.
    return reinterpret_cast<VstTimeInfo*>(CallHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    // Success is exactly 1 here, while the wrappers below take any nonzero answer.
    return events != nullptr && CallHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

bool AudioEffectX::wantEvents(VstInt32 filter)
{
    return CallHost(audioMasterWantMidi, 0, filter) != 0;
}

bool AudioEffectX::ioChanged()
{
    return CallHost(audioMasterIOChanged) != 0;
}

bool AudioEffectX::updateDisplay()
{
    return CallHost(audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height)
{
    // The width goes in the index argument and the height in value.
    return CallHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::beginEdit(VstInt32 index)
{
    // Pairs with endEdit for the same index, which lets the host treat the parameter changes in
    // between as one gesture.
    return CallHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(VstInt32 index)
{
    return CallHost(audioMasterEndEdit, index) != 0;
}

VstInt32 AudioEffectX::canHostDo(char* text)
{
    // A null text gets 0, the same as a host that does not know.
    return text != nullptr ? static_cast<VstInt32>(CallHost(audioMasterCanDo, 0, 0, text)) : 0;
}

VstInt32 AudioEffectX::getCurrentProcessLevel()
{
    return static_cast<VstInt32>(CallHost(audioMasterGetCurrentProcessLevel));
}

bool AudioEffectX::getHostVendorString(char* text)
{
    // The text is emptied before the call, so a host that ignores the request leaves an empty
    // string and not the buffer's old contents.
    if (text == nullptr)
        return false;
    *text = 0;
    return CallHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostProductString(char* text)
{
    if (text == nullptr)
        return false;
    *text = 0;
    return CallHost(audioMasterGetProductString, 0, 0, text) != 0;
}

VstInt32 AudioEffectX::getHostVendorVersion()
{
    return static_cast<VstInt32>(CallHost(audioMasterGetVendorVersion));
}

} // namespace Tessik::VST2
