// The plug-in host action's set-up and reactions: attribute defaults, the bound state parameters following
// the property's plug-in, undo tracking of gestures made on the hosted plug-in from any thread, mapping
// hosted parameters onto skin controls (deferred while the skin sleeps), learning, and an unbind with
// hand-overs still queued.
#include "HostedSkin.h"

#include "gui/NativeWidget.h"
#include "gui/Placement.h"
#include "gui/PlatformShims.h"
#include "gui/Widget.h"
#include "platform/win/Dialogs.h"
#include "pluginhost/HostedPluginParts.h"
#include "pluginhost/LoadAudioPluginAction.h"
#include "pluginhost/ObjectLookups.h"
#include "pluginhost/MIDIRoutingTable.h"
#include "tests/datamodel/Listeners.h"
#include "pluginhost/ParamsMappingTable.h"
#include "serialization/NamedAttributes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace Tessik;
using Audio::PluginHost::CLoadAudioPluginAction;
using Audio::PluginHost::CParamsMappingTable;
using Tests::CCaptureParam;

class CCountingHostCommand : public virtual Core::ICommand
{
public:
    void Execute() override { ++runs; }
    int runs = 0;
};

// The skin of one plug-in slot: state parameters, a name string, two mapping controls and a table.
struct CSlotSkin : Tests::CHostedSkin
{
    CSlotSkin()
    {
        for (const char* parameter : {"Gain", "Pan", "Mix"})
            plugin->Add(parameter, 1, "");
        for (auto& [id, param] : std::initializer_list<std::pair<const char*, CCaptureParam*>>{
                 {"dsp.sample_rate", &rate}, {"alive", &alive}, {"loaded", &loaded}, {"error", &error},
                 {"bypass", &bypass}, {"trackUndo", &trackUndo}, {"control0", &control0}, {"control1", &control1}}) {
            param->GetWritableInfo().SetMax(100000);
            model.AddParam(id, *param);
        }
        control0.GetWritableInfo().SetMax(1);
        control0.GetWritableInfo().SetName("Knob A");
        control1.GetWritableInfo().SetMax(1);
        rate.SetValue(48000);
        alive.SetValue(1);
        trackUndo.SetValue(1);
        model.AddString("name", name);
        model.AddString("message", message);
        mapping.SetValue(CParamsMappingTable());
        model.AddCustomProperty("mapping", mapping);
        model.AddCustomProperty("plugin", property);
    }

    Containers::CNamedAttributes Attributes() const
    {
        Containers::CNamedAttributes attributes;
        for (auto [attribute, value] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"plugin_property_id", "plugin"}, {"plugin_param_mapping_index", "0"},
                 {"plugin_name_string_id", "name"}, {"plugin_loaded_param_id", "loaded"},
                 {"plugin_error_param_id", "error"}, {"plugin_bypass_param_id", "bypass"},
                 {"track_plugin_undo_param_id", "trackUndo"}, {"param_mapping_property_id", "mapping"},
                 {"mapping_parameters_ids", "control0;control1"}, {"message_string_id", "message"}})
            attributes.SetValue(attribute, value);
        return attributes;
    }
    const CParamsMappingTable& Table() const { return Tests::MappingTableOf(mapping); }

    CCaptureParam rate, alive, loaded, error, bypass, trackUndo, control0, control1;
    Tests::CCaptureString name, message;
    DataModel::Objects::CCaptureCustomProperty mapping;
    CCountingHostCommand hostChange;
};

