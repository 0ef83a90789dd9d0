/*
 * Drives a VST 2 plug-in through its effect record and answers the calls the plug-in makes back.
 * Load comes first, then Start, then Process for each block, and Close ends the plug-in while its
 * library stays loaded until the destructor. Calls from the plug-in enter at the static Callback,
 * which finds the host object and passes them to Answer; what they report is kept in bounded
 * queues and atomics until a Take method collects it. Calls towards the plug-in mostly go through
 * Dispatch, which does nothing when there is no effect, so they may be made before Load or after
 * Close.
 */
#include "tools/VST2Host.h"

#include "platform/kernel/Module.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace Tessik::Tools {

using namespace VST2;

namespace {
// Everything the plug-in's callback queued so far, in order.
template <typename T>
std::vector<T> TakeAll(Core::TBoundedQueue<T>& queue)
{
    // The vector grows on the taker's side, so the allocation does not burden the thread that
    // queued the records. Records pushed while this runs may still be included.
    std::vector<T> taken;
    T record;
    while (queue.Pop(record))
        taken.push_back(record);
    return taken;
}

// The host being loaded: the entry point calls back before the host knows the effect record.
thread_local CVST2Host* t_loading = nullptr;
} // namespace

CVST2Host::CVST2Host() = default;

CVST2Host::~CVST2Host()
{
    // The plug-in's code has to be in memory while it handles effClose, so the library is released
    // last.
    Close();
    Platform::CloseLibrary(m_library);
}

bool CVST2Host::Load(const std::string& path, std::string& error)
{
    if (m_library != nullptr) {
        error = "a plug-in is loaded already";
        return false;
    }
    // From here on a failed Load leaves the library open; the destructor releases it.
    m_library = Platform::OpenLibrary(path.c_str(), error);
    if (m_library == nullptr)
        return false;
    using EntryPoint = AEffect* (*)(audioMasterCallback);
    void* entry = Platform::LibrarySymbol(m_library, "VSTPluginMain");
    if (entry == nullptr)
        entry = Platform::LibrarySymbol(m_library, "main");
    if (entry == nullptr) {
        error = "no VSTPluginMain or main in " + path;
        return false;
    }
    // The plug-in may call back from inside its entry point, when its record does not yet point to
    // this host. The pointer is per thread, so loads on different threads do not mix up their
    // hosts.
    t_loading = this;
    AEffect* effect = reinterpret_cast<EntryPoint>(entry)(&CVST2Host::Callback);
    t_loading = nullptr;
    if (effect == nullptr) {
        error = "the plug-in refused to start";
        return false;
    }
    // Tested before anything is written to the record. m_effect is set only after all checks, so a
    // failed Load leaves Dispatch without effect.
    if (effect->magic != kEffectMagic) {
        error = "not a VST 2 effect record";
        return false;
    }
    // This field is how Callback finds its way back to this object, so the host must stay at the
    // same address as long as the plug-in lives.
    effect->resvd1 = reinterpret_cast<VstIntPtr>(this);
    m_effect = effect;
    return true;
}

VstIntPtr CVST2Host::Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    CVST2Host* host = nullptr;
    // The record's own pointer wins; the loading host serves only while an entry point runs on
    // this thread. With neither, the call is answered with 0 and not counted.
    if (effect != nullptr && effect->resvd1 != 0)
        host = reinterpret_cast<CVST2Host*>(effect->resvd1);
    else
        host = t_loading;
    if (host == nullptr)
        return 0;
    // The hook is read again after the answer, so it must not be changed while callbacks can run:
    // a true call could then lack its false.
    if (callbackScope != nullptr)
        callbackScope(true);
    const VstIntPtr answer = host->Answer(opcode, index, value, ptr, opt);
    if (callbackScope != nullptr)
        callbackScope(false);
    return answer;
}

