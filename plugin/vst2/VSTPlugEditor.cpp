#include "plugin/vst2/VSTPlugEditor.h"

#include "platform/kernel/Module.h"
#include "platform/win/Display.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "platform/win/x11/X11.h"
#include "plugin/vst2/VSTPlug.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

namespace TessikExt::VSTPlugin {

using namespace Tessik;

namespace {

// The property the GUI core marks windows with that stand for no widget of ours.
constexpr const char* kNullWindowProperty = "_Tessik::GUI::IWindow::IsNullWindow_";
// What one editor call may spend dispatching: less than the host's idle period (40 ms), so that a slow paint
// leaves the rest of the queue to the next idle instead of holding the host's thread.
constexpr Win::DWORD kPumpBudgetMs = 30;

bool HostNeedsManualResize()
{
    static const bool manual = VSTPlugEditor::IsManualResizeHost(Platform::ExecutableFilePath().c_str());
    return manual;
}

// The outer size of a child window, the client size of a top-level one.
Core::C2DSize DeviceWindowSize(Win::HWND window)
{
    Win::RECT rect{};
    if ((static_cast<Win::DWORD>(Win::GetWindowLongW(window, Win::GWL_STYLE)) & Win::WS_CHILD) != 0)
        Win::GetWindowRect(window, &rect);
    else
        Win::GetClientRect(window, &rect);
    return Core::C2DSize(rect.right - rect.left, rect.bottom - rect.top);
}

// Gives the window that size as DeviceWindowSize measures it.
void SetDeviceClientSize(Win::HWND window, const Core::C2DSize& size)
{
    Win::RECT outer{};
    Win::GetWindowRect(window, &outer);
    const Core::C2DSize current = DeviceWindowSize(window);
    const int frameWidth = (outer.right - outer.left) - current.width;
    const int frameHeight = (outer.bottom - outer.top) - current.height;
    Win::SetWindowPos(window, nullptr, 0, 0, size.width + frameWidth, size.height + frameHeight,
                      Win::SWP_NOMOVE | Win::SWP_NOZORDER | Win::SWP_NOACTIVATE | Win::SWP_NOOWNERZORDER);
}

Win::HWND WrapX11Window(void* parentWindow)
{
    return Win::X11::WrapForeignWindow(reinterpret_cast<std::uintptr_t>(parentWindow));
}

std::atomic<VSTPlugEditor::HostWindowWrapper> g_hostWindowWrapper{&WrapX11Window};

// The editor's windows move to the thread of the call that destroys them or builds in them: hosts open on one
// thread and close on another.
void TakeOver(Win::HWND window)
{
    if (window != nullptr)
        Win::AdoptWindowTree(window);
}

} // namespace

std::recursive_mutex& VSTPlugEditor::CallLock()
{
    static std::recursive_mutex lock;
    return lock;
}

VSTPlugEditor::HostWindowWrapper VSTPlugEditor::SetHostWindowWrapper(HostWindowWrapper wrapper)
{
    return g_hostWindowWrapper.exchange(wrapper != nullptr ? wrapper : &WrapX11Window);
}

bool VSTPlugEditor::IsManualResizeHost(const char* executablePath)
{
    return executablePath != nullptr &&
           (std::strstr(executablePath, "Cubase") != nullptr || std::strstr(executablePath, "Nuendo") != nullptr);
}

const std::string& VSTPlugEditor::DummyWindowClassName()
{
    static const std::string name = [] {
        char address[32];
        std::snprintf(address, sizeof address, "%p",
                      Platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&HostNeedsManualResize)));
        return std::string(address) + "::_DummyVSTEditorWindowClass64_";
    }();
    return name;
}

VSTPlugEditor::VSTPlugEditor(CVSTPlug* plug, Audio::Plugin::IPluginGUI* gui)
    : AEffEditor(plug), m_gui(gui), m_plug(plug)
{
    if (m_gui != nullptr) {
        m_sizeEvent = m_gui->GetSizeChangedEvent();
        if (m_sizeEvent != nullptr)
            m_sizeEvent->AddListener(&m_sizeSubscription);
    }
    CreateDummyWindow();
    char sizeWindow[] = "sizeWindow";
    m_manualResize = HostNeedsManualResize() && plug != nullptr && plug->canHostDo(sizeWindow) == 0;
}

VSTPlugEditor::~VSTPlugEditor()
{
    std::lock_guard<std::recursive_mutex> calls(CallLock());
    TakeOver(m_hostWindow);
    TakeOver(m_dummyWindow);
    if (m_sizeEvent != nullptr)
        m_sizeEvent->RemoveListener(&m_sizeSubscription);
    // The plug-in goes with its editor open: its window goes first, the host's stand-in after it.
    if (m_isOpen && m_gui != nullptr) {
        m_gui->Close();
        if (m_plug != nullptr)
            m_plug->EndEditorGestures();
    }
    m_gui = nullptr;
    if (m_hostWindow != nullptr)
        Win::DestroyWindow(m_hostWindow);
    if (m_dummyWindow != nullptr)
        Win::DestroyWindow(m_dummyWindow);
    Win::PumpMessages(kPumpBudgetMs);
}

