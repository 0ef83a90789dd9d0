// The host's state calls from a thread of its own while the editor's thread runs a menu or a dialog of the
// factory skin in a modal loop inside an idle call: they return while it is open, and the state set then is the
// plug-in's, and shows, once it has closed. Runs on an X server of its own.
#include "tests/deliverables/EditorX11Support.h"
#include "tools/VST2Host.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Tessik::Tests::EditorX11;
using namespace Tessik::Tools;
using namespace Tessik::VST2;

// The factory skin's Menu button, in the editor's pixels at 100 %.
constexpr int kMenuButtonX = 907, kMenuButtonY = 21;
constexpr int kRelease = 4;

// One call on a thread of its own, which the test waits for with a bound that only a call held until the menu or
// dialog closes exceeds.
class CHostCall
{
public:
    explicit CHostCall(std::function<void()> call)
        : m_thread([this, call] {
              call();
              std::lock_guard<std::mutex> lock(m_mutex);
              m_done = true;
              m_changed.notify_all();
          })
    {
    }
    ~CHostCall() { m_thread.join(); }
    CHostCall(const CHostCall&) = delete;
    CHostCall& operator=(const CHostCall&) = delete;
    bool Returned()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_done; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::thread m_thread;
};

TEST(VarnoluxModalStateThreadsTest, StateCallsFromAnotherThreadReturnWhileAMenuOrADialogIsOpen)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "an X server of the test's own";
    const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1000, 660, 0, 0, 0x111111);
    XMapWindow(display, parent);
    XSync(display, False);
    // A state whose Release another instance set.
    std::vector<char> state;
    {
        CVST2Host saver;
        std::string error;
        ASSERT_TRUE(saver.Load(VARNOLUX_STEREO_PLUGIN, error)) << error;
        saver.Start(44100.0, 512);
        ASSERT_TRUE(saver.StringToParameter(kRelease, "1234"));
        state = saver.GetChunk();
    }
    const struct
    {
        const char* name;
        bool dialog; // the menu's last entry, the about box
    } cases[] = {{"menu", false}, {"dialog", true}};
    for (const auto& modal : cases) {
        SCOPED_TRACE(modal.name);
        CVST2Host host;
        std::string error;
        ASSERT_TRUE(host.Load(VARNOLUX_STEREO_PLUGIN, error)) << error;
        host.Start(44100.0, 512);
        ASSERT_EQ(host.ParameterName(kRelease).rfind("Release", 0), 0u);
        const std::string before = host.ParameterDisplay(kRelease);
        {
            CIdlingEditor editor(host, reinterpret_cast<void*>(parent));
            ASSERT_TRUE(editor.Opened());
            ASSERT_TRUE(editor.WaitForIdleCalls(3));
            const int popUps = PopUps(display), framed = FramedTopLevels(display);
            Click(display, kMenuButtonX, kMenuButtonY);
            ASSERT_TRUE(Eventually([&] { return PopUps(display) > popUps; })) << "the menu opened";
            Window about = 0;
            if (modal.dialog) {
                Key(display, XK_End);
                Key(display, XK_Return);
                ASSERT_TRUE(Eventually([&] { return (about = TopLevelNamed(display, "About ", true)) != 0; }))
                    << "the dialog opened";
            }
            {
                std::vector<char> saved;
                CHostCall get([&] { saved = host.GetChunk(); });
                const bool got = get.Returned();
                EXPECT_TRUE(got) << "getChunk returned while the " << modal.name << " was open";
                if (got) {
                    EXPECT_NE(std::string(saved.begin(), saved.end()).find("<Preset"), std::string::npos);
                }
                CHostCall set([&] { EXPECT_TRUE(host.SetChunk(state)); });
                EXPECT_TRUE(set.Returned()) << "setChunk returned while the " << modal.name << " was open";
                // Closed after both calls, whether or not they returned in time, so that they end either way. Without
                // a window manager the box has the keyboard once it is given it.
                if (about != 0)
                    XSetInputFocus(display, about, RevertToParent, CurrentTime);
                Key(display, XK_Escape);
                EXPECT_TRUE(Eventually([&] { return PopUps(display) == popUps && FramedTopLevels(display) == framed; }))
                    << "closed";
            }
            ASSERT_TRUE(editor.WaitForIdleCalls(2));
            EXPECT_NE(host.ParameterDisplay(kRelease), before);
            EXPECT_EQ(host.ParameterDisplay(kRelease), "1234.0") << "the state set while it was open";
        }
        host.Close();
    }
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
}

} // namespace
