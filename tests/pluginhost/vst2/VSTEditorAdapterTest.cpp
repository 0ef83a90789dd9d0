/*
 * Checks the editor side of the adapter with a fake effect: which opcodes opening, idling and
 * closing send, and which size the editor reports meanwhile. The size is first polled from the
 * effect on idle, until the plug-in shows through a host callback that it sizes its window itself.
 * The call log is cleared before each step so that only that step's opcodes are compared.
 */
#include "pluginhost/vst2/VSTPluginAdapter.h"

#include "tests/pluginhost/vst2/FakeEffect.h"

#include <gtest/gtest.h>

namespace Tessik::Tests {
namespace {

using Audio::VSTHost::CVSTPluginAdapter;
using Audio::VSTHost::VSTHostCallback;

struct CCount : Core::INotify
{
    int n = 0;
    void Notify() override { ++n; }
};

// The address of a static serves as a non-null handle; no window stands behind it.
Win::HWND Parent()
{
    static int window;
    return reinterpret_cast<Win::HWND>(&window);
}

TEST(VSTEditorAdapter, TakesTheSizeTheEditorHasOnceOpen)
{
    CFakeEffect fake;
    fake.effect.flags = VST2::effFlagsHasEditor;
    CVSTPluginAdapter adapter(&fake.effect, nullptr, "x");
    Audio::Plugin::IPluginEditor* editor = adapter.GetEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->SetScaleFactor(2.0));
    CCount changes;
    editor->GetSizeChangedEvent()->AddListener(changes);
    EXPECT_TRUE(editor->Open(Parent()));
    Core::C2DSize size;
    editor->GetSize(size);
    EXPECT_EQ(size, Core::C2DSize(400, 300));
    EXPECT_EQ(changes.n, 1);

    fake.calls.clear();
    editor->Idle();
    EXPECT_EQ(fake.Opcodes(), (std::vector<VST2::VstInt32>{VST2::effIdle, VST2::effEditIdle, VST2::effEditGetRect}));
    // Once the plug-in sizes its window itself, idle stops asking.
    EXPECT_EQ(VSTHostCallback(&fake.effect, VST2::audioMasterSizeWindow, 500, 200, nullptr, 0.0f), 1);
    editor->GetSize(size);
    EXPECT_EQ(size, Core::C2DSize(500, 200));
    // A negative width is ignored and the last good size stays.
    VSTHostCallback(&fake.effect, VST2::audioMasterSizeWindow, -5, 200, nullptr, 0.0f);
    editor->GetSize(size);
    EXPECT_EQ(size, Core::C2DSize(500, 200));
    fake.calls.clear();
    editor->Idle();
    EXPECT_EQ(fake.Count(VST2::effEditGetRect), 0);

    // A second open closes first.
    fake.calls.clear();
    editor->Open(Parent());
    const auto opcodes = fake.Opcodes();
    ASSERT_GE(opcodes.size(), 2u);
    EXPECT_EQ(opcodes.front(), VST2::effEditClose);
    // The close comes first in the log, and the open follows at index 2.
    EXPECT_EQ(fake.calls[2].opcode, VST2::effEditOpen);
    editor->Close();
    fake.calls.clear();
    // Closing an editor that is already closed sends the effect nothing.
    editor->Close();
    EXPECT_TRUE(fake.calls.empty());
    editor->GetSize(size);
    EXPECT_EQ(size, Core::C2DSize(0, 0));
    // The listener is a local declared after the adapter and dies before it, so it must be taken
    // off the event.
    editor->GetSizeChangedEvent()->RemoveListener(&changes);
}

// Merely asking whether the host can size windows ends the polling, before any size was sent.
TEST(VSTEditorAdapter, CanDoSizeWindowEndsPolling)
{
    CFakeEffect fake;
    fake.effect.flags = VST2::effFlagsHasEditor;
    CVSTPluginAdapter adapter(&fake.effect, nullptr, "x");
    EXPECT_EQ(VSTHostCallback(&fake.effect, VST2::audioMasterCanDo, 0, 0, const_cast<char*>("sizeWindow"), 0.0f), 1);
    EXPECT_FALSE(adapter.GetEditorAdapter()->IsSizePolling());
}

} // namespace
} // namespace Tessik::Tests
