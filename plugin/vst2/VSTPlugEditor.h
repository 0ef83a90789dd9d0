// The VST 2 editor: no user interface of its own. It forwards the host's editor calls to the plug-in's
// editor, reports that editor's size, and follows its size changes by asking the host to resize (or, in the
// two hosts that need it, by resizing the host's container itself). Every call pumps the window layer
// before it returns: the host's calls are the only time the editor's thread is ours.
#pragma once

#include "core/Command.h"
#include "core/Geometry.h"
#include "platform/vst2/AudioEffect.h"
#include "platform/win/Types.h"
#include "plugin/PluginGUI.h"

#include <atomic>
#include <mutex>
#include <string>

namespace TessikExt::VSTPlugin {

class CVSTPlug;

class VSTPlugEditor : public Tessik::VST2::AEffEditor
{
public:
    // gui may be null: the editor then opens nothing.
    VSTPlugEditor(CVSTPlug* plug, Tessik::Audio::Plugin::IPluginGUI* gui);
    VSTPlugEditor(const VSTPlugEditor&) = delete;
    VSTPlugEditor& operator=(const VSTPlugEditor&) = delete;
    ~VSTPlugEditor() override;

    // Before open the editor is built in a hidden window of its own, so that the size is the real one.
    bool getRect(Tessik::VST2::ERect** rect) override;
    // parentWindow is the host's X window. Without a display nothing opens: the answer is false and why is logged.
    bool open(void* parentWindow) override;
    void close() override;
    bool isOpen() override { return m_isOpen; }
    void idle() override;

    virtual Tessik::Core::C2DSize GetSize() const;

    // Makes the layer's stand-in for the host's window (the X11 back end's wrapper of an X window); tests
    // replace it. Returns the previous one; null restores the X11 back end's.
    using HostWindowWrapper = Tessik::Win::HWND (*)(void* parentWindow);
    static HostWindowWrapper SetHostWindowWrapper(HostWindowWrapper wrapper);

    // Held by every editor call of the library's editors, and by the plug-in's pump of the calling thread: the
    // editors on one thread share its X connection, which a close on another thread uses to take down the
    // windows of the editor it closes, so no two threads are in the window layer at once. Recursive: a host may
    // call the editor from inside one of its calls. The audio thread never takes it.
    static std::recursive_mutex& CallLock();

    // Whether a host executable at this path resizes its editor window only when the editor does it.
    static bool IsManualResizeHost(const char* executablePath);
    // The hidden window's class name: this library's module address, then the class's own name.
    static const std::string& DummyWindowClassName();

private:
    void OnGuiSizeChanged();
    void CreateDummyWindow();

    Tessik::Audio::Plugin::IPluginGUI* m_gui = nullptr;
    CVSTPlug* m_plug = nullptr;
    // Hosts may call from two threads in turn (open on one, idle on another): the flags and counters that
    // every call reads are atomics.
    std::atomic<bool> m_isOpen{false};
    Tessik::VST2::ERect m_rect{};
    Tessik::Core::TCommand<VSTPlugEditor> m_sizeSubscription{this, &VSTPlugEditor::OnGuiSizeChanged};
    Tessik::Core::IEventProvider* m_sizeEvent = nullptr;
    std::atomic<int> m_idleCount{0};
    std::atomic<bool> m_firstIdleSent{false};
    Tessik::Win::HWND m_dummyWindow = nullptr;
    // The layer's stand-in for the host's X window while open.
    Tessik::Win::HWND m_hostWindow = nullptr;
    bool m_manualResize = false;
    Tessik::Core::C2DSize m_lastSize;
};

} // namespace TessikExt::VSTPlugin
