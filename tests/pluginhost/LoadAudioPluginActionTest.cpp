// The plug-in host action's set-up and reactions: attribute defaults, the bound state parameters following
// the property's plug-in, undo tracking of gestures made on the hosted plug-in from any thread, mapping
// hosted parameters onto skin controls (deferred while the skin sleeps), learning, and an unbind with
// hand-overs still queued.
#include "HostedSkin.h"
#include "PluginMenuTesting.h"

#include "core/MessageBoxProvider.h"
#include "datamodel/DynamicPropertyValueLoader.h"
#include "datamodel/ModelValueSerializers.h"
#include "gui/Menu.h"
#include "gui/NativeWidget.h"
#include "gui/Placement.h"
#include "gui/PlatformShims.h"
#include "gui/Widget.h"
#include "math/EmptyDynamicPropertyValue.h"
#include "platform/win/Dialogs.h"
#include "platform/win/InputInjector.h"
#include "platform/win/Menu.h"
#include "pluginhost/HostedPluginParts.h"
#include "pluginhost/LoadAudioPluginAction.h"
#include "pluginhost/MIDIRoutingTable.h"
#include "pluginhost/ObjectLookups.h"
#include "pluginhost/ParamsMappingTable.h"
#include "pluginhost/PluginModuleValue.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"
#include "tests/datamodel/Listeners.h"
#include "tests/platform/win/ShellTestSupport.h"
#include "tests/skin/model/CustomActionTestLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using namespace Tessik;
using Audio::PluginHost::CLoadAudioPluginAction;
using Audio::PluginHost::CParamsMappingTable;
using Tests::CBoxRecorder;
using Tests::CCaptureParam;
using Tests::Choose;
using Tests::CScriptedFiles;

// Stands in for the command that the action runs to report a change to the host. The tests pass it
// as the constructor's last argument and read the run count after the invoker's queue has been
// run, so a plain int is enough.
class CCountingHostCommand : public virtual Core::ICommand
{
public:
    void Execute() override { ++runs; }
    int runs = 0;
};

// The skin of one plug-in slot: state parameters, a name string, two mapping controls and a table.
struct CSlotSkin : Tests::CHostedSkin
{
    // Fills the model before an action is made, because Bind takes the values it finds here as its
    // starting state. A test that needs another start, such as a sleeping skin, changes the value
    // between this constructor and its Bind.
    CSlotSkin()
    {
        // The order of these names gives the parameter indices that the tests use as bare numbers:
        // 0 is Gain, 1 is Pan and 2 is Mix.
        for (const char* parameter : {"Gain", "Pan", "Mix"})
            plugin->Add(parameter, 1, "");
        for (auto& [id, param] :
             std::initializer_list<std::pair<const char*, CCaptureParam*>>{{"dsp.sample_rate", &rate},
                                                                           {"alive", &alive},
                                                                           {"loaded", &loaded},
                                                                           {"error", &error},
                                                                           {"bypass", &bypass},
                                                                           {"trackUndo", &trackUndo},
                                                                           {"control0", &control0},
                                                                           {"control1", &control1}}) {
            // One wide range serves the whole list, with room for the sample rate of 48000 set
            // further down. The two mapping controls are narrowed again after the loop.
            param->GetWritableInfo().SetMax(100000);
            model.AddParam(id, *param);
        }
        // This has to follow the loop, which gave the controls a maximum of 100000. With a maximum
        // of 1 the tests can compare a control directly with the hosted value that drives it, such
        // as 0.75.
        control0.GetWritableInfo().SetMax(1);
        // The name ends up in messages and menu entries, as in "Pan mapped to Knob A". The second
        // control has no name here; tests that look for it in a text call it "Knob B" first.
        control0.GetWritableInfo().SetName("Knob A");
        control1.GetWritableInfo().SetMax(1);
        // A running, awake skin with undo tracking on. If alive were 0 at Bind, the mappings would
        // stay unconnected until it rises.
        rate.SetValue(48000);
        alive.SetValue(1);
        trackUndo.SetValue(1);
        model.AddString("name", name);
        model.AddString("message", message);
        // The property starts with a table that has no slots rather than with no table, so Table()
        // has something to read before the first mapping is stored.
        mapping.SetValue(CParamsMappingTable());
        model.AddCustomProperty("mapping", mapping);
        model.AddCustomProperty("plugin", property);
    }

    // Returns a fresh set by value, so a test can add or replace attributes before it builds its
    // action. The mapping index is given as 0, which makes table targets of the form (0,
    // parameter) belong to this slot's plug-in, while (1, parameter) belongs to a neighbour that
    // shares the table.
    Containers::CNamedAttributes Attributes() const
    {
        Containers::CNamedAttributes attributes;
        for (auto [attribute, value] :
             std::initializer_list<std::pair<const char*, const char*>>{{"plugin_property_id", "plugin"},
                                                                        {"plugin_param_mapping_index", "0"},
                                                                        {"plugin_name_string_id", "name"},
                                                                        {"plugin_loaded_param_id", "loaded"},
                                                                        {"plugin_error_param_id", "error"},
                                                                        {"plugin_bypass_param_id", "bypass"},
                                                                        {"track_plugin_undo_param_id", "trackUndo"},
                                                                        {"param_mapping_property_id", "mapping"},
                                                                        {"mapping_parameters_ids", "control0;control1"},
                                                                        {"message_string_id", "message"}})
            attributes.SetValue(attribute, value);
        return attributes;
    }
    // Reads the table out of the property's present value. Call it again after a command that may
    // store a new table instead of keeping the reference.
    const CParamsMappingTable& Table() const { return Tests::MappingTableOf(mapping); }

    CCaptureParam rate, alive, loaded, error, bypass, trackUndo, control0, control1;
    Tests::CCaptureString name, message;
    DataModel::Objects::CCaptureCustomProperty mapping;
    // Declared with the skin, and the skin is declared before the action in the tests, so the
    // command outlives the action that holds its address.
    CCountingHostCommand hostChange;
};

// A table of one target (plug-in index, parameter index) for each control in turn.
CParamsMappingTable TableOf(std::initializer_list<std::pair<int, int>> targets)
{
    CParamsMappingTable table;
    // A table slot's position is the position of the control it belongs to. TableOf({{0, 0}, {0,
    // 1}}) therefore gives the first control parameter 0 and the second control parameter 1 of
    // plug-in 0.
    for (const auto& [plugin, param] : targets)
        table.map.emplace_back().AddTarget(plugin, param);
    return table;
}

TEST(LoadAudioPluginActionTest, AttributesTakeTheirDefaults)
{
    // One attribute set on top of the common ones, and what the action then answers. A null name
    // adds nothing, and that row checks the plain defaults.
    struct CCase
    {
        const char* name;
        const char* value;
        const char* noPlugin;
        bool copyPaste;
        int mappingIndex;
        std::size_t slots;
    };
    // The rows pin down how attribute texts are read. "FALSE" in capitals leaves copy and paste on
    // while "0" turns it off, "true" read as an index gives 1, and the empty part in the middle of
    // "a;;b" still counts, which makes three control slots. An empty text for the missing plug-in
    // replaces the default text instead of being ignored.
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
        // No index attribute is set in the rows that expect 12, and the digits at the end of this
        // identifier are that same 12.
        attributes.SetValue("plugin_property_id", "dsp.input_property12");
        attributes.SetValue("sample_rate_param_id", "");
        if (c.name != nullptr)
            attributes.SetValue(c.name, c.value);
        CLoadAudioPluginAction action(attributes, nullptr, nullptr);
        Tests::CHostedModel model;
        CCaptureParam rate;
        model.AddParam("dsp.sample_rate", rate);
        // The result is not checked: the model holds a sample rate but no plug-in property, and
        // the attributes can be read back either way.
        action.Bind(model);
        const std::string label = c.name != nullptr ? c.name : "none";
        EXPECT_EQ(action.GetNoPluginText(), c.noPlugin) << label;
        EXPECT_EQ(action.IsCopyPasteEnabled(), c.copyPaste) << label;
        EXPECT_EQ(action.GetMappingIndex(), c.mappingIndex) << label;
        EXPECT_EQ(action.GetMappingControlIds().size(), c.slots) << label;
        // The model and the rate are declared after the action, so they are destroyed before it at
        // the end of the pass. Unbinding here lets the action drop them while they still exist.
        action.Unbind();
    }
}

TEST(LoadAudioPluginActionTest, TheStateParametersFollowThePropertysPlugin)
{
    CSlotSkin skin;
    CLoadAudioPluginAction action(skin.Attributes(), nullptr, &skin.hostChange);
    EXPECT_TRUE(action.Bind(skin.model));
    // The state parameters are filled during Bind itself, from the plug-in the property already
    // holds; no change of the property is needed to start them.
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
    // The bypass was switched on a few lines up. It goes back to 0 together with the plug-in, so a
    // slot with nothing in it does not show a bypass left over from before.
    EXPECT_EQ(skin.bypass.GetValue(), 0);
    EXPECT_STREQ(skin.name.GetValue(), "Plug-In Missing!");
    action.Unbind();
}

TEST(LoadAudioPluginActionTest, OverlappingHostedGesturesReportOnceAndCommitOnce)
{
    CSlotSkin skin;
    CLoadAudioPluginAction action(skin.Attributes(), nullptr, &skin.hostChange);
    ASSERT_TRUE(action.Bind(skin.model));
    // Both references point into the plug-in held by the skin's property, so they are good as long
    // as that value is not replaced.
    auto& gain = skin.plugin->Param(0);
    auto& pan = skin.plugin->Param(1);
    // Makes the invoker treat its callers as being off the model's thread. What the action wants
    // done there is then queued until RunAll, instead of running inside the gesture.
    skin.model.invoker.onModelThread = false;
    std::thread editor([&] {
        // The open gestures are counted across parameters: gain's begin makes 1, pan's begin 2,
        // gain's end 1 and pan's end 0. Gain's end must not commit, because pan is still held at
        // that moment.
        gain.BeginCapture();
        gain.SetValue(0.2);
        pan.BeginCapture();
        pan.SetValue(0.4);
        gain.EndCapture();
        pan.EndCapture();
        // An end without a begin leaves the count at 0.
        pan.EndCapture();
    });
    // Joined before the queue is run, so the queue holds the whole sequence and the counter is
    // read with no other thread at work.
    editor.join();
    skin.model.invoker.RunAll();
    // The first change, then the end of the last open gesture.
    EXPECT_EQ(skin.hostChange.runs, 2);

    // With tracking off only a first change is reported.
    skin.trackUndo.SetValue(0);
    // Two whole gestures add one run, from 2 to 3. The change to 0.3 is reported as a first
    // change; its end is not committed because tracking is off, and the change to 0.5 is no longer
    // a first one.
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
    // Slot 0 stays empty and slot 1 takes parameter 2, so Mix must drive the second control. A
    // mix-up between slot and parameter index would show up as a change of the wrong control.
    table.map[1].AddTarget(0, 2);
    skin.mapping.SetValue(table);
    // Put to sleep before Bind, so the table is known at binding time but the connection is put
    // off: the mapped count is 0 now and becomes 1 when alive rises.
    skin.alive.SetValue(0);
    CLoadAudioPluginAction action(skin.Attributes(), nullptr, &skin.hostChange);
    ASSERT_TRUE(action.Bind(skin.model));
    EXPECT_EQ(action.GetParameterMapping().GetMappedParameterCount(), 0);
    skin.alive.SetValue(1);
    ASSERT_EQ(action.GetParameterMapping().GetMappedParameterCount(), 1);

    skin.Gesture(2, 0.75);
    skin.model.invoker.RunAll();
    EXPECT_DOUBLE_EQ(skin.control1.GetValue(), 0.75);
    // The control of the empty slot keeps its value, which shows that the gesture reached the
    // control of its own slot and not simply the first one.
    EXPECT_DOUBLE_EQ(skin.control0.GetValue(), 0.0);
    action.Unbind();
}