VstIntPtr CVST2Host::Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // Opcodes 0 to 63 have a counter. Relaxed order is enough, as the counts guard no other data.
    if (opcode >= 0 && static_cast<std::size_t>(opcode) < kCountedOpcodes)
        m_counts[static_cast<std::size_t>(opcode)].fetch_add(1, std::memory_order_relaxed);
    switch (opcode) {
    case audioMasterVersion:
        return hostVersion;
    case audioMasterAutomate:
        // Recorded twice on purpose of use: TakeAutomation and TakeEdits empty separate queues, so
        // taking from one leaves the other untouched.
        m_automation.Push({index, opt});
        m_edits.Push({opcode, index, opt});
        return 0;
    case audioMasterGetTime:
        // The rate is refreshed on each call, so a rate written to timeInfo by a script is
        // overwritten; its other fields are handed out as they were set. The plug-in gets the
        // address of this member, not a copy.
        timeInfo.sampleRate = m_sampleRate;
        return reinterpret_cast<VstIntPtr>(&timeInfo);
    case audioMasterProcessEvents: {
        const auto* events = static_cast<const VstEvents*>(ptr);
        if (events == nullptr || events->numEvents <= 0)
            return 0;
        for (VstInt32 i = 0; i < events->numEvents; ++i) {
            const VstEvent* event = events->events[i];
            // The list belongs to the plug-in, so MIDI events are stored by value. Events of other
            // types are passed over, yet the answer is still 1.
            if (event != nullptr && event->type == kVstMidiType)
                m_midiFromPlugin.Push(*reinterpret_cast<const VstMidiEvent*>(event));
        }
        return 1;
    }
    case audioMasterGetSampleRate:
        // The interface returns an integer here, so a fractional rate loses its fraction.
        return static_cast<VstIntPtr>(m_sampleRate);
    case audioMasterGetBlockSize:
        return m_blockSize;
    case audioMasterGetCurrentProcessLevel:
        return processLevel;
    case audioMasterGetVendorString:
    case audioMasterGetProductString:
        if (ptr != nullptr)
            std::strcpy(static_cast<char*>(ptr), "Tessik test host");
        return 1;
    case audioMasterGetVendorVersion:
        return 1000;
    case audioMasterCanDo: {
        if (ptr == nullptr)
            return 0;
        // The map's transparent comparison looks up the plug-in's text without building a
        // std::string, which keeps this path free of allocation. Text not in the map is answered
        // with 0.
        const auto found = hostCanDo.find(static_cast<const char*>(ptr));
        return found != hostCanDo.end() ? found->second : 0;
    }
    case audioMasterSizeWindow:
        // Both numbers go into one atomic, so a reader cannot pair the width of one request with
        // the height of another: 800 x 600 is stored as 600 shifted up by 32 bits, with 800 below.
        // The casts to 32 bits unsigned keep a negative width from spilling into the height's
        // half.
        m_requestedSize.store(static_cast<std::uint32_t>(index) |
                                  static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)) << 32,
                              std::memory_order_relaxed);
        m_sizeRequested.store(true, std::memory_order_release);
        return 1;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        // Begin and end carry no value, so 0 is stored. They share a queue with
        // audioMasterAutomate, which keeps the order of a whole gesture.
        m_edits.Push({opcode, index, 0.0f});
        return 1;
    case audioMasterIOChanged:
    case audioMasterUpdateDisplay:
    case audioMasterWantMidi:
        return 1;
    default:
        (void)value;
        return 0;
    }
}

VstIntPtr CVST2Host::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // 0 stands both for no effect and for a plug-in that answers 0; callers cannot tell the two
    // apart.
    return m_effect != nullptr ? m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt) : 0;
}

void CVST2Host::Start(double sampleRate, VstInt32 blockSize)
{
    // Stored before effOpen, so a plug-in that asks for the rate or block size while opening
    // already gets the new ones. Both are sent before Resume, while processing is off.
    m_sampleRate = sampleRate;
    m_blockSize = blockSize;
    Dispatch(effOpen);
    Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    Dispatch(effSetBlockSize, 0, blockSize);
    Resume();
}

