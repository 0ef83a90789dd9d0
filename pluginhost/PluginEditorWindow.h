// The top-level window a hosted plug-in's editor is shown in: sized to the editor and following its size,
// idling it every 50 ms, titled with a prefix and the plug-in's name, and letting the system scale it when
// the plug-in asks for that.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "dsp/FilterProductInfo.h"
#include "gui/NativeTargets.h"
#include "gui/Window.h"
#include "pluginhost/PluginEditor.h"

namespace Tessik::Audio::PluginHost {

class CPluginEditorWindow : public GUI::CWindow
{
public:
    CPluginEditorWindow();
    CPluginEditorWindow(const CPluginEditorWindow&) = delete;
    CPluginEditorWindow& operator=(const CPluginEditorWindow&) = delete;
    ~CPluginEditorWindow() override;

    bool Create(Win::HWND parent) override;
    // Closes the editor first.
    void Destroy() override;
    GUI::IWidgetEventsTarget* GetWidgetEventsTarget() override { return &m_events; }

    // Shows editor (null shows nothing) in a new native window owned by owner's native window; nothing when
    // owner is given but has no native window yet. False when nothing is shown.
    bool DisplayEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo* description,
                       GUI::IWidget* owner, bool autoScale);
    // The part of DisplayEditor that installs the editor, with the native parent given.
    bool AttachEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo* description,
                      Win::HWND parent, bool autoScale);
    void SetTitlePrefix(const char* prefix);
    // Gives the window the editor's size as its client size.
    void FitToEditor();

    Plugin::IPluginEditor* GetEditor() const { return m_editor; }

private:
    class CWindowEvents : public GUI::CWidgetEventsTarget
    {
    public:
        CWindowEvents(CPluginEditorWindow& window, GUI::IWidgetEventsTarget* next)
            : CWidgetEventsTarget(next), m_window(window)
        {
        }
        void OnDestroy(const GUI::IEvent& event) override;
        void OnMove(const GUI::IPositionEvent& event) override;

    private:
        CPluginEditorWindow& m_window;
    };

    void DetachEditor();
    void OnEditorSizeChanged();
    void Idle();
    // Opens the editor in the native window once that can hold it; true when the editor is open.
    bool OpenEditor();
    void UpdateTitle();

    Plugin::IPluginEditor* m_editor = nullptr;
    Core::TCommand<CPluginEditorWindow> m_sizeChanged{this, &CPluginEditorWindow::OnEditorSizeChanged};
    Core::TCommand<CPluginEditorWindow> m_idle{this, &CPluginEditorWindow::Idle};
    bool m_idling = false;
    bool m_editorOpen = false;
    CWindowEvents m_events;
    Core::CCharString m_titlePrefix;
    Core::CCharString m_pluginName;
};

} // namespace Tessik::Audio::PluginHost
