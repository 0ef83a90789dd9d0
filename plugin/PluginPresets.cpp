/*
 * Keeps the current preset's path, name and index in step with the scanned preset lists while
 * presets are loaded, saved and stepped through. A load parses the file, adopts its path, derives
 * index and name from it, and then hands the document to the plug-in state; a save writes the
 * state to a file and rescans the user folder. Indices run through the factory files first and the
 * user files after them. Lists and identity are guarded by m_lock, taken after the state lock
 * where both are needed. MIDI requests wait in the mapping until ApplyPendingPresetRequests takes
 * them, on the invoker's thread where that is required.
 */
#include "plugin/PluginPresets.h"

#include "core/CStringUtils.h"
#include "core/FilePath.h"
#include "core/FileSystem.h"
#include "core/Lock.h"
#include "core/RootPaths.h"
#include "core/ThreadInvokerWindows.h"
#include "datamodel/proxies/SharedMetadata.h"
#include "platform/kernel/FileSystem.h"
#include "serialization/NamedAttributes.h"
#include "serialization/SortedDirectoryWalker.h"
#include "serialization/XmlDataObject.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace Tessik::Audio::Plugin {

namespace {

// The state's reader and writer look up this same attribute name to tell a "Preset" or "Init"
// document from a full state, so the two spellings must stay equal.
constexpr const char* kContextAttribute = "ApplicativeContext";
constexpr const char* kDefaultPresetFile = "Default.preset";

using System::JoinPath;

// The two preset roots in their fixed order (0 factory, 1 user); none unless both are known, so that an
// index always names the same folder.
System::CRootPaths PresetRoots(const char* factory, const char* user)
{
    System::CRootPaths roots;
    if (!Core::StrIsEmpty(factory) && !Core::StrIsEmpty(user)) {
        roots.AddPaths(factory, '\n');
        roots.AddPaths(user, '\n');
    }
    return roots;
}

} // namespace

CPluginPresets::CPluginPresets(const CPluginCoreObjects& core, CPluginState& state, CEditorLink& editor,
                               CGestureRecorder& gestures, const CPluginTimerWork& timerWork)
    : m_core(core), m_state(state), m_editor(editor), m_gestures(gestures), m_timerWork(timerWork)
{
}

// Decided by whether a local copy of the path can be made relative to the folder. An empty path or
// folder counts as "not inside", so a plug-in without a user folder matches nothing there.
bool CPluginPresets::IsInFolder(const char* path, const char* folder) const
{
    System::CFilePath relative(path);
    return !Core::StrIsEmpty(folder) && !Core::StrIsEmpty(path) && relative.MakeRelativeTo(folder);
}

void CPluginPresets::Init()
{
    m_lists.ScanFactory(m_core.description.GetFactoryPresetsFolder());
    // An undecided rule is settled once, from the factory list just scanned. It becomes NoRemap
    // unless the default preset's path below the factory folder begins with "Factory": "Factory
    // Presets/x" gives Remap, "Lead/x" does not.
    if (m_core.description.GetOptions().defaultPresetRule == kDefaultPresetRuleDecide) {
        m_core.description.GetOptions().defaultPresetRule = kDefaultPresetRuleNoRemap;
        // Searched from the end and stopped at the first match, so with several presets of that
        // name the last one in the list decides.
        for (int i = m_lists.GetFactory().GetCount() - 1; i >= 0; --i) {
            const CXMLPresetFile& preset = m_lists.GetFactory().GetFile(i);
            if (std::strcmp(preset.GetName(), CPresetLists::kDefaultPresetName) != 0)
                continue;
            System::CFilePath relative(preset.GetPath());
            if (relative.MakeRelativeTo(m_core.description.GetFactoryPresetsFolder()) &&
                std::strncmp(relative.GetPath(), "Factory", 7) == 0)
                m_core.description.GetOptions().defaultPresetRule = kDefaultPresetRuleRemap;
            break;
        }
    }
    RescanUserPresets();
}

void CPluginPresets::RescanUserPresets()
{
    {
        Core::CLockGuard lock(m_lock);
        m_lists.RescanUser(m_core.description.GetUserPresetsFolder());
    }
    // A rescan can shift the user entries: a new file sorted in front moves the current preset
    // from, say, 12 to 13. The index is therefore looked up again from the path, which did not
    // change.
    UpdateCurrentPresetIndexFromPath();
}

