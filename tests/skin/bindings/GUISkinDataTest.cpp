// The data of one skin: its private fonts leave the process when it is cleared, a capture source goes with
// one removal however often it was added, and a nested skin defers work through its host thread's invoker.
#include "skin/bindings/GUISkinData.h"

#include "core/MemMessageLog.h"
#include "core/WideStringBuffer.h"
#include "platform/win/FontResources.h"
#include "tests/datamodel/Listeners.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Tessik::AppEngine {
namespace {

class CNoInvoker : public System::IThreadInvoker
{
public:
    bool Invoke(Core::ICommand*, bool) override { return false; }
    bool InvokeAsync(Core::ICommand*, bool) override { return false; }
    bool IsInvokerThread() const override { return true; }
};

class CCaptureSource : public Core::ICapture
{
public:
    Core::IEventProvider& GetBeginCaptureEvent() const override { return begin; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return end; }
    bool IsCaptured() const override { return false; }
    void BeginCapture() override { begin.Notify(); }
    void EndCapture() override { end.Notify(); }
    mutable Core::CEventProvider begin, end;
};

TEST(GUISkinDataTest, ClearingUnregistersTheSkinsFontFiles)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "skin-data-fonts";
    std::filesystem::create_directories(folder);
    const std::string font = (folder / "private.ttf").string();
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", font,
                               std::filesystem::copy_options::overwrite_existing);
    System::CWideStringBuffer wide;
    CoreUtilities::CMemMessageLog log;
    {
        CGUISkinData data(nullptr, nullptr, nullptr, nullptr, &log);
        ASSERT_GT(Win::AddFontResourceExW(wide.ToWide(font.c_str()), Win::FR_PRIVATE, nullptr), 0);
        data.AddFontFile(font.c_str());
        data.Clear();
        EXPECT_FALSE(Win::RemoveFontResourceExW(wide.ToWide(font.c_str()), Win::FR_PRIVATE, nullptr))
            << "still registered after the skin was cleared";
        // A reload registers it again; destroying the data clears it too.
        ASSERT_GT(Win::AddFontResourceExW(wide.ToWide(font.c_str()), Win::FR_PRIVATE, nullptr), 0);
        data.AddFontFile(font.c_str());
    }
    EXPECT_FALSE(Win::RemoveFontResourceExW(wide.ToWide(font.c_str()), Win::FR_PRIVATE, nullptr));
    std::filesystem::remove_all(folder);
}

TEST(GUISkinDataTest, ACaptureSourceAddedTwiceGoesWithOneRemoval)
{
    CoreUtilities::CMemMessageLog log;
    CGUISkinData data(nullptr, nullptr, nullptr, nullptr, &log);
    ISkinUI& skin = data;
    CCaptureSource source;
    skin.AddCaptureSource(&source);
    skin.AddCaptureSource(&source);
    source.BeginCapture();
    EXPECT_TRUE(data.IsCaptured());
    skin.RemoveCaptureSource(&source);
    // Its end no longer reaches the skin, which stays captured until it ends its own capture.
    source.EndCapture();
    source.EndCapture();
    EXPECT_TRUE(data.IsCaptured());
    data.EndCapture();
    data.EndCapture();
    EXPECT_FALSE(data.IsCaptured());
    source.BeginCapture();
    EXPECT_FALSE(data.IsCaptured());
    skin.RemoveCaptureSource(&source);
}

TEST(GUISkinDataTest, ClearingTheSkinWhileAControlIsHeldEndsTheGesture)
{
    CoreUtilities::CMemMessageLog log;
    CGUISkinData data(nullptr, nullptr, nullptr, nullptr, &log);
    Tests::CScopedListener ends(data.GetEndCaptureEvent());
    CCaptureSource held;
    data.AddCaptureSource(&held);
    held.BeginCapture();
    data.Clear(); // a reload: the held control goes with the skin and never ends its capture
    EXPECT_FALSE(data.IsCaptured());
    EXPECT_EQ(ends.count, 1);
    // The reloaded skin's gestures count afresh.
    CCaptureSource next;
    data.AddCaptureSource(&next);
    next.BeginCapture();
    next.EndCapture();
    EXPECT_FALSE(data.IsCaptured());
    EXPECT_EQ(ends.count, 2);
    data.Clear();
}

TEST(GUISkinDataTest, AnOpenSkinDefersWorkThroughItsHostThreadsInvokerAndANestedOneInheritsIt)
{
    CoreUtilities::CMemMessageLog log;
    CNoInvoker modelThread, hostThread;
    CGUISkinData parent(nullptr, &modelThread, nullptr, nullptr, &log);
    EXPECT_EQ(parent.GetThreadInvoker(), nullptr);
    EXPECT_EQ(parent.GetInvoker(), &modelThread);
    parent.SetThreadInvoker(&hostThread);
    EXPECT_EQ(parent.GetInvoker(), &modelThread) << "closed";
    parent.SetOpen(true);
    EXPECT_EQ(parent.GetInvoker(), &hostThread);

    CGUISkinData child(nullptr, &modelThread, &parent, nullptr, &log);
    EXPECT_EQ(child.GetThreadInvoker(), &hostThread);
    child.SetOpen(true);
    EXPECT_EQ(child.GetInvoker(), &hostThread);
    parent.SetOpen(false);
    EXPECT_EQ(child.GetInvoker(), &modelThread) << "closed with its parent";
}

} // namespace
} // namespace Tessik::AppEngine
