/*
 * Loads VST 2 plug-ins, wraps each in an adapter that owns effect and module, and answers the
 * calls the plug-in makes to its host. LoadVSTPlugin finds the entry point, calls it under the
 * entry lock and hands the effect to the adapter, which stores itself in resvd1. VSTHostCallback
 * finds the adapter there and uses it only once it is ready; until then it gives fixed answers.
 * State goes through Serialize and DeSerialize, while CVSTStateData holds the same keys without a
 * plug-in. The shell iterator lists the plug-ins of a module on instances of its own.
 */
#include "pluginhost/vst2/VSTPluginAdapter.h"

#include "pluginhost/StreamReads.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace Tessik::Audio::VSTHost {

namespace {

using EntryPoint = VST2::AEffect* (*)(VST2::audioMasterCallback);

// The plug-in a shell is to create, passed to the callback through a global because no adapter
// exists while the entry point runs. Nonzero only inside CallEntry.
std::atomic<int> g_requestedShellId{0};

// Tries the current export name first, then the older one. A null module yields null as well, so
// callers need only test the result.
EntryPoint FindEntry(PluginModule module)
{
    void* entry = GetPluginModuleExport(module, "VSTPluginMain");
    if (entry == nullptr)
        entry = GetPluginModuleExport(module, "main");
    return reinterpret_cast<EntryPoint>(entry);
}

VST2::AEffect* CallEntry(EntryPoint entry, int shellId)
{
    System::CCriticalSection& lock = GetEntryLock();
    lock.Lock();
    // Set and cleared under the entry lock, so two loads at once cannot see each other's id. The
    // plug-in fetches it with audioMasterCurrentId from within its entry point.
    g_requestedShellId = shellId;
    VST2::AEffect* effect = entry(&VSTHostCallback);
    g_requestedShellId = 0;
    lock.Unlock();
    return effect;
}

// The file name without folder and extension.
std::string FileStem(const char* path)
{
    // "/a/Synth.v2.so" gives "Synth.v2": only the last extension goes, and a name that starts with
    // its only dot stays whole.
    std::string name(path != nullptr ? path : "");
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// Asks for a text that comes back in a zeroed buffer. The last byte is forced to 0, so an
// unanswered question gives an empty string and a full buffer still ends.
template <std::size_t N>
std::string AskText(VST2::AEffect* effect, VST2::VstInt32 opcode, VST2::VstInt32 index = 0)
{
    char buffer[N] = {};
    effect->dispatcher(effect, opcode, index, 0, buffer, 0.0f);
    buffer[N - 1] = 0;
    return NormaliseVSTText(buffer);
}

// The synth flag outranks the category the plug-in reports. Categories without a case of their
// own, shells among them, give 14.
int Category(VST2::VstIntPtr category, VST2::VstInt32 flags)
{
    if ((flags & VST2::effFlagsIsSynth) != 0)
        return 1;
    switch (category) {
    case VST2::kPlugCategUnknown:
        return 13;
    case VST2::kPlugCategEffect:
        return 0;
    case VST2::kPlugCategSynth:
        return 1;
    case VST2::kPlugCategAnalysis:
        return 3;
    case VST2::kPlugCategMastering:
        return 4;
    case VST2::kPlugCategRoomFx:
        return 9;
    case VST2::kPlugCategGenerator:
        return 12;
    default:
        return 14;
    }
}

// Writes 64 bytes in every case, since strncpy fills up with zeros to 63; the plug-in's buffer
// must have that room.
void CopyIdentity(void* ptr, const char* text)
{
    char* target = static_cast<char*>(ptr);
    std::strncpy(target, text, 63);
    target[63] = 0;
}

} // namespace

int GetRequestedShellId()
{
    return g_requestedShellId.load();
}

// Asks the plug-in on each call. The text lives in the preset's own buffer, so the pointer is good
// until the next call on the same preset.
const char* CVSTPreset::GetName() const
{
    m_name[0] = 0;
    if (m_effect != nullptr) {
        m_effect->dispatcher(m_effect, VST2::effGetProgramNameIndexed, m_index, 0, m_name, 0.0f);
        m_name[sizeof m_name - 1] = 0;
    }
    return m_name;
}

bool CVSTPreset::Load()
{
    // The program count is read again here, because the plug-in may have changed it since the
    // preset list was built.
    if (m_effect == nullptr || m_index >= m_effect->numPrograms)
        return false;
    m_effect->dispatcher(m_effect, VST2::effSetProgram, 0, m_index, nullptr, 0.0f);
    return true;
}

// Null for an effect whose resvd1 is 0: before its adapter is constructed, after destruction has
// begun, and for the iterator's instances.
CVSTPluginAdapter* CVSTPluginAdapter::Of(VST2::AEffect* effect)
{
    return effect != nullptr ? reinterpret_cast<CVSTPluginAdapter*>(effect->resvd1) : nullptr;
}

CVSTPluginAdapter::CVSTPluginAdapter(VST2::AEffect* effect, PluginModule module, const char* fallbackName)
    : m_product(nullptr, nullptr, nullptr, nullptr, nullptr, 13), m_module(module), m_effect(effect)
{
    // The back link is set before effOpen, during which plug-ins commonly call the host. Those
    // calls find the adapter but not the ready flag, and so do not touch the processor that is
    // still to be created.
    effect->resvd1 = reinterpret_cast<VST2::VstIntPtr>(this);
    effect->resvd2 = 0;
    effect->dispatcher(effect, VST2::effOpen, 0, 0, nullptr, 0.0f);
    m_processor = std::make_unique<CVSTAudioProcessor>(effect, &VSTHostCallback);
    m_presetFile = std::make_unique<CVSTPresetFile>(effect);
    // From here on the callback reaches the processor. The editor comes later, which is why the
    // callback tests it for null on its own.
    m_ready.store(true, std::memory_order_release);

    const std::string name = AskText<256>(effect, VST2::effGetEffectName);
    // A plug-in that gives no name is shown under the stem of its file name.
    m_product.SetName(!name.empty() ? name.c_str() : fallbackName);
    const std::string maker = AskText<256>(effect, VST2::effGetVendorString);
    m_product.SetLegalNotice(maker.c_str());
    m_product.SetMaker(maker.c_str());
    m_product.SetComment(AskText<256>(effect, VST2::effGetProductString).c_str());
    m_product.SetCategory(
        Category(effect->dispatcher(effect, VST2::effGetPlugCategory, 0, 0, nullptr, 0.0f), effect->flags));
    if ((effect->flags & VST2::effFlagsHasEditor) != 0)
        m_editor = std::make_unique<CVSTEditorAdapter>(effect);
    for (int i = 0; i < effect->numPrograms; ++i)
        m_presets.presets.push_back(std::make_unique<CVSTPreset>(i, effect));
}

CVSTPluginAdapter::~CVSTPluginAdapter()
{
    // Callbacks during the teardown find no adapter and get the fixed answers, so they cannot
    // reach members that are going away.
    m_ready.store(false, std::memory_order_release);
    m_effect->resvd1 = 0;
    // The editor closes its window with effEditClose, which must reach the plug-in before
    // effClose.
    m_editor.reset();
    // Plug-ins must not be closed while processing; a host that forgot to stop is covered here.
    m_processor->StopProcessing();
    m_effect->dispatcher(m_effect, VST2::effClose, 0, 0, nullptr, 0.0f);
    // Last, because the dispatcher called above is code inside this module.
    FreePluginModule(m_module);
}

// Writes either the plug-in's chunk or one value per parameter under p0, p1 and so on, then the
// current program. Each write stands before "&& ok", so a failed one does not keep the following
// ones from being tried.
bool CVSTPluginAdapter::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("version", 2);
    ok = stream.WriteBool("bypassed", m_processor->IsBypassed()) && ok;
    ok = stream.WriteInt("uniqueID", m_effect->uniqueID) && ok;
    if ((m_effect->flags & VST2::effFlagsProgramChunks) != 0) {
        void* data = nullptr;
        // Index 0 asks for the whole bank rather than the current program. The data stays the
        // plug-in's and is only read here.
        const VST2::VstIntPtr size = m_effect->dispatcher(m_effect, VST2::effGetChunk, 0, 0, &data, 0.0f);
        // A negative size or a missing pointer is saved as an empty chunk.
        const bool valid = data != nullptr && size > 0 && size <= 0x7FFFFFFF;
        ok = stream.WriteData("chunk", valid ? data : "", valid ? static_cast<std::size_t>(size) : 0) && ok;
    } else {
        const Plugin::IAudioProcessorParams& params = *m_processor->GetParameters();
        for (int i = 0; i < params.GetCount(); ++i) {
            char key[24];
            std::snprintf(key, sizeof key, "p%d", i);
            ok = stream.WriteDouble(key, params.Get(i).GetValue()) && ok;
        }
    }
    ok = stream.WriteInt("programNumber", static_cast<std::int32_t>(m_effect->dispatcher(m_effect, VST2::effGetProgram,
                                                                                         0, 0, nullptr, 0.0f))) &&
         ok;
    char name[96] = {};
    m_effect->dispatcher(m_effect, VST2::effGetProgramName, 0, 0, name, 0.0f);
    name[sizeof name - 1] = 0;
    ok = stream.WriteString("programName", name) && ok;
    return ok;
}

