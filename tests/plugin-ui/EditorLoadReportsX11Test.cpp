// The plug-in object's editor, started as the plug-in starts its user interface, with a skin that fails: the
// rectangle a host asks before showing anything answers at once with the factory default skin's size and shows
// nothing; the loader's reasons are logged, and shown once the host idles the opened editor, in one box that the
// idle does not wait for. So do a state set while the editor is open and a reload the skin posted.
#include "core/DynamicObject.h"
#include "datamodel/CaptureParam.h"
#include "plugin/ProbeFilter.h"
#include "tests/platform/win/ScriptedMessageBoxes.h"
#include "tests/plugin-ui/SkinGUIFixture.h"

#include "plugin-ui/PluginUIStartup.h"
#include "plugin/vst2/VSTPlug.h"
#include "plugin/vst2/VSTPlugEditor.h"

#include <functional>
#include <thread>

namespace {

using namespace Tessik::VST2;
using TessikExt::VSTPlugin::VSTPlugEditor;

VstIntPtr ReportsHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Stands for the host's X window: a hidden window of the layer.
Win::HWND LayerHostWindow(void*)
{
    static const bool registered = [] {
        Win::WNDCLASSA windowClass;
        windowClass.lpfnWndProc = &Win::DefWindowProcW;
        windowClass.lpszClassName = "ReportsHostWindow";
        return Win::RegisterClassA(&windowClass) != 0;
    }();
    EXPECT_TRUE(registered);
    return Win::CreateWindowExA(0, "ReportsHostWindow", "host", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
}

constexpr const char* kBadSkin = "<SKIN width='100' height='50'><REPEAT count='2147483647'><A/></REPEAT></SKIN>";
constexpr const char* kReason = "REPEAT: count 2147483647 is more than 100000";
// A skin whose zoom the test changes through the skin's own object.
constexpr const char* kZoomableSkin = "<SKIN width='200' height='100'><REQUIRED_OBJECTS object_ids='gui.zoom'/></SKIN>";

class EditorLoadReportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Plugin::InstallPluginUserInterface();
        m_previousDialogs = Win::SetDialogProvider(&dialogs);
        m_previousWrapper = VSTPlugEditor::SetHostWindowWrapper(&LayerHostWindow);
        std::ofstream(tree.Path("Skins/default.xml")) << Skin(320, 200);
        std::ofstream(tree.Path("User/Skins/bad.xml")) << kBadSkin;
        connections.dataPaths = &paths;
        Tessik::Audio::Plugin::CAudioPluginFactoryInfo record;
        record.filter = new TessikExt::VSTPlugin::Testing::CProbeFilter(1, 1, 3);
        gui = new Plugin::CAudioPluginSkinGUI();
        record.gui = gui;
        plug = TessikExt::VSTPlugin::CreateVSTPlugin(&ReportsHost, 0x52505254, record);
        ASSERT_NE(plug, nullptr);
        effect = plug->getAeffect();
        // The test's data folder in place of the test executable's.
        gui->Connect(&connections);
    }
    // A state whose skin is the bad one, not the global skin.
    void RestoreBadSkinForPreset()
    {
        CMemDataObject state;
        state.WriteInt("version", 1);
        state.WriteBool("useDefault", false);
        state.WriteString("skinFile", tree.Path("User/Skins/bad.xml").c_str());
        gui->DeSerialize(state);
    }
    void RestoreSkinForPreset(const std::string& path)
    {
        CMemDataObject state;
        state.WriteInt("version", 1);
        state.WriteBool("useDefault", false);
        state.WriteString("skinFile", path.c_str());
        gui->DeSerialize(state);
    }
    std::string GetChunk()
    {
        void* data = nullptr;
        const auto size = static_cast<VstInt32>(Dispatch(effGetChunk, 0, &data));
        return size > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
    }
    void SetChunk(std::string& chunk)
    {
        effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data(), 0.0f);
    }
    void TearDown() override
    {
        if (effect != nullptr)
            Dispatch(effClose);
        VSTPlugEditor::SetHostWindowWrapper(m_previousWrapper);
        Win::SetDialogProvider(m_previousDialogs);
    }
    VstIntPtr Dispatch(VstInt32 opcode, VstIntPtr value = 0, void* ptr = nullptr)
    {
        return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
    }
    void Idle(int times)
    {
        for (int i = 0; i < times; ++i)
            Dispatch(effEditIdle);
    }

    TempTree tree;
    CSkinGUIPaths paths{tree};
    Plugin::CGUIConnections connections;
    ScriptedMessageBoxes boxes;
    Tessik::Tests::CScriptedFileDialogs dialogs;
    Plugin::CAudioPluginSkinGUI* gui = nullptr;
    TessikExt::VSTPlugin::CVSTPlug* plug = nullptr;
    AEffect* effect = nullptr;

private:
    Win::IDialogProvider* m_previousDialogs = nullptr;
    VSTPlugEditor::HostWindowWrapper m_previousWrapper = nullptr;
};

