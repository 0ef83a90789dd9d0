/*
 * Connects a VST 2 host to the plug-in's internals: builds the instance, answers the host's calls
 * for names, values, texts and MIDI abilities, and saves and loads the state. Host indices run
 * over the inputs first, bypass at 0, then the outputs; parameter calls find their adapter by
 * index, and the adapter holds the value. Notifications from other threads wait in a queue that
 * the dispatcher empties on user-interface calls. State travels as one XML text, written and read
 * under the state lock. Teardown silences timer and adapters before the editor and then the
 * internals go.
 */
#include "plugin/vst2/VSTPlug.h"

#include "core/CStringUtils.h"
#include "core/ThreadInvokerWindows.h"
#include "datamodel/MetadataItems.h"
#include "dsp/IOConfiguration.h"
#include "dsp/IOConfigurationQueries.h"
#include "platform/win/MessageQueue.h"
#include "plugin/vst2/VSTPlugEditor.h"
#include "plugin/vst2/VSTTransportInfo.h"
#include "serialization/XmlDataObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace TessikExt::VSTPlugin {

using namespace Tessik;

namespace {

constexpr int kEffectNameLength = 31;
constexpr int kVendorLength = 63;
constexpr int kExtensionTextLength = 127;

// Copies at most length characters and terminates.
void CopyText(char* target, const char* text, int length)
{
    // The target needs length + 1 bytes, as the terminator comes on top of length. A null target
    // is left alone, and a null text is written as an empty one.
    if (target == nullptr)
        return;
    if (text == nullptr)
        text = "";
    std::size_t n = std::strlen(text);
    if (n > static_cast<std::size_t>(length))
        n = static_cast<std::size_t>(length);
    std::memcpy(target, text, n);
    target[n] = 0;
}

// Runs while the base class is being built, before m_internals exists, so it reads the factory's
// filter directly. The 1 added is the bypass at host index 0: 10 inputs and 3 outputs give 14.
int CountParams(const Plugin::CAudioPluginFactoryInfo& info)
{
    if (info.filter == nullptr)
        return 1;
    return info.filter->GetInputParamsInfo().GetCount() + info.filter->GetOutputParamsInfo().GetCount() + 1;
}

// A parameter's display name: its "display_name" metadata text when it has one, else its name.
void DisplayName(const DataModel::Objects::IConstParamInfo& info, Core::CCharString& name)
{
    if (!DataModel::ReadMetadataText(info.GetMetadata(), "display_name", name))
        name.Assign(info.GetName());
}

} // namespace

// ---- construction ----