// Restores in a fixed order: version, bypass, id, chunk, program, parameters. A full stream resets
// what it lacks in the version and the parameters; an incremental one leaves missing entries as
// they are.
bool CVSTPluginAdapter::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    // A full stream without a version counts as version 1. An incremental one goes on with the
    // version known from before.
    std::int32_t version = m_stateVersion;
    if (stream.ReadInt("version", &version))
        m_stateVersion = version;
    else if (!incremental)
        m_stateVersion = 1;
    bool bypassed = m_processor->IsBypassed();
    const bool bypassRead = stream.ReadBool("bypassed", &bypassed);
    if (bypassRead)
        m_processor->SetBypass(bypassed);
    std::int32_t id = 0;
    const bool idRead = stream.ReadInt("uniqueID", &id);
    // State of another plug-in is refused before a chunk, program or parameter value reaches this
    // one.
    if (idRead && id != m_effect->uniqueID)
        return false;
    const bool chunks = (m_effect->flags & VST2::effFlagsProgramChunks) != 0;
    bool chunkRead = false;
    if (chunks) {
        const auto chunk = PluginHost::ReadBlock<int>(stream, "chunk");
        chunkRead = chunk.read;
        // Version 1 chunks are set as a single program (index 1), later ones as a bank (index 0),
        // which is how Serialize asks for them. An empty chunk is not passed on but still counts
        // as read.
        if (chunkRead && chunk.data != nullptr && chunk.size > 0)
            m_effect->dispatcher(m_effect, VST2::effSetChunk, m_stateVersion <= 1 ? 1 : 0, chunk.size, chunk.data.get(),
                                 0.0f);
    }
    if (m_stateVersion > 1) {
        std::int32_t program = 0;
        // A program the plug-in does not have is not selected.
        if (stream.ReadInt("programNumber", &program) && program >= 0 && program < m_effect->numPrograms)
            m_effect->dispatcher(m_effect, VST2::effSetProgram, 0, program, nullptr, 0.0f);
        const PluginHost::CStreamText name = PluginHost::ReadText(stream, "programName");
        if (name.read && name.text != nullptr) {
            // The plug-in may copy more than the text: it gets a buffer of the size it writes names into.
            char buffer[96] = {};
            std::strncpy(buffer, name.Get(), sizeof buffer - 1);
            m_effect->dispatcher(m_effect, VST2::effSetProgramName, 0, 0, buffer, 0.0f);
        }
    }
    // Parameters come after the program, since selecting a program normally replaces the parameter
    // values.
    if (!chunks) {
        Plugin::IAudioProcessorParams& params = *m_processor->GetParameters();
        for (int i = 0; i < params.GetCount(); ++i) {
            char key[24];
            std::snprintf(key, sizeof key, "p%d", i);
            double value = 0.0;
            // SetValue skips values the plug-in already has and reports the others as changes. A
            // full stream sets a missing key to the default, 0.0.
            if (stream.ReadDouble(key, &value))
                params.Get(i).SetValue(value);
            else if (!incremental)
                params.Get(i).SetValue(params.Get(i).GetInfo().GetDefault());
        }
    }
    // Missing parameters or program entries do not fail a full stream; a missing bypass flag or id
    // does, and so does a missing chunk when the plug-in uses chunks.
    return incremental || (bypassRead && idRead && (!chunks || chunkRead));
}