void CPluginPresets::UpdateCurrentPresetIndexFromPath()
{
    // Stays -1 for a path outside both folders, or for one inside them that the lists do not hold.
    int index = -1;
    {
        Core::CLockGuard lock(m_lock);
        const char* path = m_currentPath.GetCString();
        const CXMLPresetFiles* list = nullptr;
        int offset = 0;
        if (IsInFolder(path, m_core.description.GetFactoryPresetsFolder())) {
            list = &m_lists.GetFactory();
        } else if (IsInFolder(path, m_core.description.GetUserPresetsFolder())) {
            list = &m_lists.GetUser();
            // User entries continue the factory numbering: with 10 factory files the third user
            // file (i = 2) has index 12.
            offset = m_lists.GetFactory().GetCount();
        }
        // The comparison is byte for byte, so a path spelled differently from the scanned one, for
        // example in letter case, finds no index.
        for (int i = 0; list != nullptr && i < list->GetCount(); ++i)
            if (std::strcmp(list->GetFile(i).GetPath(), path) == 0) {
                index = offset + i;
                break;
            }
    }
    SetCurrentPresetIndex(index);
}

void CPluginPresets::SetCurrentPresetIndex(int index)
{
    {
        Core::CLockGuard lock(m_lock);
        m_currentIndex = index;
        const int factory = m_lists.GetFactory().GetCount();
        const int user = m_lists.GetUser().GetCount();
        int bank = 0;
        // A file outside the lists is named after its file name. With no path either, the name
        // stays as it was, at the start "Default Settings".
        if (index < 0) {
            if (!m_currentPath.IsEmpty())
                m_currentName.Adopt(System::CFilePath(m_currentPath).GetFileNameWithoutExtension());
        } else if (index < factory) {
            m_currentName.Assign(m_lists.GetFactory().GetFile(index).GetName());
        } else if (index < factory + user) {
            m_currentName.Assign(m_lists.GetUser().GetFile(index - factory).GetName());
            // Counts the sections that begin at or before the index. With 10 factory files and
            // sections starting at 10 and 14, index 12 gives bank 1 and index 15 gives bank 2;
            // factory presets stay in bank 0.
            for (int start : m_lists.GetUserSectionStarts())
                if (start <= index)
                    ++bank;
        }
        // A later program change is looked up in this bank, so it has to follow the current
        // preset.
        m_core.midiMapping.SetCurrentBank(bank);
    }
    // Raised after this method's own lock scope. A caller may still hold m_lock, as
    // SelectPresetByBankAndProgram does during its rescan, so a listener must not wait for a
    // thread that needs it.
    m_changedEvent.Notify();
}

char* CPluginPresets::GetCurrentPresetName() const
{
    Core::CLockGuard lock(m_lock);
    // A duplicate rather than a pointer into m_currentName, which another thread may reassign as
    // soon as the lock is released.
    return m_currentName.Duplicate();
}

char* CPluginPresets::GetCurrentPresetFilePath() const
{
    Core::CLockGuard lock(m_lock);
    return m_currentPath.Duplicate();
}

int CPluginPresets::GetCurrentPresetIndex() const
{
    Core::CLockGuard lock(m_lock);
    return m_currentIndex;
}

void CPluginPresets::PreviousPreset()
{
    StepPreset(-1);
}

void CPluginPresets::NextPreset()
{
    StepPreset(1);
}

void CPluginPresets::StepPreset(int step)
{
    // From the preset current once the load before has ended.
    const std::lock_guard<std::recursive_mutex> load(m_state.GetLock());
    // Without a current preset the index is -1: a step of 1 gives 0, the first preset, and a step
    // of -1 gives -2, which wraps to the last.
    LoadPresetAtIndex(GetCurrentPresetIndex() + step);
}

// Changes the identity only; no file is read and no input value changes. Null stands for no path.
void CPluginPresets::SetCurrentPresetFilePath(const char* path)
{
    {
        Core::CLockGuard lock(m_lock);
        m_currentPath.Assign(path != nullptr ? path : "");
        m_pathChosen = true;
    }
    UpdateCurrentPresetIndexFromPath();
}

bool CPluginPresets::IsCurrentPresetFileSavable() const
{
    Core::CLockGuard lock(m_lock);
    const char* path = m_currentPath.GetCString();
    // Tested before m_pathChosen, because loading a factory preset sets that flag as well.
    if (Core::StrIsEmpty(path) || IsInFolder(path, m_core.description.GetFactoryPresetsFolder()))
        return false;
    return m_pathChosen || IsInFolder(path, m_core.description.GetUserPresetsFolder());
}