void CVST2Host::Suspend()
{
    // Sent only when running, so Close after an explicit Suspend does not switch the plug-in off
    // twice.
    if (m_resumed)
        Dispatch(effMainsChanged, 0, 0);
    m_resumed = false;
}

void CVST2Host::Resume()
{
    Dispatch(effMainsChanged, 0, 1);
    m_resumed = true;
}

void CVST2Host::Close()
{
    if (m_effect == nullptr)
        return;
    Suspend();
    Dispatch(effClose);
    // The plug-in frees its record during effClose, so the pointer must not be used again. From
    // here Dispatch and GetParameter give 0, and Process returns at once.
    m_effect = nullptr;
}

std::string CVST2Host::Text(VstInt32 opcode, VstInt32 index, size_t size)
{
    // Hosts give more room than the interface promises; the plug-in must stay within its limits.
    std::vector<char> buffer(size + 64, 0);
    Dispatch(opcode, index, 0, buffer.data());
    // The buffer starts as zeros, so a plug-in that writes nothing yields an empty string; the
    // last byte is cleared again in case the plug-in filled everything. For a size of 24 the
    // buffer has 88 bytes.
    buffer.back() = 0;
    return buffer.data();
}

std::string CVST2Host::EffectName()
{
    return Text(effGetEffectName, 0, kVstMaxEffectNameLen);
}
std::string CVST2Host::VendorString()
{
    return Text(effGetVendorString, 0, kVstMaxVendorStrLen);
}
std::string CVST2Host::ProductString()
{
    return Text(effGetProductString, 0, kVstMaxProductStrLen);
}
VstInt32 CVST2Host::Category()
{
    return static_cast<VstInt32>(Dispatch(effGetPlugCategory));
}

VstIntPtr CVST2Host::CanDo(const std::string& text)
{
    // The dispatcher takes a pointer to writable memory, so the text goes over as a
    // null-terminated copy.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    return Dispatch(effCanDo, 0, 0, buffer.data());
}

std::string CVST2Host::ParameterName(VstInt32 index)
{
    return Text(effGetParamName, index, 24);
}
std::string CVST2Host::ParameterLabel(VstInt32 index)
{
    return Text(effGetParamLabel, index, 24);
}
std::string CVST2Host::ParameterDisplay(VstInt32 index)
{
    return Text(effGetParamDisplay, index, 24);
}

void CVST2Host::SetParameter(VstInt32 index, float value)
{
    if (m_effect != nullptr)
        m_effect->setParameter(m_effect, index, value);
}

float CVST2Host::GetParameter(VstInt32 index)
{
    return m_effect != nullptr ? m_effect->getParameter(m_effect, index) : 0.0f;
}

bool CVST2Host::StringToParameter(VstInt32 index, const std::string& text)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    return Dispatch(effString2Parameter, index, 0, buffer.data()) != 0;
}

std::vector<char> CVST2Host::GetChunk(bool isPreset)
{
    void* data = nullptr;
    const VstIntPtr size = Dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
    if (data == nullptr || size <= 0)
        return {};
    // The memory is the plug-in's own, so it is copied before any further call could change it. A
    // missing chunk and an empty one both come back as an empty vector.
    const auto* bytes = static_cast<const char*>(data);
    return std::vector<char>(bytes, bytes + size);
}

bool CVST2Host::SetChunk(const std::vector<char>& chunk, bool isPreset)
{
    std::vector<char> copy(chunk); // the plug-in may not keep the host's buffer
    return Dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<VstIntPtr>(copy.size()),
                    copy.empty() ? nullptr : copy.data()) != 0;
}

// The queue has no lock: call this on the thread that runs Process, for instance from the feeder's
// beforeBlock, or while no block is running. deltaFrames is the event's offset within the next
// block.
void CVST2Host::QueueMidi(unsigned char status, unsigned char data1, unsigned char data2, VstInt32 deltaFrames)
{
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    m_midiToPlugin.push_back(event);
}