TEST(LoadAudioPluginActionTest, LearningMapsTheTouchedParameterToAFreeControl)
{
    CSlotSkin skin;
    CLoadAudioPluginAction action(skin.Attributes(), nullptr, &skin.hostChange);
    ASSERT_TRUE(action.Bind(skin.model));
    // Gives Pan the value that the gesture below sets again. The control must still end at 0.25,
    // so learning cannot rely on the gesture bringing a new value.
    skin.plugin->Param(1).SetValue(0.25);
    action.GetParameterMapping().SetLearnMode(true);
    // One learner for each hosted parameter, and the fake plug-in has three. A count above that
    // would mean that a parameter is being listened to twice.
    EXPECT_EQ(action.GetParameterMapping().GetLearnerCount(), 3);
    skin.Gesture(1, 0.25);
    skin.model.invoker.RunAll();
    ASSERT_EQ(skin.Table().map.size(), 1u);
    // The target pairs the plug-in index from the attributes, 0, with the index of the touched
    // parameter, 1 for Pan. It lands in slot 0 because the table was empty and the first control
    // was free.
    EXPECT_EQ(skin.Table().map[0].targets, (std::vector<CParamsMappingTable::PluginParamIndex>{{0, 1}}));
    EXPECT_DOUBLE_EQ(skin.control0.GetValue(), 0.25);
    EXPECT_STREQ(skin.message.GetValue(), "Pan mapped to Knob A");
    // The table's change connected the mapping.
    EXPECT_EQ(action.GetParameterMapping().GetMappedParameterCount(), 1);

    // Both controls taken: the third parameter cannot be mapped.
    skin.Gesture(0, 0.5);
    skin.model.invoker.RunAll();
    // Learn mode is still on and no slot is free: Pan holds the first control and Gain took the
    // second. The failed attempt adds no third slot to the table, and the reason goes to the
    // message string.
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
    // The first slot belongs to this plug-in and the second to plug-in 1, which shares the table.
    // Mapping everything may clear and reuse the first but has to leave the second alone.
    table.map[0].AddTarget(0, 2);
    table.map[1].AddTarget(1, 0);
    skin.mapping.SetValue(table);
    CLoadAudioPluginAction action(skin.Attributes(), nullptr, &skin.hostChange);
    ASSERT_TRUE(action.Bind(skin.model));
    action.GetParameterMapping().MapAllParameters();
    using Target = CParamsMappingTable::PluginParamIndex;
    ASSERT_EQ(skin.Table().map.size(), 2u);
    // Mix's old mapping is removed first, which frees slot 0 for Gain, the first parameter. Pan
    // and Mix then find no free control, since slot 1 is still held by plug-in 1, and the message
    // reports the shortage while Gain's mapping is kept.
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
    // Takes a copy of the bytes, so the caller's block may go away afterwards. A null block or a
    // size of 0 or less is refused without touching what is stored; data for a known format name
    // replaces the earlier data.
    bool SetData(const void* bytes, int size, const char* formatName) override
    {
        if (bytes == nullptr || size <= 0)
            return false;
        // Assigned with an explicit length, so zero bytes inside the data are kept instead of
        // ending the text.
        formats[formatName].assign(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
        return true;
    }
    bool IsFormatAvailable(const char* formatName) const override { return formats.count(formatName) != 0; }
    // A constant, so code that compares sequence numbers would see no change here; changes have to
    // be read from the formats themselves.
    int GetSequenceNumber() const override { return 0; }
    // Returns null for an unknown format. Otherwise the buffer is a new object holding its own
    // copy of the bytes, handed over to the caller, and it stays valid after Empty or another
    // SetData.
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
    // Hands the caller a new iterator. The names come in the map's sorted order, not in the order
    // in which they were stored.
    Containers::IConstValueIterator<const char*>* GetFormats() const override
    {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : formats)
            names.push_back(name);
        return new System::CNamesIterator(names);
    }
    // Public so that the tests can count the formats a copy has written.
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
    // Slots and parameters are deliberately in opposite order, 2 before 1. The paste must bring
    // back the same assignment of slots and not merely map the parameters in ascending order.
    table.map[0].AddTarget(0, 2);
    table.map[1].AddTarget(0, 1);
    skin.mapping.SetValue(table);
    Containers::CNamedAttributes attributes = skin.Attributes();
    attributes.SetValue("plugin_custom_name_string_id", "custom");
    CLoadAudioPluginAction action(attributes, nullptr, &skin.hostChange);
    CMemoryClipboard clipboard;
    // Replaces the clipboard before the first copy, which keeps the test away from the system's
    // own clipboard.
    action.SetClipboard(&clipboard);
    ASSERT_TRUE(action.Bind(skin.model));

    action.CopyPlugin();
    EXPECT_EQ(clipboard.formats.size(), 3u);
    // Clears the table and the name after the copy. What the checks below find can then have come
    // from the clipboard alone.
    skin.mapping.SetValue(CParamsMappingTable());
    custom.SetValue("");
    // Restores the plug-in, its custom name and its mappings. The skin has two free controls
    // again, so both copied mappings fit.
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
    // Keeps the whole request for the test to inspect, then answers with the prepared path. The
    // path pointer is written without a check, so the caller has to pass a real one.
    Win::DialogAnswer ChooseFile(const Win::FileDialogRequest& request, std::string* path) override
    {
        last = request;
        *path = answer;
        return Win::DialogAnswer::Chosen;
    }
    // No test with these dialogs chooses a folder; the answer is a cancel and the path is left
    // unwritten.
    Win::DialogAnswer ChooseFolder(Win::HWND, const std::string&, const std::string&, std::string*) override
    {
        return Win::DialogAnswer::Cancelled;
    }
    // Shows the picked colour through the preview and writes it out even when the answer is a
    // cancel. The caller must therefore go by the answer, and has to undo on a cancel what the
    // preview already changed.
    Win::DialogAnswer ChooseColour(Win::HWND, Win::COLORREF initial, Win::IColourPreview* preview,
                                   Win::COLORREF* colour) override
    {
        initialColour = initial;
        if (preview != nullptr)
            preview->Preview(pick);
        *colour = pick;
        return confirm ? Win::DialogAnswer::Chosen : Win::DialogAnswer::Cancelled;
    }
    // What the next dialogs answer: the path for files, the pick and the confirmation for colours.
    // The tests change these between two calls on the same provider.
    std::string answer;
    Win::COLORREF initialColour = 0, pick = 0;
    bool confirm = true;
    Win::FileDialogRequest last;
};

struct CPresetFiles : System::IFileLoader
{
    // The filter and the folder are expected to turn up again in the dialog's request, so their
    // texts are repeated in the tests that check it.
    const char* GetFileFilter() const override { return "*.fxp;*.fxb"; }
    const char* GetDefaultFolder() const override { return "/presets"; }
    // Accepts whatever path it gets and keeps a copy of the text, without opening the file.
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
    // Built from the system's temporary folder, and a real file is written there. The file's bare
    // name is what the second dialog is expected to offer.
    dialogs.answer = (std::filesystem::temp_directory_path() / "hosting_action_preset.fxp").string();
    {
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before the action comes near it.
        std::ofstream(dialogs.answer) << "preset";
    }
    // The provider is a global pointer and this one lives on the stack. The earlier one is kept
    // and put back at the end, so no later test calls into a dead object.
    Win::IDialogProvider* previous = Win::SetDialogProvider(&dialogs);
    CLoadAudioPluginAction action(skin.Attributes(), nullptr, &skin.hostChange);
    ASSERT_TRUE(action.Bind(skin.model));

