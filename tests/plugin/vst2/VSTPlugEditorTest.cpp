// The VST 2 editor over a recording GUI: the size before open, the idle notification's count, the host's
// resize on a size change, the hosts that need the editor to resize, and an open without a display.
#include "plugin/ProbeFilter.h"

#include "platform/win/Window.h"
#include "plugin/vst2/VSTPlug.h"
#include "plugin/vst2/VSTPlugEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TessikExt::VSTPlugin::Testing {
namespace {

using namespace Tessik::VST2;
namespace Plugin = Tessik::Audio::Plugin;
namespace Core = Tessik::Core;

// What the GUI was asked; outlives the GUI, which the plug-in deletes.
struct CGUIRecord
{
    // Connect and GetSize leave no entry here, so comparing the whole list sees only open, close,
    // show, hide and idle.
    std::vector<std::string> calls;
    std::vector<void*> parents;
};

class CRecordingGUI : public Plugin::IPluginGUI
{
public:
    explicit CRecordingGUI(CGUIRecord& record) : m_record(record) {}
    void Connect(Plugin::IPluginGUIConnections* c) override { connections = c; }
    bool Open(void* parent) override
    {
        m_record.calls.push_back("Open");
        m_record.parents.push_back(parent);
        return true;
    }
    void Close() override { m_record.calls.push_back("Close"); }
    void Show(bool visible) override { m_record.calls.push_back(visible ? "Show" : "Hide"); }
    void OnEditorIdle() override { m_record.calls.push_back("Idle"); }
    Core::C2DSize GetSize() const override { return size; }
    Core::IEventProvider* GetSizeChangedEvent() override { return &sizeChanged; }

    void Resize(int width, int height)
    {
        size = Core::C2DSize(width, height);
        // The size is stored before the event goes out, because a listener that answers by calling
        // GetSize must get the new one.
        sizeChanged.Notify();
    }
    Core::C2DSize size{1200, 340};
    Core::CEventProvider sizeChanged;
    Plugin::IPluginGUIConnections* connections = nullptr;

private:
    CGUIRecord& m_record;
};

// The host callback is a plain function without a context pointer, so it finds the running test's
// list through this global. It is null outside a fixture, and size requests then get 0.
std::vector<std::pair<VstInt32, VstInt32>>* g_sizeRequests = nullptr;
// Counts by opcode. The fixture does not reset it, so a test that reads it must clear it first.
std::map<VstInt32, int> g_edits;

VstIntPtr EditorHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void*, float)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit)
        ++g_edits[opcode];
    // The width comes in index and the height in value; the 1 tells the plug-in that the host has
    // taken the resize.
    if (opcode == audioMasterSizeWindow && g_sizeRequests != nullptr) {
        g_sizeRequests->emplace_back(index, static_cast<VstInt32>(value));
        return 1;
    }
    return 0;
}

class VSTPlugEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_sizeRequests = &sizeRequests;
        Plugin::CAudioPluginFactoryInfo record;
        record.filter = new CProbeFilter(1, 1, 3);
        // The plug-in takes over the filter and the GUI, so this pointer is good only until
        // effClose.
        gui = new CRecordingGUI(calls);
        record.gui = gui;
        plug = CreateVSTPlugin(&EditorHost, 0x12345678, record);
        ASSERT_NE(plug, nullptr);
        effect = plug->getAeffect();
    }
    void TearDown() override
    {
        // A test that closes the plug-in itself sets effect to null, since a second effClose would
        // go to an object already deleted.
        if (effect != nullptr)
            Dispatch(effClose);
        // Cleared after the close, as the plug-in may still call the host while it shuts down.
        g_sizeRequests = nullptr;
    }
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
    }
    // The editor opened as a host that found our window layer's stand-in: past the X window part.
    VSTPlugEditor& Editor() { return *static_cast<VSTPlugEditor*>(plug->getEditor()); }
    // Gives the number, counted from 1, of the idle call that brought the notification, or 0 when
    // none came within the limit.
    int IdleCallsUntilNotified(int most)
    {
        // The list may already end in "Idle" from an earlier notification. Without this size check
        // the next search would take that old entry for a new one and return 1.
        const std::size_t before = calls.calls.size();
        for (int call = 1; call <= most; ++call) {
            Dispatch(effEditIdle);
            if (calls.calls.size() > before && calls.calls.back() == "Idle")
                return call;
        }
        return 0;
    }

    CGUIRecord calls;
    CRecordingGUI* gui = nullptr;
    std::vector<std::pair<VstInt32, VstInt32>> sizeRequests;
    CVSTPlug* plug = nullptr;
    AEffect* effect = nullptr;
};

