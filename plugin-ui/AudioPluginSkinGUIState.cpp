// The GUI state kept across reloads and threads: its format (which skin, the zoom, the modified flag and the
// skin's own state), read into a snapshot applied on the window's thread, and the copies other threads write
// while a window lives.
#include "plugin-ui/AudioPluginSkinGUIState.h"

#include "core/FilePath.h"
#include "core/TimerCommandAdapter.h"
#include "datamodel/ModelState.h"
#include "plugin-ui/AudioPluginSkinGUIHelpers.h"
#include "plugin-ui/AudioPluginSkinGUIModified.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/DataFolders.h"
#include "serialization/NamedAttributes.h"
#include "skin/bindings/GUISkinWidget.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace Tessik::Audio::Plugin {

using SkinGUIDetail::AdoptText;

namespace {

// These stand in a stored state for the folder a skin lies in, so the state can be read where that
// folder is elsewhere. With a skins folder of "/s/", the path "/s/a" is stored as
// "%FACTORY_SKINS_PATH%/a". WriteState and ReadState must use the same texts, or stored states no
// longer find their skins.
constexpr const char* kFactorySkinsPlaceholder = "%FACTORY_SKINS_PATH%/";
constexpr const char* kUserSkinsPlaceholder = "%USER_SKINS_PATH%/";

// A stream without attributes or without a context counts as no preset.
bool IsPresetContext(const Serialization::IReadDataStream& stream)
{
    const Containers::IConstNamedAttributes* attributes = stream.GetAttributes();
    return attributes != nullptr && attributes->IsValueEqual("ApplicativeContext", "Preset");
}

// Has to agree with the reading version above: together they decide whether "skinZoom" is part of
// the record.
bool IsPresetContext(const Serialization::IWriteDataStream& stream)
{
    const Containers::IConstNamedAttributes* attributes = stream.GetAttributes();
    return attributes != nullptr && attributes->IsValueEqual("ApplicativeContext", "Preset");
}

// A stream that names no context gives an empty string, which is also the name of the context-free
// copy.
std::string ContextOf(const Serialization::IWriteDataStream& stream)
{
    const Containers::IConstNamedAttributes* attributes = stream.GetAttributes();
    const char* context = attributes != nullptr ? attributes->GetValue("ApplicativeContext") : nullptr;
    return context != nullptr ? context : "";
}

// More contexts than the plug-in and its skins use are not kept.
constexpr std::size_t kMaxStateCopies = 8;

// Replaces the first occurrence of what at the start of text; false when text does not start with it.
bool ReplacePrefix(std::string& text, const char* what, const char* with)
{
    // An empty folder would match the start of any text and put the placeholder in front of it, so
    // it is turned away first.
    if (Core::StrIsEmpty(what) || text.compare(0, std::strlen(what), what) != 0)
        return false;
    text = std::string(with != nullptr ? with : "") + text.substr(std::strlen(what));
    return true;
}

// The skin widget's own record ("version", "state"), captured from a stream of another thread.
class CSkinStateCapture : public virtual Serialization::ISerializable
{
public:
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        // Written before the return so that a failure here does not keep the state from being
        // written; the result still reports it.
        const bool version = stream.WriteInt("version", m_version);
        return stream.WriteObject("state", m_state) && version;
    }
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        stream.ReadInt("version", &m_version);
        // Only the state decides the result, which ReadState keeps as hasSkinState; a version that
        // cannot be read is no failure.
        return stream.ReadObject("state", m_state);
    }

private:
    std::int32_t m_version = 2;
    AppEngine::CModelState m_state;
};

class CGUIStateWriter : public virtual Serialization::ISerialize
{
public:
    explicit CGUIStateWriter(const AppEngine::CGUISkinWidget* skin, const Serialization::CMemDataObject* pending)
        : m_skin(skin), m_pending(pending)
    {
    }
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        // The live widget has the current values, so it comes before a pending state. The pending
        // one is for the time without a widget, and having neither is a success that writes
        // nothing.
        if (m_skin != nullptr)
            return m_skin->Serialize(stream);
        return m_pending != nullptr ? m_pending->WriteValuesTo(stream) : true;
    }