    action.GetPresetFiles().LoadPresetFile();
    EXPECT_EQ(files.loaded, std::vector<std::string>{dialogs.answer});
    EXPECT_EQ(dialogs.last.title, "Open Preset File");
    // Nothing has been loaded before, so the dialog opens in the folder that the plug-in's own
    // loader names.
    EXPECT_EQ(dialogs.last.folder, "/presets");
    ASSERT_EQ(dialogs.last.filters.size(), 1u);
    EXPECT_EQ(dialogs.last.filters[0].second, "*.fxp;*.fxb");
    EXPECT_EQ(action.GetPresetFiles().GetLastPresetFile(), dialogs.answer);
    // The second round is the point of the test: the file loaded last is suggested, by its name
    // without the folder.
    action.GetPresetFiles().LoadPresetFile();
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
        // Channels that run from 0 to 1 have to be scaled to the bytes of a colour and back; the
        // expected values below follow from this range.
        param->GetWritableInfo().SetMax(1);
        skin.model.AddParam(id, *param);
    }
    red.SetValue(1.0);
    green.SetValue(0.5);
    Containers::CNamedAttributes attributes = skin.Attributes();
    // The attribute gives the common stem, and the three channels are found under it with ".r",
    // ".g" and ".b" added.
    attributes.SetValue("plugin_color_id", "colour");
    CAnsweringDialogs dialogs;
    // A COLORREF keeps red in the lowest byte and green in the next, so this is a green of 128
    // with no red or blue.
    dialogs.pick = 128 << 8;
    Win::IDialogProvider* previous = Win::SetDialogProvider(&dialogs);
    CLoadAudioPluginAction action(attributes, nullptr, &skin.hostChange);
    ASSERT_TRUE(action.Bind(skin.model));

    action.SelectPluginColor();
    // Red 1.0 becomes 255, and green 0.5 becomes 127.5, which rounds to 128. Green sits in the
    // second byte, hence the shift by 8.
    EXPECT_EQ(dialogs.initialColour, Win::COLORREF(255 | 128 << 8));
    EXPECT_EQ(red.GetValue(), 0.0);
    // The comparison is exact, so the expected value is worked out in float and then widened,
    // about 0.502. The same fraction worked out in double would differ in its last digits.
    EXPECT_EQ(green.GetValue(), static_cast<double>(128.0f * (1.0f / 255.0f)));

    dialogs.confirm = false;
    // A colour of 7 is a faint red. The provider still previews it before it answers with a
    // cancel, so red would stay above 0 unless the action put back the colour from before the
    // dialog.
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
    // Held by pointer so that the test can destroy the action while the invoker still has work
    // queued for it.
    auto action = std::make_unique<CLoadAudioPluginAction>(skin.Attributes(), nullptr, &skin.hostChange);
    ASSERT_TRUE(action->Bind(skin.model));
    // Together with the mapping and the undo tracking this gives the one gesture several reasons
    // to queue work, so different kinds of hand-over are pending at the unbind.
    action->GetParameterMapping().SetLearnMode(true);
    skin.model.invoker.onModelThread = false;
    std::thread editor([&] { skin.Gesture(0, 0.6); });
    editor.join();
    // Guards the test itself: with an empty queue the checks at the end would pass without proving
    // anything.
    EXPECT_GT(skin.model.invoker.Pending(), 0);
    action->Unbind();
    // The action is gone before the queue runs. The queued calls must find that out without
    // touching it, and so neither report to the host nor move the mapped control.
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
    // Port names are separated by semicolons, and a port's position in this list is the index that
    // the routing commands use: In A is 0 and In B is 1.
    attributes.SetValue("midi_input_ports", "In A;In B");
    CLoadAudioPluginAction action(attributes, nullptr, &skin.hostChange);
    ASSERT_TRUE(action.Bind(skin.model));

    // One toggle has to reach both sides, the hosted processor and the skin's parameter, so that
    // the two agree.
    action.GetBypass().ToggleBypass();
    EXPECT_TRUE(skin.plugin->GetAudioProcessor()->IsBypassed());
    EXPECT_EQ(skin.bypass.GetValue(), 1);

    // Every input, then a route that exists already stores nothing.
    action.GetMIDIRouting().ConnectMIDIInput({-1, 0});
    // GetInterface gives an untyped pointer, so the cast must name the type that belongs to the
    // id. The reference reaches into the property's present value and is read before the next edit
    // replaces it.
    const auto& table =
        *static_cast<const CMIDIRoutingTable*>(routing.GetValue().GetInterface(CMIDIRoutingTable::ClassId));
    EXPECT_EQ(table.GetConnections().size(), 2u);
    int changes = 0;
    Tests::CScopedListener count(routing.GetValueChangedEvent(), [&] { ++changes; });
    // In B is already routed by the call for every input. The table would not change, so nothing
    // is stored and listeners of the property hear nothing.
    action.GetMIDIRouting().ConnectMIDIInput({1, 0});
    EXPECT_EQ(changes, 0);
    // Takes away the routes of both inputs in one store, so the listener counts one change and not
    // one for each port.
    action.GetMIDIRouting().DisconnectMIDIInput({-1, 0});
    EXPECT_EQ(changes, 1);

    // Looks the interface up again on each call, because an edit stores a new value and a pointer
    // into the former one must not be used after that.
    auto hosted = [&] {
        return static_cast<const Audio::PluginHost::IAudioPluginPropertyValue*>(
            skin.property.GetValue().GetInterface(Audio::PluginHost::IAudioPluginPropertyValue::InterfaceId));
    };
    // Two edits in a row: the ratio must be applied to a copy of the value that already has the
    // new quality. If it started from an older copy, the quality of 2 would be lost.
    action.GetValueEdits().SetOversamplingQuality(2);
    action.GetValueEdits().SetOversamplingRatio(2);
    EXPECT_EQ(hosted()->GetOversamplingRatio(), 2);
    EXPECT_EQ(hosted()->GetOversamplingQuality(), 2);
    const auto* options = static_cast<const Audio::Plugin::IAudioProcessingOptions*>(
        skin.property.GetValue().GetInterface(Audio::Plugin::IAudioProcessingOptions::InterfaceId));
    EXPECT_FALSE(options->GetInfiniteTail());
    // Suspending on silence and an infinite tail are opposites. Suspending is on at the start,
    // with the tail flag false, and the toggle turns it off by setting the flag.
    action.GetValueEdits().ToggleSuspendOnSilence();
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
    // The default differs from both the current value of 200 and from 0, so the check can tell a
    // reset to the default from a plain clearing.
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
    // A custom name takes precedence over the plug-in's own, which is "Fake".
    EXPECT_STREQ(skin.name.GetValue(), "Lead");

    action.RemovePlugin();
    EXPECT_EQ(red.GetValue(), 40);
    EXPECT_STREQ(custom.GetValue(), "");
    // The slot is emptied but stays in the table. Erasing it would shift the later slots onto
    // other controls.
    EXPECT_TRUE(skin.Table().map[0].IsEmpty());
    EXPECT_EQ(action.GetHostedPlugin(), nullptr);
    EXPECT_EQ(skin.loaded.GetValue(), 0);
    // Unlike a plug-in that is missing, a removed one is no error, and the name changes to the
    // text for an empty slot.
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
    // Counts the call even when it fails for want of a parent. The tests use the count to tell an
    // editor that was kept open from one that was closed and opened again.
    bool Open(Win::HWND parent) override
    {
        ++opens;
        open = parent != nullptr;
        return open;
    }
    void Close() override { open = false; }
    // Declines scaling, so the size reported below stays the one that the window has to fit.
    bool SetScaleFactor(double) override { return false; }
    void Idle() override {}
    void GetSize(Core::C2DSize& size) const override { size = Core::C2DSize(180, 90); }
    // A null event is a legal answer of this editor: its size is fixed and there is nothing to
    // listen to.
    Core::IEventProvider* GetSizeChangedEvent() override { return nullptr; }

    int opens = 0;
    bool open = false;
};

class CEditorOwner : public GUI::CWidget
{
public:
    // Creation inside another widget is refused. The tests create the window directly below a
    // native parent with CreateIn, and may do so again after a Destroy.
    bool Create(GUI::IWidget*) override { return false; }
    bool CreateIn(Win::HWND parent) { return CreateChildWindow(parent, false, false, 0); }
};