// Returns an adapter the caller owns, or null. On success the module belongs to the adapter; on
// each failure after loading it is freed here.
CVSTPluginAdapter* LoadVSTPlugin(const char* path, int shellId)
{
    PluginModule module = LoadPluginModule(path);
    if (module == nullptr)
        return nullptr;
    EntryPoint entry = FindEntry(module);
    VST2::AEffect* effect = entry != nullptr ? CallEntry(entry, shellId) : nullptr;
    // An effect without a dispatcher could be neither opened nor closed, so it counts as a failed
    // load.
    if (effect == nullptr || effect->dispatcher == nullptr) {
        FreePluginModule(module);
        return nullptr;
    }
    const std::string fallback = FileStem(path);
    try {
        return new CVSTPluginAdapter(effect, module, fallback.c_str());
    } catch (const std::exception&) {
        // The adapter's own members failed (memory); what it opened is gone with it.
        FreePluginModule(module);
        return nullptr;
    }
}

bool HasVSTPluginID(const char* path, int id)
{
    // Opens the plug-in completely and closes it on return. The id is also passed as the shell id,
    // so a shell can create the plug-in in question.
    std::unique_ptr<CVSTPluginAdapter> adapter(LoadVSTPlugin(path, id));
    return adapter != nullptr && adapter->GetUniqueID() == id;
}

