// The second half of the VST 2 plug-in base: events, pins, speaker arrangements, identity texts,
// can-do queries, the host's transport and the remaining host notifications.
#pragma once

#include "platform/vst2/AEffectX.h"
#include "platform/vst2/AudioEffect.h"

namespace Tessik::VST2 {

class AudioEffectX : public AudioEffect
{
public:
    AudioEffectX(audioMasterCallback master, VstInt32 programs, VstInt32 params) : AudioEffect(master, programs, params)
    {
    }

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    // Asks the host for MIDI when the plug-in answers "receiveVstMidiEvent".
    void resume() override;

    // Answers whether the events were processed.
    virtual VstInt32 processEvents(VstEvents* /*events*/) { return 0; }
    virtual bool canParameterBeAutomated(VstInt32 /*index*/) { return true; }
    virtual bool string2parameter(VstInt32 /*index*/, char* /*text*/) { return false; }
    virtual bool getProgramNameIndexed(VstInt32 /*category*/, VstInt32 /*index*/, char* /*text*/) { return false; }
    virtual bool getInputProperties(VstInt32 /*index*/, VstPinProperties* /*properties*/) { return false; }
    virtual bool getOutputProperties(VstInt32 /*index*/, VstPinProperties* /*properties*/) { return false; }
    virtual VstPlugCategory getPlugCategory();
    virtual bool setSpeakerArrangement(VstSpeakerArrangement* /*input*/, VstSpeakerArrangement* /*output*/)
    {
        return false;
    }
    virtual bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output)
    {
        *input = nullptr;
        *output = nullptr;
        return false;
    }
    virtual bool setBypass(bool /*onOff*/) { return false; }
    virtual bool getEffectName(char* /*name*/) { return false; }
    virtual bool getVendorString(char* /*text*/) { return false; }
    virtual bool getProductString(char* /*text*/) { return false; }
    virtual VstInt32 getVendorVersion() { return 0; }
    virtual VstIntPtr vendorSpecific(VstInt32 /*opcode*/, VstIntPtr /*value*/, void* /*ptr*/, float /*opt*/)
    {
        return 0;
    }
    // 1 yes, -1 no, 0 don't know.
    virtual VstInt32 canDo(char* /*text*/) { return 0; }
    // 0 unknown, 1 no tail, otherwise the tail in samples.
    virtual VstInt32 getGetTailSize() { return 0; }
    virtual VstInt32 getVstVersion() { return kVstVersion; }
    virtual VstInt32 getNumMidiInputChannels() { return 0; }
    virtual VstInt32 getNumMidiOutputChannels() { return 0; }
    virtual bool getParameterProperties(VstInt32 /*index*/, void* /*properties*/) { return false; }
    virtual bool beginSetProgram() { return false; }
    virtual bool endSetProgram() { return false; }
    virtual bool setPanLaw(VstInt32 /*type*/, float /*value*/) { return false; }
    virtual bool setProcessPrecision(VstInt32 /*precision*/) { return false; }
    virtual bool offlineNotify(void* /*audioFiles*/, VstInt32 /*count*/, VstInt32 /*start*/) { return false; }
    virtual bool offlinePrepare(void* /*tasks*/, VstInt32 /*count*/) { return false; }
    virtual bool offlineRun(void* /*tasks*/, VstInt32 /*count*/) { return false; }
    virtual bool processVariableIo(void* /*io*/) { return false; }
    virtual bool getMidiKeyName(VstInt32 /*channel*/, void* /*keyName*/) { return false; }
    virtual bool hasMidiProgramsChanged(VstInt32 /*channel*/) { return false; }
    virtual VstInt32 getMidiProgramName(VstInt32 /*channel*/, void* /*programName*/) { return 0; }
    virtual VstInt32 getCurrentMidiProgram(VstInt32 /*channel*/, void* /*programName*/) { return -1; }
    virtual VstInt32 getMidiProgramCategory(VstInt32 /*channel*/, void* /*category*/) { return 0; }
    virtual VstInt32 beginLoadBank(void* /*patch*/) { return 0; }
    virtual VstInt32 beginLoadProgram(void* /*patch*/) { return 0; }
    virtual VstInt32 startProcess() { return 0; }
    virtual VstInt32 stopProcess() { return 0; }
    virtual VstInt32 getNextShellPlugin(char* /*name*/) { return 0; }
    virtual VstInt32 setTotalSampleToProcess(VstInt32 value) { return value; }

    virtual void isSynth(bool state = true) { SetFlag(effFlagsIsSynth, state); }
    virtual void noTail(bool state = true) { SetFlag(effFlagsNoSoundInStop, state); }

    // Host callback helpers.
    // The host's transport for this block (fields asked for by the VstTimeInfoFlags mask), or null.
    virtual VstTimeInfo* getTimeInfo(VstInt32 filter);
    virtual bool sendVstEventsToHost(VstEvents* events);
    virtual bool wantEvents(VstInt32 filter = 1);
    virtual bool ioChanged();
    virtual bool updateDisplay();
    virtual bool sizeWindow(VstInt32 width, VstInt32 height);
    virtual bool beginEdit(VstInt32 index);
    virtual bool endEdit(VstInt32 index);
    // The host's answer as given: 1 yes, -1 no, 0 don't know.
    virtual VstInt32 canHostDo(char* text);
    virtual VstInt32 getCurrentProcessLevel();
    virtual bool getHostVendorString(char* text);
    virtual bool getHostProductString(char* text);
    virtual VstInt32 getHostVendorVersion();
};

} // namespace Tessik::VST2
