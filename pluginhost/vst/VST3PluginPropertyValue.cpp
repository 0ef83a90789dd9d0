/*
 * Holds one VST 3 plug-in as a property value that can be loaded, moved, copied, compared and
 * streamed, also while its module cannot be loaded. Loading, reloading and relocating meet in
 * ReplacePlugin, which either parks a plug-in's state in m_savedState or hands a parked state to
 * the new plug-in. DeSerialize first settles path and class, searching the plug-ins folder for a
 * missing module, and loads before it reads the state, because the load decides which object
 * receives that state. The loader at the end lets one of a module's classes be chosen and builds a
 * value from it.
 */
#include "pluginhost/vst/VST3PluginPropertyValue.h"

#include "core/CStringUtils.h"
#include "core/FilePath.h"
#include "core/ObjectsFactory.h"
#include "platform/kernel/FileSystem.h"
#include "pluginhost/PluginFolders.h"
#include "pluginhost/StreamReads.h"

#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace Tessik::Audio::VST3Host {

using Steinberg::FUID;

namespace {

// The order matters: CVST3StateData::DeSerialize reads index 0 as an integer, 1 as a flag, and 2
// and 3 as data blocks.
const char* const kStateNames[] = {"version", "bypassed", "chunk", "controllerChunk"};

// An empty text means no override, so GetPluginsFolder falls back to the default folder.
std::string& PluginsFolderOverride()
{
    static std::string folder;
    return folder;
}

// One cache shared by all values, so a module found for one value is found at once for the next
// value that misses the same path.
PluginHost::CPluginRelocationCache& VST3RelocationCache()
{
    static PluginHost::CPluginRelocationCache cache;
    return cache;
}

// A ".vst3" bundle is a folder: it is one entry of the search, never searched itself. Folders reached
// again through links are skipped.
bool FindModule(const std::string& folder, const char* name, System::IFindFileCheck* check,
                std::set<Platform::FileIdentity>& seen, std::string& found)
{
    Platform::FileIdentity identity;
    // The folder is marked by identity, not by path, before its entries are read. A link leading
    // back to a parent therefore fails the insert and ends the recursion.
    if (!Platform::GetFileIdentity(folder.c_str(), identity) || !seen.insert(identity).second)
        return false;
    Platform::DirectoryReader reader;
    if (!reader.Open(folder.c_str()))
        return false;
    std::vector<std::string> folders;
    do {
        const std::string entry = reader.GetName();
        if (entry == "." || entry == ".." || entry.empty())
            continue;
        // The length test keeps an entry named just ".vst3" from counting as a bundle.
        const bool bundle = entry.size() > 5 && entry.compare(entry.size() - 5, 5, ".vst3") == 0;
        if (reader.IsDirectory() && !bundle) {
            // Subfolders wait until all entries of this folder are tested, so a match here wins
            // over one further down. A folder that is not a bundle is never a match itself.
            folders.push_back(entry);
            continue;
        }
        // With a checker the name is not compared at all; the checker alone decides.
        const bool match = check != nullptr ? check->Check(folder.c_str(), entry.c_str()) : entry == name;
        if (match) {
            found = folder + "/" + entry;
            return true;
        }
    } while (reader.Next());
    for (const std::string& sub : folders)
        if (FindModule(folder + "/" + sub, name, check, seen, found))
            return true;
    return false;
}

bool SearchFolder(const char* folder, const char* name, System::IFindFileCheck* check, Core::CCharString& found)
{
    if (Core::StrIsEmpty(folder))
        return false;
    // Each search starts with an empty set; otherwise a second pass with a checker would skip the
    // folders the first pass visited.
    std::set<Platform::FileIdentity> seen;
    std::string result;
    if (!FindModule(folder, name, check, seen, result))
        return false;
    found = result.c_str();
    return true;
}

} // namespace

Core::CCharString ClassIdToText(const FUID& id)
{
    // Room for the 32 digits and the terminating zero.
    char text[40] = {};
    id.toString(text);
    return Core::CCharString(text);
}