private:
    const AppEngine::CGUISkinWidget* m_skin;
    const Serialization::CMemDataObject* m_pending;
};

} // namespace

// What ReadState found in a stream, apart from the editor: reading leaves the context as it is,
// and ApplyChoice and ApplySkinState put the values in place afterwards.
struct CStateSnapshot
{
    bool useGlobalSkin = true;
    Core::CCharString skinFile;
    double zoom = 1.0;
    // Stays false when the stream gave neither a version above 0 nor was incremental; ApplyChoice
    // then leaves the modified flag alone.
    bool setModified = false;
    bool modified = false;
    bool hasSkinState = false;
    CSkinStateCapture skinState;
};

// The GUI state as written for one context.
struct CStateCopies::CStateCopy
{
    explicit CStateCopy(const std::string& name) : context(name)
    {
        // The context-free copy gets no attribute at all, so that it looks like a stream that
        // names no context.
        if (!context.empty())
            attributes.SetValue("ApplicativeContext", context.c_str());
    }
    std::string context;
    // Must stay declared before state, whose initialiser takes its address. That address is also
    // why the copies are held by pointer: they must not move when the list grows.
    Containers::CNamedAttributes attributes;
    std::unique_ptr<Serialization::CMemDataObject> state = std::make_unique<Serialization::CMemDataObject>(&attributes);
};

// ---- the state as other threads write it ----

void CStateCopies::Start(System::ITimerProvider& timers)
{
    std::lock_guard<std::mutex> copies(m_lock);
    // From here until Stop, a write for an unknown context can ask for a refresh; outside that
    // time the adapter is null and nothing is scheduled.
    m_adapter = std::make_unique<System::CTimerCommandAdapter>(&timers, &m_dueCommand, false);
}

void CStateCopies::Due()
{
    std::lock_guard<std::mutex> copies(m_lock);
    // Tested and used under the lock, so that Stop cannot destroy the adapter in between.
    if (m_adapter != nullptr)
        m_adapter->Execute();
}

CStateCopies::CStateCopies(CSkinGUIContext& context, const CStateFormat& format) : m_context(context), m_format(format)
{
    // The context-free copy is there from the start and stays at the front; Write falls back on it
    // without checking for an empty list.
    m_copies.push_back(std::make_unique<CStateCopy>(""));
}

CStateCopies::~CStateCopies() = default;

// Answers from the stored copies alone, without touching the context or the skin. A context not
// seen before, say "Preset", gets the context-free copy this time and is noted, and the next
// Refresh makes a copy of its own for it.
bool CStateCopies::Write(Serialization::IWriteDataStream& stream) const
{
    const std::string context = ContextOf(stream);
    std::lock_guard<std::mutex> copies(m_lock);
    const CStateCopy* copy = m_copies.front().get();
    bool kept = false;
    for (const auto& candidate : m_copies) {
        if (candidate->context == context) {
            copy = candidate.get();
            kept = true;
        }
    }
    // Contexts still waiting count too: with the context-free copy, 4 others and 3 waiting the sum
    // is 8, and a further context is not noted. The search keeps one that writes repeatedly before
    // the refresh from being noted twice.
    if (!kept && m_copies.size() + m_wantedContexts.size() < kMaxStateCopies &&
        std::find(m_wantedContexts.begin(), m_wantedContexts.end(), context) == m_wantedContexts.end()) {
        m_wantedContexts.push_back(context);
        if (m_adapter != nullptr)
            m_adapter->Execute();
    }
    // Still under the lock, since Refresh replaces the state object this reads from.
    return copy->state->WriteValuesTo(stream);
}

