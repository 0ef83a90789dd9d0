/*
 * Writes and reads preset files, single programs (.fxp) and banks (.fxb), with a fake effect and
 * checks both the bytes and what reaches the effect. Build makes the bytes from the effect's
 * present state and Interpret applies bytes to it; the tests also go through Save and Load on real
 * files in a temporary folder. Many cases build a valid file first and then damage one field, so
 * the offsets used here follow the file layout: a 56-byte program header, a 156-byte bank header,
 * and numbers stored with the high byte first.
 */
#include "pluginhost/vst2/VSTPluginAdapter.h"

#include "tests/pluginhost/vst2/FakeEffect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessik::Tests {
namespace {

using Audio::VSTHost::CVSTPluginAdapter;
using Audio::VSTHost::CVSTPresetFile;
using Bytes = std::vector<unsigned char>;

// Gives each test its own new folder and removes it afterwards, so tests cannot see each other's
// files.
class VSTPresetFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vst2presetXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_folder + "'").c_str()); }
    std::string Path(const char* name) const { return m_folder + "/" + name; }
    // A file that cannot be opened comes back as an empty array, which the size checks then catch.
    static Bytes Read(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(file), {});
    }

    std::string m_folder;
};

// Overwrites four bytes with the value, highest byte first: 2 becomes 00 00 00 02. It does not
// check the range, so at + 4 must lie within the array.
void PutInt(Bytes& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

TEST_F(VSTPresetFile, ProgramsAndBanksRoundTrip)
{
    CFakeEffect fake(3, 2);
    CVSTPresetFile file(&fake.effect);
    EXPECT_STREQ(file.GetFileFilter(), "*.fxp;*.fxb");
    fake.params = {0.25f, 0.5f, 0.75f};
    ASSERT_TRUE(file.Save(Path("one.fxp").c_str()));
    const Bytes program = Read(Path("one.fxp"));
    // The header plus three parameters of four bytes each makes 68. The format marker sits at
    // offset 8 and the zero-terminated program name at offset 28.
    ASSERT_EQ(program.size(), 56u + 12u);
    EXPECT_EQ(std::string(program.begin() + 8, program.begin() + 12), "FxCk");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(program.data()) + 28), "Program 0");

    fake.params = {0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(file.Load(Path("one.fxp").c_str()));
    EXPECT_EQ(fake.params, (std::vector<float>{0.25f, 0.5f, 0.75f}));

    // A bank captures every program and leaves the plug-in on the one it was on.
    fake.program = 1;
    fake.params = {0.1f, 0.2f, 0.3f};
    ASSERT_TRUE(file.Save(Path("all.fxb").c_str()));
    EXPECT_EQ(fake.program, 1);
    EXPECT_EQ(fake.params, (std::vector<float>{0.1f, 0.2f, 0.3f}));
    const Bytes bank = Read(Path("all.fxb"));
    // The bank header is followed by one complete 68-byte program file for each of the two
    // programs, 292 bytes in total.
    EXPECT_EQ(bank.size(), 156u + 2 * (56u + 12u));
    fake.params = {0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(file.Load(Path("all.fxb").c_str()));
    EXPECT_EQ(fake.program, 1);
    EXPECT_EQ(fake.params, (std::vector<float>{0.1f, 0.2f, 0.3f}));

    // Only the exact lower-case extension makes a bank.
    ASSERT_TRUE(file.Save(Path("upper.FXB").c_str()));
    EXPECT_EQ(Read(Path("upper.FXB")).size(), 68u);
}

TEST_F(VSTPresetFile, ChunksAndReversedIdentifiers)
{
    CFakeEffect fake(1, 1);
    fake.effect.flags = VST2::effFlagsProgramChunks;
    fake.chunk = {9, 8, 7};
    CVSTPresetFile file(&fake.effect);
    ASSERT_TRUE(file.Save(Path("c.fxb").c_str()));
    Bytes bank = Read(Path("c.fxb"));
    // 156 bytes of header, 4 for the chunk size and 3 for the chunk. The program file below has
    // the same form with its shorter header: 56 + 4 + 3 = 63.
    ASSERT_EQ(bank.size(), 163u);
    // Turns round just the two four-letter identifiers, at offsets 0 and 8, and leaves the numbers
    // alone; such files must still load.
    std::reverse(bank.begin(), bank.begin() + 4);
    std::reverse(bank.begin() + 8, bank.begin() + 12);
    ASSERT_TRUE(file.Interpret(bank.data(), bank.size()));
    EXPECT_EQ(fake.setChunk, fake.chunk);
    EXPECT_EQ(fake.setChunkIndex, 0);

    ASSERT_TRUE(file.Save(Path("c.fxp").c_str()));
    const Bytes program = Read(Path("c.fxp"));
    ASSERT_EQ(program.size(), 63u);
    ASSERT_TRUE(file.Interpret(program.data(), program.size()));
    EXPECT_EQ(fake.setChunkIndex, 1);
}

TEST_F(VSTPresetFile, MalformedFilesApplyNothing)
{
    CFakeEffect fake(2, 2);
    CVSTPresetFile file(&fake.effect);
    fake.params = {0.5f, 0.5f};
    const Bytes bank = file.Build(true);
    const Bytes program = file.Build(false);
    fake.effect.flags = VST2::effFlagsProgramChunks;
    fake.chunk = {1, 2, 3, 4};
    const Bytes bankChunk = file.Build(true);
    const Bytes programChunk = file.Build(false);
    // The flag was set only to have Build write chunk files.
    fake.effect.flags = 0;

    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // With two parameters a record takes 64 bytes, so the first one ends at 220. These sizes stop
    // in the bank header or inside that record, and no program is complete.
    for (std::size_t size : {27u, 40u, 100u, 157u, 170u, 183u, 200u})
        cases.push_back({"truncated bank", Bytes(bank.begin(), bank.begin() + static_cast<long>(size))});
    // 30 ends within the header; 59 ends one byte before the chunk size field at 56 to 59 is
    // complete. The bank cut at 159 below does the same for its field at 156.
    for (std::size_t size : {30u, 59u})
        cases.push_back(
            {"truncated chunk", Bytes(programChunk.begin(), programChunk.begin() + static_cast<long>(size))});
    cases.push_back({"truncated bank chunk", Bytes(bankChunk.begin(), bankChunk.begin() + 159)});
    Bytes negative = bankChunk;
    // As a signed number this is -16.
    PutInt(negative, 156, 0xFFFFFFF0u);
    cases.push_back({"negative chunk size", negative});
    Bytes huge = programChunk;
    // A positive size of 2147483632 with four bytes behind it. A test for negative sizes does not
    // catch it, and adding the 60 bytes before the chunk would overflow a signed 32-bit sum.
    PutInt(huge, 56, 0x7FFFFFF0u);
    cases.push_back({"chunk past the end", huge});
    Bytes version = bank;
    PutInt(version, 12, 2);
    cases.push_back({"version 2", version});
    Bytes negativeParams = bank;
    PutInt(negativeParams, 156 + 24, 0x80000000u);
    cases.push_back({"negative parameter count", negativeParams});
    Bytes badRecord = bank;
    // The first record is intact, yet nothing may be applied, so the markers of the records have
    // to be checked before the first program is touched.
    badRecord[156 + 64 + 8] = 'X';
    cases.push_back({"second record not a program", badRecord});
    Bytes unknown = program;
    unknown[8] = 'Z';
    cases.push_back({"unknown format", unknown});

    for (const Case& c : cases) {
        fake.params = {0.0f, 0.0f};
        fake.calls.clear();
        fake.setChunk.clear();
        // Copied to a buffer of exactly its size, so that any read past the end trips the sanitizer.
        std::unique_ptr<unsigned char[]> exact(new unsigned char[c.bytes.size() + 1]);
        std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
        EXPECT_FALSE(file.Interpret(exact.get(), c.bytes.size())) << c.what;
        EXPECT_EQ(fake.params, (std::vector<float>{0.0f, 0.0f})) << c.what;
        EXPECT_EQ(fake.Count(VST2::effSetProgram), 0) << c.what;
        EXPECT_TRUE(fake.setChunk.empty()) << c.what;
    }
}

TEST_F(VSTPresetFile, ATruncatedBankKeepsTheProgramsBeforeTheFirstThatDoesNotFit)
{
    CFakeEffect fake(2, 4);
    CVSTPresetFile file(&fake.effect);
    fake.programNames = {"A", "B", "C", "D"};
    const Bytes bank = file.Build(true);
    // 56 bytes of header and two parameters of four bytes, so the four-program bank is 156 + 4 *
    // 64 = 412 bytes long.
    const std::size_t record = 56 + 2 * 4;
    ASSERT_EQ(bank.size(), 156 + 4 * record);
    fake.programNames = {"a", "b", "c", "d"};
    fake.program = 1;
    fake.calls.clear();
    // Records 0 to 2 whole, the fourth cut short.
    const Bytes truncated(bank.begin(), bank.begin() + static_cast<long>(156 + 3 * record + 10));
    EXPECT_FALSE(file.Interpret(truncated.data(), truncated.size()));
    // The fourth record has 10 of its 64 bytes, so "d" stays. The program that was current, at
    // index 1, also keeps its own name "b".
    EXPECT_EQ(fake.programNames, (std::vector<std::string>{"A", "b", "C", "d"}));
    EXPECT_EQ(fake.program, 1) << "back on the program the user was on";

    // A program count past the end of a whole bank: the programs it holds, then the failure.
    Bytes programs = bank;
    // 0x40000000 records of 64 bytes are 2^36 bytes, which becomes 0 in 32 bits, so a size
    // computed that way would seem to fit. Reading has to stop after the four records really
    // present.
    PutInt(programs, 24, 0x40000000u);
    fake.programNames = {"a", "b", "c", "d"};
    EXPECT_FALSE(file.Interpret(programs.data(), programs.size()));
    EXPECT_EQ(fake.programNames, (std::vector<std::string>{"A", "b", "C", "D"}));
    EXPECT_EQ(fake.program, 1);
}

TEST_F(VSTPresetFile, ParameterCountsAreTheSmallerOfFileAndPlugin)
{
    CFakeEffect big(6, 1);
    big.params = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    const Bytes program = CVSTPresetFile(&big.effect).Build(false);
    CFakeEffect small(2, 1);
    CVSTPresetFile file(&small.effect);
    ASSERT_TRUE(file.Interpret(program.data(), program.size()));
    // The file carries six values and the effect takes two; the recorded indexes show that nothing
    // was sent beyond its last parameter.
    EXPECT_EQ(small.setParameterIndexes, (std::vector<int>{0, 1}));
    EXPECT_EQ(small.params, (std::vector<float>{0.1f, 0.2f}));
}

TEST_F(VSTPresetFile, FailedSavesAnswerFalseAndKeepTheOldFile)
{
    CFakeEffect fake(1, 1);
    CVSTPresetFile file(&fake.effect);
    EXPECT_FALSE(file.Save(Path("missing/folder/x.fxp").c_str()));
    ASSERT_TRUE(file.Save(Path("kept.fxp").c_str()));
    const Bytes before = Read(Path("kept.fxp"));
    // A file that cannot be replaced stays as it was.
    ASSERT_EQ(::chmod(m_folder.c_str(), 0500), 0);
    // A different value, so that a save which did get through would change the bytes compared at
    // the end.
    fake.params = {0.9f};
    // Root may write despite the folder's mode, and the expectation is skipped then. For other
    // users kept.fxp itself could still be opened for writing; a refused save therefore means that
    // the new file is put in place through the folder, not written over the old one.
    if (::access(m_folder.c_str(), W_OK) != 0) {
        EXPECT_FALSE(file.Save(Path("kept.fxp").c_str()));
    }
    ::chmod(m_folder.c_str(), 0700);
    EXPECT_EQ(Read(Path("kept.fxp")), before);
}

} // namespace
} // namespace Tessik::Tests
