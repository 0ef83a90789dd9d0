// The skin widget's window in the host's window: what starts and stops with it (the plug-in's periodic command,
// the presets manager's refresh, the state copies' timer, the plug-in's connected flag) and its size reports.
#pragma once

#include "core/Command.h"
#include "core/EventProvider.h"

namespace Tessik::Audio::Plugin {

class CPresetState;
class CSkinGUIContext;
class CStateCopies;

class CSkinWindow
{
public:
    CSkinWindow(CSkinGUIContext& context, CPresetState& presetState, CStateCopies& stateCopies)
        : m_context(context), m_presetState(presetState), m_stateCopies(stateCopies)
    {
    }

    // The window of the loaded skin widget as a child of the parent; false when it could not be made.
    bool Create(void* parent);
    // The window and what started with it; the skin widget exists until this ran.
    void Destroy();
    // Fired at once while the window exists, or at the end of the load in progress.
    void ReportSizeChange();
    void SetLoading(bool loading);
    Core::CEventProvider& GetSizeChangedEvent() { return m_sizeChangedEvent; }
    // The host's window the editor lives in; null while closed.
    void* GetParent() const { return m_parent; }
    void SetParent(void* parent) { m_parent = parent; }
    // Under the editor's lock, on the window's thread: the loaded skin's model off (its objects still take
    // the plug-in's updates), or on exactly while the window exists.
    void DisableSkinModel();
    void UpdateSkinModelEnabled();

private:
    CSkinGUIContext& m_context;
    CPresetState& m_presetState;
    CStateCopies& m_stateCopies;
    void* m_parent = nullptr;
    // From a Create that made the window to the next Destroy, whether or not the window still exists.
    bool m_bound = false;
    bool m_periodicRunning = false;
    bool m_loading = false;
    Core::CEventProvider m_sizeChangedEvent;
    Core::TCommand<CSkinWindow> m_sizeCommand{this, &CSkinWindow::ReportSizeChange};
};

} // namespace Tessik::Audio::Plugin