// A slot whose plug-in has an editor of fixed size, with show-editor and position parameters and a parent
// widget in a top-level window.
class LoadAudioPluginEditorTest : public ::testing::Test
{
protected:
    LoadAudioPluginEditorTest()
    {
        // The editor and the skin objects are in place before a test builds its action, as Bind
        // looks them up. Tests may still add attributes of their own to the prepared set.
        skin.plugin->editor = &editor;
        show.GetWritableInfo().SetMax(1);
        // The wide range lets the parameters hold the marker for "no position" as well as real
        // screen coordinates, including negative ones. The range is set first and the marker after
        // it.
        for (CCaptureParam* position : {&x, &y}) {
            position->GetWritableInfo().SetMin(-1e7);
            position->GetWritableInfo().SetMax(1e7);
            position->SetValue(CLoadAudioPluginAction::kNoPosition);
        }
        skin.model.AddParam("show", show);
        skin.model.AddParam("x", x);
        skin.model.AddParam("y", y);
        top = Win::CreateWindowExA(0, "STATIC", "", Win::WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        // An EXPECT, because GoogleTest's fatal assertions return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(owner.CreateIn(top));
        // The action finds its parent widget through this object and id. The cast picks the
        // IWidget part of the widget before its address is stored under the id.
        skin.model.objects["tessikUI.widget"].Add(Audio::PluginHost::kWidgetOwnerId,
                                                  static_cast<GUI::IWidget*>(&owner));
        attributes = skin.Attributes();
        attributes.SetValue("plugin_show_editor_param_id", "show");
        attributes.SetValue("plugin_editor_h_position_param_id", "x");
        attributes.SetValue("plugin_editor_v_position_param_id", "y");
    }
    ~LoadAudioPluginEditorTest() override
    {
        // The child window goes before the top-level window that contains it. The test's action is
        // local to the test body and is already gone by then.
        owner.Destroy();
        Win::DestroyWindow(top);
    }
    CSlotSkin skin;
    CFixedEditor editor;
    CCaptureParam show, x, y;
    Win::HWND top = nullptr;
    CEditorOwner owner;
    Containers::CNamedAttributes attributes;
};

TEST_F(LoadAudioPluginEditorTest, TheEditorWindowFollowsTheShowEditorParameterAndTheUsersClose)
{
    attributes.SetValue("display_prefix", "Slot: ");
    CLoadAudioPluginAction action(attributes, nullptr, &skin.hostChange);
    ASSERT_TRUE(action.Bind(skin.model));
    // Binding makes no editor window while the show parameter is 0.
    EXPECT_EQ(action.GetHostedEditor().GetEditorWindow(), nullptr);

    show.SetValue(1);
    ASSERT_NE(action.GetHostedEditor().GetEditorWindow(), nullptr);
    EXPECT_TRUE(action.GetHostedEditor().GetEditorWindow()->IsCreated());
    EXPECT_TRUE(editor.open);
    // The title is the configured prefix followed by the name shown for the plug-in.
    EXPECT_STREQ(action.GetHostedEditor().GetEditorWindow()->GetTitle(), "Slot: Fake");
    Core::C2DSize client;
    // Measures what the window offers the editor inside its frame, which must be exactly the 180
    // by 90 that the editor asks for.
    GUI::GetWindowSize(client, action.GetHostedEditor().GetEditorWindow()->GetWindowHandle());
    EXPECT_EQ(client, Core::C2DSize(180, 90));

    // The user's close turns the parameter off and keeps the window object.
    dynamic_cast<Core::INotify&>(action.GetHostedEditor().GetEditorWindow()->GetClosedEvent()).Notify();
    EXPECT_EQ(show.GetValue(), 0);
    EXPECT_NE(action.GetHostedEditor().GetEditorWindow(), nullptr);

    // Centring shows the closed editor again and keeps where it went.
    action.GetHostedEditor().GetEditorWindow()->Destroy();
    // Does three things at once: it creates the native window again, sets the show parameter back
    // to 1 and stores the new position in the two parameters.
    action.GetHostedEditor().CenterEditor();
    EXPECT_TRUE(action.GetHostedEditor().GetEditorWindow()->IsCreated());
    EXPECT_EQ(show.GetValue(), 1);
    Core::C2DPoint centred;
    action.GetHostedEditor().GetEditorWindow()->GetPosition(centred);
    Core::C2DSize size;
    action.GetHostedEditor().GetEditorWindow()->GetSize(size);
    // The expected position is worked out from the window's own parent and its full size with the
    // frame, not from the size of the editor inside.
    EXPECT_EQ(centred, GUI::GetCenteredPosition(action.GetHostedEditor().GetEditorWindow()->GetParent(), size));
    EXPECT_EQ(x.GetValue(), centred.x);
    EXPECT_EQ(y.GetValue(), centred.y);

    // Removing the plug-in deletes the window and forgets its position.
    show.SetValue(1);
    // A position different from the centred one and from the marker, so that the reset after the
    // unload is visible.
    x.SetValue(40);
    y.SetValue(30);
    skin.Unload();
    EXPECT_EQ(action.GetHostedEditor().GetEditorWindow(), nullptr);
    EXPECT_FALSE(editor.open);
    EXPECT_EQ(x.GetValue(), CLoadAudioPluginAction::kNoPosition);
    EXPECT_EQ(y.GetValue(), CLoadAudioPluginAction::kNoPosition);
    EXPECT_EQ(show.GetValue(), 0);
    action.Unbind();
}

TEST(LoadAudioPluginActionTest, TheEditorWindowFollowsTheParentWidgetsWindows)
{
    CSlotSkin skin;
    CFixedEditor editor;
    skin.plugin->editor = &editor;
    CCaptureParam show;
    show.GetWritableInfo().SetMax(1);
    skin.model.AddParam("show", show);
    const auto popup = [] {
        return Win::CreateWindowExA(0, "STATIC", "", Win::WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    };
    const Win::HWND top = popup();
    const Win::HWND other = popup();
    CEditorOwner owner;
    skin.model.objects["tessikUI.widget"].Add(Audio::PluginHost::kWidgetOwnerId, static_cast<GUI::IWidget*>(&owner));
    Containers::CNamedAttributes attributes = skin.Attributes();
    attributes.SetValue("plugin_show_editor_param_id", "show");
    CLoadAudioPluginAction action(attributes, nullptr, &skin.hostChange);
    ASSERT_TRUE(action.Bind(skin.model));
    // Asks the native window for its owner each time, since the owner is expected to change while
    // the window stays the same.
    const auto editorOwner = [&] {
        return Win::GetWindow(action.GetHostedEditor().GetEditorWindow()->GetWindowHandle(), Win::GW_OWNER);
    };

    // Wanted while the widget has no window yet: shown once the window is there, owned by its top level.
    show.SetValue(1);
    // The wish to show the editor already makes the window object, but the native window has to
    // wait because there is no top-level window to own it.
    ASSERT_NE(action.GetHostedEditor().GetEditorWindow(), nullptr);
    EXPECT_FALSE(action.GetHostedEditor().GetEditorWindow()->IsCreated());
    ASSERT_TRUE(owner.CreateIn(top));
    ASSERT_TRUE(action.GetHostedEditor().GetEditorWindow()->IsCreated());
    EXPECT_TRUE(editor.open);
    EXPECT_EQ(editorOwner(), top);

    // The widget moves to another top-level window: the same editor window follows it as its owner.
    Win::SetParent(owner.GetWindowHandle(), other);
    // A message to the widget's window after the move. The new top level is expected to be noticed
    // by the time it has been handled.
    Win::SendMessageW(owner.GetWindowHandle(), Win::WM_USER, 0, 0);
    EXPECT_EQ(editorOwner(), other);
    // Still one: the editor stayed open while its window changed owners. Closing and opening it
    // again would have made it two.
    EXPECT_EQ(editor.opens, 1);

    // A wanted editor without a window is shown again at the next change of the top level.
    action.GetHostedEditor().GetEditorWindow()->Destroy();
    Win::SetParent(owner.GetWindowHandle(), top);
    Win::SendMessageW(owner.GetWindowHandle(), Win::WM_USER, 0, 0);
    ASSERT_TRUE(action.GetHostedEditor().GetEditorWindow()->IsCreated());
    EXPECT_EQ(editorOwner(), top);
    EXPECT_EQ(editor.opens, 2);

    // The widget's window goes, and the editor's with it; the window object stays for the next one.
    owner.Destroy();
    ASSERT_NE(action.GetHostedEditor().GetEditorWindow(), nullptr);
    EXPECT_FALSE(action.GetHostedEditor().GetEditorWindow()->IsCreated());
    EXPECT_FALSE(editor.open);
    // The window went because its parent did, not because the user closed it. The parameter stays
    // at 1, and that is what brings the editor back with the widget's next window.
    EXPECT_EQ(show.GetValue(), 1);
    ASSERT_TRUE(owner.CreateIn(other));
    EXPECT_TRUE(action.GetHostedEditor().GetEditorWindow()->IsCreated());
    EXPECT_EQ(editorOwner(), other);

    // Not wanted: a new window of the widget shows nothing.
    show.SetValue(0);
    owner.Destroy();
    ASSERT_TRUE(owner.CreateIn(top));
    EXPECT_FALSE(action.GetHostedEditor().GetEditorWindow()->IsCreated());
    action.Unbind();
    // Unbound, the widget's windows reach the action no more.
    owner.Destroy();
    ASSERT_TRUE(owner.CreateIn(top));
    // Unbind dropped the window object, and the widget's new window must not bring it back. A
    // listener left on the widget would show up here.
    EXPECT_EQ(action.GetHostedEditor().GetEditorWindow(), nullptr);
    owner.Destroy();
    Win::DestroyWindow(top);
    Win::DestroyWindow(other);
}

} // namespace

namespace {

using DataModel::Objects::CEmptyDynamicPropertyValue;

using Lines = Tests::MenuText;

// In these lines " >" marks an entry with a submenu, " [x]" a checked one, " [grey]" a disabled
// one and "-" a separator. Entries of an opened cascade follow it with two more spaces in front.
// With a second argument the lines are those below the named entry.
inline Lines MenuLines(GUI::CPopupMenu& menu, const char* below = nullptr)
{
    return Tests::LinesOf(menu, below);
}

struct CNamedPreset : Audio::Plugin::IPreset
{
    // The counter is held by reference and shared by the presets of one plug-in, so it must
    // outlive them. It tells how many loads happened in total, not which preset was loaded.
    CNamedPreset(std::string text, int& count) : name(std::move(text)), applied(count) {}
    const char* GetName() const override { return name.c_str(); }
    bool Load() override
    {
        ++applied;
        return true;
    }
    std::string name;
    int& applied;
};

struct CPresetList : Containers::IVector<Audio::Plugin::IPreset>
{
    int GetCount() const override { return static_cast<int>(presets.size()); }
    // No range check: the index must be between 0 and the count less one. The list owns its
    // presets, and the references stay good until the list changes.
    const Audio::Plugin::IPreset& Get(int i) const override { return *presets[static_cast<std::size_t>(i)]; }
    Audio::Plugin::IPreset& Get(int i) override { return *presets[static_cast<std::size_t>(i)]; }
    std::vector<std::unique_ptr<CNamedPreset>> presets;
};

class CPresetPlugin : public Tests::CParamsPlugin
{
public:
    // The presets are added after construction, and that has to happen before the menu is built,
    // as the menu reads the list then.
    CPresetPlugin() : CParamsPlugin(false) {}
    const Containers::IVector<Audio::Plugin::IPreset>* GetPresets() override { return &list; }
    CPresetList list;
    int applied = 0;
};

// A slot skin whose action has a parent widget, so that its menu is shown (to the test).
struct CMenuSlot
{
    // Additional attributes can be given here or set on the member before Bind. The windows, the
    // widget and the message box recorder are in place before an action exists.
    explicit CMenuSlot(Containers::CNamedAttributes extra = {})
    {
        top = Win::CreateWindowExA(0, "STATIC", "", Win::WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        owner.CreateIn(top);
        skin.model.objects["tessikUI.widget"].Add(Audio::PluginHost::kWidgetOwnerId,
                                                  static_cast<GUI::IWidget*>(&owner));
        attributes = skin.Attributes();
        // The iterator is a new object that the caller has to delete. An extra attribute of the
        // same name overrides the one from the skin, because it is set later.
        std::unique_ptr<Containers::IConstValueIterator<const char*>> names(extra.CreateNamesIterator());
        for (names->GoToFirst(); !names->IsEnd(); names->GoToNext())
            attributes.SetValue(names->GetValue(), extra.GetValue(names->GetValue()));
        // Message boxes can be asked for at two layers. Both are pointed at the same recorder, so
        // the tests see one list in the order of appearance and no real box stops the run.
        previousBoxes = Core::SetMessageBoxProvider(&boxes);
        previousLayerBoxes = Win::SetMessageBoxProvider(&boxes);
    }
    ~CMenuSlot()
    {
        // A test may have released the action itself, or not have called Bind at all. The action
        // goes first, while the skin, the clipboard, the recorder and the windows that it uses
        // still exist.
        if (action != nullptr)
            action->Unbind();
        action.reset();
        Core::SetMessageBoxProvider(previousBoxes);
        Win::SetMessageBoxProvider(previousLayerBoxes);
        owner.Destroy();
        Win::DestroyWindow(top);
    }
    // Makes the action from the attributes as they are now, so changes to them must come before
    // this call. The clipboard is set before the binding.
    CLoadAudioPluginAction& Bind()
    {
        action = std::make_unique<CLoadAudioPluginAction>(attributes, nullptr, &skin.hostChange);
        action->SetClipboard(&clipboard);
        action->Bind(skin.model);
        return *action;
    }
    // Builds the menu and hands it to the test while it would be shown.
    void Menu(const std::function<void(GUI::CPopupMenu&)>& look) { Tests::ShowMenu(*action, look); }

    // The action is declared last and so would be destroyed first even without the explicit reset,
    // ahead of the members it refers to.
    CSlotSkin skin;
    Win::HWND top = nullptr;
    CEditorOwner owner;
    Containers::CNamedAttributes attributes;
    CMemoryClipboard clipboard;
    CBoxRecorder boxes;
    Core::IMessageBoxProvider* previousBoxes = nullptr;
    Win::IMessageBoxProvider* previousLayerBoxes = nullptr;
    std::unique_ptr<CLoadAudioPluginAction> action;
};

TEST(LoadAudioPluginMenuTest, WithoutAPluginValueTheMenuOnlyLoadsAndPastes)
{
    CMenuSlot slot;
    // An empty value means that the slot holds no plug-in, which is different from a value whose
    // plug-in is missing. There is nothing to bypass, copy or remove, so those entries are left
    // out.
    slot.skin.property.SetValue(CEmptyDynamicPropertyValue());
    slot.Bind();
    slot.Menu([](GUI::CPopupMenu& popup) {
        EXPECT_EQ(MenuLines(popup), (Lines{"Load VST...", "Load VST3...", "Paste [grey]", "Paste with Map [grey]", "-",
                                           "Track Undo [x]"}));
    });

    // A copied plug-in without mapped parameters can be pasted, but not with a map.
    CSlotSkin other;
    // A second action with its own skin but the same clipboard, as if the user copied from another
    // slot.
    CLoadAudioPluginAction source(other.Attributes(), nullptr, nullptr);
    source.SetClipboard(&slot.clipboard);
    ASSERT_TRUE(source.Bind(other.model));
    source.CopyPlugin();
    slot.Menu([](GUI::CPopupMenu& popup) {
        // Positions 2 and 3 are the two paste entries. The menu is built anew for each showing and
        // looks at the clipboard then.
        EXPECT_EQ(MenuLines(popup)[2], "Paste");
        EXPECT_EQ(MenuLines(popup)[3], "Paste with Map [grey]");
    });
    // One with a mapped parameter can be pasted with its map too.
    other.mapping.SetValue(TableOf({{0, 0}}));
    // Copied again after the mapping was added, since the earlier copy was made without it.
    source.CopyPlugin();
    slot.Menu([](GUI::CPopupMenu& popup) {
        EXPECT_EQ(MenuLines(popup)[2], "Paste");
        EXPECT_EQ(MenuLines(popup)[3], "Paste with Map");
    });
    source.Unbind();
}

TEST(LoadAudioPluginMenuTest, AMissingPluginOffersItsExplanationAndNoInstanceEntries)
{
    CMenuSlot slot;
    slot.skin.Unload();
    slot.Bind();
    slot.Menu([](GUI::CPopupMenu& popup) {
        EXPECT_EQ(MenuLines(popup),
                  (Lines{"More Info", "Bypass [grey]", "-", "Load VST...", "Load VST3...", "Paste [grey]",
                         "Paste with Map [grey]", "Remove Plug-in", "-", "Track Undo [x]"}));
    });
    // "More Info" says why the plug-in is not there.
    slot.Menu([](GUI::CPopupMenu& popup) { Choose(popup, {"More Info"}); });
    ASSERT_EQ(slot.boxes.boxes.size(), 1u);
    // A search from the end limited to position 0 is a test for the beginning of the text. The
    // recorder joins the kind, the title and the text of a box with bars.
    EXPECT_EQ(slot.boxes.boxes[0].rfind("information|Error Loading ", 0), 0u) << slot.boxes.boxes[0];
    EXPECT_NE(slot.boxes.boxes[0].find("|Could not load the following plug-in:\n"), std::string::npos);
    // The last 12 characters: "compatible" has 10, and the full stop and the line break make up
    // the rest. The text ends there because this value has no module path to add a hint for.
    EXPECT_EQ(slot.boxes.boxes[0].substr(slot.boxes.boxes[0].size() - 12), "compatible.\n");
}

TEST(LoadAudioPluginMenuTest, ALoadedPluginsMenuPagesPresetsAndNamesMappings)
{
    CMenuSlot slot;
    auto* plugin = new CPresetPlugin;
    for (const char* name : {"Gain", "Pan", "Mix"})
        plugin->Add(name, 1, "");
    // One preset more than fits on a page of 20, so that a second page is needed.
    for (int i = 1; i <= 21; ++i)
        plugin->list.presets.push_back(std::make_unique<CNamedPreset>("P" + std::to_string(i), plugin->applied));
    slot.skin.Replace(plugin);
    // Pan mapped by the second control and again in a later slot; Mix by a slot with no control.
    CParamsMappingTable table;
    // Three slots for two controls. The last slot can hold targets but has no control to name.
    table.map.resize(3);
    table.map[1].AddTarget(0, 1);
    table.map[2].AddTarget(0, 1);
    table.map[2].AddTarget(0, 2);
    slot.skin.control1.GetWritableInfo().SetName("Knob B");
    slot.skin.mapping.SetValue(table);
    slot.attributes.SetValue("mapping_parameters_ids", "control0;control1");
    slot.Bind();
    slot.Menu([&](GUI::CPopupMenu& popup) {
        EXPECT_EQ(MenuLines(popup),
                  (Lines{"Show Editor", "Bypass", "Presets >", "Cut", "Copy", "-", "Load VST...", "Load VST3...",
                         "Paste [grey]", "Paste with Map [grey]", "Remove Plug-in", "-", "Params Map > [x]",
                         "Audio I/O...", "Oversampling >", "Suspend On Silence [x]", "-", "Track Undo [x]"}));
        const Lines presets = MenuLines(popup, "Presets");
        // The first page gives a heading and 20 presets, 21 lines, and the second a heading and
        // one preset: 23 in all. That puts P20 at index 20, the second heading at 21 and P21 at
        // 22.
        ASSERT_EQ(presets.size(), 23u);
        EXPECT_EQ(presets[0], "P1 ... >");
        EXPECT_EQ(presets[20], "  P20");
        EXPECT_EQ(presets[21], "P21 ... >");
        EXPECT_EQ(presets[22], "  P21");
        // Pan has targets in slots 1 and 2 and is named after the first of them, whose control is
        // Knob B. Mix appears in slot 2 alone, where no control exists, so its entry shows the
        // slot number instead.
        EXPECT_EQ(MenuLines(popup, "Params Map"), (Lines{"Map All Params", "Learn Mode (Off)", "Reset All Assignments",
                                                         "-", "Gain", "Pan (Knob B) [x]", "Mix (Assign # 2) [x]"}));
        Choose(popup, {"Presets", "P21 ...", "P21"});
    });
    // Exactly one preset was loaded: building the menu and listing its entries must not apply a
    // preset.
    EXPECT_EQ(plugin->applied, 1);
}

TEST(LoadAudioPluginMenuTest, TheParamsMapEntriesEditOnlyThisPluginsTargetsInTheSharedTable)
{
    using Target = CParamsMappingTable::PluginParamIndex;
    using Targets = std::vector<Target>;
    CMenuSlot slot;
    // Another plug-in of the skin holds the first control.
    slot.skin.mapping.SetValue(TableOf({{1, 0}}));
    slot.skin.control1.GetWritableInfo().SetName("Knob B");
    slot.Bind();
    // Opens a fresh menu for each choice, because the entries' texts and check marks change with
    // the table.
    auto choose = [&](std::initializer_list<const char*> path) {
        slot.Menu([&](GUI::CPopupMenu& popup) { Choose(popup, path); });
    };

    choose({"Params Map", "Pan"});
    // Slot 0 is held by plug-in 1, so Pan goes to slot 1 and the table grows to two entries.
    ASSERT_EQ(slot.skin.Table().map.size(), 2u);
    EXPECT_EQ(slot.skin.Table().map[1].targets, (Targets{{0, 1}}));
    EXPECT_STREQ(slot.skin.message.GetValue(), "Pan mapped to Knob B");
    // No control left: the table stays as it was and the user is told.
    choose({"Params Map", "Gain"});
    EXPECT_EQ(slot.skin.Table().map[1].targets, (Targets{{0, 1}}));
    EXPECT_EQ(slot.boxes.boxes, (std::vector<std::string>{"error|Parameter Mapping Failed|Could not map parameter: "
                                                          "all controls are already assigned."}));
    // The mapped entry again unmaps it.
    choose({"Params Map", "Pan (Knob B)"});
    EXPECT_TRUE(slot.skin.Table().map[1].IsEmpty());

    choose({"Params Map", "Mix"});
    EXPECT_EQ(slot.skin.Table().map[1].targets, (Targets{{0, 2}}));
    choose({"Params Map", "Reset All Assignments"});
    // The reset removes the targets of plug-in 0 and leaves those of plug-in 1 where they were.
    EXPECT_EQ(slot.skin.Table().map[0].targets, (Targets{{1, 0}}));
    EXPECT_TRUE(slot.skin.Table().map[1].IsEmpty());
}

TEST(LoadAudioPluginMenuTest, LongParameterListsAreCutAndPaged)
{
    CMenuSlot slot;
    auto* plugin = new Tests::CParamsPlugin(false);
    // One parameter beyond the 8000 that the menu lists, which is what makes the hint at the end
    // appear.
    for (int i = 0; i < 8001; ++i)
        plugin->Add(("p" + std::to_string(i)).c_str(), 1, "");
    slot.skin.Replace(plugin);
    CParamsMappingTable table;
    table.map.resize(1);
    table.map[0].AddTarget(0, 25);
    slot.skin.mapping.SetValue(table);
    slot.Bind();
    slot.Menu([](GUI::CPopupMenu& popup) {
        const Lines map = MenuLines(popup, "Params Map");
        // Three entries and a separator, 400 cascades of 20, and the hint.
        ASSERT_EQ(map.size(), 4u + 400u * 21u + 1u);
        EXPECT_EQ(map[4], "p0 ... >");
        // The second page starts 21 lines after the first, at 4 + 21 = 25. Parameter 25 is the
        // sixth entry of that page, at 25 + 1 + 5 = 31. Its check mark is repeated on the page's
        // heading, so the user can find the mapped parameter from outside.
        EXPECT_EQ(map[25], "p20 ... > [x]");
        EXPECT_EQ(map[31], "  p25 (Knob A) [x]");
        EXPECT_EQ(map.back(), "More Params Available... Use learn!");
    });
}

TEST(LoadAudioPluginMenuTest, MIDIAndOversamplingEntriesShowTheirState)
{
    CMenuSlot slot;
    DataModel::Objects::CCaptureCustomProperty routing;
    CMIDIRoutingTable routes;
    // This route shows up as channel 3 of In A in the input menu, and the next one as Out B in the
    // output menu.
    routes.AddConnection(CMIDIRoutingTable::MIDIConnection(0, 0, 1, 0, 3));
    routes.AddConnection(CMIDIRoutingTable::MIDIConnection(1, 0, 0, 1, 0));
    routing.SetValue(routes);
    slot.skin.model.AddCustomProperty("routing", routing);
    slot.attributes.SetValue("midi_routing_property_id", "routing");
    slot.attributes.SetValue("midi_input_ports", "In A;In B");
    slot.attributes.SetValue("midi_output_ports", "Out A;Out B");
    // The oversampling entries show the resulting rates as multiples of this one, so 4x reads
    // 176400 Hz.
    slot.skin.rate.SetValue(44100);
    {
        auto* plugin = new Tests::CParamsPlugin(false);
        Audio::PluginHost::CBuiltInPluginPropertyValue value;
        // A ratio of 4 and a quality of 1, the middle one of the three choices in the menu.
        value.SetOversampling(4, 1);
        value.SetBuiltInPlugin(plugin, "self");
        // The value is stored directly here, so the skin's own pointer to its plug-in has to be
        // brought up to date by hand.
        slot.skin.plugin = plugin;
        slot.skin.property.SetValue(value);
    }
    slot.Bind();
    slot.Menu([](GUI::CPopupMenu& popup) {
        Lines channels;
        for (int k = 1; k <= 16; ++k)
            channels.push_back("    Channel " + std::to_string(k) + (k == 3 ? " [x]" : ""));
        Lines input{"None", "All Inputs", "-", "In A > [x]", "  None", "  All Channels", "  -"};
        // The prepared lines are indented by four spaces and the menu's by two, so two are cut
        // off. The check mark of channel 3 comes along with the text.
        for (const std::string& channel : channels)
            input.push_back(channel.substr(2));
        // In B has no route, so its check mark is on "None" and none of its channels has one.
        input.insert(input.end(), {"In B >", "  None [x]", "  All Channels", "  -"});
        for (int k = 1; k <= 16; ++k)
            input.push_back("  Channel " + std::to_string(k));
        EXPECT_EQ(MenuLines(popup, "MIDI Input"), input);
        EXPECT_EQ(MenuLines(popup, "MIDI Output"), (Lines{"None", "All Outputs", "-", "Out A", "Out B [x]"}));
        EXPECT_EQ(MenuLines(popup, "Oversampling"),
                  (Lines{"None (44100 Hz)", "2x (88200 Hz)", "4x (176400 Hz) [x]", "8x (352800 Hz)", "16x (705600 Hz)",
                         "-", "Fast Oversampling", "Normal Quality [x]", "Best Quality"}));
        const Lines top = MenuLines(popup);
        EXPECT_NE(std::find(top.begin(), top.end(), "MIDI Input > [x]"), top.end());
        EXPECT_NE(std::find(top.begin(), top.end(), "Oversampling > [x]"), top.end());
        // A flagged channel disconnects.
        Choose(popup, {"MIDI Input", "In A", "Channel 3"});
    });
    // Looked up after the choice, because the menu command stored a new table. Of the two routes
    // the one to Out B is left.
    const auto& table =
        *static_cast<const CMIDIRoutingTable*>(routing.GetValue().GetInterface(CMIDIRoutingTable::ClassId));
    EXPECT_EQ(table.GetConnections().size(), 1u);
}

TEST(LoadAudioPluginMenuTest, ActionsOfOneObjectFolderShareTheirSelectMenu)
{
    // The process number in the name keeps test runs that overlap in time out of each other's
    // folder.
    const auto folder = std::filesystem::temp_directory_path() / ("hosting_select_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream(folder / "Bass.obj") << "x";
    }
    Containers::CNamedAttributes extra;
    extra.SetValue("load_save_object_id", "plugin");
    extra.SetValue("load_save_directories", folder.string().c_str());
    extra.SetValue("load_save_file_types", "*.obj");
    CMenuSlot slot(extra);
    slot.Bind();
    const std::string key = slot.action->GetObjectFiles().GetSelectMenuKey();
    // Not bound at all: being constructed with the same folder settings is enough to share the
    // menu and to be counted as a user of it.
    auto second = std::make_unique<CLoadAudioPluginAction>(slot.attributes, nullptr, nullptr);
    EXPECT_EQ(second->GetObjectFiles().GetSelectMenu(), slot.action->GetObjectFiles().GetSelectMenu());
    // The menu is shared under a key, and its users are counted. The count falls as the actions
    // are destroyed and reaches 0 with the last one.
    EXPECT_EQ(Audio::PluginHost::CPluginObjectFiles::GetSelectMenuUsers(key), 2);
    slot.Menu([](GUI::CPopupMenu& popup) {
        const Lines top = MenuLines(popup);
        EXPECT_NE(std::find(top.begin(), top.end(), "Select >"), top.end());
        EXPECT_NE(std::find(top.begin(), top.end(), "Save As..."), top.end());
        // The file is offered by its name without the extension.
        EXPECT_EQ(MenuLines(popup, "Select"), (Lines{"Bass"}));
    });
    second.reset();
    EXPECT_EQ(Audio::PluginHost::CPluginObjectFiles::GetSelectMenuUsers(key), 1);
    slot.action->Unbind();
    slot.action.reset();
    EXPECT_EQ(Audio::PluginHost::CPluginObjectFiles::GetSelectMenuUsers(key), 0);
    std::filesystem::remove_all(folder);
}

TEST(LoadAudioPluginMenuTest, AnObjectSavedAsAndChosenInSelectLoadsWithoutThisPluginsMappings)
{
    const auto folder = std::filesystem::temp_directory_path() / ("hosting_choose_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Containers::CNamedAttributes extra;
    extra.SetValue("load_save_object_id", "index");
    extra.SetValue("load_save_directories", folder.string().c_str());
    extra.SetValue("load_save_file_types", "*.obj");
    CMenuSlot slot(extra);
    // The saved object is one of the skin's parameters, saved and restored by value.
    Serialization::ModelValueDeSerializer<double, DataModel::Objects::IConstParamInfo> values(&slot.skin.index);
    // Saving and loading go through two different interfaces. The one helper object implements
    // both and is registered once under each of them.
    slot.skin.model.objects["index"].Add(Runtime::TypeIdOf<Serialization::IValueSerialize>,
                                         static_cast<Serialization::IValueSerialize*>(&values));
    slot.skin.model.objects["index"].Add(Runtime::TypeIdOf<Serialization::IValueDeSerialize>,
                                         static_cast<Serialization::IValueDeSerialize*>(&values));
    CFixedEditor editor;
    slot.skin.plugin->editor = &editor;
    CScriptedFiles files;
    // The single answer is for the save dialog. The later load picks its file from the Select menu
    // and needs no dialog.
    files.answers = {(folder / "Bass.obj").string()};
    Win::IDialogProvider* previous = Win::SetDialogProvider(&files);
    CLoadAudioPluginAction& action = slot.Bind();
    slot.skin.index.SetValue(3);
    slot.Menu([](GUI::CPopupMenu& popup) { Choose(popup, {"Save As..."}); });
    ASSERT_TRUE(std::filesystem::exists(folder / "Bass.obj")) << ::testing::PrintToString(slot.boxes.boxes);

    // Another value than the saved 3, so that a successful load is visible. The mapping made next
    // must have disappeared after the load.
    slot.skin.index.SetValue(-2);
    action.GetParameterMapping().TogglePluginParameterMapping(1);
    ASSERT_FALSE(slot.skin.Table().map.empty());
    slot.Menu([](GUI::CPopupMenu& popup) {
        const Lines top = MenuLines(popup);
        // An index counted from 0 that includes one separator above the entry. Without the
        // separator it is the seventh entry that the arrow key can reach, hence seven presses.
        EXPECT_EQ(std::find(top.begin(), top.end(), "Select >") - top.begin(), 7);
        EXPECT_EQ(MenuLines(popup, "Select"), (Lines{"Bass"}));
    });
    // Chosen in the popup's own loop, with the keys the user would press: down to "Select" (the seventh
    // entry, the separator passed over), into it, and its first entry.
    action.SetMenuShowForTests(nullptr);
    Win::Injector::UseInjectedClock(5000000);
    // The window has to be visible and active for the injected keys to reach the popup.
    Win::ShowWindow(slot.top, Win::SW_SHOW);
    Win::SetActiveWindow(slot.top);
    ShellTest::CScript script;
    // Seven presses to reach "Select", then one to open it, one for its first entry and one to
    // choose: the 10 steps that are checked below.
    script.steps.assign(7, ShellTest::Key(Win::VK_DOWN));
    script.steps.insert(script.steps.end(),
                        {ShellTest::Key(Win::VK_RIGHT), ShellTest::Key(Win::VK_DOWN), ShellTest::Key(Win::VK_RETURN)});
    // Started before Execute, which does not return until the popup is closed; the steps are
    // played from inside the popup's loop.
    script.Start();
    action.Execute();
    // Handles what is still waiting after the popup closed, while the injected clock is in use.
    // The real clock is put back after that.
    Win::Injector::Pump();
    Win::Injector::RestoreClock();
    EXPECT_EQ(script.Played(), 10u);
    // The object is back, this plug-in's mappings are gone and its editor is shown.
    EXPECT_EQ(slot.skin.index.GetValue(), 3);
    EXPECT_TRUE(slot.skin.Table().map[0].IsEmpty());
    ASSERT_NE(action.GetHostedEditor().GetEditorWindow(), nullptr);
    EXPECT_TRUE(action.GetHostedEditor().GetEditorWindow()->IsCreated());
    EXPECT_TRUE(editor.open);
    EXPECT_EQ(slot.boxes.boxes, std::vector<std::string>{});
    // The shared menu is the action's no more once its menu closed.
    EXPECT_FALSE(dynamic_cast<Core::CEventProvider&>(action.GetObjectFiles().GetSelectMenu()->GetItemChosenEvent())
                     .HasListeners());
    slot.action->Unbind();
    Win::SetDialogProvider(previous);
    std::filesystem::remove_all(folder);
}

// A skin-declared loader that records what it was asked for and makes a built-in value.
struct CRecordingLoaders : Runtime::IClonableNamedObjectsFactory
{
    // Notes the name before deciding, so requests that fail are recorded too. Just one name is
    // known; the others get null, which lets the test see where the action turns next.
    void* CreateObject(const char* name, const char*, int) const override
    {
        asked->push_back(name);
        if (std::string(name) != "dll_file_loader")
            return nullptr;
        struct CLoader : DataModel::Objects::IDynamicPropertyValueLoader
        {
            DataModel::Objects::IDynamicPropertyValue* Load(const char*) override
            {
                auto* value = new Audio::PluginHost::CBuiltInPluginPropertyValue;
                value->SetBuiltInPlugin(new Tests::CParamsPlugin(false), "loaded");
                return value;
            }
        };
        // The result travels as an untyped pointer, so it is cast to the interface first.
        // ReleaseObject casts it back to that same type before the delete, and the two must match.
        return static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(new CLoader);
    }
    bool ReleaseObject(void* object, const char*) const override
    {
        delete static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(object);
        return true;
    }
    Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }
    // A clone shares the list of names through the shared pointer, so the test sees requests made
    // to a copy of the factory as well.
    Runtime::IClonableNamedObjectsFactory* Clone() const override { return new CRecordingLoaders(*this); }
    std::shared_ptr<std::vector<std::string>> asked = std::make_shared<std::vector<std::string>>();
};

TEST(LoadAudioPluginMenuTest, AModuleFileLoadsThroughTheLoaderItsExtensionNames)
{
    CMenuSlot slot;
    CRecordingLoaders loaders;
    // The property's metadata is where the action looks for the loaders that the skin declares. It
    // is set before Bind.
    slot.skin.property.GetWritableInfo().SetMetadata(&loaders);
    Tests::CCaptureString custom;
    custom.SetValue("Lead");
    slot.skin.model.AddString("custom", custom);
    slot.attributes.SetValue("plugin_custom_name_string_id", "custom");
    CAnsweringDialogs dialogs;
    Win::IDialogProvider* previous = Win::SetDialogProvider(&dialogs);
    CLoadAudioPluginAction& action = slot.Bind();

    // No extension: no loader is asked for.
    dialogs.answer = "/plugins/Synth";
    action.LoadVSTPluginFile();
    EXPECT_TRUE(loaders.asked->empty());
    EXPECT_EQ(dialogs.last.title, "Open VST (64-bit)");
    ASSERT_EQ(dialogs.last.filters.size(), 1u);
    EXPECT_EQ(dialogs.last.filters[0].first, "VST Plug-In");

    dialogs.answer = "/plugins/Synth.VST3";
    action.LoadVST3PluginFile();
    // The extension is put in lower case and gives the first name. As no such loader exists, the
    // general one is tried next. With neither found, nothing is loaded and the custom name stays.
    EXPECT_EQ(*loaders.asked, (std::vector<std::string>{"vst3_file_loader", "ANY_file_loader"}));
    EXPECT_STREQ(custom.GetValue(), "Lead");

    // A module of this platform takes the loader skins declare for VST 2 modules; the new plug-in clears the name.
    loaders.asked->clear();
    dialogs.answer = "/plugins/Synth.SO";
    action.LoadVSTPluginFile();
    // The first loader asked for exists, so the general one is not tried.
    EXPECT_EQ(*loaders.asked, (std::vector<std::string>{"dll_file_loader"}));
    EXPECT_STREQ(custom.GetValue(), "");
    EXPECT_NE(action.GetHostedPlugin(), nullptr);
    action.Unbind();
    Win::SetDialogProvider(previous);
}

TEST(LoadAudioPluginMenuTest, APluginWithoutBypassEventIsPolledWhileLoaded)
{
    // Time is driven by the test. The slot lives in the inner block, so its timers are gone before
    // the real clock comes back.
    Win::Injector::UseInjectedClock(1000);
    {
        CMenuSlot slot;
        CLoadAudioPluginAction& action = slot.Bind();
        EXPECT_TRUE(action.GetBypass().IsBypassPolling());
        // Changes the processor behind the action's back. The plug-in raises no event for this,
        // and the skin's parameter can follow just by the next poll.
        slot.skin.plugin->GetAudioProcessor()->SetBypass(true);
        // Moving the clock alone runs nothing; the pump is what delivers the timer that has become
        // due.
        Win::Injector::AdvanceClock(150);
        Win::Injector::Pump();
        EXPECT_EQ(slot.skin.bypass.GetValue(), 1);
        slot.skin.Unload();
        // With no processor left to ask, the polling has to stop.
        EXPECT_FALSE(action.GetBypass().IsBypassPolling());
    }
    Win::Injector::RestoreClock();
}

} // namespace

namespace {

using Audio::PluginHost::IPluginModuleValue;

// A value whose module is missing, taken for a VST 2 value: it moves only to the one file that holds it.
class CMissingModuleValue : public Audio::PluginHost::CBuiltInPluginPropertyValue, public virtual IPluginModuleValue
{
public:
    CMissingModuleValue() = default;
    // Virtual bases are constructed by the most derived class, so this constructor names them
    // itself. The path has to be copied too, or a clone would fall back to the default path.
    CMissingModuleValue(const CMissingModuleValue& other)
        : IDynamicObject(), IDynamicPropertyValue(), IPluginModuleValue(), CBuiltInPluginPropertyValue(other),
          path(other.path)
    {
    }
    // The class id makes the action take this value for one of a VST 2 module. The module
    // interface is returned through an explicit cast, because with virtual bases that part may lie
    // at another address than the object.
    void* GetInterface(const char* id) override
    {
        if (std::string(id) == Audio::PluginHost::kVSTPluginValueClassId)
            return this;
        if (std::string(id) == IPluginModuleValue::InterfaceId)
            return static_cast<IPluginModuleValue*>(this);
        return CBuiltInPluginPropertyValue::GetInterface(id);
    }
    // Forwards to the other overload, which changes nothing, so that both give the same answers.
    const void* GetInterface(const char* id) const override
    {
        return const_cast<CMissingModuleValue*>(this)->GetInterface(id);
    }
    DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CMissingModuleValue(*this); }
    // Two values that differ in nothing but the path are unequal, so storing a relocated copy
    // counts as a change. A value without the module interface is unequal as well.
    bool Equals(const DataModel::Objects::IDynamicPropertyValue& other) const override
    {
        const auto* module =
            static_cast<const IPluginModuleValue*>(other.GetInterface(IPluginModuleValue::InterfaceId));
        return module != nullptr && module->GetModulePath() == path && CBuiltInPluginPropertyValue::Equals(other);
    }
    const char* GetModulePath() const override { return path.c_str(); }
    // Accepts a single path, and on a refusal leaves the old path untouched, so the caller can ask
    // for another file.
    bool Relocate(const char* newPath) override
    {
        if (std::string(newPath) != "/plugins/moved/Synth.so")
            return false;
        path = newPath;
        return true;
    }
    std::string path = "/plugins/Synth.so";
};

TEST(LoadAudioPluginMenuTest, AMissingModuleIsExplainedAndLookedForUntilAFileHoldsIt)
{
    CMenuSlot slot;
    slot.skin.property.SetValue(CMissingModuleValue());
    CScriptedFiles files;
    // Neither file is accepted, and after the second the script has no more answers, which ends
    // the search like a cancel.
    files.answers = {"/plugins/Other.so", "/plugins/Else.so"};
    Win::IDialogProvider* previous = Win::SetDialogProvider(&files);
    CLoadAudioPluginAction& action = slot.Bind();
    slot.Menu([](GUI::CPopupMenu& popup) {
        EXPECT_EQ(MenuLines(popup)[1], "Relocate...");
        Choose(popup, {"More Info"});
    });
    ASSERT_EQ(slot.boxes.boxes.size(), 1u);
    EXPECT_NE(
        slot.boxes.boxes[0].find("Could not load the following plug-in:\n/plugins/Synth.so\n\nPlease check that your "
                                 "VST plug-in is properly installed and 64-bit Intel compatible.\n\nYou may also "
                                 "want to verify your VST plug-ins directory in the preferences."),
        std::string::npos)
        << slot.boxes.boxes[0];

    // Two files that do not hold it, then a cancel: two boxes, three dialogs, the value kept.
    action.GetModuleFiles().RelocateVSTPlugin();
    // Three dialogs: two with an answer and the cancelled one. The box count is also three, made
    // up of the explanation from the menu and one error for each refused file.
    ASSERT_EQ(files.titles.size(), 3u);
    EXPECT_EQ(files.titles[0].rfind("Locate ", 0), 0u);
    ASSERT_EQ(slot.boxes.boxes.size(), 3u);
    EXPECT_EQ(slot.boxes.boxes[1].rfind("error|Error Relocating the Plug-In|Could not reload \"", 0), 0u);
    EXPECT_NE(slot.boxes.boxes[1].find(" (64-bit)\" from this file.\n\nPlease select a compatible plug-in."),
              std::string::npos);
    // Reads the module from the property's value at the time of the call, because a successful
    // relocation stores another value.
    auto module = [&] {
        return static_cast<const IPluginModuleValue*>(
            slot.skin.property.GetValue().GetInterface(IPluginModuleValue::InterfaceId));
    };
    EXPECT_STREQ(module()->GetModulePath(), "/plugins/Synth.so");

    files.answers = {"/plugins/moved/Synth.so"};
    action.GetModuleFiles().RelocateVSTPlugin();
    EXPECT_STREQ(module()->GetModulePath(), "/plugins/moved/Synth.so");
    // Still the three boxes from before: a relocation that succeeds shows no message.
    EXPECT_EQ(slot.boxes.boxes.size(), 3u);
    // Not a VST 3 value: that relocation asks nothing.
    files.titles.clear();
    action.GetModuleFiles().RelocateVST3Plugin();
    EXPECT_TRUE(files.titles.empty());
    Win::SetDialogProvider(previous);
}

} // namespace

namespace {

TEST(LoadAudioPluginMenuTest, APresetFileThatDoesNotLoadOrSaveIsReported)
{
    // Both interfaces ask for a filter and a folder, and one override of each serves them both.
    // Loading and saving record the path and then fail, so a test can tell a failed attempt from
    // none.
    struct CFailingPresetFiles : CPresetFiles, System::IFileSaver
    {
        const char* GetFileFilter() const override { return CPresetFiles::GetFileFilter(); }
        const char* GetDefaultFolder() const override { return CPresetFiles::GetDefaultFolder(); }
        bool Load(const char* path) override
        {
            CPresetFiles::Load(path);
            return false;
        }
        bool Save(const char* path) override
        {
            saved.push_back(path);
            return false;
        }
        std::vector<std::string> saved;
    } files;
    CMenuSlot slot;
    slot.skin.plugin->presetFiles = &files;
    slot.skin.plugin->presetSaver = &files;
    CScriptedFiles dialogs;
    // Answers are used up in order: the first goes to the load dialog and the second to the save
    // dialog.
    dialogs.answers = {"/presets/broken.fxp", "/full/disk.fxp"};
    Win::IDialogProvider* previous = Win::SetDialogProvider(&dialogs);
    CLoadAudioPluginAction& action = slot.Bind();
    action.GetPresetFiles().LoadPresetFile();
    EXPECT_EQ(files.loaded.size(), 1u);
    action.GetPresetFiles().SavePresetFile();
    EXPECT_EQ(files.saved, std::vector<std::string>{"/full/disk.fxp"});
    EXPECT_EQ(slot.boxes.boxes,
              (std::vector<std::string>{"error|Error Loading Preset|Could not load the preset file.",
                                        "error|Error Saving Preset|Could not save the preset file."}));
    Win::SetDialogProvider(previous);
}

TEST(LoadAudioPluginMenuTest, RenameTypesTheCustomNameIntoADialogAtTheMenu)
{
    CMenuSlot slot;
    Tests::CCaptureString custom;
    custom.SetValue("Lead");
    slot.skin.model.AddString("custom", custom);
    slot.attributes.SetValue("plugin_custom_name_string_id", "custom");
    slot.Bind();
    // The dialog is expected to open where the pointer is, so its corner is compared with 70 and
    // 50 below.
    Win::Injector::MoveMouse(70, 50);
    Win::HWND dialogOwner = nullptr;
    Win::RECT placed{};
    ShellTest::CScript script;
    // The first step runs while the dialog is open and looks it up from the focused control to its
    // top-level window. Position and owner must be read then, because the next steps close the
    // dialog. The typed text replaces the old name instead of being added to it.
    script.steps = {[&] {
                        const Win::HWND dialog = Win::GetAncestor(Win::GetFocus(), Win::GA_ROOT);
                        Win::GetWindowRect(dialog, &placed);
                        dialogOwner = Win::GetWindow(dialog, Win::GW_OWNER);
                    },
                    [] { Win::Injector::TypeText("Bass"); }, ShellTest::Key(Win::VK_RETURN)};
    slot.Menu([&](GUI::CPopupMenu& popup) {
        const Lines top = MenuLines(popup);
        EXPECT_NE(std::find(top.begin(), top.end(), "Rename..."), top.end());
        // Started before the choice, since the call that opens the dialog does not return until
        // the dialog is closed.
        script.Start();
        Choose(popup, {"Rename..."});
    });
    EXPECT_EQ(script.Played(), 3u);
    EXPECT_EQ(dialogOwner, slot.top);
    EXPECT_EQ(placed.left, 70);
    EXPECT_EQ(placed.top, 50);
    EXPECT_STREQ(custom.GetValue(), "Bass");
    // The displayed name follows the custom name at once, without a new Bind.
    EXPECT_STREQ(slot.skin.name.GetValue(), "Bass");
    slot.action->Unbind();
}

} // namespace

namespace {

// The cast is to a reference, so a provider of another class throws and fails the test instead of
// passing as one without listeners.
bool HasListeners(Core::IEventProvider& event)
{
    return dynamic_cast<Core::CEventProvider&>(event).HasListeners();
}

// The model as the skin's pre-pass shows it: every identifier is asked for and none is there yet.
struct CNothingYetModel : AppEngine::IAppModelConnect
{
    // Keeps the identifiers, so a test can check that an object was asked for even though the bind
    // reported nothing. A null id is noted as an empty text.
    Runtime::IDynamicObject* GetObject(const char* id) override
    {
        asked.emplace_back(id != nullptr ? id : "");
        return nullptr;
    }
    System::IThreadInvoker* GetThreadInvoker() override { return &invoker; }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }
    Tests::CHostedInvoker invoker;
    std::vector<std::string> asked;
};

TEST(LoadAudioPluginActionTest, APrePassBindIsSilentAndHoldsNothingAndASecondBindListensOnce)
{
    CSlotSkin skin;
    skin.mapping.SetValue(TableOf({{0, 1}}));
    Containers::CNamedAttributes attributes = skin.Attributes();
    attributes.SetValue("load_save_object_id", "index");
    attributes.SetValue("load_save_file_types", "*.obj");
    CLoadAudioPluginAction action(attributes, nullptr, &skin.hostChange);
    Testing::CRecordingLog log;

    // Its helpers are silent too; with a log the same bind reports what it missed.
    action.SetMessageLog(&log);
    // The setter returns the log it replaces. Setting one and taking it away again shows that the
    // parts behind the action have let go of it too, since the bind below must add no entry.
    EXPECT_EQ(action.SetMessageLog(nullptr), &log);
    CNothingYetModel prePass;
    EXPECT_FALSE(action.Bind(prePass));
    action.Unbind();
    EXPECT_TRUE(log.entries.empty());
    // The second control is asked for although the objects before it were missing: the bind goes
    // on through its identifiers instead of stopping at the first gap.
    EXPECT_NE(std::find(prePass.asked.begin(), prePass.asked.end(), "control1"), prePass.asked.end());
    action.SetMessageLog(&log);
    EXPECT_FALSE(action.Bind(prePass));
    action.Unbind();
    EXPECT_FALSE(log.entries.empty());
    action.SetMessageLog(nullptr);

    // Bound to the skin and unbound: nothing of the skin or of the hosted plug-in still reaches the action.
    ASSERT_TRUE(action.Bind(skin.model));
    action.GetParameterMapping().SetLearnMode(true);
    action.Unbind();
    auto& gain = skin.plugin->Param(0);
    // Covers the skin's properties and parameters as well as the hosted ones. Gain is checked for
    // its begin, change and end, which tracking and learning use, and Pan for its change, as it is
    // the mapped one.
    for (Core::IEventProvider* event :
         {&skin.property.GetValueChangedEvent(), &skin.mapping.GetValueChangedEvent(),
          &skin.alive.GetValueChangedEvent(), &skin.bypass.GetValueChangedEvent(),
          &skin.trackUndo.GetValueChangedEvent(), &skin.plugin->Param(1).GetValueChangedEvent(),
          &gain.GetBeginCaptureEvent(), &gain.GetValueChangedEvent(), &gain.GetEndCaptureEvent()})
        EXPECT_FALSE(HasListeners(*event));
    skin.model.invoker.RunAll();

    // Bound twice: one gesture is one report and one commit, one mapping, one learner for each parameter.
    ASSERT_TRUE(action.Bind(skin.model));
    // Bound again without an Unbind in between. The second call must let go of what the first one
    // connected, or the counts below would double.
    ASSERT_TRUE(action.Bind(skin.model));
    EXPECT_EQ(action.GetParameterMapping().GetMappedParameterCount(), 1);
    skin.Gesture(0, 0.4);
    skin.model.invoker.RunAll();
    // One run for the first change and one for the end of the gesture. A listener that was
    // connected twice would raise the number.
    EXPECT_EQ(skin.hostChange.runs, 2);
    skin.Gesture(1, 0.7);
    skin.model.invoker.RunAll();
    EXPECT_DOUBLE_EQ(skin.control0.GetValue(), 0.7);
    // Two controls, not four: the second parameter mapped takes the last one and a third finds none.
    action.GetParameterMapping().TogglePluginParameterMapping(0);
    // Pan holds slot 0 and Gain has just taken slot 1, so this request for Mix finds no control
    // and leaves the table at two slots.
    action.GetParameterMapping().TogglePluginParameterMapping(2);
    EXPECT_EQ(skin.Table().map.size(), 2u);
    action.GetParameterMapping().SetLearnMode(true);
    EXPECT_EQ(action.GetParameterMapping().GetLearnerCount(), 3);
    action.Unbind();
    EXPECT_FALSE(HasListeners(gain.GetBeginCaptureEvent()));
    EXPECT_FALSE(HasListeners(skin.property.GetValueChangedEvent()));
}

TEST(LoadAudioPluginMenuTest, MappingsThatRunOutOfControlsKeepWhatWasMappedAndSaySo)
{
    // The copied plug-in has its first two parameters mapped.
    CSlotSkin source;
    // Gives the copy two mappings, one more than the target slot will have controls for.
    source.mapping.SetValue(TableOf({{0, 0}, {0, 1}}));
    CMenuSlot slot;
    CLoadAudioPluginAction from(source.Attributes(), nullptr, nullptr);
    from.SetClipboard(&slot.clipboard);
    ASSERT_TRUE(from.Bind(source.model));
    from.CopyPlugin();
    from.Unbind();

    // Here another slot holds the first control: the first parameter takes the second one, the next fails.
    slot.skin.mapping.SetValue(TableOf({{1, 0}}));
    CLoadAudioPluginAction& action = slot.Bind();
    action.PastePluginWithMap();
    using Target = CParamsMappingTable::PluginParamIndex;
    ASSERT_EQ(slot.skin.Table().map.size(), 2u);
    EXPECT_EQ(slot.skin.Table().map[0].targets, (std::vector<Target>{{1, 0}}));
    // Parameter 0 moved to the second control, because the first belongs to plug-in 1. Parameter 1
    // found none and is left out, and what was mapped before the failure is kept.
    EXPECT_EQ(slot.skin.Table().map[1].targets, (std::vector<Target>{{0, 0}}));
    // One more parameter mapped from the menu finds no control either.
    action.GetParameterMapping().TogglePluginParameterMapping(2);
    EXPECT_EQ(slot.skin.Table().map.size(), 2u);
    // The paste and the single mapping have their own texts. The paste shows one box for the whole
    // map rather than one for each parameter that failed.
    EXPECT_EQ(slot.boxes.boxes,
              (std::vector<std::string>{
                  "error|Incomplete Parameter Mapping|Could not map all parameters: all controls are already assigned.",
                  "error|Parameter Mapping Failed|Could not map parameter: all controls are already assigned."}));
}

TEST_F(LoadAudioPluginEditorTest, TheSameHolderChangesNothingAndAReplacedPluginKeepsTheEditorWindowWhereItWas)
{
    skin.mapping.SetValue(TableOf({{0, 0}}));
    // A stored position is kept on the screen.
    Win::SetScreenRects(Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1080});
    CLoadAudioPluginAction action(attributes, nullptr, &skin.hostChange);
    ASSERT_TRUE(action.Bind(skin.model));
    show.SetValue(1);
    Audio::PluginHost::CPluginEditorWindow* window = action.GetHostedEditor().GetEditorWindow();
    ASSERT_NE(window, nullptr);
    // The user moves it: the position parameters follow.
    window->SetPosition(Core::C2DPoint(40, 30));
    ASSERT_EQ(x.GetValue(), 40);
    ASSERT_EQ(y.GetValue(), 30);
    Core::C2DPoint at;
    action.GetParameterMapping().SetLearnMode(true);