bool ClassIdFromText(const char* text, FUID& id)
{
    if (text == nullptr || std::strlen(text) != 32)
        return false;
    // The cast is needed because isxdigit is undefined for negative char values.
    for (const char* c = text; *c != 0; ++c)
        if (!std::isxdigit(static_cast<unsigned char>(*c)))
            return false;
    // Parsed into a local, so that id keeps its value if fromString refuses the text.
    FUID parsed;
    if (!parsed.fromString(text))
        return false;
    id = parsed;
    return true;
}

// --- state data ---

bool CVST3StateData::DeSerialize(Serialization::IReadDataStream& stream)
{
    // Values found in the stream go straight into m_data. A full stream also removes the entries
    // it lacks, while an incremental one leaves them as they were. For example, a full stream
    // without "controllerChunk" drops an older one and still succeeds, since only the first three
    // entries are required.
    const bool incremental = stream.IsIncremental();
    bool read[4] = {false, false, false, false};
    std::int32_t version = 0;
    if ((read[0] = stream.ReadInt(kStateNames[0], &version)))
        m_data.WriteInt(kStateNames[0], version);
    bool bypassed = false;
    if ((read[1] = stream.ReadBool(kStateNames[1], &bypassed)))
        m_data.WriteBool(kStateNames[1], bypassed);
    for (int n = 2; n < 4; ++n) {
        const auto block = PluginHost::ReadBlock(stream, kStateNames[n]);
        if ((read[n] = block.read))
            m_data.WriteData(kStateNames[n], block.data.get(), block.size);
    }
    if (!incremental)
        for (int n = 0; n < 4; ++n)
            if (!read[n])
                m_data.RemoveValue(kStateNames[n]);
    return (read[0] && read[1] && read[2]) || incremental;
}

bool CVST3StateData::Serialize(Serialization::IWriteDataStream& stream) const
{
    m_data.WriteValuesTo(stream);
    return true;
}

// --- the value ---

void CVST3PluginPropertyValue::SetPluginsFolderForTests(const char* folder)
{
    PluginsFolderOverride() = folder != nullptr ? folder : "";
}

const char* CVST3PluginPropertyValue::GetPluginsFolder()
{
    // The pointer to an override is valid only until the override is set again.
    return PluginsFolderOverride().empty() ? PluginHost::GetDefaultVST3PluginsFolder()
                                           : PluginsFolderOverride().c_str();
}

// The copy gets its own kept state, because ReplacePlugin in either value may change or drop the
// one it holds.
CVST3PluginPropertyValue::CVST3PluginPropertyValue(const CVST3PluginPropertyValue& other)
    : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
      Serialization::ISerializable(), Serialization::ITypeSerializable(), DataModel::Objects::IDynamicPropertyValue(),
      PluginHost::IAudioInit(), PluginHost::IPreferencesConnect(), PluginHost::IMetadataConnect(),
      PluginHost::IAudioPluginPropertyValue(), Plugin::IAudioProcessingOptions(), PluginHost::IPluginEditorScaling(),
      PluginHost::IPluginModuleValue(), CAudioPluginPropertyValue(other), m_path(other.m_path),
      m_pluginName(other.m_pluginName), m_classId(other.m_classId),
      m_savedState(other.m_savedState ? std::make_unique<CVST3StateData>(*other.m_savedState) : nullptr),
      m_autoScaleEditor(other.m_autoScaleEditor)
{
}

CVST3PluginPropertyValue::~CVST3PluginPropertyValue()
{
    m_savedState.reset();
}