// Starts or restarts the walk. The module is loaded once and kept over restarts until GoToEnd; an
// id of -1 means there is no current plug-in, also when loading failed.
void CVSTPluginAdapter::CVSTShellIterator::GoToFirst()
{
    if (m_module == nullptr)
        m_module = LoadPluginModule(m_path.c_str());
    EntryPoint entry = FindEntry(m_module);
    if (entry == nullptr) {
        m_id = -1;
        return;
    }
    // A shell's own cursor moves on with every effShellGetNextPlugin and has no reset: a walk that starts again
    // starts on a fresh instance, or the plug-ins already listed would be lost.
    if (m_effect != nullptr) {
        m_effect->dispatcher(m_effect, VST2::effClose, 0, 0, nullptr, 0.0f);
        m_effect = nullptr;
    }
    {
        System::CCriticalSection& lock = GetEntryLock();
        lock.Lock();
        // Called without a shell id, so audioMasterCurrentId answers 0 and a shell returns itself
        // instead of one of its plug-ins.
        m_effect = entry(&VSTHostCallback);
        lock.Unlock();
    }
    if (m_effect == nullptr || m_effect->dispatcher == nullptr) {
        m_effect = nullptr;
        m_id = -1;
        return;
    }
    // No adapter belongs to this instance; with resvd1 at 0 the callback treats it as not ready.
    m_effect->resvd1 = 0;
    m_effect->resvd2 = 0;
    m_shell = m_effect->dispatcher(m_effect, VST2::effGetPlugCategory, 0, 0, nullptr, 0.0f) == VST2::kPlugCategShell;
    // A shell instance stays alive as the cursor of the walk, and the first plug-in comes from
    // GoToNext.
    if (m_shell) {
        GoToNext();
        return;
    }
    m_effect->dispatcher(m_effect, VST2::effOpen, 0, 0, nullptr, 0.0f);
    m_name = AskText<256>(m_effect, VST2::effGetEffectName);
    if (m_name.empty())
        m_name = FileStem(m_path.c_str());
    // An ordinary module is a list of one with id 0. Its instance is closed right after the name
    // is read, so the next GoToNext ends the walk.
    m_id = 0;
    m_effect->dispatcher(m_effect, VST2::effClose, 0, 0, nullptr, 0.0f);
    m_effect = nullptr;
}

