/*
 * Checks which identifiers a CSkinModelExposure answers for once identifiers and patterns were
 * recorded in it. A table of cases covers the matching rules, with and without the leading parts
 * of an identifier counting as exposed. The other tests transfer the entries of one set to another
 * while replacing a leading prefix, and empty a set.
 */
#include "skin/parser/SkinModelExposure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tessik::AppEngine::CSkinModelExposure;

namespace {

// All recorded strings go into one set before the first question is asked; addPrefixes decides
// whether the leading parts of each are exposed too.
struct ExposureCase
{
    bool addPrefixes;
    std::vector<const char*> recorded;
    std::vector<const char*> exposed;
    std::vector<const char*> hidden;
};

class SkinModelExposureCases : public testing::TestWithParam<ExposureCase>
{};

} // namespace

TEST_P(SkinModelExposureCases, AnswersForRecordedIdentifiers)
{
    const ExposureCase& c = GetParam();
    CSkinModelExposure set(c.addPrefixes);
    for (const char* id : c.recorded)
        set.ExposeObjects(id);
    for (const char* id : c.exposed)
        EXPECT_TRUE(set.IsExposed(id)) << id;
    for (const char* id : c.hidden)
        EXPECT_FALSE(set.IsExposed(id)) << id;
}

// Both [*] and [] stand for any index, while [2] answers for index 2 alone. A closing * covers any
// remainder, also an empty one: "meter*" exposes "meter". "dsp.*" needs the dot, so "dspgain"
// stays hidden. Prefixes are cut at dots and brackets, so "a..b" yields "a" and "a.".
INSTANTIATE_TEST_SUITE_P(
    Identifiers, SkinModelExposureCases,
    testing::Values(
        // Every item, its template, the collection and its prefixes.
        ExposureCase{true,
                     {"volumes[*].gain"},
                     {"volumes[7].gain", "volumes[].gain", "volumes[]", "volumes"},
                     {"volumes[7].pan", "volumes.gain"}},
        ExposureCase{true, {"volumes[2].gain"}, {"volumes[2].gain", "volumes[2]", "volumes"}, {"volumes[3].gain"}},
        ExposureCase{true, {"a[].b[].c"}, {"a", "a[]", "a[].b", "a[].b[]", "a[4].b[1].c", "a[].b[].c"}, {"a.b", "b"}},
        ExposureCase{true, {"meter*"}, {"meter_left", "meter"}, {"Meter_left", "mete"}},
        ExposureCase{true, {"dsp.*"}, {"dsp", "dsp.gain", "dsp.a.b"}, {"dspgain", "midi.x"}},
        ExposureCase{true, {"a.b.c"}, {"a", "a.b", "a.b.c"}, {"a.c", "b", "a.b.c.d", ""}},
        ExposureCase{false, {"a.b.c"}, {"a.b.c"}, {"a", "a.b"}},
        ExposureCase{false,
                     {"notes[*].value"},
                     {"notes[0].value", "notes[12].value", "notes[].value"},
                     {"notes.value", "notes"}},
        // An unclosed bracket is kept as it is.
        ExposureCase{true, {"x[3"}, {"x[3", "x"}, {"x[4"}},
        ExposureCase{true, {"", "a..b"}, {"a", "a.", "a..b"}, {"", "b"}}));

TEST(SkinModelExposure, TransferRenamesTheLeadingPrefixOnly)
{
    CSkinModelExposure source(false);
    // "subway" shares the letters but has no dot after them, and "other.sub.gain" has the prefix
    // in the middle; both must pass through unchanged.
    for (const char* id : {"sub.gain", "other.sub.gain", "subway", "sub.*"})
        source.ExposeObjects(id);

    CSkinModelExposure renamed(false);
    source.TransferExposures(renamed, "sub", "main.sub");
    for (const char* id : {"main.sub.gain", "other.sub.gain", "subway", "main.sub.x"})
        EXPECT_TRUE(renamed.IsExposed(id)) << id;
    EXPECT_FALSE(renamed.IsExposed("sub.gain"));

    CSkinModelExposure stripped(false);
    // A null replacement removes the prefix along with its dot, so "sub.gain" becomes "gain".
    source.ExposeObject(stripped, "sub", nullptr);
    EXPECT_TRUE(stripped.IsExposed("gain"));
    EXPECT_TRUE(stripped.IsExposed("anything")); // "sub.*" became "*"

    CSkinModelExposure unchanged(false);
    // An empty prefix to replace means no renaming at all, and "x" is not used.
    source.TransferExposures(unchanged, "", "x");
    EXPECT_TRUE(unchanged.IsExposed("sub.gain"));
}

TEST(SkinModelExposure, TransferIntoAHierarchicalTargetAddsPrefixesThere)
{
    CSkinModelExposure source(false);
    source.ExposeObjects("voice.env.attack");
    // The target's own setting decides about prefixes: the source holds the whole identifier only,
    // yet the target also exposes "synth" and "synth.voice.env".
    CSkinModelExposure target(true);
    source.TransferExposures(target, "voice", "synth.voice");
    EXPECT_TRUE(target.IsExposed("synth"));
    EXPECT_TRUE(target.IsExposed("synth.voice.env"));
    EXPECT_TRUE(target.IsExposed("synth.voice.env.attack"));

    // A set can transfer into itself.
    target.TransferExposures(target, "synth", "s");
    EXPECT_TRUE(target.IsExposed("s.voice.env.attack"));
    EXPECT_TRUE(target.IsExposed("synth.voice.env.attack"));
}

TEST(SkinModelExposure, ClearForgetsIdentifiersAndPatterns)
{
    CSkinModelExposure set(true);
    // One plain identifier and one pattern, since Clear has to drop both kinds.
    set.ExposeObjects("a.b");
    set.ExposeObjects("c*");
    EXPECT_FALSE(set.IsEmpty());
    set.Clear();
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_FALSE(set.IsExposed("a"));
    EXPECT_FALSE(set.IsExposed("cd"));
    EXPECT_FALSE(set.IsExposed(nullptr));
}
