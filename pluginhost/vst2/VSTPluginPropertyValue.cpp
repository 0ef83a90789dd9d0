/*
 * Keeps a VST plug-in as a property value: module path, plug-in id, name, editor scaling flag and
 * either a live plug-in or a saved copy of its state. Load opens an adapter and passes it to
 * ReplacePlugin, which swaps it in and restores the saved copy. Serialize writes a portable path
 * with the state, and DeSerialize turns that path back into a file, searches for it when it is
 * missing, loads it and then reads the state. The loader at the end builds new values from a
 * module path, and the file checker judges candidates during the search for a missing module.
 */
#include "pluginhost/vst2/VSTPluginPropertyValue.h"

#include "core/CStringUtils.h"
#include "core/ObjectsFactory.h"
#include "datamodel/CaptureObjectIds.h"
#include "pluginhost/PluginFolders.h"
#include "pluginhost/StreamReads.h"

#include <cstdio>
#include <cstring>

namespace Tessik::Audio::VSTHost {

namespace {

std::string FileName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text from the last '.' of the file name on, "" when it has none.
std::string Extension(const std::string& path)
{
    // Searching only the file name keeps a dot in a folder from counting: "/vst.d/Synth" has no
    // extension, "/vst.d/Synth.so" has ".so".
    const std::string name = FileName(path);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string WithoutExtension(const std::string& path)
{
    return path.substr(0, path.size() - Extension(path).size());
}

} // namespace

// The saved state is copied deeply, so each value can restore or drop its own. The root folder
// list is left out because GetRootFolders rebuilds it on each call.
CVSTPluginPropertyValue::CVSTPluginPropertyValue(const CVSTPluginPropertyValue& other)
    : IDynamicObject(), IDynamicPropertyValue(), CAudioPluginPropertyValue(other), m_path(other.m_path),
      m_pluginName(other.m_pluginName), m_pluginID(other.m_pluginID), m_folderSetting(other.m_folderSetting),
      m_savedState(other.m_savedState != nullptr ? std::make_unique<CVSTStateData>(*other.m_savedState) : nullptr),
      m_autoScaleEditor(other.m_autoScaleEditor)
{
}

CVSTPluginPropertyValue::~CVSTPluginPropertyValue()
{
    m_folderSetting.reset();
    m_savedState.reset();
}

std::string CVSTPluginPropertyValue::StateKey(int id)
{
    char key[32];
    // The id is printed as unsigned, so a negative one gives a key without a sign: -1 becomes
    // "plugin4294967295", which still fits the buffer.
    std::snprintf(key, sizeof key, "plugin%u", static_cast<unsigned>(static_cast<std::uint32_t>(id)));
    return key;
}

void* CVSTPluginPropertyValue::GetInterface(const char* interfaceId)
{
    if (interfaceId != nullptr && Core::StrEquals(interfaceId, ClassId))
        return this;
    // The cast matters: the caller gets a void pointer, so it must already point at the requested
    // base part of the object. A null or unknown id falls through to the base class.
    if (interfaceId != nullptr && Core::StrEquals(interfaceId, IPluginEditorScaling::InterfaceId))
        return static_cast<IPluginEditorScaling*>(this);
    if (interfaceId != nullptr && Core::StrEquals(interfaceId, PluginHost::IPluginModuleValue::InterfaceId))
        return static_cast<PluginHost::IPluginModuleValue*>(this);
    return CAudioPluginPropertyValue::GetInterface(interfaceId);
}

const void* CVSTPluginPropertyValue::GetInterface(const char* interfaceId) const
{
    return const_cast<CVSTPluginPropertyValue*>(this)->GetInterface(interfaceId);
}

bool CVSTPluginPropertyValue::Equals(const DataModel::Objects::IDynamicPropertyValue& other) const
{
    if (!CAudioPluginPropertyValue::Equals(other))
        return false;
    // Asking for ClassId yields null for another kind of value, which makes the cast valid.
    // Plug-in name and saved state are not compared here.
    const auto* same = static_cast<const CVSTPluginPropertyValue*>(other.GetInterface(ClassId));
    return same != nullptr && std::strcmp(same->m_path.GetCString(), m_path.GetCString()) == 0 &&
           same->m_pluginID == m_pluginID && same->m_autoScaleEditor == m_autoScaleEditor;
}

// The names are tried in order and the first setting that exists is kept. Once connected, further
// calls change nothing until DisconnectPreferences is called.
void CVSTPluginPropertyValue::ConnectPreferences(const Runtime::INamedObjectsFactory& preferences)
{
    if (m_folderSetting != nullptr)
        return;
    for (const char* name :
         {"vst_plugins_paths", "vst_plugins_paths_x64", "vst_plugins_path", "vst_plugins_path_x64"}) {
        void* object = preferences.CreateObject(name, Runtime::TTypeId<CFolderSetting>::Id, 0);
        if (object != nullptr) {
            m_folderSetting.reset(static_cast<CFolderSetting*>(object));
            return;
        }
    }
}

void CVSTPluginPropertyValue::DisconnectPreferences()
{
    m_folderSetting.reset();
}

// Rebuilt on every call so that a changed setting takes effect; the returned reference is to a
// member that the next call overwrites. The default folder is used only when no setting is
// connected, not when the setting has no text.
System::CRootPaths& CVSTPluginPropertyValue::GetRootFolders()
{
    m_rootFolders = System::CRootPaths();
    if (m_folderSetting != nullptr) {
        std::lock_guard<std::mutex> guard(m_lock);
        const char* text = m_folderSetting->GetValue();
        m_rootFolders.AddPaths(text != nullptr ? text : "", ';');
    } else {
        m_rootFolders.AddPaths(PluginHost::GetDefaultVSTPluginsFolder(), ';');
    }
    return m_rootFolders;
}

bool CVSTPluginPropertyValue::Load(const char* path, int pluginID)
{
    // No thread DPI awareness context on this platform: the auto-scale flag switches nothing around the load.
    CVSTPluginAdapter* adapter = LoadVSTPlugin(path, pluginID);
    int id = pluginID;
    if (adapter != nullptr) {
        id = adapter->GetUniqueID();
        // A saved state belongs to one plug-in, so another id drops it. This must be checked
        // before ReplacePlugin, which overwrites m_pluginID and would restore the state into the
        // new plug-in.
        if (id != m_pluginID)
            m_savedState.reset();
    }
    if (id != m_pluginID)
        m_pluginName = "";
    ReplacePlugin(adapter, path, id);
    return GetPluginRef() != nullptr;
}

// A null adapter means closing the current plug-in but keeping its state; otherwise the adapter
// takes its place.
void CVSTPluginPropertyValue::ReplacePlugin(CVSTPluginAdapter* adapter, const char* path, int pluginID)
{
    if (adapter == nullptr) {
        if (m_savedState == nullptr)
            m_savedState = std::make_unique<CVSTStateData>();
        // The state must be taken before ReleasePlugin below, and only if the id stays the same.
        // An existing saved copy is kept when no plug-in is open.
        if (Plugin::IAudioPlugin* plugin = GetPlugin(); plugin != nullptr && pluginID == m_pluginID)
            plugin->Serialize(m_savedState->GetData());
    }
    m_path = path != nullptr ? path : "";
    m_pluginID = pluginID;
    if (GetPluginRef() != nullptr)
        ReleasePlugin();
    if (adapter == nullptr)
        return;
    m_pluginID = adapter->GetUniqueID();
    m_pluginName = adapter->GetProductInfo()->GetName();
    // When the plug-in is not accepted, the saved state stays for a later attempt.
    if (!SetPlugin(adapter))
        return;
    if (GetHostSetup().sampleRate > 0.0)
        Reinitialise(m_savedState == nullptr);
    // The state is restored after the initialisation above, then dropped, because from here on the
    // plug-in itself holds it.
    if (m_savedState != nullptr) {
        if (Plugin::IAudioPlugin* plugin = GetPlugin())
            plugin->DeSerialize(m_savedState->GetData());
        m_savedState.reset();
    }
}

bool CVSTPluginPropertyValue::Reload()
{
    // A copy is needed because ReplacePlugin assigns m_path while the text is still in use.
    const std::string path = m_path.GetCString();
    // This first step saves the state and closes the plug-in, so that Load can restore it into the
    // new instance. If Load fails, the state remains saved.
    ReplacePlugin(nullptr, path.c_str(), m_pluginID);
    return Load(path.c_str(), m_pluginID);
}

bool CVSTPluginPropertyValue::Relocate(const char* newPath)
{
    // The new file is opened before anything is changed. If it fails to load or answers another
    // id, the adapter is closed and the present path and plug-in stay.
    std::unique_ptr<CVSTPluginAdapter> adapter(LoadVSTPlugin(newPath, m_pluginID));
    if (adapter == nullptr || adapter->GetUniqueID() != m_pluginID)
        return false;
    ReplacePlugin(adapter.release(), newPath, m_pluginID);
    return true;
}

void CVSTPluginPropertyValue::SetAutoScaleEditor(bool autoScale)
{
    // An unchanged flag returns early, as Reload closes and reopens the plug-in.
    if (autoScale == m_autoScaleEditor)
        return;
    m_autoScaleEditor = autoScale;
    Reload();
}

// Prefers the live plug-in's name, then the remembered one, then the file name, so "/vst/Synth.so"
// gives "Synth". The result refers to the caller's own string.
const Core::CCharString& CVSTPluginPropertyValue::GetPluginName(Core::CCharString& name) const
{
    if (Plugin::IAudioPlugin* plugin = GetPlugin())
        name = plugin->GetProductInfo()->GetName();
    else if (!m_pluginName.IsEmpty())
        name = m_pluginName;
    else
        name = WithoutExtension(FileName(m_path.GetCString())).c_str();
    return name;
}

bool CVSTPluginPropertyValue::Serialize(Serialization::IWriteDataStream& stream) const
{
    auto* self = const_cast<CVSTPluginPropertyValue*>(this);
    Core::CCharString path(m_path);
    self->GetRootFolders().MakeRelative(path);
    std::string saved = path.GetCString();
    // The extension is dropped because DeSerialize appends the one in use where the data is read:
    // "Fx/Synth.so" is stored as "Fx/Synth".
    saved = saved.substr(0, saved.size() - Extension(saved).size());
    for (char& c : saved)
        if (c == '\\')
            c = '/';
    SerializeAudioSetup(stream);
    stream.WriteString("type", "vst");
    stream.WriteString("path", saved.c_str());
    stream.WriteInt("pluginID", m_pluginID);
    Plugin::IAudioPlugin* plugin = GetPlugin();
    stream.WriteBool("savedState", plugin != nullptr || m_savedState != nullptr);
    const std::string key = StateKey(m_pluginID);
    if (plugin != nullptr)
        stream.WriteObject(key.c_str(), *plugin);
    else if (m_savedState != nullptr)
        stream.WriteObject(key.c_str(), *m_savedState);
    Core::CCharString name;
    // Storing the name lets GetPluginName still show it where the plug-in cannot be loaded.
    stream.WriteString("pluginName", GetPluginName(name).GetCString());
    stream.WriteBool("autoScaleEditor", m_autoScaleEditor);
    return true;
}

void CVSTPluginPropertyValue::Relocation(Core::CCharString& target, int id)
{
    Core::CCharString found;
    // A remembered location counts only while its file still exists; otherwise the folders are
    // searched again.
    if (PluginHost::GetVSTRelocationCache().Find(target, found) && System::FileExists(found.GetCString())) {
        target = found;
        return;
    }
    const Core::CCharString before(target);
    System::CRootPaths& roots = GetRootFolders();
    // The exact name is tried first. Only if that fails does the checker accept similar names,
    // which is slower since it has to open candidate modules.
    if (roots.FindFile(target, -1, nullptr) < 0) {
        CVSTPluginFileChecker checker(target.GetCString(), id);
        roots.FindFile(target, -1, &checker);
    }
    if (std::strcmp(target.GetCString(), before.GetCString()) != 0)
        PluginHost::GetVSTRelocationCache().Remember(before, target);
}

// In an incremental read, missing values keep their present setting; in a full read, a missing
// flag, id or name goes back to false, 0 or empty.
bool CVSTPluginPropertyValue::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    bool changed = DeSerializeAudioSetup(stream);
    bool autoScale = m_autoScaleEditor;
    if (!stream.ReadBool("autoScaleEditor", &autoScale) && !incremental)
        autoScale = false;
    if (autoScale != m_autoScaleEditor) {
        m_autoScaleEditor = autoScale;
        changed = true;
    }
    PluginHost::ReadText(stream, "type");