void CPluginPresets::LoadPresetAtIndex(int index)
{
    // The state lock before the presets' own.
    const std::lock_guard<std::recursive_mutex> load(m_state.GetLock());
    // Held through the restore (the lock is recursive), so the preset object outlives its load.
    m_lock.Lock();
    const int factory = m_lists.GetFactory().GetCount();
    const int total = factory + m_lists.GetUser().GetCount();
    // This wraps to an end, not modulo the count: with 12 presets 14 becomes 0, not 2, and -3
    // becomes 11.
    if (index >= total)
        index = 0;
    else if (index < 0)
        index = total > 0 ? total - 1 : 0;
    if (index < total) {
        CXMLPresetFile& preset =
            index < factory ? m_lists.GetFactory().GetFile(index) : m_lists.GetUser().GetFile(index - factory);
        preset.Load();
        m_lock.Unlock();
        return;
    }
    m_lock.Unlock();
    // Reached only when both lists are empty. The name stays, the index becomes 0 and listeners
    // are told, here without m_lock held by this method.
    SetCurrentPresetIndex(index);
}

bool CPluginPresets::LoadPresetFile(const char* path, const char* context)
{
    // The -1 asks for the index to be looked up from the path.
    return LoadPresetFile(path, context, -1);
}

void CPluginPresets::Refuse(const char* path, const char* reason) const
{
    // Read once into a local, since SetMessageLog may exchange the pointer between the test and
    // the call.
    if (Core::IMessageLog* log = m_log.load()) {
        const std::string text =
            std::string("The preset '") + path + "' was not loaded: " + (reason != nullptr ? reason : "");
        log->LogMessage(Core::IMessageLog::Error, text.c_str(), 0);
    }
}

// An index of 0 or more is taken as the preset's place in the lists, while a negative one is
// derived from the path. The result is false when nothing was restored; a refused file is also
// reported to the log.
bool CPluginPresets::LoadPresetFile(const char* path, const char* context, int index)
{
    if (path == nullptr)
        return false;
    // The path, the restore and its undo step are one load: another load waits until all are done.
    const std::lock_guard<std::recursive_mutex> load(m_state.GetLock());
    // Declared before the document, which is given its address and is destroyed first.
    Containers::CNamedAttributes attributes;
    // Under "Preset" the restore leaves the I/O configuration, the preset identity and the
    // program-change settings as they are.
    attributes.SetValue(kContextAttribute, context != nullptr ? context : "Preset");
    Serialization::CXmlDataObject document("Preset", 0);
    document.SetAttributes(&attributes);
    // A file that is no state document changes nothing, not even the current path.
    if (!document.LoadFile(path)) {
        Refuse(path, document.GetErrorText());
        return false;
    }
    // DeSerialize makes the same test, but only after the path below would already have changed.
    if (!CPluginState::IsStateDocument(document)) {
        Refuse(path, "its root element is not \"Preset\"");
        return false;
    }
    {
        Core::CLockGuard lock(m_lock);
        m_currentPath.Assign(path);
        m_pathChosen = true;
    }
    if (index < 0)
        UpdateCurrentPresetIndexFromPath();
    else
        SetCurrentPresetIndex(index);
    const bool restored = m_state.DeSerialize(document);
    // The index update above notified before the restore; this second event lets listeners see the
    // restored values.
    m_changedEvent.Notify();
    // A preset chosen in the editor is one undo step.
    m_gestures.Record();
    return restored;
}

bool CPluginPresets::SavePreset(const char* path, const char* context)
{
    if (path == nullptr)
        return false;
    // The normalised form serves the comparison and the name. The file is written, and the path
    // kept, exactly as the caller gave it.
    System::CFilePath normalised(path);
    normalised.Normalize();
    // A plain save onto the user folder's default preset gets the same "Init" context as
    // SaveDefaultPreset gives it.
    if (context == nullptr &&
        JoinPath(m_core.description.GetUserPresetsFolder(), kDefaultPresetFile) == normalised.GetPath())
        context = "Init";
    {
        Core::CLockGuard lock(m_lock);
        m_currentName.Adopt(normalised.GetFileNameWithoutExtension());
        m_currentPath.Assign(path);
        m_pathChosen = true;
    }
    Containers::CNamedAttributes attributes;
    attributes.SetValue(kContextAttribute, context != nullptr ? context : "Preset");
    Serialization::CXmlDataObject document("Preset", 0);
    document.SetAttributes(&attributes);
    // When serializing fails, SaveFile is not reached and a file already at that path stays as it
    // was.
    const bool saved = m_state.SerializeIfEnabled(document) && document.SaveFile(path);
    // Brings a new file into the user list and turns the path set above into its index.
    RescanUserPresets();
    m_changedEvent.Notify();
    return saved;
}

