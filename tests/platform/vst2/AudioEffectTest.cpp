/*
 * Tests the VST 2 plug-in base classes from the host's side: opcodes go through the dispatcher of
 * the AEffect record, and the tests look at what reached the plug-in. A probe plug-in and a probe
 * editor write the calls they receive to a log, which is compared as a whole, so order and
 * arguments count too. A scripted host stands in for the other direction: it answers callbacks
 * with prepared values and records them. Further tests cover default answers, null pointers,
 * ownership of the editor and a plug-in without a host.
 */
#include "platform/vst2/AudioEffectX.h"

#include "ScriptedHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessik::VST2;
using Tessik::VST2::Testing::CScriptedHost;

namespace {

// Records which virtual the dispatcher reached, with its arguments.
class CProbe : public AudioEffectX
{
public:
    // The base class is told of 3 programs and 5 parameters, so valid program indices are 0 to 2.
    // The optional flag lets a test see the destruction of a probe it does not delete itself.
    CProbe(audioMasterCallback host, bool* deleted = nullptr) : AudioEffectX(host, 3, 5), m_deleted(deleted) {}
    ~CProbe() override
    {
        if (m_deleted != nullptr)
            *m_deleted = true;
    }

    // Not every override logs: getParameter, processReplacing and canDo leave no entry, so their
    // effect is checked through values.
    std::vector<std::string> log;
    float parameter = 0.0f;
    VstPinProperties* pin = nullptr;
    char canDoText[64] = {};
    VstInt32 canDoAnswer = 0;

    void Log(std::string entry) { log.push_back(std::move(entry)); }

    void open() override { Log("open"); }
    void close() override { Log("close"); }
    void suspend() override { Log("suspend"); }
    void setProgram(VstInt32 program) override { Log("setProgram " + std::to_string(program)); }
    void getParameterName(VstInt32 index, char* text) override
    {
        Log("getParameterName " + std::to_string(index));
        std::strcpy(text, "Gain");
    }
    void setParameter(VstInt32 index, float value) override
    {
        Log("setParameter " + std::to_string(index));
        parameter = value;
    }
    float getParameter(VstInt32) override { return parameter; }
    VstInt32 getChunk(void** data, bool isPreset) override
    {
        Log(std::string("getChunk ") + (isPreset ? "program" : "bank"));
        // The host receives a pointer to this array and reads it after the call, so it must not
        // live on the stack. The size of 4 counts the three letters and the closing zero.
        static char chunk[] = "abc";
        *data = chunk;
        return 4;
    }
    VstInt32 setChunk(void*, VstInt32 size, bool isPreset) override
    {
        Log("setChunk " + std::to_string(size) + (isPreset ? " program" : " bank"));
        return 1;
    }
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override
    {
        // Doubling the first channel makes a call to this method visible in the output.
        for (VstInt32 i = 0; i < frames; ++i)
            outputs[0][i] = 2.0f * inputs[0][i];
    }
    VstInt32 processEvents(VstEvents* events) override
    {
        Log("processEvents " + std::to_string(events->numEvents));
        return 1;
    }
    bool string2parameter(VstInt32 index, char* text) override
    {
        Log("string2parameter " + std::to_string(index) + (text == nullptr ? " null" : " text"));
        return true;
    }
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override
    {
        Log("getInputProperties " + std::to_string(index));
        pin = properties;
        return true;
    }
    bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override
    {
        Log("setSpeakerArrangement " + std::to_string(input->numChannels) + " " + std::to_string(output->numChannels));
        return true;
    }
    bool setBypass(bool onOff) override
    {
        Log(std::string("setBypass ") + (onOff ? "on" : "off"));
        return true;
    }
    VstIntPtr vendorSpecific(VstInt32 opcode, VstIntPtr value, void*, float opt) override
    {
        // The float is logged as tenths in whole numbers, which avoids depending on float
        // formatting: 0.5 appears as 5.
        Log("vendorSpecific " + std::to_string(opcode) + " " + std::to_string(value) + " " +
            std::to_string(static_cast<int>(opt * 10)));
        return 0xBEEF;
    }
    VstInt32 canDo(char* text) override
    {
        // At most 63 characters are copied into the array, which starts out zeroed, so the last
        // byte always ends the text.
        std::strncpy(canDoText, text, sizeof canDoText - 1);
        return canDoAnswer;
    }

private:
    bool* m_deleted;
};

// Editor counterpart of the probe. It writes to a log and a flag owned by the test, since the
// editor may be deleted by its plug-in before the test looks at them.
class CProbeEditor : public AEffEditor
{
public:
    CProbeEditor(AudioEffect* owner, std::vector<std::string>& log, bool& deleted)
        : AEffEditor(owner), m_log(log), m_deleted(deleted)
    {
    }
    ~CProbeEditor() override { m_deleted = true; }