    std::int32_t id = incremental ? m_pluginID : 0;
    const PluginHost::CStreamText path = PluginHost::ReadText(stream, "path");
    const bool pathRead = path.read;
    const std::string pathText = path.Get();
    const bool idRead = stream.ReadInt("pluginID", &id);

    // Starting from the present path lets a stream that holds only an id pick another plug-in of
    // the same module.
    Core::CCharString target(m_path);
    if (pathRead) {
        target = (pathText + "." + PluginHost::GetVSTPluginFileExtension()).c_str();
        GetRootFolders().ResolvePath(target, true, -1);
    }
    // Reading back the same path and id does not reopen the plug-in.
    if ((pathRead || idRead) && (std::strcmp(target.GetCString(), m_path.GetCString()) != 0 || id != m_pluginID)) {
        if (!System::FileExists(target.GetCString()))
            Relocation(target, id);
        Load(target.GetCString(), id);
        // Load has already opened the plug-in with the new setup and flag, so the reload below
        // would be wasted.
        changed = false;
    }
    if (GetPluginRef() != nullptr && changed && GetHostSetup().sampleRate > 0.0)
        Reload();

    bool ok = pathRead;
    bool readState = false;
    if (!stream.ReadBool("savedState", &readState)) {
        readState = incremental;
        ok = false;
    }
    if (readState) {
        // The key is built after Load, which may have replaced the id by the plug-in's own. If
        // loading failed, ReplacePlugin has left a saved state to read into, so the data is not
        // lost.
        const std::string key = StateKey(m_pluginID);
        Serialization::IDeSerialize* into = GetPlugin();
        if (into == nullptr)
            into = m_savedState.get();
        // The fallback is a key without an id. The read stands before "&& ok" so that it runs even
        // when ok is already false.
        if (into != nullptr && !stream.ReadObject(key.c_str(), *into))
            ok = stream.ReadObject("plugin", *into) && ok;
    }
    // Read after Load, which sets or clears the name itself.
    if (const PluginHost::CStreamText name = PluginHost::ReadText(stream, "pluginName"); name.read)
        m_pluginName = name.Get();
    else if (!incremental)
        m_pluginName = "";
    return ok || incremental;
}

// A value whose plug-in does not load is destroyed here; on success the caller owns it.
PluginHost::IAudioPluginPropertyValue* CVSTPluginPropertyValueFactory::CreateValue()
{
    if (m_id < 0)
        return nullptr;
    auto value = std::make_unique<CVSTPluginPropertyValue>();
    if (!value->Load(m_path.GetCString(), m_id))
        return nullptr;
    return value.release();
}

const PluginHost::IAudioPluginPropertyValueFactory& CVSTPluginIterator::GetCurrent() const
{
    // One entry is refilled on each call, so the returned reference describes a plug-in only until
    // the next call.
    m_entry.Set(m_shell.GetName(), m_shell.GetId());
    return m_entry;
}

DataModel::Objects::IDynamicPropertyValue* CVSTPluginPropertyLoader::Load(const char* path)
{
    CVSTPluginIterator iterator(path);
    iterator.GoToFirst();
    if (!iterator.IsEnd()) {
        std::unique_ptr<PluginHost::IAudioPluginPropertyValueFactory> entry(
            PluginHost::CAudioPluginPropertyValue::ChooseShellPlugin(nullptr, iterator, "VST"));
        // No entry chosen ends quietly; an error is reported only when the module lists no plug-in
        // or the chosen one does not load.
        if (entry == nullptr)
            return nullptr;
        if (PluginHost::IAudioPluginPropertyValue* value = entry->CreateValue())
            return value;
    }
    PluginHost::CAudioPluginPropertyValue::ReportLoadError(
        nullptr, WithoutExtension(FileName(path != nullptr ? path : "")).c_str(), "VST");
    return nullptr;
}

} // namespace Tessik::Audio::VSTHost