void* CVST3PluginPropertyValue::GetInterface(const char* interfaceId)
{
    if (interfaceId != nullptr) {
        // The pointer leaves as void*, so the caller must cast it back to exactly the type asked
        // for. Equals relies on this when it casts the ClassId answer to this class.
        if (Core::StrEquals(interfaceId, ClassId))
            return this;
        if (Core::StrEquals(interfaceId, PluginHost::IPluginEditorScaling::InterfaceId))
            return static_cast<PluginHost::IPluginEditorScaling*>(this);
        if (Core::StrEquals(interfaceId, PluginHost::IPluginModuleValue::InterfaceId))
            return static_cast<PluginHost::IPluginModuleValue*>(this);
    }
    return CAudioPluginPropertyValue::GetInterface(interfaceId);
}

const void* CVST3PluginPropertyValue::GetInterface(const char* interfaceId) const
{
    return const_cast<CVST3PluginPropertyValue*>(this)->GetInterface(interfaceId);
}

bool CVST3PluginPropertyValue::Equals(const DataModel::Objects::IDynamicPropertyValue& other) const
{
    if (!CAudioPluginPropertyValue::Equals(other))
        return false;
    const auto* value = static_cast<const CVST3PluginPropertyValue*>(other.GetInterface(ClassId));
    // The path is compared as text, and the kept state takes no part in the comparison here.
    return value != nullptr && value->m_classId == m_classId && Core::StrEquals(value->GetPath(), GetPath()) &&
           value->m_autoScaleEditor == m_autoScaleEditor;
}

bool CVST3PluginPropertyValue::Load(const char* path, const FUID& classId)
{
    // No thread DPI context on this platform: the auto-scale flag changes nothing around the load.
    CVST3PluginAdapter* adapter = CreateVST3PluginAdapter(path, classId.toTUID());
    // A kept state belongs to the old class, so it goes once a plug-in of another class has been
    // created. This must come before ReplacePlugin, which would feed the state to the new plug-in
    // and overwrite m_classId.
    if (adapter != nullptr && classId != m_classId)
        m_savedState.reset();
    // The remembered name belongs to the old class too. If the load fails, GetPluginName then
    // falls back to the file name.
    if (classId != m_classId)
        m_pluginName = "";
    ReplacePlugin(adapter, path, classId);
    return GetPluginRef() != nullptr;
}

void CVST3PluginPropertyValue::ReplacePlugin(CVST3PluginAdapter* adapter, const char* path, const FUID& classId)
{
    // Without a new plug-in, the running one's state is saved before it is released below. The
    // class test must also come before m_classId is assigned. If no plug-in is running, a state
    // kept earlier stays as it is, so repeated failed loads do not lose it.
    if (adapter == nullptr) {
        if (!m_savedState)
            m_savedState = std::make_unique<CVST3StateData>();
        if (GetPlugin() != nullptr && classId == m_classId)
            GetPlugin()->Serialize(m_savedState->GetData());
    }
    m_path = path != nullptr ? path : "";
    m_classId = classId;
    if (GetPluginRef() != nullptr)
        ReleasePlugin();
    // The value now stands for a module that is not loaded: path, class and kept state remain, and
    // a later Load can use them.
    if (adapter == nullptr)
        return;
    m_pluginName = adapter->GetProductInfo()->GetName();
    SetPlugin(adapter);
    // A sample rate of 0 skips this step. The argument is true only when no kept state is waiting
    // to be restored below.
    if (GetHostSetup().sampleRate > 0)
        Reinitialise(!m_savedState);
    if (m_savedState) {
        if (GetPlugin() != nullptr)
            GetPlugin()->DeSerialize(m_savedState->GetData());
        // The plug-in is now the holder of the state; a copy left here would grow stale and be
        // restored over newer settings at a later load.
        m_savedState.reset();
    }
}

bool CVST3PluginPropertyValue::Reload()
{
    // Copies are needed because ReplacePlugin assigns m_path and m_classId while it still reads
    // its arguments.
    const Core::CCharString path = m_path;
    const FUID classId = m_classId;
    // The first step parks the state and releases the old plug-in before Load creates another. The
    // class is the same, so Load keeps the parked state and restores it; if the load fails, it
    // stays parked.
    ReplacePlugin(nullptr, path.GetCString(), classId);
    return Load(path.GetCString(), classId);
}