    bool getRect(ERect** rect) override
    {
        // The caller gets a pointer to this member, so the rectangle stays valid for as long as
        // the editor does. The third and fourth numbers are read back as bottom 300 and right 400.
        m_rect = ERect{0, 0, 300, 400};
        *rect = &m_rect;
        return true;
    }
    bool open(void* parent) override
    {
        m_log.push_back(parent != nullptr ? "edit open" : "edit open null");
        // The base class has to be called as well, because it keeps the state that isOpen reports;
        // close does the same.
        AEffEditor::open(parent);
        return true;
    }
    void close() override
    {
        m_log.push_back("edit close");
        AEffEditor::close();
    }
    void idle() override { m_log.push_back("edit idle"); }
    bool onKeyDown(VstKeyCode& key) override
    {
        m_log.push_back("key down " + std::to_string(key.character) + " " + std::to_string(key.virt) + " " +
                        std::to_string(key.modifier));
        return true;
    }

private:
    ERect m_rect{};
    std::vector<std::string>& m_log;
    // References, so the test must declare the log and the flag before whatever owns the editor,
    // or otherwise keep them alive longer.
    bool& m_deleted;
};

// Calls through the function pointer in the record, just as a host does, rather than calling the
// C++ object directly.
VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

} // namespace

TEST(VST2AudioEffectTest, RecordDescribesThePlugin)
{
    CScriptedHost host;
    CProbe plug(CScriptedHost::Callback());
    AEffect* effect = plug.getAeffect();
    EXPECT_EQ(effect->magic, kEffectMagic);
    // The record points back to its object, and FromAEffect uses this link to get from the C
    // interface to the class.
    EXPECT_EQ(effect->object, &plug);
    EXPECT_EQ(AudioEffect::FromAEffect(effect), &plug);
    EXPECT_EQ(effect->numPrograms, 3);
    EXPECT_EQ(effect->numParams, 5);
    // No flags are set at first; the calls below each add their own bit without touching the
    // others.
    EXPECT_EQ(effect->flags, 0);

    plug.setUniqueID(0x3972717A);
    plug.setNumInputs(2);
    plug.setNumOutputs(2);
    plug.canProcessReplacing();
    plug.programsAreChunks();
    plug.isSynth();
    plug.setInitialDelay(512);
    EXPECT_EQ(effect->uniqueID, 0x3972717A);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->initialDelay, 512);
    EXPECT_EQ(effect->flags, effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth);
    // Passing false clears only the synth bit; the two other flags remain.
    plug.isSynth(false);
    EXPECT_EQ(effect->flags, effFlagsCanReplacing | effFlagsProgramChunks);

    std::vector<std::string> log;
    bool editorDeleted = false;
    auto* editor = new CProbeEditor(&plug, log, editorDeleted);
    plug.setEditor(editor);
    EXPECT_TRUE(effect->flags & effFlagsHasEditor);
    // Taking the editor away clears the flag but does not delete it, so from here on the test owns
    // the editor and deletes it itself.
    plug.setEditor(nullptr);
    EXPECT_FALSE(effect->flags & effFlagsHasEditor);
    EXPECT_FALSE(editorDeleted);
    delete editor;

    // A record that is not ours, or none, reaches no object.
    AEffect foreign{};
    EXPECT_EQ(AudioEffect::FromAEffect(&foreign), nullptr);
    EXPECT_EQ(AudioEffect::FromAEffect(nullptr), nullptr);
}

