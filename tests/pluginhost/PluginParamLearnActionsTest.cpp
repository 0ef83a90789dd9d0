// The learn and assign toggles: gestures on hosted parameters, made on any thread, reach the skin on the
// model thread as two indexes or as mapping-table items; the mode's status, the derived plug-in index, the
// rebuilt listeners for a new plug-in, the macro parameters of the plug-in's own core, and the rejected
// entry indexes.
#include "HostedSkin.h"

#include "datamodel/ParamInfo.h"
#include "datamodel/proxies/MTCaptureObjects.h"
#include "datamodel/proxies/SharedMetadata.h"
#include "pluginhost/ParamsMappingTable.h"
#include "pluginhost/PluginParamLearnActions.h"
#include "serialization/NamedAttributes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Tessik;
using Audio::PluginHost::CAssignPluginParametersAction;
using Audio::PluginHost::CLearnPluginParameterAction;
using Audio::PluginHost::CParamsMappingTable;
using Tests::CHostedSkin;

// Drives the learn and assign actions by simulating gestures on the parameters of a hosted
// plug-in. A gesture only queues posts on the model's invoker; RunAll plays the model thread, and
// until it runs neither the index parameters nor the mapping table change. The skin registers its
// objects under the ids that its attributes name, so an action has to be created from these
// attributes and bound before Execute can start listening. The counting commands stand in for the
// skin's capture actions and show how many reports arrived.
class CCountedCommand : public virtual Core::ICommand
{
public:
    explicit CCountedCommand(int& count) : m_count(count) {}
    void Execute() override { ++m_count; }

private:
    // Refers to the counter of whoever created the command, so that counter has to outlive it.
    int& m_count;
};

// Gives the property an empty table. Out of line on purpose: GCC 12 at -O3, with this call inlined into
// the constructor of the skin below, judged the rest of that constructor unreachable and left it out.
[[gnu::noinline]] void SetEmptyTable(DataModel::Objects::CCaptureCustomProperty& property)
{
    property.SetValue(CParamsMappingTable());
}

// The skin around the learn and assign actions: capture actions, index parameters, a status and a table.
struct CLearnSkin : CHostedSkin
{
    CLearnSkin() : begin(new CCountedCommand(begins)), end(new CCountedCommand(ends))
    {
        // The order gives the indexes the tests use: Gain is 0, Pan is 1, Mix is 2.
        for (const char* name : {"Gain", "Pan", "Mix"})
            plugin->Add(name, 1, "");
        model.AddAction("gui.BeginCapture", begin);
        model.AddAction("gui.EndCapture", end);
        // The range has to hold the indexes that will be written, such as plug-in index 4.
        for (auto* param : {&pluginIndex, &paramIndex})
            param->GetWritableInfo().SetMax(100);
        model.AddParam("pluginIndex", pluginIndex);
        model.AddParam("paramIndex", paramIndex);
        status.GetWritableInfo().SetMax(1);
        model.AddParam("status", status);
        SetEmptyTable(mapping);
        model.AddCustomProperty("mapping", mapping);
    }

    // Returns a fresh set on each call, so a test can remove or replace attributes without
    // affecting the skin. The plug-in index is given outright as 4; a test that wants it derived
    // has to remove that attribute.
    Containers::CNamedAttributes Attributes() const
    {
        Containers::CNamedAttributes attributes;
        attributes.SetValue("plugin_property_id", "plugin");
        attributes.SetValue("plugin_param_mapping_index", "4");
        attributes.SetValue("plugin_index_param_id", "pluginIndex");
        attributes.SetValue("param_index_param_id", "paramIndex");
        attributes.SetValue("learning_status_param_id", "status");
        attributes.SetValue("param_mapping_property_id", "mapping");
        return attributes;
    }
    const CParamsMappingTable& Table() const { return Tests::MappingTableOf(mapping); }

    // Declared before the two actions because members are initialised in declaration order and the
    // commands hold references to these counters.
    int begins = 0;
    int ends = 0;
    DataModel::Objects::CAction begin;
    DataModel::Objects::CAction end;
    Tests::CCaptureParam pluginIndex;
    Tests::CCaptureParam paramIndex;
    Tests::CCaptureParam status;
    DataModel::Objects::CCaptureCustomProperty mapping;
};