TEST(LoadAudioPluginActionTest, AttributesTakeTheirDefaults)
{
    struct CCase
    {
        const char* name;
        const char* value;
        const char* noPlugin;
        bool copyPaste;
        int mappingIndex;
        std::size_t slots;
    };
    const CCase cases[] = {
        {nullptr, nullptr, "No Plug-in", true, 12, 0},
        {"no_plugin_string", "", "", true, 12, 0},
        {"enable_copy_paste", "FALSE", "No Plug-in", true, 12, 0},
        {"enable_copy_paste", "0", "No Plug-in", false, 12, 0},
        {"plugin_param_mapping_index", "true", "No Plug-in", true, 1, 0},
        {"mapping_parameters_ids", "a;;b", "No Plug-in", true, 12, 3},
    };
    for (const CCase& c : cases) {
        Containers::CNamedAttributes attributes;
        attributes.SetValue("plugin_property_id", "dsp.input_property12");
        attributes.SetValue("sample_rate_param_id", "");
        if (c.name != nullptr)
            attributes.SetValue(c.name, c.value);
        CLoadAudioPluginAction action(attributes, nullptr, nullptr);
        Tests::CHostedModel model;
        CCaptureParam rate;
        model.AddParam("dsp.sample_rate", rate);
        action.Bind(model);
        const std::string label = c.name != nullptr ? c.name : "none";
        EXPECT_EQ(action.GetNoPluginText(), c.noPlugin) << label;
        EXPECT_EQ(action.IsCopyPasteEnabled(), c.copyPaste) << label;
        EXPECT_EQ(action.GetMappingIndex(), c.mappingIndex) << label;
        EXPECT_EQ(action.GetMappingControlIds().size(), c.slots) << label;
        action.Unbind();
    }
}

TEST(LoadAudioPluginActionTest, TheStateParametersFollowThePropertysPlugin)
{
    CSlotSkin skin;
    CLoadAudioPluginAction action(skin.Attributes(), nullptr, &skin.hostChange);
    EXPECT_TRUE(action.Bind(skin.model));
    EXPECT_EQ(skin.loaded.GetValue(), 1);
    EXPECT_EQ(skin.error.GetValue(), 0);
    EXPECT_STREQ(skin.name.GetValue(), "Fake");
    EXPECT_EQ(action.GetHostedPlugin(), skin.plugin);

    // The bypass parameter drives the hosted processor.
    skin.bypass.SetValue(1);
    EXPECT_TRUE(skin.plugin->GetAudioProcessor()->IsBypassed());

    // A value that describes a plug-in but holds none.
    skin.Unload();
    EXPECT_EQ(action.GetHostedPlugin(), nullptr);
    EXPECT_EQ(skin.loaded.GetValue(), 0);
    EXPECT_EQ(skin.error.GetValue(), 1);
    EXPECT_EQ(skin.bypass.GetValue(), 0);
    EXPECT_STREQ(skin.name.GetValue(), "Plug-In Missing!");
    action.Unbind();
}

TEST(LoadAudioPluginActionTest, OverlappingHostedGesturesReportOnceAndCommitOnce)
{
    CSlotSkin skin;
    CLoadAudioPluginAction action(skin.Attributes(), nullptr, &skin.hostChange);
    ASSERT_TRUE(action.Bind(skin.model));
    auto& gain = skin.plugin->Param(0);
    auto& pan = skin.plugin->Param(1);
    skin.model.invoker.onModelThread = false;
    std::thread editor([&] {
        gain.BeginCapture();
        gain.SetValue(0.2);
        pan.BeginCapture();
        pan.SetValue(0.4);
        gain.EndCapture();
        pan.EndCapture();
        // An end without a begin leaves the count at 0.
        pan.EndCapture();
    });
    editor.join();
    skin.model.invoker.RunAll();
    // The first change, then the end of the last open gesture.
    EXPECT_EQ(skin.hostChange.runs, 2);

    // With tracking off only a first change is reported.
    skin.trackUndo.SetValue(0);
    skin.Gesture(0, 0.3);
    skin.Gesture(0, 0.5);
    skin.model.invoker.RunAll();
    EXPECT_EQ(skin.hostChange.runs, 3);
    action.Unbind();
}