TEST_F(VSTPlugEditorTest, ARectBeyondSixteenBitsIsTheLargestTheHostCanRead)
{
    struct Row
    {
        double width, height;
        VstInt16 right, bottom;
    };
    // The rect holds 16-bit numbers. Cut down to 16 bits, 40000 would turn into -25536 and 65536
    // into 0, so larger sizes stop at 32767; a negative size becomes 0, and 0.5 loses its
    // fraction.
    const Row rows[] = {
        {40000, 70000, 32767, 32767}, {32767, 65536, 32767, 32767}, {-5, 0.5, 0, 0}, {800, 600, 800, 600}};
    for (const Row& row : rows) {
        gui->size = Core::C2DSize(row.width, row.height);
        ERect* rect = nullptr;
        ASSERT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->right, row.right) << row.width;
        EXPECT_EQ(rect->bottom, row.bottom) << row.height;
    }
}

TEST_F(VSTPlugEditorTest, ThePlugInHasAnEditorWhoseRectBeforeOpenIsTheGuisRealSize)
{
    EXPECT_NE(effect->flags & effFlagsHasEditor, 0);
    ERect* rect = nullptr;
    ASSERT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->right, 1200);
    EXPECT_EQ(rect->bottom, 340);
    // Built in the hidden window of the editor's own class, which stands for no widget.
    ASSERT_EQ(calls.parents.size(), 1u);
    auto* dummy = static_cast<Tessik::Win::HWND>(calls.parents[0]);
    char className[128] = {};
    Tessik::Win::GetClassNameA(dummy, className, sizeof className);
    EXPECT_EQ(className, VSTPlugEditor::DummyWindowClassName());
    EXPECT_NE(VSTPlugEditor::DummyWindowClassName().find("::_DummyVSTEditorWindowClass64_"), std::string::npos);
    EXPECT_FALSE(Tessik::Win::IsWindowVisible(dummy));
    EXPECT_NE(Tessik::Win::GetPropA(dummy, "_Tessik::GUI::IWindow::IsNullWindow_"), nullptr);
}

TEST_F(VSTPlugEditorTest, WithoutADisplayTheOpenAnswersZeroAndTheGuiStaysClosed)
{
    const char* display = std::getenv("DISPLAY");
    // A copy is needed because setenv may invalidate the pointer that getenv returned.
    const std::string saved = display != nullptr ? display : "";
    // No X server is expected at this display number, so connecting to it fails.
    setenv("DISPLAY", ":987", 1);
    EXPECT_EQ(Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x200001)), 0);
    EXPECT_EQ(Dispatch(effEditOpen, 0, 0, nullptr), 0);
    // A variable that was not set is removed again rather than left empty, so later tests find the
    // environment as it was.
    if (display != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    EXPECT_FALSE(Editor().isOpen());
    EXPECT_TRUE(calls.calls.empty());
    // The plug-in keeps working.
    char name[64] = {};
    Dispatch(effGetEffectName, 0, 0, name);
    EXPECT_STRNE(name, "");
}