TEST(PluginParamLearnActionsTest, ATouchedParameterIsLearnedOnTheModelThread)
{
    CLearnSkin skin;
    CLearnPluginParameterAction action(skin.Attributes());
    ASSERT_TRUE(action.Bind(skin.model));
    action.Execute();
    EXPECT_TRUE(action.IsListening());
    EXPECT_EQ(skin.status.GetValue(), 1);
    EXPECT_EQ(action.GetLearnerCount(), 3);

    // The gesture is made on a second thread and joined before anything is read, so the checks do
    // not race with it.
    std::thread editor([&] { skin.Gesture(2, 0.5); });
    editor.join();
    // The posts are still waiting in the queue: the gesture's own thread has not touched the skin.
    EXPECT_EQ(skin.begins, 0);
    skin.model.invoker.RunAll();
    // The first index is the 4 from the attributes, the second the position of the touched
    // parameter in the plug-in.
    EXPECT_EQ(skin.pluginIndex.GetValue(), 4);
    EXPECT_EQ(skin.paramIndex.GetValue(), 2);
    // Begin, value and end each report, inside the skin's own capture.
    EXPECT_EQ(skin.begins, 3);
    EXPECT_EQ(skin.ends, 3);

    // A second Execute switches listening off again, so the gesture on parameter 1 below leaves
    // the index at 2.
    action.Execute();
    EXPECT_FALSE(action.IsListening());
    EXPECT_EQ(skin.status.GetValue(), 0);
    skin.Gesture(1, 0.5);
    skin.model.invoker.RunAll();
    EXPECT_EQ(skin.paramIndex.GetValue(), 2);
    action.Unbind();
}

TEST(PluginParamLearnActionsTest, PostsPendingWhenListeningStopsReachNothing)
{
    CLearnSkin skin;
    // Held by pointer so that the action can be destroyed while its posts are still queued.
    auto action = std::make_unique<CLearnPluginParameterAction>(skin.Attributes());
    ASSERT_TRUE(action->Bind(skin.model));
    action->Execute();
    skin.Gesture(0, 0.3);
    action->Unbind();
    action.reset();
    skin.model.invoker.RunAll();
    // The capture count is the telling check here: parameter 0 was touched, and the index
    // parameter is 0 without any report as well.
    EXPECT_EQ(skin.begins, 0);
    EXPECT_EQ(skin.paramIndex.GetValue(), 0);
}

TEST(PluginParamLearnActionsTest, AnotherPluginRebuildsTheListeners)
{
    CLearnSkin skin;
    CLearnPluginParameterAction action(skin.Attributes());
    ASSERT_TRUE(action.Bind(skin.model));
    action.Execute();
    auto* next = new Tests::CParamsPlugin(false);
    next->Add("Only", 1, "");
    // The plug-in is exchanged while listening is on. The action follows the property's change by
    // itself, without another Execute, and goes from three listeners to one.
    skin.Replace(next);
    EXPECT_EQ(action.GetLearnerCount(), 1);
    skin.Gesture(0, 0.9);
    skin.model.invoker.RunAll();
    EXPECT_EQ(skin.paramIndex.GetValue(), 0);
    // Begin, value and end of the one gesture on the new plug-in, which shows that its parameter
    // is really being listened to; the index 0 alone would not.
    EXPECT_EQ(skin.begins, 3);
    action.Unbind();
}

TEST(PluginParamLearnActionsTest, ThePluginIndexComesFromThePropertyIdentifierWhenNotGiven)
{
    struct CCase
    {
        const char* propertyId;
        int index;
    };
    // The digits at the end are read as one number, so property12 gives 12 and not 2. An
    // identifier without digits gives -1.
    for (const CCase& c : {CCase{"dsp.input_property2", 2}, CCase{"dsp.input_property12", 12}, CCase{"plugin", -1}}) {
        CLearnSkin skin;
        // Makes the same plug-in property available under the identifier of the case, so that Bind
        // finds it there.
        skin.model.objects[c.propertyId] = skin.model.objects["plugin"];
        Containers::CNamedAttributes attributes = skin.Attributes();
        attributes.RemoveValue("plugin_param_mapping_index");
        attributes.SetValue("plugin_property_id", c.propertyId);
        CLearnPluginParameterAction action(attributes);
        // Binding succeeds even when no index can be derived; the missing index shows only in the
        // number of listeners.
        EXPECT_TRUE(action.Bind(skin.model)) << c.propertyId;
        EXPECT_EQ(action.GetPluginIndex(), c.index) << c.propertyId;
        action.Execute();
        // Without an index nothing is ever watched.
        EXPECT_EQ(action.GetLearnerCount(), c.index == -1 ? 0 : 3) << c.propertyId;
        action.Unbind();
    }
}

