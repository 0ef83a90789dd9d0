// Channel counts completed as a host sets up a processor, and the controller mapping under the host
// actions' names at the ends of a setting's range.
#include "pluginhost/PropertyValueHelpers.h"

#include "dsp/IOConfiguration.h"
#include "plugin/MIDICCSetting.h"

#include <gtest/gtest.h>

namespace {

using namespace Tessik;

// Checks the completion of channel counts and the mapping between normalised values and a
// setting's range. The first test sends one table through CompleteChannelCounts and through
// GetChannelCounts, so both must agree. A count of 0 takes the other side's count, and 2 when both
// are 0: 0 and 6 become 6 and 6.
TEST(PropertyValueHelpersTest, ChannelCountsAreCompleted)
{
    struct CCase
    {
        int inputs, outputs, completedInputs, completedOutputs;
    };
    for (const CCase& c : {CCase{0, 0, 2, 2}, CCase{0, 6, 6, 6}, CCase{4, 0, 4, 4}, CCase{1, 2, 1, 2}}) {
        int inputs = c.inputs, outputs = c.outputs;
        Audio::PluginHost::CompleteChannelCounts(inputs, outputs);
        EXPECT_EQ(inputs, c.completedInputs) << c.inputs << "," << c.outputs;
        EXPECT_EQ(outputs, c.completedOutputs) << c.inputs << "," << c.outputs;
        const Audio::DSP::CProcessInfo configuration(c.inputs, c.outputs);
        // -1 is not an expected result, so counts left from the first check cannot pass as the
        // answer here.
        inputs = outputs = -1;
        Audio::PluginHost::GetChannelCounts(&configuration, inputs, outputs);
        EXPECT_EQ(inputs, c.completedInputs) << c.inputs << "," << c.outputs;
        EXPECT_EQ(outputs, c.completedOutputs) << c.inputs << "," << c.outputs;
    }
}

TEST(PropertyValueHelpersTest, ValuesOutsideTheSettingsRangeClampToItsEnds)
{
    const DataModel::Objects::CParamInfo info(2, 0, 100, 0, "gain");
    Audio::Plugin::CMIDICCSetting setting;
    setting.SetMin(20);
    setting.SetMax(60);
    EXPECT_DOUBLE_EQ(Audio::PluginHost::ValueFromNormalised(info, setting, 0.0), 20);
    EXPECT_DOUBLE_EQ(Audio::PluginHost::ValueFromNormalised(info, setting, 1.0), 60);
    // Halfway through the setting's range: (40 - 20) / (60 - 20) = 0.5.
    EXPECT_DOUBLE_EQ(Audio::PluginHost::NormalisedFromValue(info, setting, 40), 0.5);
    // Unclamped, 0 and 90 would give -0.5 and 1.75.
    EXPECT_DOUBLE_EQ(Audio::PluginHost::NormalisedFromValue(info, setting, 0), 0.0);
    EXPECT_DOUBLE_EQ(Audio::PluginHost::NormalisedFromValue(info, setting, 90), 1.0);
}

} // namespace