CVSTPlug::CVSTPlug(VST2::audioMasterCallback master, const Plugin::CAudioPluginFactoryInfo& factoryInfo,
                   Plugin::CAudioPluginParts&& parts)
    : AudioEffectX(master, 1, CountParams(factoryInfo)), m_internals(factoryInfo, "VST", std::move(parts))
{
    m_inputCount = m_internals.GetDescription().GetHostInputCount();
    m_outputCount = m_internals.GetDescription().GetOutputCount();
    // Stays null when there is no main thread invoker. m_hostNotifications is then null as well,
    // which the dispatcher tests before it flushes.
    System::IThreadInvoker* invoker = nullptr;
    if (m_internals.GetTimerWork().GetMainThreadInvoker() != nullptr) {
        // The second argument grows with the parameter count because each adapter posts commands
        // of its own (begin, end, automation): 10 inputs and 4 outputs give 4 * 14 + 64 = 120.
        m_hostNotifications = std::make_unique<System::CRealTimeInvoker>(
            m_internals.GetTimerWork().GetMainThreadInvoker(), 4 * (m_inputCount + m_outputCount) + 64);
        m_raisingNotifications = std::make_unique<CRaisingInvoker>(*m_hostNotifications, m_timerTrigger);
        invoker = m_raisingNotifications.get();
    }
    Plugin::CMIDIController& midi = m_internals.GetMIDIMapping().GetController();
    m_inputParams = std::make_unique<CVSTParamsAdapter>(this, m_internals.GetDescription().GetInputParamsInfo(),
                                                        midi.GetInputCCSettings(), 0, invoker);
    // Outputs start where the inputs end: with 11 inputs, output 0 has host index 11. Adapter()
    // and the naming methods subtract the same m_inputCount, so the two must stay in step.
    m_outputParams = std::make_unique<CConstVSTParamsAdapter>(this, m_internals.GetDescription().GetOutputParamsInfo(),
                                                              midi.GetOutputCCSettings(), m_inputCount, invoker);
    m_handedOutputs.assign(static_cast<std::size_t>(m_outputParams->GetCount()), 0.0);
    m_outputSwitches.assign(m_handedOutputs.size(), 0);
    // Until the first publication the host reads each output's default, not a zero below its range.
    for (int i = 0; i < m_outputParams->GetCount(); ++i)
        m_outputParams->GetElement(i).SetPublishedValue(m_outputParams->GetElement(i).GetInfo().GetDefault());

    m_midiInEvents.resize(kMaxMidiEvents);
    // Makes the host save and restore through getChunk and setChunk instead of storing parameter
    // values one by one.
    programsAreChunks(true);
    m_midiOutEvents.resize(kMaxMidiEvents);
    m_midiOut.numEvents = 0;

    m_internals.GetDescription().GetIOChannelCounts(m_numInputs, m_numOutputs);
    setNumInputs(m_numInputs);
    setNumOutputs(m_numOutputs);
    canProcessReplacing(true);
    // The same category number that getPlugCategory reports as a synth; change both together.
    if (m_internals.GetDescription().GetProductInfo().GetCategory() == 1)
        isSynth(true);

    // Without a current configuration both counts are 0. The output streams still cover every
    // output announced to the host, since the larger of the two numbers is taken.
    const DSP::IIOConfiguration* current = m_internals.GetFilter()->GetCurrentIOConfiguration();
    const int cIn = current != nullptr ? current->GetInputs().GetCount() : 0;
    const int cOut = current != nullptr ? current->GetOutputs().GetCount() : 0;
    m_inputStreams.resize(static_cast<std::size_t>(cIn));
    m_outputStreams.resize(static_cast<std::size_t>(std::max(cOut, m_numOutputs)));
    m_scratch.resize(1);

    m_internals.GetEditorLink().SetAudioEngineControl(&m_engineControl);
    m_internals.GetHandOver().SetHostInputsChangeCount(&m_inputParams->GetChangeCount());
    m_internals.ConnectHostAdapter(m_inputParams.get(), m_outputParams.get(), nullptr, &m_outputsUpdatedCommand);

    // Creation is no user's change: the host records none of it.
    m_inputParams->SetHostNotification(false);
    m_outputParams->SetHostNotification(false);
    m_internals.GetPresets().LoadDefaultPreset();
    m_inputParams->SetHostNotification(true);
    m_outputParams->SetHostNotification(true);
    // Latency and tail are read after the default preset is loaded, so the host gets the values
    // that belong to the loaded state.
    setInitialDelay(m_internals.GetFilter()->GetLatency());
    m_tailSize = m_internals.GetFilter()->GetTailSize();
    numPrograms = 1;
    curProgram = 0;
    cEffect.numPrograms = 1;

    m_timers = m_internals.GetTimerWork().GetTimerProvider();
    // A timer that did not start leaves m_timers null, so the destructor stops nothing and the
    // trigger below is not set up.
    if (m_timers != nullptr && !m_timers->StartTimer(100, &m_timerCommand))
        m_timers = nullptr;
    // Everything the timer hands on but the display names raises its trigger: without display names the
    // timer sleeps until then.
    System::CMessageLoop* loop = m_timers != nullptr ? m_internals.GetTimerWork().GetMessageLoop() : nullptr;
    if (loop != nullptr) {
        loop->SetTimerTrigger(&m_timerCommand, &m_timerTrigger);
        m_engineControl.SetChangeCommand(&m_timerTrigger);
        // Display names raise no trigger, so while they are watched the timer has to keep its
        // period.
        if (!m_internals.GetDisplayNames().IsWatching())
            loop->DelayTimer(&m_timerCommand, -1);
    }
}