void CVSTPluginAdapter::CVSTShellIterator::GoToNext()
{
    if (m_shell && m_effect != nullptr) {
        char buffer[128] = {};
        const VST2::VstIntPtr id = m_effect->dispatcher(m_effect, VST2::effShellGetNextPlugin, 0, 0, buffer, 0.0f);
        buffer[sizeof buffer - 1] = 0;
        // A shell answers 0 after its last plug-in.
        if (id != 0) {
            m_id = static_cast<int>(id);
            m_name = NormaliseVSTText(buffer);
            return;
        }
    }
    m_id = -1;
}

void CVSTPluginAdapter::CVSTShellIterator::GoToEnd()
{
    // The instance is closed before its module is freed, as effClose runs code in that module. A
    // later GoToFirst loads the module again.
    if (m_effect != nullptr) {
        m_effect->dispatcher(m_effect, VST2::effClose, 0, 0, nullptr, 0.0f);
        m_effect = nullptr;
    }
    if (m_module != nullptr) {
        FreePluginModule(m_module);
        m_module = nullptr;
    }
    m_id = -1;
}

// Merges a stream into the stored values without a plug-in to check them against. Entries found
// replace the stored ones; missing ones are removed by a full stream and left by an incremental
// one.
bool CVSTStateData::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    // Called for a key the stream lacks: it stays only when the stream is incremental.
    auto keep = [&](const char* key) {
        if (!incremental)
            m_data.RemoveValue(key);
    };
    // Decides below whether program entries are read: the stream's version if there is one, else
    // the stored one, else 2.
    std::int32_t version = 2;
    m_data.ReadInt("version", &version);
    std::int32_t number = 0;
    const bool versionRead = stream.ReadInt("version", &number);
    if (versionRead) {
        m_data.WriteInt("version", number);
        version = number;
    } else {
        keep("version");
    }
    bool flag = false;
    const bool bypassRead = stream.ReadBool("bypassed", &flag);
    if (bypassRead)
        m_data.WriteBool("bypassed", flag);
    else
        keep("bypassed");
    const bool idRead = stream.ReadInt("uniqueID", &number);
    if (idRead)
        m_data.WriteInt("uniqueID", number);
    else
        keep("uniqueID");
    const auto chunk = PluginHost::ReadBlock<int>(stream, "chunk");
    const bool chunkRead = chunk.read;
    if (chunkRead)
        m_data.WriteData("chunk", chunk.data != nullptr ? chunk.data.get() : "",
                         chunk.size > 0 ? static_cast<std::size_t>(chunk.size) : 0);
    else
        keep("chunk");
    // Stays true for version 1, which has no program entries, so their absence does not fail the
    // result.
    bool programRead = true;
    if (version > 1) {
        const bool numberRead = stream.ReadInt("programNumber", &number);
        if (numberRead)
            m_data.WriteInt("programNumber", number);
        else
            keep("programNumber");
        const PluginHost::CStreamText name = PluginHost::ReadText(stream, "programName");
        const bool nameRead = name.read;
        if (nameRead)
            m_data.WriteString("programName", name.Get());
        else
            keep("programName");
        programRead = numberRead && nameRead;
    }
    if (!chunkRead) {
        // The number of parameters is unknown without the plug-in. Serialize numbers them from p0
        // without a gap, so in a full stream the first missing key marks the end: with p0 and p1
        // present, p2 stops the loop.
        for (int i = 0;; ++i) {
            char key[24];
            std::snprintf(key, sizeof key, "p%d", i);
            double value = 0.0;
            if (!stream.ReadDouble(key, &value)) {
                keep(key);
                break;
            }
            m_data.WriteDouble(key, value);
        }
    }
    return incremental || (versionRead && bypassRead && idRead && programRead);
}

