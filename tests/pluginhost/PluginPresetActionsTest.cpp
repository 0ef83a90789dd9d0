// The preset and parameter-text actions over a hosted plug-in: the parameter list text, the rounded index,
// both conversions between a skin position and the hosted parameter's text, and a preset path that follows
// the plug-in through a post that is harmless once the action is gone.
#include "HostedSkin.h"

#include "pluginhost/PluginPresetActions.h"
#include "serialization/NamedAttributes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tessik;
using Tests::CHostedSkin;
using Tests::CPathPresets;

// Runs the parameter list, text conversion and preset actions against a skin with a hosted
// plug-in. The attributes built here point every text id at the skin's one string, so the same set
// serves all the actions, and the sync switch decides whether an action follows changes or acts on
// Execute alone. Parameter changes reach the text or position at once, whereas a change of preset
// waits in the model's invoker until RunAll. Following starts with Bind and ends with Unbind.
Containers::CNamedAttributes TextAttributes(bool sync)
{
    Containers::CNamedAttributes attributes;
    attributes.SetValue("plugin_property_id", "plugin");
    attributes.SetValue("param_index_param_id", "index");
    attributes.SetValue("param_position_param_id", "position");
    attributes.SetValue("param_value_string_id", "text");
    attributes.SetValue("params_list_string_id", "text");
    attributes.SetValue("preset_path_string_id", "text");
    if (sync) {
        attributes.SetValue("sync", "true");
        attributes.SetValue("sync_path", "1");
    }
    return attributes;
}

TEST(PluginPresetActionsTest, TheParameterListSeparatesNamesBySemicolons)
{
    CHostedSkin skin;
    // The name contains the separator itself. It is replaced by a space, so the list still splits
    // into exactly three names.
    skin.plugin->Add("Gain;L", 1, "");
    skin.plugin->Add("Pan", 1, "");
    skin.plugin->Add("Mix", 1, "");
    Audio::PluginHost::CListPluginParametersAction action(TextAttributes(true));
    // No Execute is needed: with sync on, Bind already writes the list.
    EXPECT_TRUE(action.Bind(skin.model));
    EXPECT_STREQ(skin.text.GetValue(), "Gain L;Pan;Mix");
    // The property's change re-lists while in step.
    skin.Unload();
    EXPECT_STREQ(skin.text.GetValue(), "");
    action.Unbind();
}

TEST(PluginPresetActionsTest, TheRoundedIndexAddressesAHostedParameter)
{
    CHostedSkin skin;
    // Four parameters with a range of 10, so position 0.5 reads "5.0" for each valid index from 0
    // to 3.
    for (int i = 0; i < 4; ++i)
        skin.plugin->Add("p", 10, "");
    Audio::PluginHost::CPluginParameterValueToStringAction action(TextAttributes(false));
    ASSERT_TRUE(action.Bind(skin.model));
    skin.position.SetValue(0.5);
    struct CCase
    {
        double index;
        const char* text;
    };
    // -0.4 rounds to 0 and is valid, while -0.6 rounds to -1 and clears the text; cutting off the
    // fraction would have made both 0. Index 4 is one past the last parameter and clears the text
    // too.
    for (const CCase& c : {CCase{2.5, "5.0"}, CCase{-0.4, "5.0"}, CCase{-0.6, ""}, CCase{4, ""}}) {
        // Reset for each case, so that neither the text of the case before nor an untouched string
        // can pass for a result.
        skin.text.SetValue("old");
        skin.index.SetValue(c.index);
        action.Execute();
        EXPECT_STREQ(skin.text.GetValue(), c.text) << c.index;
    }
    // Without a plug-in the string is left alone.
    skin.Unload();
    skin.text.SetValue("old");
    skin.index.SetValue(0);
    action.Execute();
    EXPECT_STREQ(skin.text.GetValue(), "old");
    action.Unbind();
}

TEST(PluginPresetActionsTest, PositionToStringFollowsThePositionWithTheUnit)
{
    CHostedSkin skin;
    skin.plugin->Add("Gain", 20, "dB");
    skin.plugin->Add("Mix", 100, "");
    Audio::PluginHost::CPluginParameterValueToStringAction action(TextAttributes(true));
    ASSERT_TRUE(action.Bind(skin.model));
    // A quarter of the range of 20 is 5.0, followed by the unit.
    skin.position.SetValue(0.25);
    EXPECT_STREQ(skin.text.GetValue(), "5.0 dB");
    // The index is followed as well: the unchanged position 0.25 is converted again for the second
    // parameter, whose range of 100 gives 25.0. Without a unit no trailing space is added.
    skin.index.SetValue(1);
    EXPECT_STREQ(skin.text.GetValue(), "25.0");
    action.Unbind();
    // Still following, the text would now be "50.0".
    skin.position.SetValue(0.5);
    EXPECT_STREQ(skin.text.GetValue(), "25.0");
}