bool CVST3PluginPropertyValue::Relocate(const char* newPath)
{
    // Created before anything is changed, so a failure leaves the value as it was.
    CVST3PluginAdapter* adapter = CreateVST3PluginAdapter(newPath, m_classId.toTUID());
    if (adapter == nullptr)
        return false;
    const FUID classId = m_classId;
    ReplacePlugin(adapter, newPath, classId);
    return true;
}

void CVST3PluginPropertyValue::SetAutoScaleEditor(bool autoScale)
{
    // An equal flag must not reach Reload, which releases and recreates the plug-in.
    if (autoScale == m_autoScaleEditor)
        return;
    m_autoScaleEditor = autoScale;
    Reload();
}

// The running plug-in's name comes first, then the remembered one, then the file name without
// extension. The result is the caller's own string, so it must outlive the returned reference.
const Core::CCharString& CVST3PluginPropertyValue::GetPluginName(Core::CCharString& name) const
{
    if (Plugin::IAudioPlugin* plugin = GetPlugin())
        name = plugin->GetProductInfo()->GetName();
    else if (m_pluginName.GetCount() > 0)
        name = m_pluginName;
    else
        name = Core::AdoptText(System::CFilePath(m_path).GetFileNameWithoutExtension());
    return name;
}

bool CVST3PluginPropertyValue::Serialize(Serialization::IWriteDataStream& stream) const
{
    // The path is stored relative to the plug-ins folder and without extension, which DeSerialize
    // adds again. With the folder /P, the module /P/Acme/Synth.vst3 is stored as "Acme/Synth", and
    // /P/Synth.vst3, whose parent is empty, as "Synth".
    System::CFilePath relative(m_path);
    relative.MakeRelativeTo(GetPluginsFolder());
    Core::CCharString saved = Core::AdoptText(relative.GetParentFolder());
    const Core::CCharString stem = Core::AdoptText(relative.GetFileNameWithoutExtension());
    System::CFilePath withoutExtension(saved);
    if (saved.GetCount() > 0)
        withoutExtension.Append(stem.GetCString());
    else
        withoutExtension = System::CFilePath(stem);
    SerializeAudioSetup(stream);
    stream.WriteString("type", "vst3");
    stream.WriteString("path", withoutExtension.GetPath());
    const Core::CCharString id = ClassIdToText(m_classId);
    stream.WriteString("pluginID", id.GetCString());
    // DeSerialize looks for a state object only if this flag is true.
    stream.WriteBool("savedState", GetPlugin() != nullptr || m_savedState != nullptr);
    // The key is "plugin" followed by the 32 digits of the class. The kept state is written under
    // the same key as a running plug-in's, so saving while the module is missing does not lose it.
    Core::CCharString key("plugin");
    key.Append(id.GetCString());
    if (Plugin::IAudioPlugin* plugin = GetPlugin())
        stream.WriteObject(key.GetCString(), *plugin);
    else if (m_savedState)
        stream.WriteObject(key.GetCString(), *m_savedState);
    Core::CCharString name;
    stream.WriteString("pluginName", GetPluginName(name).GetCString());
    stream.WriteBool("autoScaleEditor", m_autoScaleEditor);
    return true;
}

void CVST3PluginPropertyValue::Relocated(Core::CCharString& target, const FUID& id) const
{
    Core::CCharString found;
    // A remembered place counts only while something still exists there; otherwise the search runs
    // again.
    if (VST3RelocationCache().Find(target, found) && Platform::PathExists(found.GetCString())) {
        target = found;
        return;
    }
    const Core::CCharString before = target;
    const Core::CCharString name = Core::AdoptText(System::CFilePath(target).GetFileName());
    // An entry with the same file name is taken first, without a look at its class. Only if there
    // is none does the checker accept similar names, and then the class must be inside.
    if (SearchFolder(GetPluginsFolder(), name.GetCString(), nullptr, found)) {
        target = found;
    } else {
        CVST3PluginFileChecker checker(target.GetCString(), id);
        if (SearchFolder(GetPluginsFolder(), name.GetCString(), &checker, found))
            target = found;
    }
    // If both searches fail, target is unchanged and nothing is remembered.
    if (!Core::StrEquals(target.GetCString(), before.GetCString()))
        VST3RelocationCache().Remember(before, target);
}

