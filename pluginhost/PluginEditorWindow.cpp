/*
 * Shows a plug-in's editor in a native window and keeps the two in step. Attaching an editor
 * listens to its size, creates the window, tries to open the editor in it and starts a timer,
 * whose ticks repeat the attempt until it succeeds and idle the editor from then on. Size events,
 * moves and DPI changes all end in giving the window the editor's size. The editor is borrowed,
 * never deleted here, so it must outlive its stay in the window.
 */
#include "pluginhost/PluginEditorWindow.h"

#include "gui/PlatformShims.h"
#include "platform/win/Dpi.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

namespace Tessik::Audio::PluginHost {

namespace {
// Also the interval at which an editor that has not opened yet is tried again.
constexpr int kIdlePeriodMs = 50;
}

// The calls are qualified because this class's own overrides return m_events and m_keyEvents:
// unqualified, each target would become its own successor.
CPluginEditorWindow::CPluginEditorWindow(GUI::IWidget* owner)
    : m_events(*this, CWindow::GetWidgetEventsTarget()), m_keyEvents(owner, CWindow::GetKeyboardTarget())
{
}

CPluginEditorWindow::~CPluginEditorWindow()
{
    // The editor's size event refers to m_sizeChanged, a member, so it must be unhooked before the
    // members go.
    DetachEditor();
}

bool CPluginEditorWindow::Create(Win::HWND parent)
{
    // Closable and minimisable, never resized by the user: the editor decides the size.
    return CreateGenericWindow(parent, kEnableClose | kEnableMinimize | kEnableSysMenu | kEnableTitlebar);
}

void CPluginEditorWindow::Destroy()
{
    // The editor closes while its parent window still exists. One teardown can call Close more
    // than once, from DetachEditor, here and OnDestroy, so an editor has to accept repeated calls.
    if (m_editor != nullptr)
        m_editor->Close();
    CWindow::Destroy();
}

void CPluginEditorWindow::DetachEditor()
{
    if (m_editor == nullptr)
        return;
    // The listener goes first, so that closing cannot trigger a refit; m_editor is cleared last
    // because Destroy still uses it.
    if (Core::IEventProvider* sizeChanged = m_editor->GetSizeChangedEvent())
        sizeChanged->RemoveListener(&m_sizeChanged);
    m_editor->Close();
    Destroy();
    m_editor = nullptr;
}

bool CPluginEditorWindow::DisplayEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo* description,
                                        GUI::IWidget* owner, bool autoScale)
{
    // Runs before the owner is checked: even when this call returns false, the previous editor is
    // gone.
    DetachEditor();
    if (owner != nullptr && owner->GetWindowHandle() == nullptr)
        return false;
    return AttachEditor(editor, description, owner != nullptr ? owner->GetWindowHandle() : nullptr, autoScale);
}

bool CPluginEditorWindow::AttachEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo* description,
                                       Win::HWND parent, bool autoScale)
{
    DetachEditor();
    m_editor = editor;
    if (editor == nullptr)
        return false;
    // The system scales the window and all the editor makes in it.
    const Win::DPI_AWARENESS_CONTEXT previous =
        autoScale ? Win::SetThreadDpiAwarenessContext(Win::DPI_AWARENESS_CONTEXT_UNAWARE) : nullptr;
    // The window stays hidden while it is built, then returns to the visibility it had before.
    const bool visible = IsVisible();
    SetVisible(false);
    if (Core::IEventProvider* sizeChanged = editor->GetSizeChangedEvent())
        sizeChanged->AddListener(m_sizeChanged);
    SetTitle("Loading...");
    const bool created = Create(parent);
    if (created) {
        // The native window is bound to this object only once its creation is over.
        m_editorOpen = false;
        // A failure here is not final, since the timer tries again. The return value therefore
        // tells whether the window was created, not whether the editor opened.
        OpenEditor();
        m_idling = GetTimerProvider().StartTimer(kIdlePeriodMs, &m_idle);
    }
    const char* name = description != nullptr ? description->GetName() : nullptr;
    m_pluginName.Assign(name != nullptr ? name : "Plug-In");
    UpdateTitle();
    SetVisible(visible);
    // A window takes its DPI awareness from the thread at creation; the thread needs its former
    // one back for its other windows.
    if (previous != nullptr)
        Win::SetThreadDpiAwarenessContext(previous);
    return created;
}

void CPluginEditorWindow::SetTitlePrefix(const char* prefix)
{
    const Core::CCharString next(prefix != nullptr ? prefix : "");
    if (next == m_titlePrefix)
        return;
    m_titlePrefix = next;
    UpdateTitle();
}

void CPluginEditorWindow::UpdateTitle()
{
    // No separator is added: prefix "A: " and name "Reverb" give "A: Reverb", so the prefix must
    // bring its own spacing.
    Core::CCharString title(m_titlePrefix);
    title.Append(m_pluginName);
    SetTitle(title.GetCString());
}

