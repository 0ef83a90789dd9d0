// The plug-in editor in plain windows of the layer, with scripted file dialogs and message boxes, a data
// folder of its own and a presets manager that records what it is asked.
#pragma once

#include "../core/TempTree.h"
#include "core/CStringUtils.h"
#include "core/Collections.h"
#include "core/Folder.h"
#include "gui/GuiTestSupport.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Window.h"
#include "plugin-ui/AudioPluginSkinGUI.h"
#include "plugin-ui/AudioPluginSkinGUIHelp.h"
#include "plugin-ui/AudioPluginSkinGUIMenus.h"
#include "plugin-ui/AudioPluginSkinGUIModified.h"
#include "plugin-ui/AudioPluginSkinGUIPresets.h"
#include "plugin-ui/AudioPluginSkinGUISkinChoice.h"
#include "plugin/PresetsManager.h"
#include "serialization/MemDataObject.h"
#include "serialization/NamedAttributes.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/bindings/SkinBindingsFixture.h"
#include "tests/platform/win/ScriptedFileDialogs.h"
#include "tests/plugin-ui/FakeDataPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace Plugin = Tessik::Audio::Plugin;
namespace Win = Tessik::Win;
namespace Core = Tessik::Core;
using Tessik::Serialization::CMemDataObject;

// The data folder of the tests: factory skins, user skins, and the factory default skin among the first.
struct CSkinGUIPaths : Tessik::Testing::CFakeDataPaths
{
    // Only the three skin folders are created. The presets folders and default.xml are just named,
    // so a test that wants a factory default skin writes that file itself.
    explicit CSkinGUIPaths(const TempTree& tree)
    {
        data = tree.Root();
        skins = tree.Path("Skins/");
        userSkins = tree.Path("User/Skins/");
        factoryPresets = tree.Path("Presets/");
        userPresets = tree.Path("User/Presets/");
        defaultSkin = tree.Path("Skins/default.xml");
        tree.Folder("Skins");
        // The parent is made before User/Skins, which needs it to exist.
        tree.Folder("User");
        tree.Folder("User/Skins");
    }
};

using CScriptedDialogs = Tessik::Tests::CScriptedFileDialogs;

// Element type for the empty preset collection below; the collection needs a concrete class even
// though it holds none.
class CNoPreset : public Plugin::IPreset
{
public:
    const char* GetName() const override { return ""; }
    bool Load() override { return false; }
};

// The current preset is what the test sets; saves and loads are recorded and answer what the test says.
class CRecordingPresets : public Plugin::IPresetsManager
{
public:
    const Plugin::IPresets& GetFactoryPresets() const override { return m_none; }
    const Plugin::IPresetsFolder& GetFactoryPresetsTree() const override { return m_tree; }
    const Plugin::IPresets& GetUserPresets() const override { return m_none; }
    const Plugin::IPresetsFolder& GetUserPresetsTree() const override { return m_tree; }
    void RescanUserPresets() override {}
    // Hands out a fresh duplicate that the caller takes over, so a later change to the member does
    // not reach text already returned. The file path works the same way.
    char* GetCurrentPresetName() const override { return Core::StrDuplicate(name.c_str()); }
    char* GetCurrentPresetFilePath() const override { return Core::StrDuplicate(current.c_str()); }
    int GetCurrentPresetIndex() const override { return -1; }
    void PreviousPreset() override {}
    void NextPreset() override {}
    Core::IEventProvider& GetPresetChangedEvent() override { return m_changed; }
    void SetCurrentPresetFilePath(const char* path) override { current = path; }
    // The path is recorded before the answer is given, so a save told to fail still shows up in
    // the list. The second argument is ignored.
    bool SavePreset(const char* path, const char*) override
    {
        saved.push_back(path);
        return succeed;
    }
    // A null context is recorded as empty text: loading "p" without one gives "p|", and with "c"
    // gives "p|c". The entry is added whether or not the load succeeds.
    bool LoadPresetFile(const char* path, const char* context) override
    {
        loaded.push_back(std::string(path) + "|" + (context != nullptr ? context : ""));
        if (!succeed && log != nullptr && !refusal.empty())
            log->LogMessage(Core::IMessageLog::Error, refusal.c_str(), 0);
        return succeed;
    }
    // Returns the log that was set before, which lets a caller put it back after its own load.
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* to) override { return std::exchange(log, to); }
    bool SaveDefaultPreset() override { return succeed; }
    bool LoadDefaultPreset() override { return succeed; }
    void RemoveDefaultPreset() override {}

    std::string current;
    std::string name = "Mine";
    std::vector<std::string> saved;
    // "path|context" of each load.
    std::vector<std::string> loaded;
    bool succeed = true;
    // What a failed load writes into the log it was given.
    std::string refusal;
    // Borrowed, never deleted here. It stays null until a log is set, and a failed load then
    // writes nothing.
    Core::IMessageLog* log = nullptr;