void CStateCopies::OnDue()
{
    // Opening and closing the write is all that happens here, so the variable is not a leftover.
    CStateWrite write(m_context);
}

void CStateCopies::Refresh()
{
    if (!m_context.IsSkinCreated())
        return;
    if (!m_context.IsWindowThread()) {
        // The call returns with the copies unchanged; the rest is left to the window's thread.
        m_context.Post([this] { OnDue(); });
        return;
    }
    std::vector<std::string> wanted;
    {
        std::lock_guard<std::mutex> copies(m_lock);
        // Taken out under a short lock. A context noted while the states are being written waits
        // for the next refresh.
        wanted.swap(m_wantedContexts);
    }
    // Only this thread adds copies, so they are read here without the copies' lock.
    std::vector<std::unique_ptr<CStateCopy>> added;
    for (const std::string& context : wanted)
        added.push_back(std::make_unique<CStateCopy>(context));
    std::vector<std::unique_ptr<Serialization::CMemDataObject>> written;
    // Each state goes into a new object outside the copies' lock, so other threads can still write
    // the old copies meanwhile. The copy's attributes carry its context, by which WriteState
    // decides about the zoom.
    const auto write = [&](const CStateCopy& copy) {
        auto state = std::make_unique<Serialization::CMemDataObject>(&copy.attributes);
        m_format.WriteState(*state);
        written.push_back(std::move(state));
    };
    // The context-free copy last: the skin keeps the values of the last state written for its next load.
    for (const auto& copy : added)
        write(*copy);
    // Counts down to index 0, the context-free copy: with three copies i takes the values 2, 1 and
    // 0.
    for (std::size_t i = m_copies.size(); i-- > 0;)
        write(*m_copies[i]);
    std::lock_guard<std::mutex> copies(m_lock);
    for (std::size_t i = 0; i < added.size(); ++i)
        added[i]->state = std::move(written[i]);
    // Undoes the reversed order. With 2 added and 3 existing copies, written holds the added ones
    // at 0 and 1, then copies 2, 1 and 0 at 2, 3 and 4; so i = 2 reads 2 + 0 = 2 and i = 0 reads 2
    // + 2 = 4.
    for (std::size_t i = m_copies.size(); i-- > 0;)
        m_copies[i]->state = std::move(written[added.size() + (m_copies.size() - 1 - i)]);
    // Appended only after the loop above, which still counts on the old size, and at the end, so
    // the context-free copy keeps index 0.
    for (auto& copy : added)
        m_copies.push_back(std::move(copy));
    // Set last, so that IsForeignToWindow cannot be true for another thread before the copies are
    // filled.
    m_windowThread.store(std::this_thread::get_id());
}

void CStateCopies::Stop()
{
    // From now on other threads write the state under the editor's lock.
    std::lock_guard<std::mutex> copies(m_lock);
    m_adapter.reset();
    // An empty id makes IsForeignToWindow false on every thread; the copies themselves stay.
    m_windowThread.store(std::thread::id());
}

bool CStateCopies::IsForeignToWindow() const
{
    // Loaded once so that both comparisons see the same value even if the window's thread changes
    // it meanwhile.
    const std::thread::id owner = m_windowThread.load();
    return owner != std::thread::id() && owner != std::this_thread::get_id();
}

// ---- the format ----

void CStateFormat::KeepSkinState(const AppEngine::CGUISkinWidget& skin)
{
    // Holds the skin's state while there is no widget: WriteState writes it out and
    // RestoreSkinState gives it to the next one. A new object replaces any state kept earlier.
    m_pendingSkinState = std::make_unique<Serialization::CMemDataObject>();
    skin.Serialize(*m_pendingSkinState);
}

void CStateFormat::RestoreSkinState(AppEngine::CGUISkinWidget& skin)
{
    if (m_pendingSkinState == nullptr)
        return;
    skin.DeSerialize(*m_pendingSkinState);
    // Used once: from now on the widget has the current state, and a kept copy would grow stale.
    m_pendingSkinState.reset();
}

