// The skin widget's window in the host's window: what starts and stops with it (the plug-in's periodic command,
// the presets manager's refresh, the state copies' timer, the plug-in's connected flag) and its size reports.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "core/EventProvider.h"
#include "plugin-ui/AudioPluginSkinGUI.h"

namespace Tessik::Audio::Plugin {

class CAudioPluginSkinGUI::CSkinWindow
{
public:
    explicit CSkinWindow(CAudioPluginSkinGUI& gui) : m_gui(gui) {}

    // The window of the loaded skin widget as a child of the parent; false when it could not be made.
    bool Create(void* parent);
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
    bool IsWindowThread() const;
    // An error box over the window, logged unless the plug-in's own boxes log it.
    int ShowError(const char* text, const char* caption) const;
    // The dialog owned by the window; false when cancelled.
    bool AskForFile(GUI::Dialogs::CFileDialog& dialog, Core::CCharString& path) const;

private:
    CAudioPluginSkinGUI& m_gui;
    void* m_parent = nullptr;
    bool m_periodicRunning = false;
    bool m_loading = false;
    Core::CEventProvider m_sizeChangedEvent;
    Core::TCommand<CSkinWindow> m_sizeCommand{this, &CSkinWindow::ReportSizeChange};
};

} // namespace Tessik::Audio::Plugin
