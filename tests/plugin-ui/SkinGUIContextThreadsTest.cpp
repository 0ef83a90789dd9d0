// Calls posted to the editor's window by a host thread while the editor goes on yet another thread: a call that
// had not begun when the posts ended does nothing when the window's thread comes to it.
#include "gui/GuiTestSupport.h"
#include "platform/win/Window.h"
#include "plugin-ui/AudioPluginSkinGUIContext.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/ui/SkinUIElementFamily.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

namespace Win = Tessik::Win;
namespace AppEngine = Tessik::AppEngine;

TEST(SkinGUIContextThreads, ACallNotBegunWhenThePostsEndOnAnotherThreadDoesNothing)
{
    const Win::HWND parent = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 200, 100);
    auto context = std::make_unique<Tessik::Audio::Plugin::CSkinGUIContext>();
    AppEngine::CGUISkinWidget& skin =
        context->MakeSkin(std::make_unique<AppEngine::CSkinUIVocabulary>(AppEngine::CSkinUIVocabulary::GetDefault()));
    ASSERT_TRUE(skin.CreateIn(parent));

    int ran = 0; // the window's thread alone touches it
    bool posted = false;
    std::thread([&] { posted = context->Post([&ran] { ++ran; }); }).join();
    ASSERT_TRUE(posted);

    // Relaxed, and no join before the pump: the end of the posts must not be ordered before the call's look at
    // them by the test itself, or the sanitizer could not see the two threads race.
    std::atomic<bool> ended{false};
    std::thread editorGoes([&] {
        context->EndPosts();
        ended.store(true, std::memory_order_relaxed);
    });
    while (!ended.load(std::memory_order_relaxed))
        std::this_thread::yield();
    Win::MSG message;
    while (Win::PeekMessageW(&message, nullptr, 0, 0, Win::PM_REMOVE))
        Win::DispatchMessageW(&message);
    editorGoes.join();

    EXPECT_EQ(ran, 0);
    context.reset();
    Win::DestroyWindow(parent);
}

} // namespace
