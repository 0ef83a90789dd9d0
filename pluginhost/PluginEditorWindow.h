// The top-level window a hosted plug-in's editor is shown in: sized to the editor and following its size
// and the monitor's DPI, idling it every 50 ms, titled with a prefix and the plug-in's name, letting the
// system scale it when the plug-in asks for that, and passing its keys on to the widget that owns it.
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
    // Keys pressed in the window go on to owner's native window; null keeps them in the window.
    explicit CPluginEditorWindow(GUI::IWidget* owner = nullptr);
    CPluginEditorWindow(const CPluginEditorWindow&) = delete;
    CPluginEditorWindow& operator=(const CPluginEditorWindow&) = delete;
    ~CPluginEditorWindow() override;

    bool Create(Win::HWND parent) override;
    // Closes the editor first.
    void Destroy() override;
    GUI::IWidgetEventsTarget* GetWidgetEventsTarget() override { return &m_events; }
    GUI::IKeyboardTarget* GetKeyboardTarget() override { return &m_keyEvents; }
    void HandleNativeEvent(GUI::CWin32NativeEvent& event) override;

    // Shows editor (null shows nothing) in a new native window owned by owner's native window; nothing when
    // owner is given but has no native window yet. False when nothing is shown.
    bool DisplayEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo* description,
                       GUI::IWidget* owner, bool autoScale);
    // The part of DisplayEditor that installs the editor, with the native parent given.
    bool AttachEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo* description, Win::HWND parent,
                      bool autoScale);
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

    private:
        CPluginEditorWindow& m_window;
    };

    // Sends each key on to the owner, so that the skin's keys keep working while the editor has the focus.
    class CWindowKeyEvents : public GUI::CKeyboardTarget
    {
    public:
        CWindowKeyEvents(GUI::IWidget* owner, GUI::IKeyboardTarget* next) : CKeyboardTarget(next), m_owner(owner) {}
        void OnKeyDown(const GUI::IKeyEvent& event) override;
        void OnKeyUp(const GUI::IKeyEvent& event) override;
        bool AcceptsKey(const GUI::IKeyEvent& event) override;

    private:
        // An owner that sends the key back is answered once more, never endlessly.
        void Forward(const GUI::IKeyEvent& event, int& depth);

        GUI::IWidget* m_owner;
        int m_keyDownDepth = 0;
        int m_keyUpDepth = 0;
    };

    void OnDpiChanged(const GUI::CWin32NativeEvent& event);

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
    CWindowKeyEvents m_keyEvents;
    // Above 0 while a DPI change is handled: the moves it makes neither refit nor handle it again.
    int m_dpiChangeDepth = 0;
    Core::CCharString m_titlePrefix;
    Core::CCharString m_pluginName;
};

} // namespace Tessik::Audio::PluginHost
