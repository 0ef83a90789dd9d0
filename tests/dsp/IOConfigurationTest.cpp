/*
 * Checks how channel and bus descriptions are built, copied and picked from a list of
 * alternatives, and how the free query functions search that list. Two helpers feed the tests: one
 * builds a configuration with explicit buses, the other appends it to a process info, so an
 * alternative's index follows the order of the calls. The tests then call one operation on the
 * info and read the outcome through the const getters. Where an index is expected, -1 stands for
 * the process info's own configuration.
 */
#include "dsp/IOConfiguration.h"
#include "dsp/IOConfigurationQueries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Tessik::Audio::DSP;

// A configuration with the given input and output channel counts and explicit buses.
CIOConfiguration Configuration(int inputs, int outputs, std::vector<int> inputBuses, std::vector<int> outputBuses,
                               const char* name = nullptr)
{
    CIOConfiguration c(inputs, outputs, name);
    // Resizing replaces the buses the constructor derives from the channel counts, so buses and
    // channels may disagree on purpose: counts 1 and 0 with input buses {1, 0} give one channel
    // but two buses. An empty list leaves no bus at all.
    c.GetInputBusesCollection().Resize(int(inputBuses.size()));
    for (int i = 0; i < int(inputBuses.size()); ++i)
        c.GetInputBusesCollection().GetElement(i) = CBusInfo(inputBuses[i], ("in" + std::to_string(i)).c_str());
    c.GetOutputBusesCollection().Resize(int(outputBuses.size()));
    for (int i = 0; i < int(outputBuses.size()); ++i)
        c.GetOutputBusesCollection().GetElement(i) = CBusInfo(outputBuses[i], ("out" + std::to_string(i)).c_str());
    return c;
}

// Grows the collection by one and assigns to the new last element, so the first call fills index 0
// and the next one index 1. This relies on Resize keeping the elements already there.
void AddAlternative(CProcessInfo& info, const CIOConfiguration& configuration)
{
    auto& alternatives = info.GetIOConfigurationsCollection();
    alternatives.Resize(alternatives.GetCount() + 1);
    alternatives.GetElement(alternatives.GetCount() - 1) = configuration;
}

TEST(IOConfigurationTest, ChannelsAndBusesFromCounts)
{
    const CIOConfiguration inputsOnly(2, 0, "Main");
    EXPECT_STREQ(inputsOnly.GetName(), "Main");
    ASSERT_EQ(inputsOnly.GetInputs().GetCount(), 2);
    EXPECT_STREQ(inputsOnly.GetInputs().Get(1).GetName(), "In");
    EXPECT_EQ(inputsOnly.GetOutputs().GetCount(), 0);
    // Two channels give a single bus that spans both, starting at channel 0. A count of 0 gives no
    // bus, not an empty one.
    ASSERT_EQ(inputsOnly.GetInputBuses().GetCount(), 1);
    EXPECT_STREQ(inputsOnly.GetInputBuses().Get(0).GetName(), "Input");
    EXPECT_EQ(inputsOnly.GetInputBuses().Get(0).GetChannelCount(), 2);
    EXPECT_EQ(inputsOnly.GetInputBuses().Get(0).GetFirstChannel(), 0);
    EXPECT_EQ(inputsOnly.GetOutputBuses().GetCount(), 0);

    const CIOConfiguration none(0, 0, nullptr);
    // A null name reads back as an empty string, so callers get text they can compare either way.
    EXPECT_STREQ(none.GetName(), "");
    EXPECT_EQ(none.GetInputBuses().GetCount(), 0);
    EXPECT_EQ(none.GetOutputBuses().GetCount(), 0);

    const CInputInfo inputs[] = {CInputInfo("Left"), CInputInfo("Right")};
    // Descriptions that are given are taken by position; the null for the outputs falls back to
    // the default name "Out".
    const CProcessInfo info(2, 1, inputs, nullptr);
    EXPECT_STREQ(info.GetName(), "Main");
    EXPECT_STREQ(info.GetInputs().Get(0).GetName(), "Left");
    EXPECT_STREQ(info.GetInputs().Get(1).GetName(), "Right");
    EXPECT_STREQ(info.GetOutputs().Get(0).GetName(), "Out");
    EXPECT_STREQ(info.GetOutputBuses().Get(0).GetName(), "Output");
    EXPECT_EQ(info.GetPreferredIndex(), -1);
    EXPECT_EQ(info.GetIOConfigurations().GetCount(), 0);
}