CStateFormat::CStateFormat(CSkinGUIContext& context, CModifiedTracking& tracking)
    : m_context(context), m_tracking(tracking)
{
    char* dataFolder = nullptr;
    AppEngine::GetModuleDataPath(dataFolder);
    // AdoptText takes over the buffer. The folder is the base for relative skin paths when the
    // connections offer no data paths.
    m_dataFolder = AdoptText(dataFolder);
}

CStateFormat::~CStateFormat() = default;

void CStateFormat::WriteState(Serialization::IWriteDataStream& stream) const
{
    // ReadState takes a version above 0 as the sign that a record was there.
    stream.WriteInt("version", 1);
    stream.WriteBool("useDefault", m_context.IsUsingGlobalSkin());
    // With the global skin no path is stored, so the reader looks up whichever skin is global at
    // that time.
    if (!m_context.IsUsingGlobalSkin()) {
        System::CFilePath normalised(m_context.GetSkinFile());
        normalised.Normalize();
        std::string path = normalised.GetPath();
        if (const IAudioPluginDataPath* paths = m_context.GetConnections().GetFilePaths()) {
            // The user folder is tried only when the factory folder does not match; a path in
            // neither is stored in full.
            if (!ReplacePrefix(path, paths->GetSkinsFolder(), kFactorySkinsPlaceholder))
                ReplacePrefix(path, paths->GetUserSkinsFolder(), kUserSkinsPlaceholder);
        } else if (!m_dataFolder.IsEmpty()) {
            // Without data paths a state still moves with the plug-in's folder.
            System::CFilePath relative(path.c_str());
            if (relative.MakeRelativeTo(m_dataFolder.GetCString()))
                path = relative.GetPath();
        }
        stream.WriteString("skinFile", path.c_str());
    }
    // A preset carries no zoom, so loading one leaves the editor's size as it is.
    if (!IsPresetContext(stream))
        stream.WriteDouble("skinZoom", m_context.GetZoom());
    stream.WriteBool("changedSincePresetLoaded", m_tracking.IsModified());
    stream.WriteObject("skin", CGUIStateWriter(m_context.GetSkin(), m_pendingSkinState.get()));
}

