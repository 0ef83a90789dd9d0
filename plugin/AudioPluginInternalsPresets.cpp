// The presets manager of the plug-in internals: the factory and user preset lists with their folder trees,
// the identity of the current preset, loading and saving preset files, stepping and MIDI program changes.
#include "plugin/AudioPluginInternals.h"

#include "core/CStringUtils.h"
#include "core/FilePath.h"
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

constexpr const char* kContextAttribute = "ApplicativeContext";
constexpr const char* kDefaultPresetFile = "Default.preset";

using System::JoinPath;

} // namespace

// Without static settings the folder is the empty string, which IsInFolder answers with false, so
// no path then counts as a factory preset.
const char* CAudioPluginInternalsBase::FactoryPresetsFolder() const
{
    return m_staticSettings != nullptr ? m_staticSettings->GetDataPaths().GetFactoryPresetsFolder() : "";
}

const char* CAudioPluginInternalsBase::UserPresetsFolder() const
{
    return m_staticSettings != nullptr ? m_staticSettings->GetDataPaths().GetUserPresetsFolder() : "";
}

// MakeRelativeTo works on a local copy, so the caller's path stays as it is. An empty path or
// folder belongs nowhere.
bool CAudioPluginInternalsBase::IsInFolder(const char* path, const char* folder) const
{
    System::CFilePath relative(path);
    return !Core::StrIsEmpty(folder) && !Core::StrIsEmpty(path) && relative.MakeRelativeTo(folder);
}

// The factory list is scanned before the user list because user presets are numbered after the
// factory ones. The user scan comes last and also looks up the current preset again.
void CAudioPluginInternalsBase::InitPresets()
{
    DataModel::Objects::CMTSharedMetadata metadata;
    const DataModel::Objects::CParamInfo locked(0, 0.0, 1.0, 0.0, "locked");
    metadata.AddParam("locked", locked);
    m_midiControllerInfo.SetMetadata(&metadata);
    m_midiControllerInfo.SetName("MIDIController");

    m_presets.ScanFactory(FactoryPresetsFolder());
    // An undecided rule is settled once here: no remapping, unless the default preset found below
    // lies under a factory path that begins with "Factory".
    if (m_options.defaultPresetRule == kDefaultPresetRuleDecide) {
        m_options.defaultPresetRule = kDefaultPresetRuleNoRemap;
        // Walks from the end and stops at the first name that matches, so of several presets with
        // the default name only the last in the list decides.
        for (int i = m_presets.GetFactory().GetCount() - 1; i >= 0; --i) {
            const CXMLPresetFile& preset = m_presets.GetFactory().GetFile(i);
            if (std::strcmp(preset.GetName(), CPresetLists::kDefaultPresetName) != 0)
                continue;
            // The test is a plain prefix of seven characters on the path below the factory folder:
            // "Factory/A.preset" passes, "Bass/A.preset" does not.
            System::CFilePath relative(preset.GetPath());
            if (relative.MakeRelativeTo(FactoryPresetsFolder()) && std::strncmp(relative.GetPath(), "Factory", 7) == 0)
                m_options.defaultPresetRule = kDefaultPresetRuleRemap;
            break;
        }
    }
    RescanUserPresets();
}

// A rescan can move presets to other positions, so the current index is looked up again from the
// path, which does not depend on the order of the list.
void CAudioPluginInternalsBase::RescanUserPresets()
{
    {
        Core::CLockGuard lock(m_presetsLock);
        m_presets.RescanUser(UserPresetsFolder());
    }
    UpdateCurrentPresetIndexFromPath();
}

// The path identifies the current preset and the index is derived from it. A path outside both
// folders, or one that equals no listed path character for character, gives -1.
void CAudioPluginInternalsBase::UpdateCurrentPresetIndexFromPath()
{
    int index = -1;
    {
        Core::CLockGuard lock(m_presetsLock);
        const char* path = m_currentPresetFilePath.GetCString();
        const CXMLPresetFiles* list = nullptr;
        int offset = 0;
        if (IsInFolder(path, FactoryPresetsFolder())) {
            list = &m_presets.GetFactory();
        } else if (IsInFolder(path, UserPresetsFolder())) {
            list = &m_presets.GetUser();
            // Both lists share one numbering, factory first: with 10 factory presets the third
            // user preset (i = 2) has index 12.
            offset = m_presets.GetFactory().GetCount();
        }
        for (int i = 0; list != nullptr && i < list->GetCount(); ++i)
            if (std::strcmp(list->GetFile(i).GetPath(), path) == 0) {
                index = offset + i;
                break;
            }
    }
    SetCurrentPresetIndex(index);
}