TEST(IOConfigurationTest, BusCopyNotifiesWithTheNewChannels)
{
    CBusInfo bus;
    // Starts at -1, which is no channel count, so a notification that never came would show.
    int seen = -1;
    struct CRecorder : Tessik::Core::INotify
    {
        CBusInfo* bus;
        int* seen;
        // Reads the bus from inside the notification. If the event were raised before the new
        // values were stored, the old count would be recorded instead of 4.
        void Notify() override { *seen = bus->GetChannelCount(); }
    } recorder;
    recorder.bus = &bus;
    recorder.seen = &seen;
    bus.GetInfoChangedEvent().AddListener(recorder);
    bus.CopyFrom(CBusInfo(4, "Side", 2));
    EXPECT_EQ(seen, 4);
    EXPECT_EQ(bus.GetFirstChannel(), 2);
    EXPECT_STREQ(bus.GetName(), "Side");
    // The recorder is declared after the bus and so is destroyed first; it leaves the event while
    // both still exist.
    bus.GetInfoChangedEvent().RemoveListener(&recorder);
}

TEST(IOConfigurationTest, ProcessInfoCopiesAsAValue)
{
    CProcessInfo info(2, 2);
    AddAlternative(info, Configuration(1, 1, {1}, {1}, "Mono"));
    info.SetPreferredIndex(0);
    const CProcessInfo copy(info);
    // Renaming the original's alternative after the copy was made shows that the copy holds its
    // own list: it must still say "Mono".
    info.GetIOConfigurationsCollection().GetElement(0).SetName("Changed");
    ASSERT_EQ(copy.GetIOConfigurations().GetCount(), 1);
    EXPECT_STREQ(copy.GetIOConfigurations().Get(0).GetName(), "Mono");
    EXPECT_EQ(copy.GetPreferredIndex(), 0);
    CProcessInfo assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GetIOConfigurations().GetCount(), 1);
    EXPECT_EQ(assigned.GetInputs().GetCount(), 2);
}

TEST(IOConfigurationTest, SelectBusesTakesTheWidestAlternative)
{
    CProcessInfo info(4, 0);
    AddAlternative(info, Configuration(2, 0, {2}, {}, "a"));
    AddAlternative(info, Configuration(4, 2, {4}, {1, 1}, "b"));
    AddAlternative(info, Configuration(1, 0, {1, 0}, {}, "c"));
    // Inputs and outputs are chosen separately, and by the number of buses, not channels. "c" wins
    // the inputs with 2 buses although "b" has 4 channels in its one bus, and "b" wins the outputs
    // with 2.
    info.SelectBusesFromConfigurations();
    ASSERT_EQ(info.GetInputBuses().GetCount(), 2);
    EXPECT_EQ(info.GetInputBuses().Get(0).GetChannelCount(), 1);
    ASSERT_EQ(info.GetOutputBuses().GetCount(), 2);

    // A tie keeps the earlier alternative.
    CProcessInfo tie(2, 0);
    AddAlternative(tie, Configuration(2, 0, {2}, {}));
    // Both alternatives have one input bus, so the 2 channels of the first one's bus tell which
    // was taken.
    AddAlternative(tie, Configuration(2, 0, {1}, {}));
    tie.SelectBusesFromConfigurations();
    EXPECT_EQ(tie.GetInputBuses().Get(0).GetChannelCount(), 2);

    // Alternatives without buses or channels leave the buses alone.
    CProcessInfo empty(2, 0);
    AddAlternative(empty, Configuration(0, 0, {}, {}));
    empty.SelectBusesFromConfigurations();
    ASSERT_EQ(empty.GetInputBuses().GetCount(), 1);
    EXPECT_STREQ(empty.GetInputBuses().Get(0).GetName(), "Input");
}

TEST(IOConfigurationTest, SizeChannelsFollowsTheAlternatives)
{
    const CInputInfo inputs[] = {CInputInfo("A"), CInputInfo("B")};
    CProcessInfo info(2, 2, inputs);
    AddAlternative(info, CIOConfiguration(2, 1));
    AddAlternative(info, CIOConfiguration(6, 0));
    // Each side takes the largest count among the alternatives: max(2, 6) = 6 inputs and max(1, 0)
    // = 1 output. The info's own 2 outputs do not count. Channels that remain keep their names,
    // and added ones get the default.
    info.SizeChannelsFromConfigurations();
    ASSERT_EQ(info.GetInputs().GetCount(), 6);
    EXPECT_STREQ(info.GetInputs().Get(1).GetName(), "B");
    EXPECT_STREQ(info.GetInputs().Get(5).GetName(), "In");
    EXPECT_EQ(info.GetOutputs().GetCount(), 1);

    CProcessInfo alone(2, 2);
    // With no alternatives the largest count is 0, so the info loses even the channels it was
    // built with.
    alone.SizeChannelsFromConfigurations();
    EXPECT_EQ(alone.GetInputs().GetCount(), 0);
    EXPECT_EQ(alone.GetOutputs().GetCount(), 0);
}