void CPluginEditorWindow::FitToEditor()
{
    if (m_window == nullptr || m_editor == nullptr)
        return;
    Core::C2DSize wanted;
    m_editor->GetSize(wanted);
    Core::C2DSize current;
    GUI::GetWindowSize(current, m_window);
    // Equal sizes set nothing, so the call made on every move normally costs no resize.
    if (!(wanted == current))
        GUI::SetWindowSize(m_window, wanted);
}

void CPluginEditorWindow::OnEditorSizeChanged()
{
    // The event may arrive under another DPI awareness than the window's, where sizes have other
    // units: on a 200% monitor, 400 units of an unaware window are 800 physical pixels.
    const Win::DPI_AWARENESS_CONTEXT previous =
        m_window != nullptr ? Win::SetThreadDpiAwarenessContext(Win::GetWindowDpiAwarenessContext(m_window)) : nullptr;
    FitToEditor();
    if (previous != nullptr)
        Win::SetThreadDpiAwarenessContext(previous);
}

bool CPluginEditorWindow::OpenEditor()
{
    if (m_editor == nullptr || m_window == nullptr)
        return false;
    // The flag makes repeated calls harmless: an open editor is neither opened nor fitted again.
    if (!m_editorOpen && m_editor->Open(m_window)) {
        m_editorOpen = true;
        FitToEditor();
    }
    return m_editorOpen;
}

void CPluginEditorWindow::Idle()
{
    // The X window of a native window exists only once it is shown: an editor that could not open at the
    // window's creation opens at a later tick.
    if (m_editor != nullptr && OpenEditor())
        m_editor->Idle();
}

void CPluginEditorWindow::CWindowEvents::OnDestroy(const GUI::IEvent& event)
{
    // Clears the open and timer state but keeps m_editor, so a later DetachEditor can still remove
    // the size listener.
    if (m_window.m_editor != nullptr)
        m_window.m_editor->Close();
    m_window.m_editorOpen = false;
    if (m_window.m_idling)
        m_window.GetTimerProvider().StopTimer(&m_window.m_idle, false);
    m_window.m_idling = false;
    CWidgetEventsTarget::OnDestroy(event);
}

void CPluginEditorWindow::HandleNativeEvent(GUI::CWin32NativeEvent& event)
{
    switch (event.GetMessage()) {
    case Win::WM_DPICHANGED:
        // The default processing first; the window's own DPI handling would keep the outer size instead.
        WindowProc(event);
        OnDpiChanged(event);
        return;
    case Win::WM_MOVE:
        // During a DPI change OnDpiChanged sets the size itself after its move, so the WM_MOVE
        // that the move causes must not refit.
        if (m_dpiChangeDepth == 0)
            FitToEditor();
        break;
    default:
        break;
    }
    CWindow::HandleNativeEvent(event);
}

void CPluginEditorWindow::OnDpiChanged(const GUI::CWin32NativeEvent& event)
{
    // Moving to the suggested corner can raise another DPI change, which is ignored while this one
    // is handled.
    if (m_dpiChangeDepth > 0 || m_window == nullptr)
        return;
    ++m_dpiChangeDepth;
    // Only the suggested corner is taken: the size is the editor's, with the frame for the new DPI.
    if (const auto* suggested = reinterpret_cast<const Win::RECT*>(event.GetLParam()))
        Win::SetWindowPos(m_window, nullptr, suggested->left, suggested->top, 0, 0,
                          Win::SWP_NOSIZE | Win::SWP_NOZORDER | Win::SWP_NOACTIVATE);
    // Checked again because SetWindowPos delivers messages before it returns. The size is set even
    // when the client size is unchanged, as the frame around it may differ at the new DPI.
    if (m_window != nullptr && m_editor != nullptr) {
        Core::C2DSize size;
        m_editor->GetSize(size);
        GUI::SetWindowSize(m_window, size);
    }
    --m_dpiChangeDepth;
}

void CPluginEditorWindow::CWindowKeyEvents::Forward(const GUI::IKeyEvent& event, int& depth)
{
    GUI::INativeEvent* native = event.GetNativeEvent();
    // A key the owner sends back arrives at depth 1 and is forwarded again; a third arrival, at
    // depth 2, is dropped. Key down and key up count separately, so a release arriving during a
    // press still gets through.
    if (depth >= 2 || native == nullptr)
        return;
    ++depth;
    m_owner->SendNativeEvent(*native);
    --depth;
}

void CPluginEditorWindow::CWindowKeyEvents::OnKeyDown(const GUI::IKeyEvent& event)
{
    // With an owner the key goes only there, not on to the next keyboard target.
    if (m_owner != nullptr)
        Forward(event, m_keyDownDepth);
    else
        CKeyboardTarget::OnKeyDown(event);
}

void CPluginEditorWindow::CWindowKeyEvents::OnKeyUp(const GUI::IKeyEvent& event)
{
    if (m_owner != nullptr)
        Forward(event, m_keyUpDepth);
    else
        CKeyboardTarget::OnKeyUp(event);
}

bool CPluginEditorWindow::CWindowKeyEvents::AcceptsKey(const GUI::IKeyEvent&)
{
    return m_owner != nullptr;
}

} // namespace Tessik::Audio::PluginHost