// Stands for the host's X window: a hidden window of the layer, which needs no display.
Tessik::Win::HWND PlainHostWindow(void*)
{
    // The static runs the registration once per process, because Win32 refuses a second class of
    // the same name. The argument is ignored, so the window numbers the tests pass need not name
    // real X windows.
    static const bool registered = [] {
        Tessik::Win::WNDCLASSA windowClass;
        windowClass.lpfnWndProc = &Tessik::Win::DefWindowProcW;
        windowClass.lpszClassName = "PlainHostWindow";
        return Tessik::Win::RegisterClassA(&windowClass) != 0;
    }();
    EXPECT_TRUE(registered);
    return Tessik::Win::CreateWindowExA(0, "PlainHostWindow", "host", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                                        nullptr);
}

class VSTPlugEditorOpenTest : public VSTPlugEditorTest
{
protected:
    void SetUp() override
    {
        VSTPlugEditorTest::SetUp();
        m_previous = VSTPlugEditor::SetHostWindowWrapper(&PlainHostWindow);
    }
    void TearDown() override
    {
        // The plug-in closes while the replacement is still in place; only then does the earlier
        // wrapper return for the tests that follow.
        VSTPlugEditorTest::TearDown();
        VSTPlugEditor::SetHostWindowWrapper(m_previous);
    }

private:
    VSTPlugEditor::HostWindowWrapper m_previous = nullptr;
};

TEST_F(VSTPlugEditorOpenTest, TheIdleNotificationGoesOutOnTheFourthIdleAfterOpenAndAfterEachSizeChange)
{
    EXPECT_EQ(IdleCallsUntilNotified(6), 0) << "not open";
    ASSERT_EQ(Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x3a00007)), 1);
    EXPECT_TRUE(Editor().isOpen());
    ASSERT_EQ(calls.calls, (std::vector<std::string>{"Open", "Show"}));
    EXPECT_TRUE(Tessik::Win::IsWindow(static_cast<Tessik::Win::HWND>(calls.parents.back())));
    // The first three idle calls after the open stay silent and the fourth brings the
    // notification; the next search finds none, as it goes out once for each cause.
    EXPECT_EQ(IdleCallsUntilNotified(10), 4);
    EXPECT_EQ(IdleCallsUntilNotified(10), 0) << "once";

    gui->Resize(1300, 400);
    ASSERT_EQ(sizeRequests.size(), 1u);
    EXPECT_EQ(sizeRequests[0], std::make_pair(1300, 400));
    // The size change starts the count afresh, so four idle calls are needed again.
    EXPECT_EQ(IdleCallsUntilNotified(10), 4);
    ERect* rect = nullptr;
    Dispatch(effEditGetRect, 0, 0, &rect);
    EXPECT_EQ(rect->right, 1300);
    EXPECT_EQ(rect->bottom, 400);
    EXPECT_EQ(calls.parents.size(), 1u) << "an open editor is not built again for its size";

    Dispatch(effEditClose);
    EXPECT_FALSE(Editor().isOpen());
    EXPECT_EQ(calls.calls.back(), "Close");
    // The last recorded parent is the window the editor made for this open, and closing must
    // destroy it.
    EXPECT_FALSE(Tessik::Win::IsWindow(static_cast<Tessik::Win::HWND>(calls.parents.back())));
    gui->Resize(1400, 400);
    EXPECT_EQ(sizeRequests.size(), 1u) << "a closed editor asks the host nothing";
    EXPECT_EQ(IdleCallsUntilNotified(6), 0);
}

TEST_F(VSTPlugEditorOpenTest, APlugInDeletedWithItsEditorOpenClosesTheGuiFirst)
{
    ASSERT_EQ(Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x3a00007)), 1);
    auto* host = static_cast<Tessik::Win::HWND>(calls.parents.back());
    Dispatch(effClose);
    // The plug-in is gone, so TearDown must not dispatch to it. The call record belongs to the
    // fixture and can still be read.
    effect = nullptr;
    EXPECT_EQ(calls.calls.back(), "Close");
    EXPECT_FALSE(Tessik::Win::IsWindow(host));
}