TEST(IOConfigurationQueriesTest, ConfigurationByIndexAndBusMaxima)
{
    CProcessInfo info(2, 2);
    AddAlternative(info, Configuration(2, 2, {2, 0}, {}, "two"));
    AddAlternative(info, Configuration(1, 1, {}, {1, 0, 0}, "none"));
    // Compares addresses: an index outside the list, here -1 or 2 with two alternatives, gives
    // back the info itself and not a copy of it.
    EXPECT_EQ(&GetIOConfiguration(info, -1), static_cast<const IIOConfiguration*>(&info));
    EXPECT_EQ(&GetIOConfiguration(info, 2), static_cast<const IIOConfiguration*>(&info));
    EXPECT_STREQ(GetIOConfiguration(info, 1).GetName(), "none");
    // Buses without channels count too: {2, 0} makes 2 and {1, 0, 0} makes 3.
    EXPECT_EQ(GetMaxInputBusCount(info), 2);
    EXPECT_EQ(GetMaxOutputBusCount(info), 3);
}

TEST(IOConfigurationQueriesTest, BusCountForChannels)
{
    // Channels fill the buses in order: with {2, 2}, 1 or 2 channels need one bus, 3 or 4 need
    // both. Asking for 0 channels, or for 5 where only 4 exist, gives 1. With channels but no
    // buses, 3 channels count as one bus.
    const CIOConfiguration twoBuses = Configuration(4, 0, {2, 2}, {});
    const CIOConfiguration noBuses = Configuration(3, 0, {}, {});
    const CIOConfiguration nothing = Configuration(0, 0, {}, {});
    struct Case
    {
        const CIOConfiguration* configuration;
        int channels;
        int buses;
    } cases[] = {
        {&twoBuses, 0, 1}, {&twoBuses, 1, 1}, {&twoBuses, 2, 1}, {&twoBuses, 3, 2}, {&twoBuses, 4, 2},
        {&twoBuses, 5, 1}, {&noBuses, 0, 0},  {&noBuses, 3, 1},  {&nothing, 0, 0},  {&nothing, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetInputBusCountForChannels(*c.configuration, c.channels), c.buses) << c.channels << " channels";
    EXPECT_EQ(GetOutputBusCountForChannels(Configuration(0, 2, {}, {1, 1}), 2), 2);
    // The output form looks at the output side alone, which is empty here, so the input buses do
    // not help.
    EXPECT_EQ(GetOutputBusCountForChannels(twoBuses, 1), 0);
}

TEST(IOConfigurationQueriesTest, FindBestConfiguration)
{
    CProcessInfo alone(2, 2);
    EXPECT_EQ(FindBestIOConfiguration(alone, 2, 2, 0, 0), -1);

    CProcessInfo info(2, 2);
    AddAlternative(info, Configuration(2, 2, {2}, {2}));    // 0: stereo
    AddAlternative(info, Configuration(1, 1, {1}, {1}));    // 1: mono
    AddAlternative(info, Configuration(2, 2, {1, 1}, {2})); // 2: stereo as two buses
    AddAlternative(info, Configuration(2, 0, {2}, {}));     // 3: no outputs
    struct Case
    {
        int inputs, outputs, inputBuses, outputBuses, expected;
    } cases[] = {
        {2, 2, 0, 0, 0},   // exact, bus counts not asked
        {1, 1, 0, 0, 1},   // exact mono
        {2, 2, 2, 1, 2},   // exact with buses, although 0 was already the best
        {8, 8, 0, 0, 0},   // clamped to the default's 2 and 2
        {-1, -1, 0, 0, 0}, // negative: as many as the default
        {2, 0, 0, 0, 3},   // exact without outputs
        {1, 2, 0, 0, 0},   // the mono one has fewer outputs than asked
        {2, 1, 1, 1, 0},   // distance 1 for both stereo ones: the later one needs fewer buses to win
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindBestIOConfiguration(info, c.inputs, c.outputs, c.inputBuses, c.outputBuses), c.expected)
            << c.inputs << " " << c.outputs << " " << c.inputBuses << " " << c.outputBuses;

    // A channel distance equal to the initial bound is taken only through a smaller bus distance.
    CProcessInfo bound(1, 1);
    // The initial bound adds the default's counts to those asked for: (1 + 0) + (1 + 0) = 2. Both
    // alternatives lie 3 channels from the 0 and 0 asked for, so neither is taken.
    AddAlternative(bound, Configuration(2, 1, {2}, {1}));
    AddAlternative(bound, Configuration(1, 2, {1}, {1}));
    EXPECT_EQ(FindBestIOConfiguration(bound, 0, 0, 0, 0), -1); // s = 3 > t = 2
    CProcessInfo boundTie(2, 0);
    AddAlternative(boundTie, Configuration(3, 1, {3}, {1})); // s = 2 + 1 = t = (2 + 1) + (0 + 0)
    EXPECT_EQ(FindBestIOConfiguration(boundTie, 1, 0, 0, 0), 0);
    EXPECT_EQ(FindBestIOConfiguration(boundTie, 1, 0, 5, 0), -1); // fewer buses than asked
}

} // namespace