TEST(LoadAudioPluginActionTest, MappedParametersDriveTheirControlsAndWaitWhileAsleep)
{
    CSlotSkin skin;
    CParamsMappingTable table;
    table.map.resize(2);
    table.map[1].AddTarget(0, 2);
    skin.mapping.SetValue(table);
    skin.alive.SetValue(0);
    CLoadAudioPluginAction action(skin.Attributes(), nullptr, &skin.hostChange);
    ASSERT_TRUE(action.Bind(skin.model));
    EXPECT_EQ(action.GetMappedParameterCount(), 0);
    skin.alive.SetValue(1);
    ASSERT_EQ(action.GetMappedParameterCount(), 1);

    skin.Gesture(2, 0.75);
    skin.model.invoker.RunAll();
    EXPECT_DOUBLE_EQ(skin.control1.GetValue(), 0.75);
    EXPECT_DOUBLE_EQ(skin.control0.GetValue(), 0.0);
    action.Unbind();
}

TEST(LoadAudioPluginActionTest, LearningMapsTheTouchedParameterToAFreeControl)
{
    CSlotSkin skin;
    CLoadAudioPluginAction action(skin.Attributes(), nullptr, &skin.hostChange);
    ASSERT_TRUE(action.Bind(skin.model));
    skin.plugin->Param(1).SetValue(0.25);
    action.SetLearnMode(true);
    EXPECT_EQ(action.GetLearnerCount(), 3);
    skin.Gesture(1, 0.25);
    skin.model.invoker.RunAll();
    ASSERT_EQ(skin.Table().map.size(), 1u);
    EXPECT_EQ(skin.Table().map[0].targets, (std::vector<CParamsMappingTable::PluginParamIndex>{{0, 1}}));
    EXPECT_DOUBLE_EQ(skin.control0.GetValue(), 0.25);
    EXPECT_STREQ(skin.message.GetValue(), "Pan mapped to Knob A");
    // The table's change connected the mapping.
    EXPECT_EQ(action.GetMappedParameterCount(), 1);

    // Both controls taken: the third parameter cannot be mapped.
    skin.Gesture(0, 0.5);
    skin.model.invoker.RunAll();
    skin.Gesture(2, 0.5);
    skin.model.invoker.RunAll();
    EXPECT_EQ(skin.Table().map.size(), 2u);
    EXPECT_STREQ(skin.message.GetValue(), "Mapping failed: no control available.");
    action.Unbind();
}

TEST(LoadAudioPluginActionTest, MappingAllParametersReplacesThisPluginsMappingsUntilTheControlsRunOut)
{
    CSlotSkin skin;
    CParamsMappingTable table;
    table.map.resize(2);
    table.map[0].AddTarget(0, 2);
    table.map[1].AddTarget(1, 0);
    skin.mapping.SetValue(table);
    CLoadAudioPluginAction action(skin.Attributes(), nullptr, &skin.hostChange);
    ASSERT_TRUE(action.Bind(skin.model));
    action.MapAllParameters();
    using Target = CParamsMappingTable::PluginParamIndex;
    ASSERT_EQ(skin.Table().map.size(), 2u);
    EXPECT_EQ(skin.Table().map[0].targets, (std::vector<Target>{{0, 0}}));
    EXPECT_EQ(skin.Table().map[1].targets, (std::vector<Target>{{1, 0}}));
    EXPECT_STREQ(skin.message.GetValue(), "Not enough controls for all parameters.");
    action.Unbind();
}

// Byte blocks by format name, in memory.
class CMemoryClipboard : public virtual System::IClipboard
{
public:
    bool Empty() override
    {
        formats.clear();
        return true;
    }
    bool SetData(const void* bytes, int size, const char* formatName) override
    {
        if (bytes == nullptr || size <= 0)
            return false;
        formats[formatName].assign(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
        return true;
    }
    bool IsFormatAvailable(const char* formatName) const override { return formats.count(formatName) != 0; }
    int GetSequenceNumber() const override { return 0; }
    Core::IConstBuffer* GetData(const char* formatName) const override
    {
        struct CBytes : Core::IConstBuffer
        {
            std::string bytes;
            const void* GetData() const override { return bytes.data(); }
            std::size_t GetSize() const override { return bytes.size(); }
        };
        const auto found = formats.find(formatName);
        if (found == formats.end())
            return nullptr;
        auto* buffer = new CBytes;
        buffer->bytes = found->second;
        return buffer;
    }
    Containers::IConstValueIterator<const char*>* GetFormats() const override
    {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : formats)
            names.push_back(name);
        return new System::CNamesIterator(names);
    }
    std::map<std::string, std::string> formats;
};