TEST_F(EditorLoadReportsTest, TheRectOfABadSkinIsTheFactorySkinsAtOnceAndTheReasonShowsOnceTheEditorIdles)
{
    RestoreBadSkinForPreset();
    ERect* rect = nullptr;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(Dispatch(effEditGetRect, 0, &rect), 1);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 320) << "the factory default skin stands in at once";
    EXPECT_EQ(rect->bottom - rect->top, 200);
    EXPECT_TRUE(boxes.shown.empty()) << "no box inside the host's call";
    EXPECT_TRUE(dialogs.titles.empty()) << "no file dialog inside the host's call";
    EXPECT_NE(log.find(kReason), std::string::npos) << log;
    Idle(6);
    EXPECT_TRUE(boxes.shown.empty()) << "nothing shows before the editor is open";

    ASSERT_EQ(Dispatch(effEditOpen, 0, reinterpret_cast<void*>(0x3a00007)), 1);
    EXPECT_TRUE(boxes.shown.empty());
    Idle(6);
    // One box for the load, which the idle does not wait for, and no file dialog: the factory default stays.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].modeless);
    EXPECT_EQ(boxes.shown[0].caption, "TUIML Loading Error");
    EXPECT_NE(boxes.shown[0].text.find("There were errors while loading bad.xml:"), std::string::npos);
    EXPECT_NE(boxes.shown[0].text.find(kReason), std::string::npos) << boxes.shown[0].text;
    EXPECT_TRUE(dialogs.titles.empty());
    EXPECT_EQ(gui->GetSize(), Core::C2DSize(320, 200));
    EXPECT_STREQ(gui->GetSkinChoice().GetSkinFile(), paths.GetDefaultSkinFilePath());

    // Shown once: neither more idles nor a reopen show it again.
    Idle(6);
    Dispatch(effEditClose);
    ASSERT_EQ(Dispatch(effEditOpen, 0, reinterpret_cast<void*>(0x3a00007)), 1);
    Idle(6);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(dialogs.titles.empty());
}

TEST_F(EditorLoadReportsTest, ABadFactorySkinIsReportedOnceWithTheReinstallMessage)
{
    std::ofstream(tree.Path("Skins/default.xml")) << kBadSkin;
    ERect* rect = nullptr;
    ASSERT_EQ(Dispatch(effEditGetRect, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    // Without a skin the host still gets a window it can make.
    EXPECT_EQ(rect->right - rect->left, Plugin::CAudioPluginSkinGUI::kFallbackWidth);
    EXPECT_EQ(rect->bottom - rect->top, Plugin::CAudioPluginSkinGUI::kFallbackHeight);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(dialogs.titles.empty());
    ASSERT_EQ(Dispatch(effEditOpen, 0, reinterpret_cast<void*>(0x3a00007)), 1);
    Idle(6);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].modeless);
    EXPECT_EQ(boxes.shown[0].caption, "TUIML Loading Error");
    EXPECT_NE(boxes.shown[0].text.find(kReason), std::string::npos);
    EXPECT_NE(boxes.shown[0].text.find(Plugin::CAudioPluginSkinGUI::kFactoryErrorText), std::string::npos);
    EXPECT_TRUE(dialogs.titles.empty());
    Idle(6);
    EXPECT_EQ(boxes.shown.size(), 1u);
}

// Open, the editor loads a skin that fails inside more host calls: none waits for a user, the factory default skin
// stands in at once, and the reports and the dialog come at the idles after.
TEST_F(EditorLoadReportsTest, ABadSkinLoadedWhileTheEditorIsOpenFallsBackAtOnceAndReportsAtTheIdlesAfter)
{
    const std::string zoomable = tree.Path("User/Skins/zoomable.xml");
    // A skin's show_messages outlives it in the skin widget: every skin here reports.
    std::ofstream(tree.Path("Skins/default.xml")) << "<SKIN width='320' height='200'/>";
    RestoreBadSkinForPreset();
    std::string badChunk = GetChunk();
    ASSERT_NE(badChunk.find("bad.xml"), std::string::npos) << badChunk;
    const auto getRect = [this] {
        ERect* rect = nullptr;
        Dispatch(effEditGetRect, 0, &rect);
    };
    struct Case
    {
        const char* call;
        std::function<void()> run;
        Core::C2DSize fallback;
    } const cases[] = {
        {"effSetChunk", [&] { SetChunk(badChunk); }, {320, 200}},
        {"effSetChunk on another thread, applied by effEditGetRect's pump",
         [&] {
             std::thread host([&] { SetChunk(badChunk); });
             host.join();
             getRect();
         },
         {320, 200}},
        {"a reload the skin's zoom posted, run by effEditGetRect's pump",
         [&] {
             std::ofstream(zoomable) << kBadSkin;
             auto* object = gui->GetSkinWidget()->GetSkinData().GetModel().GetExposedObjects().GetObject("gui.zoom");
             ASSERT_NE(object, nullptr);
             auto* zoom = Tessik::Runtime::GetInterfaceOf<Tessik::DataModel::Objects::TICaptureParam>(*object);
             ASSERT_NE(zoom, nullptr);
             zoom->SetValue(150);
             getRect();
         },
         {480, 300}},
    };
    for (const Case& c : cases) {
        std::ofstream(zoomable) << kZoomableSkin;
        RestoreSkinForPreset(zoomable);
        ASSERT_EQ(Dispatch(effEditOpen, 0, reinterpret_cast<void*>(0x3a00007)), 1) << c.call;
        Idle(6);
        ASSERT_EQ(gui->GetSize(), Core::C2DSize(200, 100)) << c.call;
        boxes.shown.clear();
        dialogs.titles.clear();

        c.run();
        EXPECT_TRUE(boxes.shown.empty()) << "no box inside " << c.call;
        EXPECT_TRUE(dialogs.titles.empty()) << "no file dialog inside " << c.call;
        EXPECT_EQ(gui->GetSize(), c.fallback) << "the factory default skin at once in " << c.call;

        Idle(6);
        ASSERT_EQ(boxes.shown.size(), 1u) << c.call;
        EXPECT_TRUE(boxes.shown[0].modeless) << c.call;
        EXPECT_EQ(boxes.shown[0].caption, "TUIML Loading Error") << c.call;
        EXPECT_NE(boxes.shown[0].text.find(kReason), std::string::npos) << c.call;
        EXPECT_TRUE(dialogs.titles.empty()) << c.call;
        EXPECT_STREQ(gui->GetSkinChoice().GetSkinFile(), paths.GetDefaultSkinFilePath()) << c.call;
        Dispatch(effEditClose);
    }
}