void CVST2Host::Process(std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs,
                        VstInt32 frames)
{
    if (m_effect == nullptr)
        return;
    if (!m_midiToPlugin.empty()) {
        // A VstEvents block with room for every pointer.
        const size_t count = m_midiToPlugin.size();
        // The offset leaves out the array declared in VstEvents, so the size is the header plus
        // one pointer per event. The block is a member, so its memory is reused when the count
        // does not grow.
        m_eventsBlock.assign(offsetof(VstEvents, events) + count * sizeof(VstEvent*), 0);
        auto* events = reinterpret_cast<VstEvents*>(m_eventsBlock.data());
        events->numEvents = static_cast<VstInt32>(count);
        for (size_t i = 0; i < count; ++i)
            events->events[i] = reinterpret_cast<VstEvent*>(&m_midiToPlugin[i]);
        Dispatch(effProcessEvents, 0, 0, events);
    }
    // Every channel the effect declares gets a buffer: missing inputs read silence, missing outputs
    // are thrown away.
    const size_t inCount = static_cast<size_t>(std::max(m_effect->numInputs, 0));
    const size_t outCount = static_cast<size_t>(std::max(m_effect->numOutputs, 0));
    // Inputs' spare buffers come first, then the outputs': with two inputs and two outputs, output
    // 1 uses slot 3.
    m_spare.resize(inCount + outCount);
    // Kept from block to block: a block of the size of the last allocates nothing.
    std::vector<float*>& in = m_inPointers;
    std::vector<float*>& out = m_outPointers;
    in.resize(inCount);
    out.resize(outCount);
    for (size_t i = 0; i < inCount; ++i) {
        // A buffer shorter than the block counts as missing altogether: with 512 frames, an input
        // of 256 samples is replaced by silence and not played in part.
        const bool given = i < inputs.size() && inputs[i].size() >= static_cast<size_t>(frames);
        // Zeroed again for each block, as the plug-in gets a writable pointer and may have changed
        // it.
        if (!given)
            m_spare[i].assign(static_cast<size_t>(frames), 0.0f);
        in[i] = given ? inputs[i].data() : m_spare[i].data();
    }
    for (size_t i = 0; i < outCount; ++i) {
        const bool given = i < outputs.size() && outputs[i].size() >= static_cast<size_t>(frames);
        if (!given)
            m_spare[inCount + i].assign(static_cast<size_t>(frames), 0.0f);
        out[i] = given ? outputs[i].data() : m_spare[inCount + i].data();
    }
    m_effect->processReplacing(m_effect, in.data(), out.data(), frames);
    // Cleared only now, because the plug-in may read the events it was given while it renders the
    // block. Without the clear they would be sent again with the next one.
    m_midiToPlugin.clear();
}

std::vector<CVST2Host::Automation> CVST2Host::TakeAutomation()
{
    return TakeAll(m_automation);
}

std::vector<CVST2Host::Edit> CVST2Host::TakeEdits()
{
    return TakeAll(m_edits);
}

std::vector<VstMidiEvent> CVST2Host::TakeMidiFromPlugin()
{
    return TakeAll(m_midiFromPlugin);
}

bool CVST2Host::TakeSizeRequest(int& width, int& height)
{
    // The acquire pairs with the release in Answer, so a raised flag guarantees that its size is
    // visible. The flag is lowered before the size is read: a request arriving in between may be
    // reported twice, but it is not lost.
    if (!m_sizeRequested.exchange(false, std::memory_order_acquire))
        return false;
    const std::uint64_t size = m_requestedSize.load(std::memory_order_relaxed);
    width = static_cast<int>(static_cast<std::uint32_t>(size));
    height = static_cast<int>(static_cast<std::uint32_t>(size >> 32));
    return true;
}

int CVST2Host::CountOf(VstInt32 opcode) const
{
    // The same bounds as in Answer, so an opcode outside the table reads as 0 even if it was
    // called.
    if (opcode < 0 || static_cast<std::size_t>(opcode) >= kCountedOpcodes)
        return 0;
    return m_counts[static_cast<std::size_t>(opcode)].load(std::memory_order_relaxed);
}

} // namespace Tessik::Tools