std::shared_ptr<CStateSnapshot> CStateFormat::ReadState(Serialization::IReadDataStream& stream) const
{
    auto read = std::make_shared<CStateSnapshot>();
    CStateSnapshot& snapshot = *read;
    const bool incremental = stream.IsIncremental();
    // The snapshot starts from the current values, so whatever an incremental stream leaves out
    // stays unchanged.
    snapshot.useGlobalSkin = m_context.IsUsingGlobalSkin();
    snapshot.skinFile = m_context.GetSkinFile();
    snapshot.zoom = m_context.GetZoom();
    std::int32_t version = 0;
    stream.ReadInt("version", &version);
    const bool choiceRead = stream.ReadBool("useDefault", &snapshot.useGlobalSkin);
    char* text = nullptr;
    // A path counts only beside a choice that says "not global". An incremental stream may leave
    // the choice out, and then the current one decides.
    if ((choiceRead || incremental) && !snapshot.useGlobalSkin && stream.ReadString("skinFile", text)) {
        std::string path = AdoptText(text).GetCString();
        bool placed = false;
        if (const IAudioPluginDataPath* paths = m_context.GetConnections().GetFilePaths()) {
            placed = ReplacePrefix(path, kFactorySkinsPlaceholder, paths->GetSkinsFolder()) ||
                     ReplacePrefix(path, kUserSkinsPlaceholder, paths->GetUserSkinsFolder());
        }
        System::CFilePath resolved(path.c_str());
        // Without a placeholder the path may be relative, which is how WriteState stores it when
        // there are no data paths.
        if (!placed) {
            const IAudioPluginDataPath* paths = m_context.GetConnections().GetFilePaths();
            const char* base = paths != nullptr ? paths->GetDataFolder() : m_dataFolder.GetCString();
            if (!Core::StrIsEmpty(base))
                resolved.MakeAbsolute(base);
        }
        // Done before the folder check, so that the check sees the very path that is kept.
        resolved.Normalize();
        // A skin runs its scripts: one named by a project or a preset is taken only from the plug-in's own
        // folders. The user picks any other in the skins menu.
        if (m_context.GetSkinPaths().IsTrustedSkinPath(resolved.GetPath())) {
            snapshot.skinFile = resolved.GetPath();
        } else {
            std::fprintf(stderr,
                         "The skin '%s' of the restored state lies outside the skins folders: the global "
                         "skin is used\n",
                         resolved.GetPath());
            snapshot.useGlobalSkin = true;
        }
    }
    // A zoom of 0 or NaN would open an empty editor with no way back, and a large one a window of gigabytes.
    if (!IsPresetContext(stream)) {
        char* stored = nullptr;
        if (stream.ReadDouble("skinZoom", &snapshot.zoom)) {
            snapshot.zoom = SkinGUIDetail::LimitZoom(snapshot.zoom);
        } else if (stream.ReadString("skinZoom", stored)) {
            // Stored but no number ("nan"): as for a NaN, the full size.
            delete[] stored;
            snapshot.zoom = SkinGUIDetail::LimitZoom(std::numeric_limits<double>::quiet_NaN());
        }
    }
    // Comes after the path was judged, because a refused skin sets the flag as well and then needs
    // the global file here.
    if (snapshot.useGlobalSkin)
        snapshot.skinFile = m_context.GetSkinPaths().GetDefaultSkinPath(snapshot.skinFile);
    if (version > 0 || incremental) {
        // The current flag is the starting value, so a stream without the entry does not clear it.
        snapshot.modified = m_tracking.IsModified();
        stream.ReadBool("changedSincePresetLoaded", &snapshot.modified);
        snapshot.setModified = true;
    }
    snapshot.hasSkinState = stream.ReadObject("skin", snapshot.skinState);
    return read;
}

// Takes over the skin choice, the zoom and the modified flag, and returns whether the caller has
// to reload. Without a created skin the answer is false, since there is nothing on show to
// replace.
bool CStateFormat::ApplyChoice(const CStateSnapshot& snapshot)
{
    // Worked out before the setters below overwrite the values it compares.
    const bool reload = m_context.IsSkinCreated() &&
                        (snapshot.useGlobalSkin != m_context.IsUsingGlobalSkin() ||
                         snapshot.skinFile != m_context.GetSkinFile() || snapshot.zoom != m_context.GetZoom());
    m_context.SetUsingGlobalSkin(snapshot.useGlobalSkin);
    m_context.SetSkinFile(snapshot.skinFile);
    m_context.SetZoom(snapshot.zoom);
    if (snapshot.setModified)
        m_tracking.SetModified(snapshot.modified);
    return reload;
}

void CStateFormat::ApplySkinState(const CStateSnapshot& snapshot)
{
    if (!snapshot.hasSkinState)
        return;
    Serialization::CMemDataObject skinState;
    // The capture writes the same "version" and "state" entries that the widget reads, so a record
    // read earlier can be handed over through memory.
    snapshot.skinState.Serialize(skinState);
    if (AppEngine::CGUISkinWidget* skin = m_context.GetSkin()) {
        skin->DeSerialize(skinState);
    } else {
        // With no widget yet, the state waits here until RestoreSkinState passes it to the next
        // one.
        m_pendingSkinState = std::make_unique<Serialization::CMemDataObject>();
        snapshot.skinState.Serialize(*m_pendingSkinState);
    }
}

} // namespace Tessik::Audio::Plugin