// The reports of a load take OK; only the boxes with buttons of their own take the scripted answers.
struct CChoiceBoxes : ScriptedMessageBoxes
{
    int ShowMessageBox(Win::HWND owner, const char* text, const char* caption, Win::UINT type) override
    {
        shown.push_back({owner, text, caption, "", type, 0});
        return Win::IDOK;
    }
};

// A skin the user chooses that fails: the box says "choose a valid skin file or cancel to load default" and has
// those two buttons. OK opens the file dialog, whose own failed choice asks again; Cancel, or the box closed,
// loads the default skin without a dialog.
TEST_F(EditorLoadReportsTest, ABrokenSkinTheUserChoseAsksToChooseAnotherOrCancelToTheDefault)
{
    using Plugin::CAudioPluginSkinGUI;
    const std::string bad = tree.Path("User/Skins/bad.xml");
    const struct
    {
        const char* how;
        std::vector<int> answers;
        std::vector<std::string> files;
        std::vector<std::string> texts;
        std::size_t dialogs;
    } cases[] = {
        {"cancel", {Win::IDCUSTOM2}, {}, {CAudioPluginSkinGUI::kLoadErrorText}, 0},
        {"box closed", {Win::IDCANCEL}, {}, {CAudioPluginSkinGUI::kLoadErrorText}, 0},
        {"ok, the dialog cancelled", {Win::IDCUSTOM1}, {""}, {CAudioPluginSkinGUI::kLoadErrorText}, 1},
        {"ok, a bad file again, then cancel",
         {Win::IDCUSTOM1, Win::IDCUSTOM2},
         {bad},
         {CAudioPluginSkinGUI::kLoadErrorText, CAudioPluginSkinGUI::kRetryErrorText},
         1},
        {"ok, a bad file, ok, the dialog cancelled",
         {Win::IDCUSTOM1, Win::IDCUSTOM1},
         {bad, ""},
         {CAudioPluginSkinGUI::kLoadErrorText, CAudioPluginSkinGUI::kRetryErrorText},
         2},
    };
    CChoiceBoxes choices;
    ASSERT_EQ(Dispatch(effEditOpen, 0, reinterpret_cast<void*>(0x3a00007)), 1);
    Idle(6);
    for (const auto& c : cases) {
        choices.shown.clear();
        choices.answers = c.answers;
        dialogs.titles.clear();
        dialogs.answers = c.files;
        ::testing::internal::CaptureStderr();
        gui->GetSkinChoice().SelectSkin(bad.c_str());
        ::testing::internal::GetCapturedStderr();
        std::vector<const ScriptedMessageBoxes::Shown*> asked;
        for (const auto& box : choices.shown)
            if (box.caption == "Error")
                asked.push_back(&box);
        ASSERT_EQ(asked.size(), c.texts.size()) << c.how;
        for (std::size_t i = 0; i < asked.size(); ++i) {
            EXPECT_EQ(asked[i]->text, c.texts[i]) << c.how;
            EXPECT_EQ(asked[i]->buttons, "OK\nCancel") << c.how;
            EXPECT_NE(asked[i]->type & Win::MB_ICONERROR, 0u) << c.how;
        }
        EXPECT_TRUE(choices.answers.empty()) << c.how;
        EXPECT_EQ(dialogs.titles.size(), c.dialogs) << c.how;
        EXPECT_STREQ(gui->GetSkinChoice().GetSkinFile(), paths.GetDefaultSkinFilePath()) << c.how;
        EXPECT_EQ(gui->GetSize(), Core::C2DSize(320, 200)) << c.how;
    }
}

} // namespace