bool CPluginPresets::SaveDefaultPreset()
{
    return SavePreset(JoinPath(m_core.description.GetUserPresetsFolder(), kDefaultPresetFile).GetCString(), "Init");
}

void CPluginPresets::RemoveDefaultPreset()
{
    // Without a user folder no path is built, so no file of that name elsewhere is removed. A file
    // that does not exist is no error.
    if (!Core::StrIsEmpty(m_core.description.GetUserPresetsFolder()))
        std::remove(JoinPath(m_core.description.GetUserPresetsFolder(), kDefaultPresetFile).GetCString());
    RescanUserPresets();
}

bool CPluginPresets::LoadDefaultPreset()
{
    // Taken before m_lock although only the fallback below seems to need it: loading the default
    // preset takes the state lock too, and the order must hold.
    const std::lock_guard<std::recursive_mutex> load(m_state.GetLock());
    {
        // A default preset that cannot be read leaves the default values, never what a new instance held
        // before any value was set.
        Core::CLockGuard lock(m_lock);
        if (m_lists.GetDefault() != nullptr && m_lists.GetDefault()->Load("Init"))
            return true;
    }
    // The model's own change handling stays off while every input returns to its default.
    const bool enabled = m_editor.GetModel().IsEnabled();
    // Switched back on only if it was on before, so a model that was already disabled stays so.
    if (enabled)
        m_editor.GetModel().Enable(false);
    m_state.ResetInputsToDefaults();
    if (enabled)
        m_editor.GetModel().Enable(true);
    return true;
}

void CPluginPresets::SelectPresetByBankAndProgram(int bank, int program)
{
    if (bank < 0 || program < 0)
        return;
    // Both stay 0 for a bank that does not exist; the range is then empty and no program is
    // loaded.
    int start = 0;
    int end = 0;
    {
        Core::CLockGuard lock(m_lock);
        if (bank != 0) {
            // Rescanned before the sections are read, because a rescan renumbers them and a
            // reference taken earlier could be stale.
            RescanUserPresets();
            const std::vector<int>& sections = m_lists.GetUserSectionStarts();
            const std::size_t k = static_cast<std::size_t>(bank);
            // Bank k is the k-th user section, ending where the next begins or at the end of the
            // list. With 10 factory files, 9 user files and sections at 10 and 14, bank 1 covers
            // 10 to 13 and bank 2 covers 14 to 18.
            if (k <= sections.size()) {
                start = sections[k - 1];
                end =
                    k < sections.size() ? sections[k] : m_lists.GetFactory().GetCount() + m_lists.GetUser().GetCount();
            }
        } else {
            end = m_lists.GetFactory().GetCount();
        }
    }
    // A program past the end of its bank is ignored; LoadPresetAtIndex would otherwise run on into
    // the next section or wrap around. It is called without m_lock, since it takes the state lock
    // first.
    if (program < end - start)
        LoadPresetAtIndex(start + program);
}

void CPluginPresets::ApplyPendingPresetRequests()
{
    GUI::CMainThreadInvoker* invoker = m_timerWork.GetMainThreadInvokerObject();
    // The invoker's thread is asked only when a post may be needed: on a timer tick without requests the
    // question costs more than the rest of the tick.
    const bool rescans = m_core.midiMapping.IsProgramChangeRequested() && m_core.midiMapping.GetCurrentBank() != 0;
    // Nothing has been taken from the mapping yet, so after a post the request is still there for
    // OnPostedRequests.
    if (invoker != nullptr && (rescans || m_core.description.GetOptions().applyPresetRequestsThroughMainThread) &&
        !invoker->IsInvokerThread()) {
        // One post at a time: the invoker's thread may not pump for a while.
        if (m_requestsPosted.exchange(true) || invoker->InvokeAsync(&m_requestsCommand, false))
            return;
        // The post failed, so the flag is cleared for the next attempt and the requests are
        // carried out on this thread.
        m_requestsPosted.store(false);
    }
    if (m_core.midiMapping.TakeProgramChangeRequest())
        SelectPresetByBankAndProgram(m_core.midiMapping.GetCurrentBank(), m_core.midiMapping.GetRequestedProgram());
    // After the program change, so a step that arrived with it counts from the preset it selected.
    const int step = m_core.midiMapping.TakeRelativeStep();
    if (step != 0)
        StepPreset(step);
}