TEST(VST2AudioEffectTest, DispatcherRoutesToTheVirtuals)
{
    CScriptedHost host;
    CProbe plug(CScriptedHost::Callback());
    AEffect* effect = plug.getAeffect();

    char text[64] = {};
    EXPECT_EQ(Dispatch(effect, effOpen), 0);
    Dispatch(effect, effSetProgram, 0, 2);
    Dispatch(effect, effSetProgram, 0, 3); // beyond the programs: not passed on
    Dispatch(effect, effGetParamName, 4, 0, text);
    EXPECT_STREQ(text, "Gain");
    // The sample rate travels in the float argument and the block size in value. Neither call adds
    // to the log; the getters show their effect.
    Dispatch(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    Dispatch(effect, effSetBlockSize, 0, 256);
    EXPECT_EQ(plug.getSampleRate(), 48000.0f);
    EXPECT_EQ(plug.getBlockSize(), 256);
    // A value of 0 switches the plug-in off and reaches suspend; a value of 1 is covered by the
    // resume test.
    Dispatch(effect, effMainsChanged, 0, 0);

    void* chunk = nullptr;
    // Index 0 asks for the whole bank and index 1 for a single program; the return value is the
    // size in bytes.
    EXPECT_EQ(Dispatch(effect, effGetChunk, 0, 0, &chunk), 4);
    EXPECT_STREQ(static_cast<char*>(chunk), "abc");
    EXPECT_EQ(Dispatch(effect, effGetChunk, 1, 0, &chunk), 4);
    EXPECT_EQ(Dispatch(effect, effSetChunk, 1, 4, chunk), 1);

    VstEvents events{};
    events.numEvents = 2;
    EXPECT_EQ(Dispatch(effect, effProcessEvents, 0, 0, &events), 1);
    // A null text is passed on here instead of being refused, so the plug-in can tell the question
    // whether a conversion is possible from the conversion itself.
    EXPECT_EQ(Dispatch(effect, effString2Parameter, 2, 0, nullptr), 1);
    EXPECT_EQ(Dispatch(effect, effString2Parameter, 2, 0, text), 1);
    VstPinProperties pin{};
    EXPECT_EQ(Dispatch(effect, effGetInputProperties, 1, 0, &pin), 1);
    EXPECT_EQ(plug.pin, &pin);
    VstSpeakerArrangement in{}, out{};
    in.numChannels = 8;
    out.numChannels = 2;
    // Two pointers have to fit into one call: the input arrangement travels as an integer in
    // value, the output arrangement in ptr.
    EXPECT_EQ(Dispatch(effect, effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out), 1);
    EXPECT_EQ(Dispatch(effect, effSetBypass, 0, 1), 1);
    EXPECT_EQ(Dispatch(effect, effVendorSpecific, 7, 3, text, 0.5f), 0xBEEF);

    char bypass[] = "bypass";
    plug.canDoAnswer = 1;
    EXPECT_EQ(Dispatch(effect, effCanDo, 0, 0, bypass), 1);
    EXPECT_STREQ(plug.canDoText, "bypass");

    // The whole log is compared, so a call that is missing, extra or out of order fails the test.
    // The refused program 3 leaves no entry between "setProgram 2" and "getParameterName 4".
    const std::vector<std::string> expected{"open",
                                            "setProgram 2",
                                            "getParameterName 4",
                                            "suspend",
                                            "getChunk bank",
                                            "getChunk program",
                                            "setChunk 4 program",
                                            "processEvents 2",
                                            "string2parameter 2 null",
                                            "string2parameter 2 text",
                                            "getInputProperties 1",
                                            "setSpeakerArrangement 8 2",
                                            "setBypass on",
                                            "vendorSpecific 7 3 5"};
    EXPECT_EQ(plug.log, expected);

    // The record's other entries.
    effect->setParameter(effect, 1, 0.25f);
    EXPECT_EQ(effect->getParameter(effect, 1), 0.25f);
    // The outputs start at 7, so untouched samples can be recognised after the first call. The
    // second call replaces them, and the last one becomes 2 * 3 = 6.
    float in0[3] = {1, 2, 3}, out0[3] = {7, 7, 7};
    float* inputs[] = {in0};
    float* outputs[] = {out0};
    effect->process(effect, inputs, outputs, 3); // the deprecated accumulating entry does nothing
    EXPECT_EQ(out0[0], 7.0f);
    effect->processReplacing(effect, inputs, outputs, 3);
    EXPECT_EQ(out0[2], 6.0f);
}

TEST(VST2AudioEffectTest, NullPointersFromTheHostAreRefused)
{
    CScriptedHost host;
    CProbe plug(CScriptedHost::Callback());
    AEffect* effect = plug.getAeffect();
    // Each of these opcodes needs a pointer to read from or write to, so the dispatcher has to
    // answer 0 itself when ptr is null.
    for (VstInt32 opcode :
         {effGetParamName, effGetParamLabel, effGetParamDisplay, effGetProgramName, effSetProgramName, effGetChunk,
          effSetChunk, effProcessEvents, effGetInputProperties, effGetOutputProperties, effCanDo, effGetEffectName,
          effGetVendorString, effGetProductString, effGetProgramNameIndexed, effSetSpeakerArrangement,
          effGetSpeakerArrangement, effEditGetRect})
        EXPECT_EQ(Dispatch(effect, opcode, 0, 0, nullptr), 0) << opcode;
    // Several of these opcodes have a logging override in the probe, such as getChunk and
    // processEvents, so an empty log shows that they were not called.
    EXPECT_TRUE(plug.log.empty());
}

TEST(VST2AudioEffectTest, DefaultAnswers)
{
    CScriptedHost host;
    // The plain base class is used here, not the probe, so the answers come from the defaults
    // alone.
    AudioEffectX plug(CScriptedHost::Callback(), 1, 1);
    AEffect* effect = plug.getAeffect();
    char text[64] = "unchanged";
    struct Case
    {
        VstInt32 opcode;
        VstIntPtr value;
        VstIntPtr answer;
    };
    // Each row gives an opcode, the value sent with it and the expected answer. Most answers are
    // 0, meaning not supported or nothing to tell; 777 shows that the total sample count is handed
    // back, and 9999 stands for an unknown opcode.
    const Case cases[] = {
        {effGetProgram, 0, 0},
        {effGetVstVersion, 0, 2400},
        {effCanBeAutomated, 0, 1},
        {effGetCurrentMidiProgram, 0, -1},
        {effSetTotalSampleToProcess, 777, 777},
        {effGetPlugCategory, 0, kPlugCategUnknown},
        {effCanDo, 0, 0},
        {effGetTailSize, 0, 0},
        {effGetVendorVersion, 0, 0},
        {effGetEffectName, 0, 0},
        {effGetProductString, 0, 0},
        {effGetVendorString, 0, 0},
        {effString2Parameter, 0, 0},
        {effGetProgramNameIndexed, 0, 0},
        {effGetInputProperties, 0, 0},
        {effGetOutputProperties, 0, 0},
        {effSetBypass, 1, 0},
        {effVendorSpecific, 0, 0},
        {effGetParameterProperties, 0, 0},
        {effBeginSetProgram, 0, 0},
        {effEndSetProgram, 0, 0},
        {effSetPanLaw, 0, 0},
        {effSetProcessPrecision, 1, 0},
        {effOfflineNotify, 0, 0},
        {effOfflinePrepare, 0, 0},
        {effOfflineRun, 0, 0},
        {effProcessVarIo, 0, 0},
        {effGetMidiKeyName, 0, 0},
        {effHasMidiProgramsChanged, 0, 0},
        {effGetMidiProgramName, 0, 0},
        {effGetMidiProgramCategory, 0, 0},
        {effBeginLoadBank, 0, 0},
        {effBeginLoadProgram, 0, 0},
        {effStartProcess, 0, 0},
        {effStopProcess, 0, 0},
        {effShellGetNextPlugin, 0, 0},
        {effGetNumMidiInputChannels, 0, 0},
        {effGetNumMidiOutputChannels, 0, 0},
        {effEditGetRect, 0, 0}, // no editor
        {effEditOpen, 0, 0},
        {effEditIdle, 0, 0},
        {effIdentify, 0, 0},
        {9999, 0, 0},
    };
    // The same text buffer is passed with every opcode, so a default that wrote a name into it
    // would show up in the check after the loop.
    for (const Case& c : cases)
        EXPECT_EQ(Dispatch(effect, c.opcode, 0, c.value, text), c.answer) << c.opcode;
    EXPECT_STREQ(text, "unchanged");

    VstSpeakerArrangement arrangement{};
    // Both pointers start out non-null, so finding them null afterwards proves that the default
    // wrote to them although it answers 0.
    VstSpeakerArrangement* input = &arrangement;
    VstSpeakerArrangement* output = &arrangement;
    EXPECT_EQ(Dispatch(effect, effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output), 0);
    EXPECT_EQ(input, nullptr);
    EXPECT_EQ(output, nullptr);

    // The reported category follows the synth flag: unknown in the table above, synth once the
    // flag is set.
    plug.isSynth();
    EXPECT_EQ(Dispatch(effect, effGetPlugCategory), kPlugCategSynth);
    // One opcode carries both settings, the block size in value and the sample rate in the float
    // argument.
    Dispatch(effect, effSetBlockSizeAndSampleRate, 0, 64, nullptr, 96000.0f);
    EXPECT_EQ(plug.getBlockSize(), 64);
    EXPECT_EQ(plug.getSampleRate(), 96000.0f);
}

TEST(VST2AudioEffectTest, EditorOpcodesReachTheEditor)
{
    CScriptedHost host;
    CProbe plug(CScriptedHost::Callback());
    std::vector<std::string> log;
    bool editorDeleted = false;
    auto* editor = new CProbeEditor(&plug, log, editorDeleted);
    // The plug-in takes ownership of the editor. Because plug is declared before the log and the
    // flag, it is destroyed after them.
    plug.setEditor(editor);
    AEffect* effect = plug.getAeffect();

    ERect* rect = nullptr;
    EXPECT_EQ(Dispatch(effect, effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->bottom, 300);
    EXPECT_EQ(rect->right, 400);
    // The address of this variable serves as a parent window handle; the probe only looks at
    // whether it is null.
    int parent = 0;
    EXPECT_EQ(Dispatch(effect, effEditOpen, 0, 0, &parent), 1);
    EXPECT_TRUE(editor->isOpen());
    Dispatch(effect, effEditIdle);
    // The character arrives in index, the virtual key in value and the modifier in the float
    // argument, so the log reads "key down 97 3 2", 97 being the code of 'a'.
    EXPECT_EQ(Dispatch(effect, effEditKeyDown, 'a', 3, nullptr, 2.0f), 1);
    EXPECT_EQ(Dispatch(effect, effEditKeyUp, 'a', 3, nullptr, 2.0f), 0); // the default declines
    EXPECT_EQ(Dispatch(effect, effSetEditKnobMode, 0, 2), 0);
    Dispatch(effect, effEditClose);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(editor->getEffect(), &plug);
    // The declined key-up and the knob mode leave no entry, because the probe editor does not
    // override them.
    const std::vector<std::string> expected{"edit open", "edit idle", "key down 97 3 2", "edit close"};
    EXPECT_EQ(log, expected);
}

TEST(VST2AudioEffectTest, CloseDeletesThePluginAndItsEditor)
{
    CScriptedHost host;
    bool deleted = false;
    // The plug-in must come from new, since effClose deletes it; an object on the stack would be
    // destroyed twice.
    auto* plug = new CProbe(CScriptedHost::Callback(), &deleted);
    std::vector<std::string> log;
    bool editorDeleted = false;
    plug->setEditor(new CProbeEditor(plug, log, editorDeleted));
    // The record has to be fetched before closing, and neither it nor plug may be used afterwards.
    // Only the two flags, which belong to the test, are read.
    AEffect* effect = plug->getAeffect();
    EXPECT_EQ(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 0);
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(editorDeleted);
}

TEST(VST2AudioEffectTest, HostCallbackHelpers)
{
    CScriptedHost host;
    VstTimeInfo time{};
    // The prepared answer is the address of the time record as an integer, which getTimeInfo turns
    // back into a pointer.
    host.answers[audioMasterGetTime] = reinterpret_cast<VstIntPtr>(&time);
    host.answers[audioMasterProcessEvents] = 1;
    host.answers[audioMasterSizeWindow] = 1;
    host.answers[audioMasterGetCurrentProcessLevel] = kVstProcessLevelOffline;
    host.canDo["sendVstTimeInfo"] = 1;
    host.canDo["sizeWindow"] = -1;
    CProbe plug(CScriptedHost::Callback());

    EXPECT_EQ(plug.getMasterVersion(), 1); // a host that answers 0 is a VST 1 host
    // The version is asked for again on each call, so the changed answer shows up at once.
    host.answers[audioMasterVersion] = 2400;
    EXPECT_EQ(plug.getMasterVersion(), 2400);

    // The filter with the wanted time fields goes to the host unchanged in value.
    EXPECT_EQ(plug.getTimeInfo(0xFE00), &time);
    EXPECT_EQ(host.CallsOf(audioMasterGetTime).at(0).value, 0xFE00);

    VstEvents events{};
    EXPECT_TRUE(plug.sendVstEventsToHost(&events));
    EXPECT_EQ(host.CallsOf(audioMasterProcessEvents).at(0).ptr, &events);
    EXPECT_FALSE(plug.sendVstEventsToHost(nullptr));

    // Width travels in index and height in value.
    EXPECT_TRUE(plug.sizeWindow(640, 480));
    EXPECT_EQ(host.CallsOf(audioMasterSizeWindow).at(0).index, 640);
    EXPECT_EQ(host.CallsOf(audioMasterSizeWindow).at(0).value, 480);
    // The host has no prepared answer for these two, so they return false. The counts below show
    // that each still reached the host exactly once.
    EXPECT_FALSE(plug.ioChanged());
    EXPECT_FALSE(plug.updateDisplay());
    plug.beginEdit(3);
    plug.endEdit(3);
    EXPECT_EQ(host.CallsOf(audioMasterBeginEdit).at(0).index, 3);
    EXPECT_EQ(host.CallsOf(audioMasterEndEdit).at(0).index, 3);
    EXPECT_EQ(host.CallsOf(audioMasterIOChanged).size(), 1u);
    EXPECT_EQ(host.CallsOf(audioMasterUpdateDisplay).size(), 1u);
    EXPECT_EQ(plug.getCurrentProcessLevel(), kVstProcessLevelOffline);

    // The host's can-do answer is passed on as given: 0 and -1 differ for the editor.
    char timeInfo[] = "sendVstTimeInfo", sizeWindow[] = "sizeWindow", other[] = "other";
    EXPECT_EQ(plug.canHostDo(timeInfo), 1);
    EXPECT_EQ(plug.canHostDo(sizeWindow), -1);
    EXPECT_EQ(plug.canHostDo(other), 0);
    EXPECT_EQ(plug.canHostDo(nullptr), 0);

    // The call does two things: it sets the plug-in's own parameter and reports index and value to
    // the host, so the change can be recorded as automation.
    plug.setParameterAutomated(2, 0.75f);
    EXPECT_EQ(plug.parameter, 0.75f);
    const auto automate = host.CallsOf(audioMasterAutomate);
    ASSERT_EQ(automate.size(), 1u);
    EXPECT_EQ(automate[0].index, 2);
    EXPECT_EQ(automate[0].opt, 0.75f);
}

TEST(VST2AudioEffectTest, ResumeAsksForMidiOnlyWhenThePluginReceivesIt)
{
    CScriptedHost host;
    CProbe plug(CScriptedHost::Callback());
    AEffect* effect = plug.getAeffect();
    // Switching on makes the plug-in ask its own canDo about receiving MIDI events. The probe
    // answers 0 at first, so the host is not asked for MIDI.
    Dispatch(effect, effMainsChanged, 0, 1);
    EXPECT_STREQ(plug.canDoText, "receiveVstMidiEvent");
    EXPECT_TRUE(host.CallsOf(audioMasterWantMidi).empty());
    plug.canDoAnswer = 1;
    Dispatch(effect, effMainsChanged, 0, 1);
    const auto wants = host.CallsOf(audioMasterWantMidi);
    // Only the second switch-on, with canDo answering 1, produces a request, hence exactly one
    // call.
    ASSERT_EQ(wants.size(), 1u);
    EXPECT_EQ(wants[0].value, 1);
}

TEST(VST2AudioEffectTest, WithoutHostCallbackHelpersAnswerNothing)
{
    // With a null callback the helpers must not call the host: they give null, false or version 1,
    // the same version as for a host that answers 0.
    AudioEffectX plug(nullptr, 1, 1);
    EXPECT_EQ(plug.getTimeInfo(0), nullptr);
    EXPECT_FALSE(plug.ioChanged());
    EXPECT_EQ(plug.getMasterVersion(), 1);
    plug.setParameterAutomated(0, 1.0f); // no crash
}