CVSTPlug::~CVSTPlug()
{
    // The order matters. First the engine control loses the trigger and the timer stops, so
    // neither starts new work; then the adapters let go of the plug-in, so commands still queued
    // find nothing to call. The editor goes before Shutdown because it drives the GUI that the
    // internals own, and its pointer is cleared so that nothing later in the teardown reaches a
    // deleted object.
    m_engineControl.SetChangeCommand(nullptr);
    if (m_timers != nullptr)
        m_timers->StopTimer(&m_timerCommand, false);
    m_inputParams->Detach();
    m_outputParams->Detach();
    delete editor;
    editor = nullptr;
    m_internals.Shutdown();
}

CVSTPlug* CreateVSTPlugin(VST2::audioMasterCallback audioMaster, VST2::VstInt32 uniqueId,
                          const Plugin::CAudioPluginFactoryInfo& factoryInfo)
{
    if (factoryInfo.filter == nullptr || audioMaster == nullptr)
        return nullptr;
    // Asked before anything is built: a host that reports version 0 gets no plug-in, and nothing
    // has to be freed.
    if (audioMaster(nullptr, VST2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    // From here on the filter and the editor are freed whatever fails: the holder keeps what the internals have
    // not taken yet.
    Plugin::CAudioPluginParts parts(factoryInfo);
    std::unique_ptr<CVSTPlug> plug(new CVSTPlug(audioMaster, factoryInfo, std::move(parts)));
    plug->setUniqueID(uniqueId);
    // The internals own the GUI; the editor only drives it and goes first.
    if (factoryInfo.gui != nullptr)
        plug->setEditor(new VSTPlugEditor(plug.get(), factoryInfo.gui));
    // Until here the unique_ptr frees the plug-in if a step throws; from here on the caller owns
    // it.
    return plug.release();
}

bool CVSTPlug::IsUserInterfaceCall(VST2::VstInt32 opcode)
{
    // The editor's calls and the state's: hosts send these from their user-interface thread. Everything else
    // (effStartProcess, effSetBypass, effGetTailSize, effVendorSpecific, MIDI...) may come on the audio thread.
    switch (opcode) {
    case VST2::effEditGetRect:
    case VST2::effEditOpen:
    case VST2::effEditClose:
    case VST2::effEditIdle:
    case VST2::effEditKeyDown:
    case VST2::effEditKeyUp:
    case VST2::effGetChunk:
    case VST2::effSetChunk:
        return true;
    default:
        return false;
    }
}

VST2::VstIntPtr CVSTPlug::dispatcher(VST2::VstInt32 opcode, VST2::VstInt32 index, VST2::VstIntPtr value, void* ptr,
                                     float opt)
{
    // Host notifications posted from other threads run here, on the creating thread.
    if (IsUserInterfaceCall(opcode)) {
        // A state call never waits for the editor: a menu or dialog that the editor's thread runs holds the call
        // lock until the user closes it, and a host that saves from another thread would hang that long. What
        // this thread's queue holds then runs at its next call.
        const bool stateCall = opcode == VST2::effGetChunk || opcode == VST2::effSetChunk;
        // Deferred so that the two kinds of call can take it differently: a state call only tries,
        // an editor call waits. The mutex is recursive, so a call nested in a dispatched message
        // on the same thread does not block itself.
        std::unique_lock<std::recursive_mutex> calls(VSTPlugEditor::CallLock(), std::defer_lock);
        if (stateCall)
            static_cast<void>(calls.try_lock());
        else
            calls.lock();
        if (calls.owns_lock()) {
            // The null window takes in the messages of every window of this thread and those
            // posted to the thread itself. The loop ends when the queue is empty and does not wait
            // for more.
            Win::MSG message;
            while (Win::PeekMessageW(&message, nullptr, 0, 0, Win::PM_REMOVE))
                Win::DispatchMessageW(&message);
            // Released before the flush and before the opcode is handled, so this function does
            // not hold the call lock while the host is being notified.
            calls.unlock();
        }
        // Flushed even when a state call did not get the lock. Edits posted earlier thus reach the
        // host before the call itself is handled.
        if (m_hostNotifications)
            m_hostNotifications->Flush();
    }
    return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
}

void CVSTPlug::open()
{
    // Only the answer 1 counts as yes. The cast is there because the base class takes a non-const
    // text.
    m_hostSendsTimeInfo = canHostDo(const_cast<char*>("sendVstTimeInfo")) == 1;
    m_engineControl.SetHostSendsTimeInfo(m_hostSendsTimeInfo);
}

// ---- identity ----

void CVSTPlug::getProgramName(char* name)
{
    CopyText(name, "User Program", kTextLength);
}

bool CVSTPlug::getProgramNameIndexed(VST2::VstInt32, VST2::VstInt32, char* text)
{
    // Category and index are not looked at: there is one program, and its name is the answer for
    // any index.
    CopyText(text, "User Program", kTextLength);
    return true;
}

bool CVSTPlug::getEffectName(char* name)
{
    const DSP::IConstFilterProductInfo& info = m_internals.GetDescription().GetProductInfo();
    const char* shortName = info.GetShortName();
    // An empty short name gives way to the full name. The short name itself must not be null,
    // since its first character is read.
    CopyText(name, shortName[0] != 0 ? shortName : info.GetName(), kEffectNameLength);
    return true;
}

bool CVSTPlug::getVendorString(char* text)
{
    CopyText(text, m_internals.GetDescription().GetProductInfo().GetMaker(), kVendorLength);
    return true;
}

bool CVSTPlug::getProductString(char* text)
{
    CopyText(text, m_internals.GetDescription().GetProductInfo().GetName(), kVendorLength);
    return true;
}

// Turns a dotted version into one number: the first field counts 1000, and the following ones
// count 100, 10 and 1 as long as each has a single digit. "1.2.3" gives 1000 + 200 + 30 = 1230. A
// longer field uses up the places of the next: "1.12.3" gives 1000 + 120 + 3 = 1123. A null
// version gives 0.
VST2::VstInt32 CVSTPlug::VersionNumber(const char* version)
{
    if (version == nullptr)
        return 0;
    const char* p = version;
    long long result = std::strtol(p, nullptr, 10) * 1000LL;
    p = std::strchr(p, '.');
    long long w = 100;
    while (p != nullptr && w > 0) {
        ++p;
        const char* end = std::strchr(p, '.');
        const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p);
        int zeros = 0;
        while (static_cast<std::size_t>(zeros) < length && p[zeros] == '0')
            ++zeros;
        long long v = 0;
        int digits = 0;
        // Leading zeros are not counted as digits. The limit of nine keeps v below 1,000,000,000,
        // so w * v cannot overflow.
        for (std::size_t i = 0; i < length && p[i] >= '0' && p[i] <= '9' && digits < 9; ++i) {
            v = v * 10 + (p[i] - '0');
            if (v > 0)
                ++digits;
        }
        // A field of zeros has no digits of its own: "2.0.5" gives 2050, like "2.05".
        const int n = std::max(0, digits + zeros - 1);
        long long scale = 1;
        // scale stops growing once it exceeds w. The weight computed below is then 0, which ends
        // the outer loop, so a long field can neither overflow scale nor run on.
        for (int i = 0; i < n && scale <= w; ++i)
            scale *= 10;
        result += w * v / scale;
        w = w / 10 / scale;
        p = end;
    }
    return static_cast<VST2::VstInt32>(result);
}

VST2::VstInt32 CVSTPlug::getVendorVersion()
{
    // Per process, as the product description never changes.
    static const VST2::VstInt32 version = VersionNumber(m_internals.GetDescription().GetProductInfo().GetVersion());
    return version;
}

VST2::VstInt32 CVSTPlug::canDo(char* text)
{
    if (text == nullptr)
        return 0;
    static const char* const yes[] = {
        "sizeWindow",       "conformsToWindowRules", "sendVstEvents",      "sendVstMidiEvent",
        "receiveVstEvents", "receiveVstMidiEvent",   "receiveVstTimeInfo", "bypass"};
    for (const char* candidate : yes)
        if (std::strcmp(text, candidate) == 0)
            return 1;
    // A different answer from the plain 1: it announces the two extra opcodes that vendorSpecific
    // handles, and those in turn answer 0xBEEF.
    if (std::strcmp(text, "hasCockosExtensions") == 0)
        return static_cast<VST2::VstInt32>(0xBEEF0000u);
    return 0;
}

VST2::VstInt32 CVSTPlug::getGetTailSize()
{
    // VST 2 gives the small numbers meanings of their own: 1 says there is no tail, 0 says nothing
    // about it. So a stored 0 goes out as 1 and a negative size as 0, while 4800 passes unchanged.
    if (m_tailSize == 0)
        return 1;
    if (m_tailSize < 0)
        return 0;
    return m_tailSize;
}

VST2::VstPlugCategory CVSTPlug::getPlugCategory()
{
    switch (m_internals.GetDescription().GetProductInfo().GetCategory()) {
    case 0:
    case 6:
    case 7:
    case 10:
        return VST2::kPlugCategEffect;
    case 1:
        return VST2::kPlugCategSynth;
    case 3:
        return VST2::kPlugCategAnalysis;
    case 4:
    case 5:
        return VST2::kPlugCategMastering;
    case 8:
    case 9:
        return VST2::kPlugCategRoomFx;
    case 12:
        return VST2::kPlugCategGenerator;
    // Numbers without a case of their own, such as 2 and 11, end here.
    default:
        return VST2::kPlugCategUnknown;
    }
}

// ---- parameters ----

CVSTParamAdapter* CVSTPlug::Adapter(int index)
{
    if (IsInput(index))
        return &m_inputParams->GetElement(index);
    if (IsOutput(index))
        return &m_outputParams->GetElement(index - m_inputCount);
    return nullptr;
}

void CVSTPlug::setParameter(VST2::VstInt32 index, float value)
{
    CVSTParamAdapter* adapter = Adapter(index);
    if (adapter == nullptr)
        return;
    adapter->SetFromHost(value);
    // A copy of the bypass state that getParameterDisplay can read without going through the
    // adapter. It is taken from the adapter's value after the change, and exactly 0.5 counts as
    // off.
    if (index == 0)
        m_hostBypass.store(adapter->GetValue() > 0.5, std::memory_order_relaxed);
}

float CVSTPlug::getParameter(VST2::VstInt32 index)
{
    CVSTParamAdapter* adapter = Adapter(index);
    return adapter != nullptr ? adapter->GetNormalised() : 0.0f;
}

void CVSTPlug::setParameterAutomated(VST2::VstInt32 index, float value)
{
    if (Adapter(index) == nullptr)
        return;
    if (IsOutput(index)) {
        const int i = index - m_inputCount;
        Plugin::CMIDIController& midi = m_internals.GetMIDIMapping().GetController();
        // An output whose control setting has automation turned off takes the value without the
        // host being told to record it. An output with no setting at all goes the normal way
        // through the base class.
        if (i < midi.GetOutputCCSettings().GetCount() && !midi.GetOutputCCSettings().Get(i).IsAutomationEnabled()) {
            setParameter(index, value);
            return;
        }
    }
    AudioEffectX::setParameterAutomated(index, value);
}

std::string CVSTPlug::FullParameterName(int index)
{
    std::string name;
    Core::CCharString display;
    if (index == 0) {
        name = "Bypass";
    } else if (IsInput(index)) {
        DisplayName(m_internals.GetDescription().GetInputParamsInfo().Get(index), display);
        name = display.GetCString();
    } else if (IsOutput(index)) {
        DisplayName(m_internals.GetDescription().GetOutputParamsInfo().Get(index - m_inputCount), display);
        // The prefix keeps an output apart from an input of the same name. It counts towards the
        // length, so ShortenName has four characters fewer for the rest.
        name = std::string("OUT:") + display.GetCString();
    } else {
        return "Unknown";
    }
    // Whole, a closing blank included: the three pitch amounts keep the one their descriptions end with.
    return name;
}

// Shortens in steps and stops as soon as the name fits. For length 12, "Feedback Amount (L)" keeps
// "(L)" and loses the blank before it; the vowels go next, leaving "Fdbck Amnt", and the cut to 9
// characters gives "Fdbck Amn(L)".
std::string CVSTPlug::ShortenName(const std::string& name, std::size_t length)
{
    if (name.size() <= length)
        return name;
    // What tells names of one family apart sits in a closing "(...)": it stays whole, the rest gives way.
    std::string suffix;
    const std::size_t open = name.rfind('(');
    // The suffix is kept only when shorter than half the length. That leaves room for the body and
    // keeps length - suffix.size() in the last cut from going below zero.
    if (name.back() == ')' && open != std::string::npos && name.size() - open < length / 2)
        suffix = name.substr(open);
    std::string body = name.substr(0, name.size() - suffix.size());
    while (!body.empty() && body.back() == ' ')
        body.pop_back();
    if (body.size() + suffix.size() <= length)
        return body + suffix;
    // Then the words lose their inner vowels, the last word first ("Center Pitch" -> "Cntr Ptch").
    auto isVowel = [](char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; };
    for (std::size_t end = body.size(); end > 0 && body.size() + suffix.size() > length;) {
        std::size_t start = body.rfind(' ', end - 1);
        start = start == std::string::npos ? 0 : start + 1;
        // Runs backwards so that erasing a character does not shift those still to be looked at.
        // It stops before the word's first letter, which stays even if it is a vowel. A word once
        // begun loses all its inner vowels, even if fewer would do.
        for (std::size_t i = end; i-- > start + 1;)
            if (isVowel(body[i]))
                body.erase(i, 1);
        end = start > 0 ? start - 1 : 0;
    }
    // Last, a plain cut.
    if (body.size() + suffix.size() > length)
        body.resize(length - suffix.size());
    while (!body.empty() && body.back() == ' ')
        body.pop_back();
    return body + suffix;
}

// Builds all the names at once because a name can depend on those before it: three parameters
// called "Gain" become "Gain", "Gain #2" and "Gain #3". Asking for a single name therefore costs
// the whole list.
std::vector<std::string> CVSTPlug::HostParameterNames()
{
    const int count = m_inputCount + m_outputCount;
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        names.push_back(ShortenName(FullParameterName(i), kTextLength));
    // Names still alike after cutting end in a number of their own, counted from the second.
    for (int i = 0; i < count; ++i) {
        int copies = 1;
        for (int j = i + 1; j < count; ++j) {
            if (names[static_cast<std::size_t>(j)] != names[static_cast<std::size_t>(i)])
                continue;
            const std::string mark = " #" + std::to_string(++copies);
            std::string& name = names[static_cast<std::size_t>(j)];
            // Shortened again to make room for the mark, so the marked name still fits into
            // kTextLength.
            name = ShortenName(name, kTextLength - mark.size()) + mark;
        }
    }
    return names;
}

void CVSTPlug::getParameterName(VST2::VstInt32 index, char* text)
{
    if (index < 0 || index >= m_inputCount + m_outputCount) {
        CopyText(text, "Unknown", kTextLength);
        return;
    }
    CopyText(text, HostParameterNames()[static_cast<std::size_t>(index)].c_str(), kTextLength);
}

bool CVSTPlug::getParameterProperties(VST2::VstInt32 index, void* properties)
{
    if (index < 0 || index >= m_inputCount + m_outputCount)
        return false;
    // Only the label: the full name, for hosts that show a longer one than the name text allows.
    auto* p = static_cast<VST2::VstParameterProperties*>(properties);
    // Clears the flags too, so the host is told of no switch, step or category. The pointer must
    // not be null.
    std::memset(p, 0, sizeof(*p));
    CopyText(p->label, FullParameterName(index).c_str(), VST2::kVstMaxLabelLen - 1);
    CopyText(p->shortLabel, HostParameterNames()[static_cast<std::size_t>(index)].c_str(),
             VST2::kVstMaxShortLabelLen - 1);
    return true;
}

void CVSTPlug::getParameterLabel(VST2::VstInt32 index, char* label)
{
    // Bypass has no unit: index 0 is kept out here and gets the empty label, as an unknown index
    // does.
    if (index > 0 && IsInput(index))
        CopyText(label, m_internals.GetDescription().GetInputParamsInfo().Get(index).GetUnit(), kTextLength);
    else if (IsOutput(index))
        CopyText(label, m_internals.GetDescription().GetOutputParamsInfo().Get(index - m_inputCount).GetUnit(),
                 kTextLength);
    else
        CopyText(label, "", kTextLength);
}

void CVSTPlug::FormatValue(int index, double plain, char* text, int length)
{
    CVSTParamAdapter* adapter = Adapter(index);
    if (adapter == nullptr) {
        CopyText(text, "", length);
        return;
    }
    DataModel::Objects::IParamValueToText* converter = adapter->GetInfo().GetValueToText();
    if (converter == nullptr) {
        // Without a converter the bare number is shown in its short form: 0.5 gives "0.5" and 3.0
        // gives "3".
        char number[64];
        std::snprintf(number, sizeof(number), "%g", plain);
        CopyText(text, number, length);
        return;
    }
    char* formatted = nullptr;
    converter->ValueToText(plain, formatted);
    // The converter hands over an array that is ours to free. If it leaves the pointer null,
    // CopyText writes an empty text.
    const std::unique_ptr<char[]> held(formatted);
    CopyText(text, formatted, length);
}

void CVSTPlug::getParameterDisplay(VST2::VstInt32 index, char* text)
{
    if (index == 0) {
        CopyText(text, m_hostBypass.load(std::memory_order_relaxed) ? "On" : "Off", kTextLength);
        return;
    }
    CVSTParamAdapter* adapter = Adapter(index);
    // The 0.0 is only a filler: without an adapter FormatValue writes an empty text and does not
    // look at it.
    FormatValue(index, adapter != nullptr ? adapter->GetValue() : 0.0, text, kTextLength);
}

bool CVSTPlug::ParseValue(int index, const char* text, double& plain)
{
    // The editor's own reading: a host's text is no more trusted than a typed one.
    CVSTParamAdapter* adapter = Adapter(index);
    return adapter != nullptr && adapter->ParseText(text, plain);
}

bool CVSTPlug::string2parameter(VST2::VstInt32 index, char* text)
{
    // A null text asks whether the plug-in converts texts at all.
    if (text == nullptr)
        return true;
    double plain = 0.0;
    if (!ParseValue(index, text, plain))
        return false;
    // No null test is needed: ParseValue succeeds only when the index has an adapter.
    Adapter(index)->SetPlainValue(plain);
    return true;
}

VST2::VstIntPtr CVSTPlug::vendorSpecific(VST2::VstInt32 opcode, VST2::VstIntPtr value, void* ptr, float opt)
{
    // value carries the parameter index, opt the normalised value and ptr the text buffer. A null
    // ptr asks whether the opcode is supported, and 0xBEEF is the yes; 0 means not handled.
    const int index = static_cast<int>(value);
    if (opcode == VST2::effGetParamDisplay) {
        if (ptr == nullptr)
            return 0xBEEF;
        char* text = static_cast<char*>(ptr);
        CVSTParamAdapter* adapter = Adapter(index);
        if (adapter == nullptr)
            return 0;
        // Formats the value the host asks about and leaves the parameter as it is. Bypass uses the
        // same threshold as setParameter.
        if (index == 0)
            CopyText(text, opt > 0.5f ? "On" : "Off", kExtensionTextLength);
        else
            FormatValue(index, adapter->FromNormalised(opt), text, kExtensionTextLength);
        return 0xBEEF;
    }
    if (opcode == VST2::effString2Parameter) {
        if (ptr == nullptr)
            return 0xBEEF;
        char* text = static_cast<char*>(ptr);
        double plain = 0.0;
        if (!ParseValue(index, text, plain))
            return 0;
        char number[64];
        // The answer overwrites the text that was just parsed, so parsing has to come first.
        // Unlike string2parameter this only converts: a text that means the middle of a linear
        // range returns "0.500000", and the parameter does not move.
        std::snprintf(number, sizeof(number), "%f", Adapter(index)->ToNormalised(plain));
        // Hosts hand a buffer of their own; the number is far shorter than the texts they send.
        CopyText(text, number, kExtensionTextLength);
        return 0xBEEF;
    }
    return 0;
}

bool CVSTPlug::setBypass(bool onOff)
{
    // Goes through parameter 0 so that the adapter and m_hostBypass change together.
    setParameter(0, onOff ? 1.0f : 0.0f);
    return true;
}

// ---- state ----

bool CVSTPlug::Serialize(Serialization::IWriteDataStream& stream) const
{
    return m_internals.Serialize(stream);
}

bool CVSTPlug::DeSerialize(Serialization::IReadDataStream& stream)
{
    // Under the state lock, which every other load takes too: the host notifications stay off for this one only.
    std::lock_guard<std::recursive_mutex> state(m_internals.GetState().GetLock());
    m_inputParams->SetHostNotification(false);
    m_outputParams->SetHostNotification(false);
    const bool ok = m_internals.DeSerialize(stream);
    // Turned on again whether or not the load succeeded; otherwise a bad state would leave the
    // host without any further notifications.
    m_inputParams->SetHostNotification(true);
    m_outputParams->SetHostNotification(true);
    return ok;
}

// One token per thread, made on its first call and marked as ended when the thread exits. The
// handed chunks share the token, so it can still be read after the thread is gone, and comparing
// tokens cannot confuse a new thread with an ended one, as a reused thread id could.
const std::shared_ptr<CVSTPlug::CThreadToken>& CVSTPlug::ThisThreadToken()
{
    struct CHolder
    {
        std::shared_ptr<CThreadToken> token = std::make_shared<CThreadToken>();
        ~CHolder() { token->ended.store(true); }
    };
    thread_local CHolder holder;
    return holder.token;
}

VST2::VstInt32 CVSTPlug::getChunk(void** data, bool)
{
    if (data == nullptr)
        return 0;
    // Declared before the locks, so it is destroyed after them: the old text that the swap below
    // puts in here is freed with no lock held.
    Core::CCharString written;
    std::lock_guard<std::mutex> guard(m_chunkLock);
    // No load runs while the state is written.
    std::unique_lock<std::recursive_mutex> state(m_internals.GetState().GetLock());
    Serialization::CXmlDataObject document("Preset", 0);
    const bool serialized = Serialize(document);
    // A failed write still hands over what was written: readers tolerate missing keys, and an empty
    // chunk would silently drop the whole state from the host's project.
    if (!serialized)
        std::fprintf(stderr, "Varnolux: the plug-in state could not be written completely\n");
    char* text = nullptr;
    if (document.ToString(text) && text != nullptr)
        written.Adopt(text);
    // The text is complete, so loads need not wait for the bookkeeping below, which m_chunkLock
    // covers.
    state.unlock();
    const std::shared_ptr<CThreadToken>& self = ThisThreadToken();
    // A thread that has ended makes no further call that would replace its text, so its entry is
    // dropped here. Texts of running threads stay, because their hosts may still be reading them.
    m_chunks.remove_if([](const CHandedChunk& c) { return c.thread->ended.load(); });
    auto slot = std::find_if(m_chunks.begin(), m_chunks.end(), [&](const CHandedChunk& c) { return c.thread == self; });
    if (slot == m_chunks.end())
        slot = m_chunks.insert(m_chunks.end(), CHandedChunk{self, Core::CCharString()});
    // This thread's previous text goes only now, on its own next call.
    std::swap(slot->text, written);
    *data = const_cast<char*>(slot->text.GetCString());
    // The size includes the terminator, and setChunk takes it off again: a text of 500 characters
    // is handed over as 501 bytes and parsed as 500.
    return static_cast<VST2::VstInt32>(std::strlen(slot->text.GetCString()) + 1);
}

VST2::VstInt32 CVSTPlug::setChunk(void* data, VST2::VstInt32 byteSize, bool)
{
    if (data == nullptr || byteSize < 1)
        return 0;
    Serialization::CXmlDataObject document("Preset", 0);
    // Parsed into a document of its own first, so a text that cannot be read leaves the current
    // state untouched.
    if (!document.Parse(static_cast<const char*>(data), byteSize - 1))
        return 0;
    return DeSerialize(document) ? 1 : 0;
}

} // namespace TessikExt::VSTPlugin