void VSTPlugEditor::CreateDummyWindow()
{
    const std::string& className = DummyWindowClassName();
    Win::HINSTANCE module = static_cast<Win::HINSTANCE>(
        Platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&HostNeedsManualResize)));
    Win::WNDCLASSA windowClass;
    windowClass.lpfnWndProc = &Win::DefWindowProcW;
    windowClass.hInstance = module;
    windowClass.lpszClassName = className.c_str();
    // Each editor registers again; the class exists after the first and nothing changes.
    Win::RegisterClassA(&windowClass);
    m_dummyWindow =
        Win::CreateWindowExA(0, className.c_str(), "Dummy", 0, 0, 0, 10, 10, nullptr, nullptr, module, nullptr);
    if (m_dummyWindow != nullptr) {
        static int marker = 0;
        Win::SetPropA(m_dummyWindow, kNullWindowProperty, &marker);
    }
}

Core::C2DSize VSTPlugEditor::GetSize() const
{
    return m_gui != nullptr ? m_gui->GetSize() : Core::C2DSize(0, 0);
}

namespace {

// The host's rectangle holds 16-bit coordinates: a larger editor reports the largest, never a wrapped one.
VST2::VstInt16 ToRectCoordinate(double extent)
{
    constexpr double kMax = std::numeric_limits<VST2::VstInt16>::max();
    if (!(extent > 0))
        return 0;
    return static_cast<VST2::VstInt16>(extent < kMax ? extent : kMax);
}

} // namespace

bool VSTPlugEditor::getRect(VST2::ERect** rect)
{
    std::lock_guard<std::recursive_mutex> calls(CallLock());
    if (!m_isOpen && m_dummyWindow != nullptr && m_gui != nullptr) {
        TakeOver(m_dummyWindow);
        m_gui->Open(m_dummyWindow);
    }
    const Core::C2DSize size = GetSize();
    m_rect.top = 0;
    m_rect.left = 0;
    m_rect.right = ToRectCoordinate(size.width);
    m_rect.bottom = ToRectCoordinate(size.height);
    if (rect != nullptr)
        *rect = &m_rect;
    Win::PumpMessages(kPumpBudgetMs);
    return true;
}

bool VSTPlugEditor::open(void* parentWindow)
{
    std::lock_guard<std::recursive_mutex> calls(CallLock());
    systemWindow = parentWindow;
    if (m_gui == nullptr || parentWindow == nullptr)
        return false;
    // The skin may have been built in the hidden window on another thread.
    TakeOver(m_dummyWindow);
    if (m_hostWindow != nullptr) {
        TakeOver(m_hostWindow);
        Win::DestroyWindow(m_hostWindow);
    }
    m_hostWindow = g_hostWindowWrapper.load()(parentWindow);
    if (m_hostWindow == nullptr) {
        std::fprintf(stderr,
                     "The editor did not open: the display could not be opened or the host's window %p "
                     "does not exist\n",
                     parentWindow);
        systemWindow = nullptr;
        return false;
    }
    if (!m_gui->Open(m_hostWindow)) {
        std::fprintf(stderr, "The editor did not open: its window could not be made in the host's window\n");
        Win::DestroyWindow(m_hostWindow);
        m_hostWindow = nullptr;
        systemWindow = nullptr;
        Win::PumpMessages(kPumpBudgetMs);
        return false;
    }
    m_gui->Show(true);
    m_firstIdleSent = false;
    m_isOpen = true;
    m_idleCount = 0;
    m_lastSize = m_gui->GetSize();
    Win::PumpMessages(kPumpBudgetMs);
    return true;
}

void VSTPlugEditor::close()
{
    std::lock_guard<std::recursive_mutex> calls(CallLock());
    TakeOver(m_hostWindow);
    if (m_gui != nullptr)
        m_gui->Close();
    // A drag cut short by the close would leave the host's parameter latched in touch automation.
    if (m_plug != nullptr)
        m_plug->EndEditorGestures();
    if (m_hostWindow != nullptr)
        Win::DestroyWindow(m_hostWindow);
    m_hostWindow = nullptr;
    systemWindow = nullptr;
    m_isOpen = false;
    m_firstIdleSent = false;
    Win::PumpMessages(kPumpBudgetMs);
}

void VSTPlugEditor::idle()
{
    std::lock_guard<std::recursive_mutex> calls(CallLock());
    if (!m_firstIdleSent.load()) {
        // Two idle calls at once send the notification once.
        if (m_isOpen && m_idleCount.load() > 2 && m_gui != nullptr) {
            if (!m_firstIdleSent.exchange(true))
                m_gui->OnEditorIdle();
        }
        m_idleCount.fetch_add(1);
    }
    Win::PumpMessages(kPumpBudgetMs);
}

void VSTPlugEditor::OnGuiSizeChanged()
{
    if (!m_isOpen || m_gui == nullptr)
        return;
    m_firstIdleSent = false;
    m_idleCount = 0;
    const Core::C2DSize size = GetSize();
    const bool accepted = m_plug != nullptr && m_plug->sizeWindow(size.width, size.height);
    if (accepted || !m_manualResize || size == m_lastSize)
        return;
    auto* window = static_cast<Win::HWND>(m_gui->GetWindow());
    Win::HWND parent = nullptr;
    if (window != nullptr &&
        (static_cast<Win::DWORD>(Win::GetWindowLongW(window, Win::GWL_STYLE)) & Win::WS_CHILD) != 0)
        parent = Win::GetParent(window);
    if (parent != nullptr) {
        Core::C2DSize container = DeviceWindowSize(parent);
        container.width += size.width - m_lastSize.width;
        container.height += size.height - m_lastSize.height;
        SetDeviceClientSize(parent, container);
    }
    m_lastSize = size;
}

} // namespace TessikExt::VSTPlugin
