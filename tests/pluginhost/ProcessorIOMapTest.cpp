// The processor I/O map: leaving and re-entering automatic counts, channel edits, equality and the saved
// record in both stream formats.
#include "pluginhost/ProcessorIOMap.h"

#include "tests/pluginhost/Streams.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Tessik::Audio::DSP::CProcessorIOMap;
using namespace Tessik::Tests;

// Exercises a channel map in four tests: changing the counts, comparing maps, saving and loading,
// and reading records with a missing or altered value. This helper turns the input map into a
// vector, so that length and entries are checked by one comparison; a map of length 0 gives an
// empty vector. Each test builds its own maps, so none depends on the order they run in.
std::vector<int> Inputs(const CProcessorIOMap& map)
{
    std::vector<int> channels;
    for (int i = 0; i < map.GetInputMapLength(); ++i)
        channels.push_back(map.GetInputChannel(i));
    return channels;
}

TEST(ProcessorIOMapTest, CountChangesKeepEntriesAndLeavingAutomaticConnectsStraight)
{
    CProcessorIOMap map;
    EXPECT_FALSE(map.HasFixedCounts());
    map.SetInputsCount(2);
    EXPECT_EQ(Inputs(map), (std::vector<int>{0, 1}));
    // Growing a fixed map keeps 0 and 1 and gives the new slots -1; the straight fill belongs to
    // leaving the automatic state, not to growth.
    map.SetInputsCount(4);
    EXPECT_EQ(Inputs(map), (std::vector<int>{0, 1, -1, -1}));
    // A count of -1 drops the entries, so the later count of 3 starts afresh and gives 0, 1, 2
    // rather than 0, 1, -1.
    map.SetInputsCount(-1);
    EXPECT_EQ(map.GetInputMapLength(), 0);
    map.SetInputsCount(3);
    EXPECT_EQ(Inputs(map), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(map.HasFixedCounts());

    map.SetInputsCount(2);
    map.SetInputChannel(1, 5);
    map.SetInputChannel(2, 0); // past the map
    EXPECT_EQ(Inputs(map), (std::vector<int>{0, 5}));
    map.SetInputsCount(-1);
    EXPECT_EQ(map.GetInputChannel(0), -1);
}

TEST(ProcessorIOMapTest, EqualityCoversCountsEntriesAndMuteFlag)
{
    CProcessorIOMap a;
    CProcessorIOMap b;
    EXPECT_EQ(a, b);
    b.SetMuteUnusedChannels(true);
    EXPECT_NE(a, b);
    b.SetMuteUnusedChannels(false);
    a.SetOutputsCount(2);
    b.SetOutputsCount(2);
    EXPECT_EQ(a, b);
    // The counts still match at 2, so the inequality has to come from slot 0.
    b.SetOutputChannel(0, 3);
    EXPECT_NE(a, b);
    CProcessorIOMap copy(b);
    EXPECT_EQ(copy, b);
}

TEST(ProcessorIOMapTest, RoundTripsThroughBothStreamFormats)
{
    CProcessorIOMap map;
    map.SetInputsCount(2);
    // 7 is not what a straight fill would put in slot 1, so a loader that restored just the count
    // would fail.
    map.SetInputChannel(1, 7);
    map.SetOutputsCount(3);
    map.SetMuteUnusedChannels(true);

    CProcessorIOMap fromXml;
    ASSERT_TRUE(LoadXml(fromXml, SaveXml(map)));
    EXPECT_EQ(fromXml, map);
    CProcessorIOMap fromMemory;
    ASSERT_TRUE(RoundTripMemory(map, fromMemory));
    EXPECT_EQ(fromMemory, map);
}

TEST(ProcessorIOMapTest, DefaultMapWritesNoChannelMapsAndAMissingMuteKeyReadsFalse)
{
    const std::string saved = SaveXml(CProcessorIOMap());
    EXPECT_EQ(saved.find("inputsMap"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("outputsMap"), std::string::npos) << saved;

    CProcessorIOMap muted;
    muted.SetMuteUnusedChannels(true);
    muted.SetInputsCount(2);
    std::string text = SaveXml(muted);
    const std::size_t at = text.find("muteUnusedChannels");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 4, "xxxx");
    CProcessorIOMap read;
    // Set to true first, so that a false after loading must come from the load.
    read.SetMuteUnusedChannels(true);
    ASSERT_TRUE(LoadXml(read, text));
    EXPECT_FALSE(read.GetMuteUnusedChannels());
    EXPECT_EQ(Inputs(read), (std::vector<int>{0, 1}));
    // An incremental reader keeps what the record does not say.
    read.SetMuteUnusedChannels(true);
    ASSERT_TRUE(LoadXml(read, text, true));
    EXPECT_TRUE(read.GetMuteUnusedChannels());
}

TEST(ProcessorIOMapTest, NegativeSavedCountEmptiesTheMapAndADamagedLengthIsRefused)
{
    CProcessorIOMap map;
    map.SetInputsCount(2);
    CProcessorIOMap automatic;
    ASSERT_TRUE(LoadXml(map, SaveXml(automatic)));
    EXPECT_EQ(map.GetInputMapLength(), 0);

    CProcessorIOMap fixed;
    fixed.SetInputsCount(1);
    std::string text = SaveXml(fixed);
    const std::string count = "inCount";
    const std::size_t at = text.find(count);
    ASSERT_NE(at, std::string::npos) << text;
    // The record's length, whatever the format writes around it, becomes huge.
    const std::size_t digit = text.find('1', at);
    ASSERT_NE(digit, std::string::npos);
    // 2000000000 still fits a 32-bit int, so the number is readable and has to be refused for its
    // size.
    text.replace(digit, 1, "2000000000");
    CProcessorIOMap damaged;
    EXPECT_FALSE(LoadXml(damaged, text));
    // At most the one entry the record really holds may be left after the refusal.
    EXPECT_LE(damaged.GetInputMapLength(), 1);
}

} // namespace