TEST(PluginPresetActionsTest, StringToPositionParsesWithTheHostedConverterAndRewritesTheText)
{
    CHostedSkin skin;
    skin.plugin->Add("Gain", 20, "dB");
    Audio::PluginHost::CPluginParameterStringToValueAction action(TextAttributes(true));
    ASSERT_TRUE(action.Bind(skin.model));
    // 15 of a range of 20 is position 0.75. The text is then written again from that position,
    // which gives it the hosted parameter's decimals and unit.
    skin.text.SetValue("15");
    EXPECT_DOUBLE_EQ(skin.position.GetValue(), 0.75);
    EXPECT_STREQ(skin.text.GetValue(), "15.0 dB");
    // A text that does not parse leaves the position and disappears.
    skin.text.SetValue("loud");
    EXPECT_DOUBLE_EQ(skin.position.GetValue(), 0.75);
    EXPECT_STREQ(skin.text.GetValue(), "15.0 dB");
    // A text edit gesture is one gesture of the position parameter.
    skin.text.BeginCapture();
    EXPECT_TRUE(skin.position.IsCaptured());
    skin.text.EndCapture();
    EXPECT_FALSE(skin.position.IsCaptured());
    action.Unbind();
}

TEST(PluginPresetActionsTest, MissingObjectsAreReportedAndFailTheBind)
{
    CHostedSkin skin;
    Containers::CNamedAttributes attributes = TextAttributes(true);
    // One unknown id is enough to fail the bind, even though all the others can be found.
    attributes.SetValue("param_index_param_id", "missing");
    Audio::PluginHost::CPluginParameterValueToStringAction action(attributes);
    EXPECT_FALSE(action.Bind(skin.model));
    skin.text.SetValue("kept");
    // After a failed bind Execute leaves the text alone, and Unbind may still be called.
    action.Execute();
    EXPECT_STREQ(skin.text.GetValue(), "kept");
    action.Unbind();
}

TEST(PluginPresetActionsTest, ThePresetActionLoadsTheNamedFileAndFollowsTheCurrentPreset)
{
    CHostedSkin skin(true);
    CPathPresets& presets = *skin.plugin->Presets();
    presets.current = "/presets/start.preset";
    // Held by pointer so that the test can destroy the action while an update is still queued.
    auto action = std::make_unique<Audio::PluginHost::CLoadPluginPresetAction>(TextAttributes(true));
    EXPECT_TRUE(action->Bind(skin.model));
    EXPECT_STREQ(skin.text.GetValue(), "/presets/start.preset");

    skin.text.SetValue("/presets/b.preset");
    action->Execute();
    // Exactly one load: neither binding nor setting the string loaded a file on its own.
    EXPECT_EQ(presets.loaded, std::vector<std::string>{"/presets/b.preset"});
    // The change of preset reaches the string through the model thread.
    presets.current = "/presets/c.preset";
    presets.changed.Notify();
    // The notification has only queued the update, so the string keeps the old path until the
    // queue is run.
    EXPECT_STREQ(skin.text.GetValue(), "/presets/b.preset");
    skin.model.invoker.RunAll();
    EXPECT_STREQ(skin.text.GetValue(), "/presets/c.preset");

    // An update still queued when the action goes does nothing.
    presets.current = "/presets/d.preset";
    presets.changed.Notify();
    action->Unbind();
    // The action is gone before the queue runs. The queued update has to notice this by itself,
    // and the string stays at the c preset.
    action.reset();
    skin.model.invoker.RunAll();
    EXPECT_STREQ(skin.text.GetValue(), "/presets/c.preset");
}

TEST(PluginPresetActionsTest, WithoutSyncOrPresetsManagerThePathIsNotFollowed)
{
    {
        CHostedSkin skin(true);
        skin.plugin->Presets()->current = "/presets/start.preset";
        Audio::PluginHost::CLoadPluginPresetAction action(TextAttributes(false));
        EXPECT_TRUE(action.Bind(skin.model));
        // Without sync Bind does not copy the current preset's path into the string, although the
        // plug-in has one.
        EXPECT_STREQ(skin.text.GetValue(), "");
        skin.text.SetValue("/presets/x.preset");
        action.Execute();
        EXPECT_EQ(skin.plugin->Presets()->loaded, std::vector<std::string>{"/presets/x.preset"});
        // Nothing was queued that could overwrite the string with the plug-in's own path.
        skin.model.invoker.RunAll();
        EXPECT_STREQ(skin.text.GetValue(), "/presets/x.preset");
        action.Unbind();
    }
    // This plug-in has no presets manager. Binding with sync still succeeds, and Execute has
    // nothing to load into and has to return quietly.
    CHostedSkin skin(false);
    Audio::PluginHost::CLoadPluginPresetAction action(TextAttributes(true));
    EXPECT_TRUE(action.Bind(skin.model));
    skin.text.SetValue("/presets/x.preset");
    action.Execute();
    action.Unbind();
}

} // namespace