TEST(PluginParamLearnActionsTest, TheOwnCoresMacroParametersAreNotOffered)
{
    // The macro mark on parameter 1 is there in both rounds, and only the mark on the plug-in
    // property changes. The parameter is left out only when both are present.
    for (bool selfPlugin : {true, false}) {
        CLearnSkin skin;
        DataModel::Objects::CMTSharedMetadata macro;
        macro.AddParam("is_macro", DataModel::Objects::CParamInfo(2, 0, 1, 1, "is_macro"));
        skin.plugin->Param(1).GetWritableInfo().SetMetadata(&macro);
        DataModel::Objects::CMTSharedMetadata self;
        self.AddParam("self_plugin", DataModel::Objects::CParamInfo(2, 0, 1, 1, "self_plugin"));
        if (selfPlugin)
            skin.property.GetWritableInfo().SetMetadata(&self);
        CLearnPluginParameterAction action(skin.Attributes());
        ASSERT_TRUE(action.Bind(skin.model));
        action.Execute();
        // The count is 3 in both rounds, as it includes the place of a parameter that was left
        // out. HasLearner tells whether a given index is being listened to.
        ASSERT_EQ(action.GetLearnerCount(), 3);
        EXPECT_EQ(action.HasLearner(1), !selfPlugin);
        EXPECT_TRUE(action.HasLearner(2));
        action.Unbind();
    }
}

TEST(PluginParamLearnActionsTest, AssignAddsEachParameterOnceAndGrowsTheTable)
{
    CLearnSkin skin;
    CParamsMappingTable two;
    // Two entries are there to begin with, and the action is told to fill entry 5, so the table
    // has to grow to six with entries 2 to 4 left empty.
    two.map.resize(2);
    skin.mapping.SetValue(two);
    Audio::PluginHost::CAssignPluginParametersActionFactory factory;
    Containers::CNamedAttributes attributes = skin.Attributes();
    attributes.SetValue("mapped_parameter_index", "5");
    // The factory hands over a plain pointer that the caller owns.
    const std::unique_ptr<AppEngine::ICustomAction> action(factory.CreateAction(attributes));
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->Bind(skin.model));
    action->Execute();
    skin.Gesture(1, 0.2);
    // A second gesture on the same parameter; the single target 4, 1 below shows that it was not
    // added twice.
    skin.Gesture(1, 0.4);
    skin.model.invoker.RunAll();
    // Looked at only after RunAll, since the queued posts are what changes the table.
    const CParamsMappingTable& table = skin.Table();
    ASSERT_EQ(table.map.size(), 6u);
    for (int i = 2; i < 5; ++i)
        EXPECT_TRUE(table.map[static_cast<std::size_t>(i)].IsEmpty()) << i;
    EXPECT_EQ(table.map[5].targets, (std::vector<CParamsMappingTable::PluginParamIndex>{{4, 1}}));
    action->Unbind();
}

TEST(PluginParamLearnActionsTest, AssignRejectsAnEntryIndexThatIsNotAWholeNonNegativeNumber)
{
    class CRejectionLog : public virtual Core::IMessageLog
    {
    public:
        void LogMessage(int, const char* text, int) override { messages.emplace_back(text); }
        std::vector<std::string> messages;
    };
    // Declared before the factory that keeps using it, so it is destroyed after it.
    CRejectionLog log;
    Audio::PluginHost::CAssignPluginParametersActionFactory factory;
    factory.SetMessageLog(&log);
    // The null pointer stands for an attribute that is not set at all, which is refused like the
    // malformed ones.
    for (const char* index : {"-1", "x", "1.5", static_cast<const char*>(nullptr)}) {
        Containers::CNamedAttributes attributes;
        if (index != nullptr)
            attributes.SetValue("mapped_parameter_index", index);
        EXPECT_EQ(factory.CreateAction(attributes), nullptr) << (index != nullptr ? index : "absent");
    }
    // One message for each of the four refusals.
    ASSERT_EQ(log.messages.size(), 4u);
    EXPECT_EQ(log.messages[0],
              "cannot create action: mapped_parameter_index attribute should be a valid positive integer value");
    // Zero is accepted, as it names the first entry of the table. No other attribute is set, so
    // creating the action does not depend on the ids that Bind will look up.
    Containers::CNamedAttributes zero;
    zero.SetValue("mapped_parameter_index", "0");
    const std::unique_ptr<AppEngine::ICustomAction> accepted(factory.CreateAction(zero));
    EXPECT_NE(accepted, nullptr);
}

} // namespace