TEST(LoadAudioPluginActionTest, CopyAndPasteWithMapCarryTheNameAndTheMappedParameters)
{
    CSlotSkin skin;
    Tests::CCaptureString custom;
    skin.model.AddString("custom", custom);
    custom.SetValue("Lead");
    CParamsMappingTable table;
    table.map.resize(2);
    table.map[0].AddTarget(0, 2);
    table.map[1].AddTarget(0, 1);
    skin.mapping.SetValue(table);
    Containers::CNamedAttributes attributes = skin.Attributes();
    attributes.SetValue("plugin_custom_name_string_id", "custom");
    CLoadAudioPluginAction action(attributes, nullptr, &skin.hostChange);
    CMemoryClipboard clipboard;
    action.SetClipboard(&clipboard);
    ASSERT_TRUE(action.Bind(skin.model));

    action.CopyPlugin();
    EXPECT_EQ(clipboard.formats.size(), 3u);
    skin.mapping.SetValue(CParamsMappingTable());
    custom.SetValue("");
    action.PastePluginWithMap();
    using Target = CParamsMappingTable::PluginParamIndex;
    ASSERT_EQ(skin.Table().map.size(), 2u);
    EXPECT_EQ(skin.Table().map[0].targets, (std::vector<Target>{{0, 2}}));
    EXPECT_EQ(skin.Table().map[1].targets, (std::vector<Target>{{0, 1}}));
    EXPECT_STREQ(custom.GetValue(), "Lead");

    // Without a plug-in value on the clipboard a paste changes nothing.
    clipboard.Empty();
    action.PastePlugin();
    EXPECT_STREQ(custom.GetValue(), "Lead");
    action.Unbind();
}

// Answers every file dialog with one path and keeps the request.
struct CAnsweringDialogs : Win::IDialogProvider
{
    Win::DialogAnswer ChooseFile(const Win::FileDialogRequest& request, std::string* path) override
    {
        last = request;
        *path = answer;
        return Win::DialogAnswer::Chosen;
    }
    Win::DialogAnswer ChooseFolder(Win::HWND, const std::string&, const std::string&, std::string*) override
    {
        return Win::DialogAnswer::Cancelled;
    }
    Win::DialogAnswer ChooseColour(Win::HWND, Win::COLORREF initial, Win::IColourPreview* preview,
                                   Win::COLORREF* colour) override
    {
        initialColour = initial;
        if (preview != nullptr)
            preview->Preview(pick);
        *colour = pick;
        return confirm ? Win::DialogAnswer::Chosen : Win::DialogAnswer::Cancelled;
    }
    std::string answer;
    Win::COLORREF initialColour = 0, pick = 0;
    bool confirm = true;
    Win::FileDialogRequest last;
};

struct CPresetFiles : System::IFileLoader
{
    const char* GetFileFilter() const override { return "*.fxp;*.fxb"; }
    const char* GetDefaultFolder() const override { return "/presets"; }
    bool Load(const char* path) override
    {
        loaded.push_back(path);
        return true;
    }
    std::vector<std::string> loaded;
};

TEST(LoadAudioPluginActionTest, APresetFileLoadsThroughTheDialogAndIsOfferedNextTime)
{
    CSlotSkin skin;
    CPresetFiles files;
    skin.plugin->presetFiles = &files;
    CAnsweringDialogs dialogs;
    dialogs.answer = (std::filesystem::temp_directory_path() / "hosting_action_preset.fxp").string();
    { std::ofstream(dialogs.answer) << "preset"; }
    Win::IDialogProvider* previous = Win::SetDialogProvider(&dialogs);
    CLoadAudioPluginAction action(skin.Attributes(), nullptr, &skin.hostChange);
    ASSERT_TRUE(action.Bind(skin.model));

    action.LoadPresetFile();
    EXPECT_EQ(files.loaded, std::vector<std::string>{dialogs.answer});
    EXPECT_EQ(dialogs.last.title, "Open Preset File");
    EXPECT_EQ(dialogs.last.folder, "/presets");
    ASSERT_EQ(dialogs.last.filters.size(), 1u);
    EXPECT_EQ(dialogs.last.filters[0].second, "*.fxp;*.fxb");
    EXPECT_EQ(action.GetLastPresetFile(), dialogs.answer);
    action.LoadPresetFile();
    EXPECT_EQ(dialogs.last.fileName, "hosting_action_preset.fxp");
    action.Unbind();
    Win::SetDialogProvider(previous);
    std::filesystem::remove(dialogs.answer);
}