// The host closes the editor while the user drags a control: the host hears the gesture's end, and a
// gesture the editor ends itself is ended once.
TEST_F(VSTPlugEditorOpenTest, AGestureOpenWhenTheEditorClosesIsEnded)
{
    ASSERT_NE(gui->connections, nullptr);
    auto& inputs = *gui->connections->GetInputParams();
    // Counts left by earlier tests would spoil the totals below.
    g_edits.clear();
    ASSERT_EQ(Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x3a00007)), 1);
    inputs.Get(1).BeginCapture();
    EXPECT_EQ(g_edits[audioMasterBeginEdit], 1);
    Dispatch(effEditClose);
    // Nobody called EndCapture, so this end can only come from closing the editor.
    EXPECT_EQ(g_edits[audioMasterEndEdit], 1);
    EXPECT_FALSE(inputs.Get(1).IsCaptured());

    ASSERT_EQ(Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x3a00007)), 1);
    inputs.Get(1).BeginCapture();
    inputs.Get(1).EndCapture();
    Dispatch(effEditClose);
    EXPECT_EQ(g_edits[audioMasterBeginEdit], 2);
    // The totals run over both openings, two begins and two ends. A close that ended the finished
    // gesture again would make it three.
    EXPECT_EQ(g_edits[audioMasterEndEdit], 2);
}

TEST(VSTPlugEditorHostTest, OnlyCubaseAndNuendoPathsNeedTheEditorToResize)
{
    // The product name may stand anywhere in the path but must match in case, so "cubase" and
    // "NUENDO" do not count. A null or empty path is an ordinary host.
    const struct
    {
        const char* path;
        bool manual;
    } cases[] = {
        {"/opt/Steinberg/Cubase 12/Cubase12", true},
        {"/usr/bin/Nuendo", true},
        {"/usr/bin/cubase", false},
        {"/usr/bin/NUENDO", false},
        {"/usr/bin/ardour7", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VSTPlugEditor::IsManualResizeHost(c.path), c.manual) << (c.path != nullptr ? c.path : "null");
}

// A filter that fails when it is asked for its parameters the given time, and counts its own end.
class CFailingFilter : public CProbeFilter
{
public:
    CFailingFilter(int failAt, int& freed) : m_failAt(failAt), m_freed(freed) {}
    ~CFailingFilter() override { ++m_freed; }
    const IConstParamsInfo& GetOutputParamsInfo() const override
    {
        // The count rises before the comparison, so 1 fails the very first question. It is mutable
        // because the overridden method is const.
        if (++m_asked == m_failAt)
            throw std::runtime_error("no parameters");
        return CProbeFilter::GetOutputParamsInfo();
    }

private:
    int m_failAt;
    int& m_freed;
    mutable int m_asked = 0;
};

class CCountedGUI : public CRecordingGUI
{
public:
    CCountedGUI(CGUIRecord& record, int& freed) : CRecordingGUI(record), m_freed(freed) {}
    ~CCountedGUI() override { ++m_freed; }

private:
    int& m_freed;
};

TEST(VSTPlugCreationTest, ACreationThatFailsFreesTheFilterAndTheEditorOnceEach)
{
    // The first question comes before the plug-in's internals exist, the second while they are being built.
    for (int failAt : {1, 2}) {
        // The counters live outside the objects because they are read after both have been
        // deleted.
        int filterFreed = 0;
        int guiFreed = 0;
        CGUIRecord calls;
        Plugin::CAudioPluginFactoryInfo record;
        record.filter = new CFailingFilter(failAt, filterFreed);
        record.gui = new CCountedGUI(calls, guiFreed);
        EXPECT_THROW(CreateVSTPlugin(&EditorHost, 0x12345678, record), std::runtime_error) << failAt;
        // Exactly one is required: 0 would mean a leak and 2 a double delete, whichever stage of
        // the creation threw.
        EXPECT_EQ(filterFreed, 1) << failAt;
        EXPECT_EQ(guiFreed, 1) << failAt;
    }
}

} // namespace
} // namespace TessikExt::VSTPlugin::Testing