void CPluginPresets::OnPostedRequests()
{
    // Cleared before the requests are applied, so one that arrives meanwhile can be posted again.
    m_requestsPosted.store(false);
    ApplyPendingPresetRequests();
}

bool CPluginPresets::WriteIdentity(Serialization::IWriteDataStream& stream) const
{
    Core::CLockGuard lock(m_lock);
    const bool ok = stream.WriteString("progName", m_currentName.GetCString());
    // A copy, because MakeRelative rewrites it. A user preset "Bass/Sub.preset" is stored by that
    // relative path with root 1, and so is found again where the user folder lies elsewhere.
    Core::CCharString path(m_currentPath);
    const int root =
        PresetRoots(m_core.description.GetFactoryPresetsFolder(), m_core.description.GetUserPresetsFolder())
            .MakeRelative(path);
    stream.WriteString("currentPresetFilePath", path.GetCString());
    stream.WriteInt("currentPresetFileRoot", root);
    return ok;
}

void CPluginPresets::RestoreIdentity(Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    bool nameChanged = false;
    bool pathChanged = false;
    {
        Core::CLockGuard lock(m_lock);
        char* name = nullptr;
        // A state without a name leaves the current one.
        if (stream.ReadString("progName", name)) {
            const std::unique_ptr<char[]> owned(name);
            const char* text = name != nullptr ? name : "";
            nameChanged = m_currentName != text;
            m_currentName.Assign(text);
        }
        char* stored = nullptr;
        const bool hasPath = stream.ReadString("currentPresetFilePath", stored);
        const std::unique_ptr<char[]> storedPath(stored);
        if (incremental || (hasPath && stored != nullptr)) {
            System::CRootPaths roots =
                PresetRoots(m_core.description.GetFactoryPresetsFolder(), m_core.description.GetUserPresetsFolder());
            Core::CCharString path(m_currentPath);
            // The root of the current path serves when the state stores no root number.
            int root = roots.MakeRelative(path);
            std::int32_t storedRoot = -1;
            // Only the two known roots: any other number would pick no folder of ours.
            if (stream.ReadInt("currentPresetFileRoot", &storedRoot))
                root = storedRoot >= -1 && storedRoot <= 1 ? storedRoot : -1;
            if (hasPath && stored != nullptr)
                path.Assign(stored);
            else
                path.Assign(m_currentPath);
            System::CFilePath normalised(path);
            normalised.Normalize();
            path.Assign(normalised.GetPath());
            if (!path.IsEmpty()) {
                Core::CCharString resolved(path);
                if (roots.ResolvePath(resolved, true, root) < 0) {
                    // Starts again from the stored path, since the failed attempt may have altered
                    // the copy.
                    resolved.Assign(path);
                    roots.ResolvePath(resolved, false, root);
                }
                if (m_core.description.GetOptions().defaultPresetRule == kDefaultPresetRuleRemap &&
                    !System::FileExists(resolved.GetCString())) {
                    // A stored "Lead/Soft.preset" that does not exist is tried once more as
                    // "Factory Presets/Lead/Soft.preset" below the factory folder, and replaced
                    // only if that resolves.
                    System::CFilePath remapRoot(m_core.description.GetFactoryPresetsFolder());
                    remapRoot.Append("Factory Presets");
                    System::CRootPaths remap;
                    remap.AddPaths(remapRoot.GetPath(), '\n');
                    Core::CCharString remapped(path);
                    if (remap.ResolvePath(remapped, true, -1) >= 0)
                        resolved.Assign(remapped);
                }
                path.Assign(resolved);
            }
            pathChanged = path != m_currentPath;
            m_currentPath.Assign(path);
        } else {
            // A full state without a path clears the current one; an incremental state never comes
            // here.
            pathChanged = !m_currentPath.IsEmpty();
            m_currentPath.Assign("");
        }
        // A path from a state is shown, not saved to without asking.
        if (pathChanged)
            m_pathChosen = false;
    }
    // After a path change the name comes from the list or the file name, so the stored name lasts
    // only if the path is unchanged or empty. The index update notifies by itself.
    if (pathChanged)
        UpdateCurrentPresetIndexFromPath();
    else if (nameChanged)
        m_changedEvent.Notify();
}

} // namespace Tessik::Audio::Plugin