TEST(LoadAudioPluginActionTest, TheColourChooserStartsOnTheParametersAndACancelRestoresThem)
{
    CSlotSkin skin;
    CCaptureParam red, green, blue;
    for (auto [id, param] : std::initializer_list<std::pair<const char*, CCaptureParam*>>{
             {"colour.r", &red}, {"colour.g", &green}, {"colour.b", &blue}}) {
        param->GetWritableInfo().SetMax(1);
        skin.model.AddParam(id, *param);
    }
    red.SetValue(1.0);
    green.SetValue(0.5);
    Containers::CNamedAttributes attributes = skin.Attributes();
    attributes.SetValue("plugin_color_id", "colour");
    CAnsweringDialogs dialogs;
    dialogs.pick = 128 << 8;
    Win::IDialogProvider* previous = Win::SetDialogProvider(&dialogs);
    CLoadAudioPluginAction action(attributes, nullptr, &skin.hostChange);
    ASSERT_TRUE(action.Bind(skin.model));

    action.SelectPluginColor();
    EXPECT_EQ(dialogs.initialColour, Win::COLORREF(255 | 128 << 8));
    EXPECT_EQ(red.GetValue(), 0.0);
    EXPECT_EQ(green.GetValue(), static_cast<double>(128.0f * (1.0f / 255.0f)));

    dialogs.confirm = false;
    dialogs.pick = 7;
    action.SelectPluginColor();
    EXPECT_EQ(red.GetValue(), 0.0);
    EXPECT_EQ(green.GetValue(), static_cast<double>(128.0f * (1.0f / 255.0f)));
    action.Unbind();
    Win::SetDialogProvider(previous);
}

TEST(LoadAudioPluginActionTest, HandOversQueuedAtUnbindRunOnNothing)
{
    CSlotSkin skin;
    CParamsMappingTable table;
    table.map.resize(1);
    table.map[0].AddTarget(0, 0);
    skin.mapping.SetValue(table);
    auto action = std::make_unique<CLoadAudioPluginAction>(skin.Attributes(), nullptr, &skin.hostChange);
    ASSERT_TRUE(action->Bind(skin.model));
    action->SetLearnMode(true);
    skin.model.invoker.onModelThread = false;
    std::thread editor([&] { skin.Gesture(0, 0.6); });
    editor.join();
    EXPECT_GT(skin.model.invoker.Pending(), 0);
    action->Unbind();
    action.reset();
    skin.model.invoker.RunAll();
    EXPECT_EQ(skin.hostChange.runs, 0);
    EXPECT_DOUBLE_EQ(skin.control0.GetValue(), 0.0);
}

} // namespace