// Brings index, name and MIDI bank into line and tells the listeners; it loads no preset. An index
// past both lists is stored but leaves the name alone.
void CAudioPluginInternalsBase::SetCurrentPresetIndex(int index)
{
    {
        Core::CLockGuard lock(m_presetsLock);
        m_currentPresetIndex = index;
        const int factory = m_presets.GetFactory().GetCount();
        const int user = m_presets.GetUser().GetCount();
        int bank = 0;
        // A preset that is in no list is named after its file. With no path either, the previous
        // name stays.
        if (index < 0) {
            if (!m_currentPresetFilePath.IsEmpty())
                m_currentPresetName.Adopt(System::CFilePath(m_currentPresetFilePath).GetFileNameWithoutExtension());
        } else if (index < factory) {
            m_currentPresetName.Assign(m_presets.GetFactory().GetFile(index).GetName());
        } else if (index < factory + user) {
            m_currentPresetName.Assign(m_presets.GetUser().GetFile(index - factory).GetName());
            // Section starts use the shared numbering. With 10 factory presets and sections
            // starting at 10 and 14, index 12 gives bank 1 and index 15 gives bank 2; factory
            // presets stay in bank 0.
            for (int start : m_presets.GetUserSectionStarts())
                if (start <= index)
                    ++bank;
        }
        m_midiMapping.SetCurrentBank(bank);
    }
    // Raised after this method's own lock scope has ended, with index, name and bank already
    // consistent for listeners that ask for them.
    m_presetChangedEvent.Notify();
}

// The text is duplicated under the lock, so a preset change on another thread cannot alter it
// while it is copied.
char* CAudioPluginInternalsBase::GetCurrentPresetName() const
{
    Core::CLockGuard lock(m_presetsLock);
    return m_currentPresetName.Duplicate();
}

char* CAudioPluginInternalsBase::GetCurrentPresetFilePath() const
{
    Core::CLockGuard lock(m_presetsLock);
    return m_currentPresetFilePath.Duplicate();
}

int CAudioPluginInternalsBase::GetCurrentPresetIndex() const
{
    Core::CLockGuard lock(m_presetsLock);
    return m_currentPresetIndex;
}

// No range check is needed because LoadPresetAtIndex wraps. With no listed preset (-1), this asks
// for -2 and gets the last one, while NextPreset asks for 0 and gets the first.
void CAudioPluginInternalsBase::PreviousPreset()
{
    LoadPresetAtIndex(GetCurrentPresetIndex() - 1);
}

void CAudioPluginInternalsBase::NextPreset()
{
    LoadPresetAtIndex(GetCurrentPresetIndex() + 1);
}

// Only changes which file counts as current, without reading it. Null clears the path.
void CAudioPluginInternalsBase::SetCurrentPresetFilePath(const char* path)
{
    {
        Core::CLockGuard lock(m_presetsLock);
        m_currentPresetFilePath.Assign(path != nullptr ? path : "");
        m_presetPathChosen = true;
    }
    UpdateCurrentPresetIndexFromPath();
}

bool CAudioPluginInternalsBase::IsCurrentPresetFileSavable() const
{
    Core::CLockGuard lock(m_presetsLock);
    const char* path = m_currentPresetFilePath.GetCString();
    if (Core::StrIsEmpty(path) || IsInFolder(path, FactoryPresetsFolder()))
        return false;
    // A path set through this class may be saved wherever it lies, except in the factory folder,
    // which was refused above. Any other path must lie in the user folder.
    return m_presetPathChosen || IsInFolder(path, UserPresetsFolder());
}