bool CVST3PluginPropertyValue::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    bool changed = DeSerializeAudioSetup(stream);
    const bool oldAutoScale = m_autoScaleEditor;
    if (!stream.ReadBool("autoScaleEditor", &m_autoScaleEditor) && !incremental)
        m_autoScaleEditor = false;
    changed = changed || oldAutoScale != m_autoScaleEditor;
    PluginHost::ReadText(stream, "type");
    // An incremental stream without an identifier keeps the present class; a full one starts from
    // the empty identifier. Text that ClassIdFromText refuses leaves this start value in place.
    FUID id = incremental ? m_classId : FUID();
    const PluginHost::CStreamText pathText = PluginHost::ReadText(stream, "path");
    const bool pathRead = pathText.read;
    const Core::CCharString readPath(pathText.Get());
    const PluginHost::CStreamText idText = PluginHost::ReadText(stream, "pluginID");
    const bool idRead = idText.read;
    if (idRead)
        ClassIdFromText(idText.text.get(), id);
    bool ok = pathRead && idRead;
    // If only the identifier is read, the present module is kept and another class is loaded from
    // it.
    Core::CCharString target = m_path;
    if (pathRead) {
        System::CFilePath path(readPath);
        path.Normalize();
        path.MakeAbsolute(GetPluginsFolder());
        target = path.GetPath();
        target.Append(".");
        target.Append(PluginHost::GetVST3PluginFileExtension());
    }
    if (pathRead || idRead) {
        // With the same path and class the running plug-in stays, and just receives the state read
        // further down.
        if (!Core::StrEquals(target.GetCString(), m_path.GetCString()) || id != m_classId) {
            if (!Platform::PathExists(target.GetCString()))
                Relocated(target, id);
            // The result is not needed: after a failure the value has still taken over the path
            // and class, and ReplacePlugin has provided a kept state to read into.
            Load(target.GetCString(), id);
            // The load already used the new settings, so the reload below would only repeat it.
            changed = false;
        }
    }
    if (GetPlugin() != nullptr && changed && GetHostSetup().sampleRate > 0)
        Reload();
    bool readState = false;
    if (!stream.ReadBool("savedState", &readState)) {
        // An incremental stream may omit the flag and still carry a state, so the read is tried.
        readState = incremental;
        ok = false;
    }
    if (readState) {
        Core::CCharString key("plugin");
        key.Append(ClassIdToText(m_classId).GetCString());
        Serialization::IDeSerialize* stateTarget = nullptr;
        if (Plugin::IAudioPlugin* plugin = GetPlugin())
            stateTarget = plugin;
        else if (m_savedState)
            stateTarget = m_savedState.get();
        // The key without an identifier is the second choice. The read stands before "&& ok" so
        // that it happens even when ok is already false.
        if (stateTarget != nullptr && !stream.ReadObject(key.GetCString(), *stateTarget))
            ok = stream.ReadObject("plugin", *stateTarget) && ok;
    }
    // Read after Load, which clears the name when the class changes. It is the name shown while
    // the module cannot be loaded.
    if (const PluginHost::CStreamText name = PluginHost::ReadText(stream, "pluginName"); name.read)
        m_pluginName = name.Get();
    else if (!incremental)
        m_pluginName = "";
    return ok || incremental;
}

// --- discovery ---