    // Another setting of the same plug-in: the editor, mappings and learners stay as they are.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> same(skin.property.GetValue().Clone());
    static_cast<Audio::Plugin::IAudioProcessingOptions*>(
        same->GetInterface(Audio::Plugin::IAudioProcessingOptions::InterfaceId))
        ->SetInfiniteTail(true);
    int changes = 0;
    Tests::CScopedListener count(skin.property.GetValueChangedEvent(), [&] { ++changes; });
    skin.property.SetValue(*same);
    // Makes sure that the store really raised a change. Otherwise the checks that nothing was
    // disturbed would prove nothing.
    ASSERT_EQ(changes, 1);
    EXPECT_EQ(action.GetHostedEditor().GetEditorWindow(), window);
    EXPECT_EQ(editor.opens, 1);
    EXPECT_TRUE(editor.open);
    EXPECT_EQ(action.GetParameterMapping().GetMappedParameterCount(), 1);
    EXPECT_EQ(action.GetParameterMapping().GetLearnerCount(), 3);

    // Another plug-in shows in the same window, at the same place.
    auto* next = new Tests::CParamsPlugin(false);
    CFixedEditor nextEditor;
    next->editor = &nextEditor;
    skin.Replace(next);
    // The pointer is the same as before the exchange: the window object is kept, and just the
    // editor inside it is closed and replaced.
    EXPECT_EQ(action.GetHostedEditor().GetEditorWindow(), window);
    EXPECT_TRUE(window->IsCreated());
    EXPECT_FALSE(editor.open);
    EXPECT_TRUE(nextEditor.open);
    window->GetPosition(at);
    EXPECT_EQ(at, Core::C2DPoint(40, 30));
    EXPECT_EQ(x.GetValue(), 40);
    EXPECT_EQ(show.GetValue(), 1);
    // The second editor is a local declared after the action and is destroyed before it. The
    // unbind lets go of it while it still exists.
    action.Unbind();
    // Puts the test's screen settings away, so that later tests do not place their windows by
    // them.
    Win::SetScreenRects(Win::RECT{}, Win::RECT{});
}

} // namespace