void CAudioPluginInternalsBase::LoadPresetAtIndex(int index)
{
    // Held through the restore (the lock is recursive), so the preset object outlives its load.
    m_presetsLock.Lock();
    const int factory = m_presets.GetFactory().GetCount();
    const int total = factory + m_presets.GetUser().GetCount();
    // Wraps to the ends, not by remainder: with 12 presets, 12 and 15 both become 0, and -1 and -5
    // both become 11. Empty lists give 0.
    if (index >= total)
        index = 0;
    else if (index < 0)
        index = total > 0 ? total - 1 : 0;
    if (index < total) {
        CXMLPresetFile& preset =
            index < factory ? m_presets.GetFactory().GetFile(index) : m_presets.GetUser().GetFile(index - factory);
        preset.Load();
        m_presetsLock.Unlock();
        return;
    }
    // Reached only when both lists are empty. The lock is released first, so this method does not
    // hold it while SetCurrentPresetIndex notifies.
    m_presetsLock.Unlock();
    SetCurrentPresetIndex(index);
}

bool CAudioPluginInternalsBase::LoadPresetFile(const char* path, const char* context)
{
    return LoadPresetFile(path, context, -1);
}

// A negative index means that the position is looked up from the path; any other is taken as
// given. The document is read and checked before the current preset changes.
bool CAudioPluginInternalsBase::LoadPresetFile(const char* path, const char* context, int index)
{
    if (path == nullptr)
        return false;
    // Declared before the document, which receives its address, so it is destroyed after it.
    Containers::CNamedAttributes attributes;
    attributes.SetValue(kContextAttribute, context != nullptr ? context : "Preset");
    Serialization::CXmlDataObject document("Preset", 0);
    document.SetAttributes(&attributes);
    // A file that is no state document changes nothing, not even the current path.
    if (!document.LoadFile(path)) {
        std::fprintf(stderr, "The preset '%s' was not loaded: %s\n", path, document.GetErrorText());
        return false;
    }
    if (!IsStateDocument(document)) {
        std::fprintf(stderr, "The preset '%s' was not loaded: its root element is not \"Preset\"\n", path);
        return false;
    }
    {
        Core::CLockGuard lock(m_presetsLock);
        m_currentPresetFilePath.Assign(path);
        m_presetPathChosen = true;
    }
    if (index < 0)
        UpdateCurrentPresetIndexFromPath();
    else
        SetCurrentPresetIndex(index);
    // The path and index are set before the values are restored. The second notification therefore
    // reaches listeners once the restore has ended, whether or not it succeeded.
    const bool restored = DeSerialize(document);
    m_presetChangedEvent.Notify();
    // A preset chosen in the editor is one undo step.
    m_gestures.Record();
    return restored;
}

bool CAudioPluginInternalsBase::SavePreset(const char* path, const char* context)
{
    if (path == nullptr)
        return false;
    // The normalised copy serves the comparison and the name; the file is written to, and
    // remembered under, the path as given.
    System::CFilePath normalised(path);
    normalised.Normalize();
    // Saving over the user's default preset without a context gets the same "Init" that
    // SaveDefaultPreset passes. A context given by the caller is kept.
    if (context == nullptr && JoinPath(UserPresetsFolder(), kDefaultPresetFile) == normalised.GetPath())
        context = "Init";
    {
        Core::CLockGuard lock(m_presetsLock);
        m_currentPresetName.Adopt(normalised.GetFileNameWithoutExtension());
        m_currentPresetFilePath.Assign(path);
        m_presetPathChosen = true;
    }
    Containers::CNamedAttributes attributes;
    attributes.SetValue(kContextAttribute, context != nullptr ? context : "Preset");
    Serialization::CXmlDataObject document("Preset", 0);
    document.SetAttributes(&attributes);
    // When Serialize fails, SaveFile is not called. With state serialisation switched off, the
    // document is saved with its attributes but without the state.
    const bool saved = (!m_options.stateSerialization || Serialize(document)) && document.SaveFile(path);
    // Brings a newly written file into the user list and finds its index from the path set above.
    RescanUserPresets();
    m_presetChangedEvent.Notify();
    return saved;
}

bool CAudioPluginInternalsBase::SaveDefaultPreset()
{
    return SavePreset(JoinPath(UserPresetsFolder(), kDefaultPresetFile).GetCString(), "Init");
}