private:
    Tessik::CoreUtilities::TCollection<CNoPreset, Plugin::IPreset> m_none;
    Tessik::Containers::Folder<int> m_tree;
    Core::CEventProvider m_changed;
};

struct CCounter : Core::INotify
{
    void Notify() override { ++count; }
    int count = 0;
};

// Builds a childless skin whose size tells one skin from another: Skin(320, 200) gives width='320'
// height='200'. Messages are switched off in it.
std::string Skin(int width, int height)
{
    return "<SKIN width='" + std::to_string(width) + "' height='" + std::to_string(height) +
           "' background_color='#204080' show_messages='false'/>";
}

class AudioPluginSkinGUITest : public ::testing::Test
{
protected:
    // Both providers are replaced before a test can create an editor, and the earlier ones are
    // kept for the destructor. No editor is made here, so a test can still fill in connections or
    // write skins first.
    AudioPluginSkinGUITest()
    {
        m_previousBoxes = Core::SetMessageBoxProvider(&boxes);
        m_previousDialogs = Win::SetDialogProvider(&dialogs);
        connections.dataPaths = &paths;
        parent = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 800, 600);
        other = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 800, 600);
    }
    ~AudioPluginSkinGUITest() override
    {
        // The editor goes first, while its parent window and the scripted providers still exist.
        // Left to member destruction, it would outlive both, since members are destroyed after
        // this body has run.
        gui.reset();
        Win::DestroyWindow(parent);
        Win::DestroyWindow(other);
        Win::SetDialogProvider(m_previousDialogs);
        Core::SetMessageBoxProvider(m_previousBoxes);
    }
    // The folder must exist already, as a file stream creates none. The temporary stream closes at
    // the end of the statement, so the text is in the file when this returns.
    void Write(const std::string& relative, const std::string& text) { std::ofstream(tree.Path(relative)) << text; }
    // Replaces any editor made earlier in the test. Whatever the test wants to change in
    // connections should be set before this call, because the editor receives the record's address
    // here.
    void Connect()
    {
        gui = std::make_unique<Plugin::CAudioPluginSkinGUI>();
        gui->Connect(&connections);
    }
    Core::C2DSize Size() const { return gui->GetSize(); }
    Win::HWND ParentOfEditor() const { return Win::GetParent(static_cast<Win::HWND>(gui->GetWindow())); }
    // Reads a state with the given entries into the editor.
    void Restore(const std::vector<std::pair<std::string, std::string>>& strings, bool useDefault, double zoom,
                 const char* context = nullptr)
    {
        // Declared before the state, which is given its address, so it is destroyed after it.
        // Without a context the attribute is left out rather than set to empty text.
        Tessik::Containers::CNamedAttributes attributes;
        if (context != nullptr)
            attributes.SetValue("ApplicativeContext", context);
        CMemDataObject state(&attributes);
        state.WriteInt("version", 1);
        state.WriteBool("useDefault", useDefault);
        for (const auto& [name, value] : strings)
            state.WriteString(name.c_str(), value.c_str());
        state.WriteDouble("skinZoom", zoom);
        // A restored state is marked as changed in every call, whatever the other arguments are.
        state.WriteBool("changedSincePresetLoaded", true);
        gui->DeSerialize(state);
    }
    // Dispatches what is queued for the calling thread and returns once the queue is empty; it
    // does not wait for messages still to come.
    static void Pump()
    {
        Win::MSG message;
        while (Win::PeekMessageW(&message, nullptr, 0, 0, Win::PM_REMOVE))
            Win::DispatchMessageW(&message);
    }

    // The order of these members matters: paths is built from tree, and the editor declared
    // further down uses connections, which points to paths.
    TempTree tree;
    CSkinGUIPaths paths{tree};
    Plugin::CGUIConnections connections;
    Tessik::Testing::CRecordingBoxes boxes;
    CScriptedDialogs dialogs;
    std::unique_ptr<Plugin::CAudioPluginSkinGUI> gui;
    Win::HWND parent = nullptr;
    Win::HWND other = nullptr;

private:
    Core::IMessageBoxProvider* m_previousBoxes = nullptr;
    Win::IDialogProvider* m_previousDialogs = nullptr;
};

} // namespace