namespace {

// The skin's own objects, and a parent widget for the menu as the plug-in's editor publishes one.
struct CSkinWithWidget : AppEngine::IAppModelConnect
{
    explicit CSkinWithWidget(AppEngine::CSkinModel& skin) : model(skin) {}
    // Answers for the widget's identifier itself and passes the rest on, so the action sees the
    // skin's own objects plus the one that an editor would add.
    Runtime::IDynamicObject* GetObject(const char* id) override
    {
        if (id != nullptr && std::string(id) == "tessikUI.widget")
            return &widget;
        return model.GetExposedObjects().GetObject(id);
    }
    System::IThreadInvoker* GetThreadInvoker() override { return model.GetThreadInvoker(); }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }
    AppEngine::CSkinModel& model;
    Tests::CExposed widget;
};

TEST(LoadAudioPluginActionTest, ASkinMakesTheHostActionFromItsElementUnderEitherName)
{
    const auto file = std::filesystem::temp_directory_path() / ("hosting_skin_" + std::to_string(::getpid()) + ".xml");
    for (const char* type : {"load_plugin_action", "PluginHost::ShowPluginMenu"}) {
        SCOPED_TRACE(type);
        // Opening the stream truncates the file, so the second pass starts from an empty one. The
        // temporary stream closes it before the parser reads it.
        std::ofstream(file) << "<MODEL><PROPERTY id='plugin'/><PARAM id='rate' min='0' max='200000' default='48000'/>"
                               "<PARAM id='loaded' min='0' max='1' default='0'/><STRING id='name'/>"
                               "<ACTION id='host' type='"
                            << type
                            << "' exposed='true' plugin_property_id='plugin' sample_rate_param_id='rate' "
                               "plugin_loaded_param_id='loaded' plugin_name_string_id='name' "
                               "no_plugin_string='Empty Slot' enable_copy_paste='false'/></MODEL>";
        Testing::CRecordingLog log;
        Tests::CHostedInvoker invoker;
        AppEngine::CSkinModel model(nullptr, &invoker, nullptr, &log);
        AppEngine::CSkinParser parser(log);
        AppEngine::CSkinModelFactory factory(&log, &parser, &model);
        // The type names have to be known to the factory before the skin is parsed, as the action
        // is created during the parsing.
        Audio::PluginHost::RegisterPluginHostActionTypes(factory, nullptr, nullptr);
        ASSERT_TRUE(factory.ParseModel(file.c_str(), true));
        // Only what a host publishes is missing here, none of the skin's own objects.
        for (const auto& entry : log.entries)
            for (const char* own : {"plugin:", "rate:", "loaded:", "name:", "alive:", "host"})
                EXPECT_NE(entry.text.rfind(own, 0), 0u) << entry.text;
        auto object = [&](const char* id) { return model.GetExposedObjects().GetObject(id); };
        ASSERT_NE(object("host"), nullptr);
        // The factory does not expose the custom action directly. It sits in a wrapper, which is
        // found through the action interface and then asked for its content.
        auto* wrapper = dynamic_cast<AppEngine::CCustomActionWrapper*>(
            Runtime::GetInterfaceOf<DataModel::Objects::IConstAction>(*object("host")));
        ASSERT_NE(wrapper, nullptr);
        auto* action = dynamic_cast<CLoadAudioPluginAction*>(wrapper->GetCustomAction());
        ASSERT_NE(action, nullptr);
        // In small letters "false" turns copy and paste off; the defaults test above shows that
        // "FALSE" does not.
        EXPECT_FALSE(action->IsCopyPasteEnabled());
        auto* name = Runtime::GetInterfaceOf<DataModel::Objects::TIConstCaptureString>(*object("name"));
        auto* loaded = Runtime::GetInterfaceOf<DataModel::Objects::TIConstCaptureParam>(*object("loaded"));
        EXPECT_STREQ(name->GetValue(), "Empty Slot");

        // The skin's property takes a plug-in: the bound objects follow it.
        auto* plugin = new Tests::CParamsPlugin(false);
        plugin->Add("Gain", 1, "");
        Audio::PluginHost::CBuiltInPluginPropertyValue value;
        value.SetBuiltInPlugin(plugin, "self");
        // Stored through the property's interface, as a host would do it. The action was bound
        // while the skin was built and follows without further calls.
        Runtime::GetInterfaceOf<DataModel::Objects::TICaptureCustomProperty>(*object("plugin"))->SetValue(value);
        EXPECT_EQ(action->GetHostedPlugin(), plugin);
        EXPECT_EQ(loaded->GetValue(), 1);
        EXPECT_STREQ(name->GetValue(), "Fake");

        // With a parent widget its menu shows the loaded plug-in, without copy and paste.
        Win::HWND top =
            Win::CreateWindowExA(0, "STATIC", "", Win::WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        CEditorOwner owner;
        ASSERT_TRUE(owner.CreateIn(top));
        CSkinWithWidget withWidget(model);
        withWidget.widget.Add(Audio::PluginHost::kWidgetOwnerId, static_cast<GUI::IWidget*>(&owner));
        // Binds again, now to a model that also has the parent widget, which the menu needs in
        // order to be shown.
        ASSERT_TRUE(action->Bind(withWidget));
        Tests::ShowMenu(*action, [](GUI::CPopupMenu& popup) {
            const Lines entries = MenuLines(popup);
            ASSERT_FALSE(entries.empty());
            EXPECT_EQ(entries[0], "Show Editor");
            EXPECT_EQ(std::find(entries.begin(), entries.end(), "Copy"), entries.end());
            EXPECT_NE(std::find(entries.begin(), entries.end(), "Load VST..."), entries.end());
        });
        // Unbound first, while the widget and the objects exist that it listens to. The factory
        // and the model are emptied next, and the windows go last, the child before its parent.
        action->Unbind();
        factory.Reset();
        model.Clear();
        owner.Destroy();
        Win::DestroyWindow(top);
    }
    std::filesystem::remove(file);
}

} // namespace