void CAudioPluginInternalsBase::RemoveDefaultPreset()
{
    // Without a user folder there is no file of ours to delete. The rescan below runs either way
    // and brings the list up to date.
    if (!Core::StrIsEmpty(UserPresetsFolder()))
        std::remove(JoinPath(UserPresetsFolder(), kDefaultPresetFile).GetCString());
    RescanUserPresets();
}

// Answers true on both ways out: the default preset was loaded, or the inputs were reset.
bool CAudioPluginInternalsBase::LoadDefaultPreset()
{
    {
        // A default preset that cannot be read leaves the default values, never what a new instance held
        // before any value was set.
        Core::CLockGuard lock(m_presetsLock);
        if (m_presets.GetDefault() != nullptr && m_presets.GetDefault()->Load("Init"))
            return true;
    }
    // The model's own change handling stays off while every input returns to its default.
    const bool enabled = m_model->IsEnabled();
    // Only a model found enabled is switched back on, so one that was already off stays off.
    if (enabled)
        m_model->Enable(false);
    ResetInputsToDefaults();
    if (enabled)
        m_model->Enable(true);
    return true;
}

// Bank 0 is the factory list and bank k the k-th user section. With 10 factory presets, sections
// at 10 and 14 and 20 presets in all, bank 1 covers 10 to 13 and bank 2 covers 14 to 19.
void CAudioPluginInternalsBase::SelectPresetByBankAndProgram(int bank, int program)
{
    if (bank < 0 || program < 0)
        return;
    int start = 0;
    int end = 0;
    {
        Core::CLockGuard lock(m_presetsLock);
        if (bank != 0) {
            // Rescanned before the section starts are read, so the bank is resolved against the
            // files as they are now. The lock is recursive, so the rescan may take it again.
            RescanUserPresets();
            const std::vector<int>& sections = m_presets.GetUserSectionStarts();
            const std::size_t k = static_cast<std::size_t>(bank);
            if (k <= sections.size()) {
                start = sections[k - 1];
                end = k < sections.size() ? sections[k]
                                          : m_presets.GetFactory().GetCount() + m_presets.GetUser().GetCount();
            }
        } else {
            end = m_presets.GetFactory().GetCount();
        }
    }
    // A program past the end of its bank is ignored rather than wrapped. An unknown bank leaves
    // start and end at 0, so no program fits.
    if (program < end - start)
        LoadPresetAtIndex(start + program);
}

void CAudioPluginInternalsBase::ApplyPendingPresetRequests()
{
    GUI::CMainThreadInvoker* invoker = m_mainThreadInvoker.get();
    // The invoker's thread is asked only when a post may be needed: on a timer tick without requests the
    // question costs more than the rest of the tick.
    const bool rescans = m_midiMapping.IsProgramChangeRequested() && m_midiMapping.GetCurrentBank() != 0;
    if (invoker != nullptr && (rescans || m_options.applyPresetRequestsThroughMainThread) &&
        !invoker->IsInvokerThread()) {
        // One post at a time: the invoker's thread may not pump for a while.
        if (m_presetRequestsPosted.exchange(true) || invoker->InvokeAsync(&m_presetRequestsCommand, false))
            return;
        // Reached only when the post failed: clearing the flag lets a later call post again, and
        // the requests are applied on this thread instead.
        m_presetRequestsPosted.store(false);
    }
    if (m_midiMapping.TakeProgramChangeRequest())
        SelectPresetByBankAndProgram(m_midiMapping.GetCurrentBank(), m_midiMapping.GetRequestedProgram());
    // Taken after the program change, so the step counts from the index that is current by then.
    const int step = m_midiMapping.TakeRelativeStep();
    if (step != 0)
        LoadPresetAtIndex(GetCurrentPresetIndex() + step);
}

void CAudioPluginInternalsBase::OnPostedPresetRequests()
{
    // Cleared before the work, so a request that arrives meanwhile can be posted again instead of
    // being held back by the flag.
    m_presetRequestsPosted.store(false);
    ApplyPendingPresetRequests();
}

} // namespace Tessik::Audio::Plugin
