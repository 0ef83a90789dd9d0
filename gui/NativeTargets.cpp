/*
 * Hands native widget events back to the control's own window procedure and keeps the process's
 * Control+key shortcuts. The Pass methods share one helper that works on the native message inside
 * an event, while key acceptance sends the control a question of its own and reads the flags it
 * answers. Adding or removing a shortcut rebuilds a system accelerator table, and
 * DispatchAccelerator later turns the resulting message into a command call on the registry held
 * in an atomic pointer, so one has to be installed first.
 */
#include "gui/NativeTargets.h"

#include "gui/Win32Events.h"
#include "platform/win/Messages.h"

#include <atomic>
#include <cctype>

namespace Tessik::GUI {

namespace {

// An event with no native message behind it is dropped.
void PassToWindowProc(IWindowProc* windowProc, const IEvent& event)
{
    if (INativeEvent* native = event.GetNativeEvent())
        windowProc->WindowProc(*native);
}

std::atomic<CAcceleratorRegistry*> g_acceleratorRegistry{nullptr};

} // namespace

void CNativeKeyboardTarget::Pass(const IEvent& event)
{
    PassToWindowProc(m_windowProc, event);
}

void CNativeKeyboardTarget::OnKeyDown(const IKeyEvent& event)
{
    Pass(event);
}

void CNativeKeyboardTarget::OnKeyUp(const IKeyEvent& event)
{
    Pass(event);
}

void CNativeKeyboardTarget::OnHotKey(const IHotKeyEvent& event)
{
    Pass(event);
}

void CNativeKeyboardTarget::OnFocus(const IEvent& event)
{
    Pass(event);
}

void CNativeKeyboardTarget::OnLostFocus(const IEvent& event)
{
    Pass(event);
}

// Sends WM_GETDLGCODE with the key as wParam and lets DialogCodeAcceptsKey judge the answer. The
// query is an event of its own, so the key event's result stays untouched. Without a native
// message there is no window to ask, and the key is refused.
bool CNativeKeyboardTarget::AcceptsKey(const IKeyEvent& event)
{
    const INativeEvent* key = event.GetNativeEvent();
    if (!key)
        return false;
    CWin32NativeEvent query(key->GetWindowHandle(), Win::WM_GETDLGCODE, key->GetWParam(), 0);
    m_windowProc->WindowProc(query);
    return DialogCodeAcceptsKey(query.GetResult(), event.GetKeyCode());
}

bool DialogCodeAcceptsKey(Win::LRESULT code, Keys::EVirtualKey key)
{
    if (code & Win::DLGC_WANTALLKEYS)
        return true;
    // Such a control takes ordinary keys even without DLGC_WANTCHARS. With DLGC_HASSETSEL alone an
    // arrow key gives true, but Tab gives false.
    if (code & Win::DLGC_HASSETSEL) {
        if (key == Keys::kEnter || key == Keys::kEscape)
            return false;
        if (key == Keys::kTab)
            return (code & Win::DLGC_WANTTAB) != 0;
        return true;
    }
    switch (key) {
    case Keys::kCharacter:
        return (code & Win::DLGC_WANTCHARS) != 0;
    case Keys::kEnter:
        return (code & Win::DLGC_DEFPUSHBUTTON) != 0;
    case Keys::kSpace:
        return (code &
                (Win::DLGC_DEFPUSHBUTTON | Win::DLGC_UNDEFPUSHBUTTON | Win::DLGC_RADIOBUTTON | Win::DLGC_BUTTON)) != 0;
    case Keys::kTab:
        return (code & Win::DLGC_WANTTAB) != 0;
    case Keys::kArrowUp:
    case Keys::kArrowDown:
    case Keys::kArrowLeft:
    case Keys::kArrowRight:
        return (code & Win::DLGC_WANTARROWS) != 0;
    default:
        return false;
    }
}

void CNativeMouseTarget::Pass(const IEvent& event)
{
    PassToWindowProc(m_windowProc, event);
}

void CNativeWidgetEventsHandler::Pass(const IEvent& event)
{
    PassToWindowProc(m_windowProc, event);
}

CAcceleratorRegistry::~CAcceleratorRegistry()
{
    if (m_table)
        Win::DestroyAcceleratorTable(m_table);
    CAcceleratorRegistry* self = this;
    // Clears the global pointer only if it still names this registry; another one installed since
    // then stays.
    g_acceleratorRegistry.compare_exchange_strong(self, nullptr);
}

Win::WORD CAcceleratorRegistry::AddAccelerator(char character, Core::ICommand* command)
{
    // Identifiers are one word: the list ends where they would wrap.
    if (m_entries.size() >= static_cast<std::size_t>(0xFFFF - kFirstIdentifier))
        return 0;
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    // The low byte is the virtual key, or 0xFF when the layout has none, and then the character
    // code itself serves. 'S' is looked up as 's' and its capital form adds Shift, so it means
    // Control+Shift+S.
    const int scan = Win::VkKeyScanA(lower) & 0xFF;
    Win::ACCEL entry;
    entry.key = static_cast<Win::WORD>(scan == 0xFF ? static_cast<unsigned char>(lower) : scan);
    entry.fVirt = static_cast<Win::BYTE>(Win::FVIRTKEY | Win::FCONTROL);
    if (std::isupper(static_cast<unsigned char>(character)))
        entry.fVirt = static_cast<Win::BYTE>(entry.fVirt | Win::FSHIFT);
    entry.cmd = static_cast<Win::WORD>(kFirstIdentifier + m_entries.size());
    m_entries.push_back(entry);
    m_commands.push_back(command);
    m_used.push_back(true);
    Rebuild();
    return entry.cmd;
}

void CAcceleratorRegistry::RemoveAccelerator(Win::WORD identifier)
{
    if (identifier < kFirstIdentifier)
        return;
    const std::size_t index = identifier - kFirstIdentifier;
    if (index >= m_entries.size() || !m_used[index])
        return;
    m_used[index] = false;
    m_commands[index] = nullptr;
    Rebuild();
}

bool CAcceleratorRegistry::DispatchCommand(Win::WORD identifier)
{
    if (identifier < kFirstIdentifier)
        return false;
    const std::size_t index = identifier - kFirstIdentifier;
    if (index >= m_commands.size() || !m_commands[index])
        return false;
    m_commands[index]->Execute();
    return true;
}

void CAcceleratorRegistry::Rebuild()
{
    // A system table cannot be edited, so each rebuild changes the handle and one fetched earlier
    // through GetTable goes dead.
    if (m_table) {
        Win::DestroyAcceleratorTable(m_table);
        m_table = nullptr;
    }
    std::vector<Win::ACCEL> live;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_used[i])
            live.push_back(m_entries[i]);
    // With no live entry the handle stays null.
    if (!live.empty())
        m_table = Win::CreateAcceleratorTableA(live.data(), static_cast<int>(live.size()));
}

CAcceleratorRegistry* CAcceleratorRegistry::Install(CAcceleratorRegistry* registry)
{
    return g_acceleratorRegistry.exchange(registry);
}

CAcceleratorRegistry* CAcceleratorRegistry::GetInstance()
{
    return g_acceleratorRegistry.load();
}

bool DispatchAccelerator(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    // A wParam of 0x00013F48 passes: high word 1, low word 16200, the first identifier.
    if ((message != Win::WM_COMMAND && message != Win::WM_SYSCOMMAND) || lParam != 0 || Win::HIWORD(wParam) != 1)
        return false;
    CAcceleratorRegistry* registry = CAcceleratorRegistry::GetInstance();
    return registry && registry->DispatchCommand(Win::LOWORD(wParam));
}

} // namespace Tessik::GUI