namespace {

using Audio::MIDI::CMIDIRoutingTable;

TEST(LoadAudioPluginActionTest, MenuCommandsStoreEditedCopiesOfTheValues)
{
    CSlotSkin skin;
    DataModel::Objects::CCaptureCustomProperty routing;
    routing.SetValue(CMIDIRoutingTable());
    skin.model.AddCustomProperty("routing", routing);
    Containers::CNamedAttributes attributes = skin.Attributes();
    attributes.SetValue("midi_routing_property_id", "routing");
    attributes.SetValue("midi_input_ports", "In A;In B");
    CLoadAudioPluginAction action(attributes, nullptr, &skin.hostChange);
    ASSERT_TRUE(action.Bind(skin.model));

    action.ToggleBypass();
    EXPECT_TRUE(skin.plugin->GetAudioProcessor()->IsBypassed());
    EXPECT_EQ(skin.bypass.GetValue(), 1);

    // Every input, then a route that exists already stores nothing.
    action.ConnectMIDIInput({-1, 0});
    const auto& table = *static_cast<const CMIDIRoutingTable*>(routing.GetValue().GetInterface(CMIDIRoutingTable::ClassId));
    EXPECT_EQ(table.GetConnections().size(), 2u);
    int changes = 0;
    Tests::CScopedListener count(routing.GetValueChangedEvent(), [&] { ++changes; });
    action.ConnectMIDIInput({1, 0});
    EXPECT_EQ(changes, 0);
    action.DisconnectMIDIInput({-1, 0});
    EXPECT_EQ(changes, 1);

    auto hosted = [&] {
        return static_cast<const Audio::PluginHost::IAudioPluginPropertyValue*>(
            skin.property.GetValue().GetInterface(Audio::PluginHost::IAudioPluginPropertyValue::InterfaceId));
    };
    action.SetOversamplingQuality(2);
    action.SetOversamplingRatio(2);
    EXPECT_EQ(hosted()->GetOversamplingRatio(), 2);
    EXPECT_EQ(hosted()->GetOversamplingQuality(), 2);
    const auto* options = static_cast<const Audio::Plugin::IAudioProcessingOptions*>(
        skin.property.GetValue().GetInterface(Audio::Plugin::IAudioProcessingOptions::InterfaceId));
    EXPECT_FALSE(options->GetInfiniteTail());
    action.ToggleSuspendOnSilence();
    options = static_cast<const Audio::Plugin::IAudioProcessingOptions*>(
        skin.property.GetValue().GetInterface(Audio::Plugin::IAudioProcessingOptions::InterfaceId));
    EXPECT_TRUE(options->GetInfiniteTail());
    action.Unbind();
}

TEST(LoadAudioPluginActionTest, RemovingThePluginResetsItsSkinObjects)
{
    CSlotSkin skin;
    CParamsMappingTable table;
    table.map.resize(1);
    table.map[0].AddTarget(0, 1);
    skin.mapping.SetValue(table);
    CCaptureParam red;
    red.GetWritableInfo().SetMax(255);
    red.GetWritableInfo().SetDefault(40);
    red.SetValue(200);
    skin.model.AddParam("color.r", red);
    Tests::CCaptureString custom;
    custom.SetValue("Lead");
    skin.model.AddString("custom", custom);
    Containers::CNamedAttributes attributes = skin.Attributes();
    attributes.SetValue("plugin_color_id", "color");
    attributes.SetValue("plugin_custom_name_string_id", "custom");
    CLoadAudioPluginAction action(attributes, nullptr, &skin.hostChange);
    ASSERT_TRUE(action.Bind(skin.model));
    EXPECT_STREQ(skin.name.GetValue(), "Lead");

    action.RemovePlugin();
    EXPECT_EQ(red.GetValue(), 40);
    EXPECT_STREQ(custom.GetValue(), "");
    EXPECT_TRUE(skin.Table().map[0].IsEmpty());
    EXPECT_EQ(action.GetHostedPlugin(), nullptr);
    EXPECT_EQ(skin.loaded.GetValue(), 0);
    EXPECT_EQ(skin.error.GetValue(), 0);
    EXPECT_STREQ(skin.name.GetValue(), "No Plug-in");
    action.Unbind();
}

} // namespace

namespace {

// Opens in any parent and keeps a fixed size.
class CFixedEditor : public virtual Audio::Plugin::IPluginEditor
{
public:
    bool Open(Win::HWND parent) override
    {
        ++opens;
        open = parent != nullptr;
        return open;
    }
    void Close() override { open = false; }
    bool SetScaleFactor(double) override { return false; }
    void Idle() override {}
    void GetSize(Core::C2DSize& size) const override { size = Core::C2DSize(180, 90); }
    Core::IEventProvider* GetSizeChangedEvent() override { return nullptr; }