CVSTPluginFileChecker::CVSTPluginFileChecker(const char* missingPath, int id) : m_id(id)
{
    const std::string path = missingPath != nullptr ? missingPath : "";
    m_fileName = Tessik::Audio::VSTHost::FileName(path);
    m_extension = Tessik::Audio::VSTHost::Extension(path);
    // Half the name's length without extension, but at least 2: "Synthesizer.so" gives 11 / 2 = 5,
    // "Synth.so" gives 2.
    const int threshold = (static_cast<int>(m_fileName.size()) - static_cast<int>(m_extension.size())) / 2;
    m_threshold = threshold < 2 ? 2 : threshold;
}

bool CVSTPluginFileChecker::Check(const char* folder, const char* entryName)
{
    if (folder == nullptr || entryName == nullptr)
        return false;
    int common = 0;
    while (entryName[common] != 0 && common < static_cast<int>(m_fileName.size()) &&
           entryName[common] == m_fileName[static_cast<std::size_t>(common)])
        ++common;
    // The common start must be longer than the threshold. For "Synthesizer.so" with 5,
    // "Synthesizer2.so" shares 11 characters and passes, while "Synth.so" shares 5 and is
    // rejected.
    if (common <= m_threshold)
        return false;
    std::string candidate = folder;
    if (candidate.empty() || candidate.back() != '/')
        candidate += '/';
    candidate += entryName;
    if (Tessik::Audio::VSTHost::Extension(candidate) != m_extension)
        return false;
    // Comes last because it loads the module, while the name tests above are cheap.
    return Tessik::Audio::VSTHost::HasVSTPluginID(candidate.c_str(), m_id);
}

// Values and the loader are re-created by class identifier.
template class Tessik::Runtime::TStaticFactory<Tessik::Audio::VSTHost::CVSTPluginPropertyLoader,
                                               Tessik::DataModel::Objects::IDynamicPropertyValueLoader>;
// The value class is instantiated for two interfaces, here and below, so it can be created through
// either.
template class Tessik::Runtime::TStaticFactory<Tessik::Audio::VSTHost::CVSTPluginPropertyValue,
                                               Tessik::Audio::PluginHost::IAudioPluginPropertyValue>;
template class Tessik::Runtime::TStaticFactory<Tessik::Audio::VSTHost::CVSTPluginPropertyValue,
                                               Tessik::DataModel::Objects::IDynamicPropertyValue>;
