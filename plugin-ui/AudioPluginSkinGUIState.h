// The GUI state kept across reloads and threads: its format, and the copies of it that host threads write while
// the window's thread owns the editor.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "plugin-ui/AudioPluginSkinGUIContext.h"
#include "serialization/DataStream.h"
#include "serialization/MemDataObject.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Tessik::System {
class CTimerCommandAdapter;
class ITimerProvider;
} // namespace Tessik::System

namespace Tessik::AppEngine {
class CGUISkinWidget;
} // namespace Tessik::AppEngine

namespace Tessik::Audio::Plugin {

class CModifiedTracking;
// What a state read names, before anything of it is applied.
struct CStateSnapshot;

// Which skin, the zoom, the modified flag and the skin's own state, with the skins folders as placeholders.
class CStateFormat
{
public:
    CStateFormat(CSkinGUIContext& context, CModifiedTracking& tracking);
    CStateFormat(const CStateFormat&) = delete;
    CStateFormat& operator=(const CStateFormat&) = delete;
    ~CStateFormat();

    void WriteState(Serialization::IWriteDataStream& stream) const;
    // Reads the state into a snapshot (nothing changes here).
    std::shared_ptr<CStateSnapshot> ReadState(Serialization::IReadDataStream& stream) const;
    // On the window's thread, under a CStateWrite: the skin chosen and the modified flag; true when the skin
    // shown changed and must load again (as a host's call loads it), before the skin's own state applies.
    bool ApplyChoice(const CStateSnapshot& snapshot);
    void ApplySkinState(const CStateSnapshot& snapshot);
    // The skin's own state stays from one skin widget to the next (and is written in between).
    void KeepSkinState(const AppEngine::CGUISkinWidget& skin);
    void RestoreSkinState(AppEngine::CGUISkinWidget& skin);

private:
    CSkinGUIContext& m_context;
    CModifiedTracking& m_tracking;
    // Base of skin paths kept relative when there are no data paths.
    Core::CCharString m_dataFolder;
    // The skin's own state read or kept while no skin widget exists.
    std::unique_ptr<Serialization::CMemDataObject> m_pendingSkinState;
};

// While a window lives, its thread owns the editor: a host thread writes the copy of the state for its stream's
// context, refreshed on the window's thread, and never waits for that thread.
class CStateCopies : public virtual IStateWriteListener
{
public:
    CStateCopies(CSkinGUIContext& context, const CStateFormat& format);
    CStateCopies(const CStateCopies&) = delete;
    CStateCopies& operator=(const CStateCopies&) = delete;
    ~CStateCopies();

    // From the copy of the stream's context (the context-free one until the window's thread keeps that one).
    bool Write(Serialization::IWriteDataStream& stream) const;
    // Under the lock: the copies again, on the window's thread (posted there from another thread).
    void Refresh();
    // The outermost CStateWrite's end refreshes.
    void OnStateWritten() override { Refresh(); }
    // With the window: edits of the skin's own values refresh the copies at most once a tick.
    void Start(System::ITimerProvider& timers);
    void Due();
    void OnSkinValuesChanged() override { Due(); }
    // From now on other threads write the state under the editor's lock.
    void Stop();
    // A window lives and runs on another thread than the caller's.
    bool IsForeignToWindow() const;

private:
    struct CStateCopy;
    void OnDue();

    CSkinGUIContext& m_context;
    const CStateFormat& m_format;
    // The thread of the window whose copies are current; none without a window.
    std::atomic<std::thread::id> m_windowThread{};
    // Guards the copies alone, for a moment.
    mutable std::mutex m_lock;
    // One per context asked for, never removed (a skin's kept state points at their attributes); the
    // context-free one first.
    std::vector<std::unique_ptr<CStateCopy>> m_copies;
    // Contexts that host threads asked for, kept from the next refresh on.
    mutable std::vector<std::string> m_wantedContexts;
    Core::TCommand<CStateCopies> m_dueCommand{this, &CStateCopies::OnDue};
    std::unique_ptr<System::CTimerCommandAdapter> m_adapter;
};

} // namespace Tessik::Audio::Plugin