// Entry for calls from the plug-in, which can arrive during its entry point, during effOpen and on
// its own threads. Answers that need the processor or the editor depend on ready; the others are
// the same at all times.
VST2::VstIntPtr VSTHostCallback(VST2::AEffect* effect, VST2::VstInt32 opcode, VST2::VstInt32 index,
                                VST2::VstIntPtr value, void* ptr, float)
{
    CVSTPluginAdapter* adapter = CVSTPluginAdapter::Of(effect);
    const bool ready = adapter != nullptr && adapter->IsReady();
    // Null as well for an index the plug-in does not have, so a wrong index from the plug-in is
    // ignored.
    auto parameter = [&]() -> CVSTHostParamAdapter* {
        return ready ? adapter->GetProcessor().GetParamsAdapter().GetAdapter(index) : nullptr;
    };
    switch (opcode) {
    case VST2::audioMasterAutomate:
        // SetValue ends up here too, so changes from either side raise the same event. The value
        // passed along is not used; listeners read it from the parameter.
        if (CVSTHostParamAdapter* param = parameter())
            param->NotifyValueChanged();
        return 0;
    case VST2::audioMasterVersion:
        // VST 2.4.
        return 2400;
    case VST2::audioMasterCurrentId:
        return GetRequestedShellId();
    case VST2::audioMasterGetTime:
        return ready ? reinterpret_cast<VST2::VstIntPtr>(adapter->GetProcessor().GetTimeInfo()) : 0;
    case VST2::audioMasterProcessEvents:
        // 1 only when every MIDI event was taken.
        return ready && adapter->GetProcessor().TakeEvents(static_cast<const VST2::VstEvents*>(ptr)) ? 1 : 0;
    case VST2::audioMasterSizeWindow:
        if (ready && adapter->GetEditorAdapter() != nullptr) {
            // Width comes in index, height in value. Polling stops first, so a later Idle cannot
            // replace the announced size with the one from effEditGetRect.
            adapter->GetEditorAdapter()->StopSizePolling();
            adapter->GetEditorAdapter()->SetSizeFromPlugin(index, static_cast<int>(value));
        }
        return 1;
    case VST2::audioMasterGetSampleRate:
        // The answer is an integer, so a fractional rate loses its fraction.
        return ready ? static_cast<VST2::VstIntPtr>(static_cast<float>(adapter->GetProcessor().GetSampleRate()))
                     : 44100;
    case VST2::audioMasterGetBlockSize:
        // 512 applies before the adapter is ready; after that, a host that gave no block size
        // yields 1024.
        return ready ? adapter->GetProcessor().GetMaxBlockSize() : 512;
    case VST2::audioMasterGetCurrentProcessLevel:
        return ready ? adapter->GetProcessor().GetProcessLevel() : 0;
    case VST2::audioMasterGetVendorString:
        if (ptr != nullptr)
            CopyIdentity(ptr, "Ostrel Audio");
        return 0;
    case VST2::audioMasterGetProductString:
        if (ptr != nullptr)
            CopyIdentity(ptr, "Ostrel's VST Host");
        return 0;
    case VST2::audioMasterGetVendorVersion:
        return 1000;
    case VST2::audioMasterCanDo: {
        if (ptr == nullptr)
            return 0;
        const char* text = static_cast<const char*>(ptr);
        // The question alone ends the polling of the editor's size, even before the first
        // audioMasterSizeWindow.
        if (std::strcmp(text, "sizeWindow") == 0) {
            if (ready && adapter->GetEditorAdapter() != nullptr)
                adapter->GetEditorAdapter()->StopSizePolling();
            return 1;
        }
        // An ability not listed here is answered with 0.
        for (const char* known : {"sendVstEvents", "sendVstMidiEvent", "receiveVstMidiEvent", "receiveVstEvents",
                                  "shellCategory", "sendVstTimeInfo"})
            if (std::strcmp(text, known) == 0)
                return 1;
        return 0;
    }
    case VST2::audioMasterGetLanguage:
        return VST2::kVstLangEnglish;
    case VST2::audioMasterBeginEdit:
        if (CVSTHostParamAdapter* param = parameter())
            param->NotifyBeginCapture();
        return 0;
    case VST2::audioMasterEndEdit:
        if (CVSTHostParamAdapter* param = parameter())
            param->NotifyEndCapture();
        return 0;
    default:
        return 0;
    }
}

} // namespace Tessik::Audio::VSTHost