    int opens = 0;
    bool open = false;
};

class CEditorOwner : public GUI::CWidget
{
public:
    bool Create(GUI::IWidget*) override { return false; }
    bool CreateIn(Win::HWND parent) { return CreateChildWindow(parent, false, false, 0); }
};

TEST(LoadAudioPluginActionTest, TheEditorWindowFollowsTheShowEditorParameterAndTheUsersClose)
{
    CSlotSkin skin;
    CFixedEditor editor;
    skin.plugin->editor = &editor;
    CCaptureParam show, x, y;
    show.GetWritableInfo().SetMax(1);
    for (CCaptureParam* position : {&x, &y}) {
        position->GetWritableInfo().SetMin(-1e7);
        position->GetWritableInfo().SetMax(1e7);
        position->SetValue(CLoadAudioPluginAction::kNoPosition);
    }
    skin.model.AddParam("show", show);
    skin.model.AddParam("x", x);
    skin.model.AddParam("y", y);
    Win::HWND top = Win::CreateWindowExA(0, "STATIC", "", Win::WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                         nullptr);
    CEditorOwner owner;
    ASSERT_TRUE(owner.CreateIn(top));
    skin.model.objects["tessikUI.widget"].Add(Audio::PluginHost::kWidgetOwnerId, static_cast<GUI::IWidget*>(&owner));
    Containers::CNamedAttributes attributes = skin.Attributes();
    attributes.SetValue("plugin_show_editor_param_id", "show");
    attributes.SetValue("plugin_editor_h_position_param_id", "x");
    attributes.SetValue("plugin_editor_v_position_param_id", "y");
    attributes.SetValue("display_prefix", "Slot: ");
    CLoadAudioPluginAction action(attributes, nullptr, &skin.hostChange);
    ASSERT_TRUE(action.Bind(skin.model));
    EXPECT_EQ(action.GetEditorWindow(), nullptr);

    show.SetValue(1);
    ASSERT_NE(action.GetEditorWindow(), nullptr);
    EXPECT_TRUE(action.GetEditorWindow()->IsCreated());
    EXPECT_TRUE(editor.open);
    EXPECT_STREQ(action.GetEditorWindow()->GetTitle(), "Slot: Fake");
    Core::C2DSize client;
    GUI::GetWindowSize(client, action.GetEditorWindow()->GetWindowHandle());
    EXPECT_EQ(client, Core::C2DSize(180, 90));

    // The user's close turns the parameter off and keeps the window object.
    dynamic_cast<Core::INotify&>(action.GetEditorWindow()->GetClosedEvent()).Notify();
    EXPECT_EQ(show.GetValue(), 0);
    EXPECT_NE(action.GetEditorWindow(), nullptr);

    // Centring shows the closed editor again and keeps where it went.
    action.GetEditorWindow()->Destroy();
    action.CenterEditor();
    EXPECT_TRUE(action.GetEditorWindow()->IsCreated());
    EXPECT_EQ(show.GetValue(), 1);
    Core::C2DPoint centred;
    action.GetEditorWindow()->GetPosition(centred);
    Core::C2DSize size;
    action.GetEditorWindow()->GetSize(size);
    EXPECT_EQ(centred, GUI::GetCenteredPosition(action.GetEditorWindow()->GetParent(), size));
    EXPECT_EQ(x.GetValue(), centred.x);
    EXPECT_EQ(y.GetValue(), centred.y);

    // Removing the plug-in deletes the window and forgets its position.
    show.SetValue(1);
    x.SetValue(40);
    y.SetValue(30);
    skin.Unload();
    EXPECT_EQ(action.GetEditorWindow(), nullptr);
    EXPECT_FALSE(editor.open);
    EXPECT_EQ(x.GetValue(), CLoadAudioPluginAction::kNoPosition);
    EXPECT_EQ(y.GetValue(), CLoadAudioPluginAction::kNoPosition);
    EXPECT_EQ(show.GetValue(), 0);
    action.Unbind();
    owner.Destroy();
    Win::DestroyWindow(top);
}

} // namespace