PluginHost::IAudioPluginPropertyValue* CVST3PluginPropertyValueFactory::CreateValue()
{
    auto value = std::make_unique<CVST3PluginPropertyValue>();
    if (!value->Load(m_path.GetCString(), m_classId))
        return nullptr;
    // Ownership passes to the caller; a value whose load failed is destroyed instead.
    return value.release();
}

const PluginHost::IAudioPluginPropertyValueFactory& CVST3PluginIterator::GetCurrent() const
{
    // Only name and class change from entry to entry; the factory keeps the module path given to
    // the constructor.
    m_factory.Set(m_shell.GetName().GetCString(), FUID::fromTUID(m_shell.GetClassId()));
    return m_factory;
}

DataModel::Objects::IDynamicPropertyValue* CVST3PluginPropertyLoader::Load(const char* path)
{
    CVST3PluginIterator iterator(path);
    iterator.GoToFirst();
    if (!iterator.IsEnd()) {
        std::unique_ptr<PluginHost::IAudioPluginPropertyValueFactory> entry(
            PluginHost::CAudioPluginPropertyValue::ChooseShellPlugin(nullptr, iterator, "VST3"));
        // Ending without a chosen entry reports no error, unlike a module without classes or a
        // value that cannot be created.
        if (!entry)
            return nullptr;
        if (PluginHost::IAudioPluginPropertyValue* value = entry->CreateValue())
            return value;
    }
    const Core::CCharString name = Core::AdoptText(System::CFilePath(path).GetFileNameWithoutExtension());
    PluginHost::CAudioPluginPropertyValue::ReportLoadError(nullptr, name.GetCString(), "VST3");
    return nullptr;
}

} // namespace Tessik::Audio::VST3Host

CVST3PluginFileChecker::CVST3PluginFileChecker(const char* missingPath, const Steinberg::FUID& classId)
    : m_classId(classId)
{
    Tessik::System::CFilePath path(missingPath);
    m_fileName = Tessik::Core::AdoptText(path.GetFileName());
    const int dot = Tessik::Core::StrFindLastChar(m_fileName.GetCString(), '.', m_fileName.GetCount());
    m_extension = dot >= 0 ? m_fileName.GetCString() + dot : "";
    // Half the length of the name without extension, but at least 2; Check wants a longer common
    // prefix. For "Synthesizer.vst3" this is (16 - 5) / 2 = 5, so "Synthesizer2.vst3" with 11
    // common characters passes and "Synth2.vst3" with 5 does not.
    m_threshold = std::max((m_fileName.GetCount() - m_extension.GetCount()) / 2, 2);
}

bool CVST3PluginFileChecker::Check(const char* folder, const char* entryName)
{
    if (Tessik::Core::StrCommonPrefixLength(entryName, m_fileName.GetCString()) <= m_threshold)
        return false;
    const Tessik::Core::CCharString candidate = Tessik::System::JoinPath(folder, entryName);
    // A name without a dot has the empty extension, and matches only if the missing file had none
    // either.
    const char* dot = std::strrchr(entryName, '.');
    if (!Tessik::Core::StrEquals(dot != nullptr ? dot : "", m_extension.GetCString()))
        return false;
    // The class decides last, so a neighbour with a similar name but without this class is
    // refused.
    return Tessik::Audio::VST3Host::VST3ModuleHasClass(candidate.GetCString(), m_classId.toTUID());
}

// Created by class identifier: the loader of chosen module files and the value itself, both ways.
template class Tessik::Runtime::TStaticFactory<Tessik::Audio::VST3Host::CVST3PluginPropertyLoader,
                                               Tessik::DataModel::Objects::IDynamicPropertyValueLoader>;
template class Tessik::Runtime::TStaticFactory<Tessik::Audio::VST3Host::CVST3PluginPropertyValue,
                                               Tessik::Audio::PluginHost::IAudioPluginPropertyValue>;
template class Tessik::Runtime::TStaticFactory<Tessik::Audio::VST3Host::CVST3PluginPropertyValue,
                                               Tessik::DataModel::Objects::IDynamicPropertyValue>;
