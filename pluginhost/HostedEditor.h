// The hosted plug-in's editor window: opened over the skin's widget, shown and hidden with the show-editor
// parameter, placed by the position parameters (and writing them back when the user moves it), following
// the widget's native window, and the generic editor for plug-ins without an editor of their own.
#pragma once

#include "core/Command.h"
#include "core/Lock.h"
#include "pluginhost/GenericPluginEditor.h"
#include "pluginhost/PluginActionObjects.h"
#include "pluginhost/PluginEditorWindow.h"

#include <memory>

namespace Tessik::Audio::PluginHost {

class CHostedEditor
{
public:
    // "no position": a position parameter holding it stores none.
    static constexpr int kNoPosition = 9999999;

    // bound and settings outlive the editor; hostLock is not owned and may be null.
    CHostedEditor(CPluginActionObjects& bound, const CPluginActionSettings& settings, Core::ILock* hostLock);
    CHostedEditor(const CHostedEditor&) = delete;
    CHostedEditor& operator=(const CHostedEditor&) = delete;
    ~CHostedEditor();

    // Follows the show-editor and position parameters and the parent widget's windows.
    void Listen();
    void StopListeningToParent();
    void StopListeningToParams();

    // The editor window: opened over the parent widget, following the show-editor and position parameters.
    void OpenEditorWindow();
    // The hosted plug-in's own editor, else the generic editor when a skin for it is named; null otherwise.
    Plugin::IPluginEditor* GetEditorView(Plugin::IAudioPlugin& plugin);
    CGenericPluginEditor* GetGenericEditor() const { return m_genericEditor.get(); }
    void SetEditorVisible(bool visible, bool updateParam);
    // SetEditorVisible, then, without a plug-in instance, the box that says why it did not load.
    void ShowEditor(bool show, bool updateParam);
    // The menu's "Show Editor", "Hide Editor" and "More Info".
    void ToggleEditor();
    // The show-editor parameter, else whether the window is there and visible.
    bool IsEditorShown() const;
    bool IsEditorPositionSet() const;
    void ApplyEditorPosition();
    CPluginEditorWindow* GetEditorWindow() const { return m_editorWindow.get(); }
    bool IsWindowCreated() const { return m_editorWindow != nullptr && m_editorWindow->IsCreated(); }
    bool IsWindowShown() const { return IsWindowCreated() && m_editorWindow->IsVisible(); }
    void DeleteEditorWindow();
    // Shows the editor when needed, centres it on its owner and brings it forward.
    void CenterEditor();

    // Whether the next plug-in's editor should show: the show-editor parameter, else the window's being there.
    bool IsWanted() const;
    // The held plug-in goes: replaced, the window keeps its place without an editor; else the window goes
    // and the next editor opens centred.
    void OnPluginGoing(bool replaced);
    // The editor window shows the generic editor no more, which goes.
    void ReleaseGenericEditor();
    // With a plug-in held: the window opens when wanted, else it goes.
    void Follow(bool wanted);
    void OnAliveChanged();
    // The window's title: the display prefix, and the custom name when there is one.
    void UpdateTitle();

private:
    void OnShowEditorParamChanged();
    void OnEditorClosed();
    void OnEditorMoved();
    // The parent widget's native window, or the top-level window holding it, changed: the editor window
    // is shown when it should be, else owned by the widget's current window.
    void OnParentWidgetChanged();
    void OnParentWindowCreated();
    void OnParentWindowDestroyed();
    // Top-most when the always-on-top parameter says so, else raised; the editor window exists.
    void BringEditorForward();

    CPluginActionObjects& m_bound;
    const CPluginActionSettings& m_settings;
    Core::ILock* m_hostLock;
    bool m_followShowEditor = true;
    std::unique_ptr<CPluginEditorWindow> m_editorWindow;
    std::unique_ptr<CGenericPluginEditor> m_genericEditor;
    Core::TCommand<CHostedEditor> m_onShowEditorParamChanged{this, &CHostedEditor::OnShowEditorParamChanged};
    Core::TCommand<CHostedEditor> m_applyEditorPosition{this, &CHostedEditor::ApplyEditorPosition};
    Core::TCommand<CHostedEditor> m_onEditorClosed{this, &CHostedEditor::OnEditorClosed};
    Core::TCommand<CHostedEditor> m_onEditorMoved{this, &CHostedEditor::OnEditorMoved};
    Core::TCommand<CHostedEditor> m_onParentWidgetChanged{this, &CHostedEditor::OnParentWidgetChanged};
    Core::TCommand<CHostedEditor> m_onParentWindowCreated{this, &CHostedEditor::OnParentWindowCreated};
    Core::TCommand<CHostedEditor> m_onParentWindowDestroyed{this, &CHostedEditor::OnParentWindowDestroyed};
};

} // namespace Tessik::Audio::PluginHost
