// Gain and phase curves of biquad and first-order sections, the cascade, and their saved forms.
#include "math/BiquadResponse.h"
#include "math/MonoQuadResponse.h"

#include "StreamAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

using namespace Tessik::Audio::DSP::Functions;

using namespace TestSupport;

namespace {
// Despite its name this is the time between two samples, the value stored as "invSampleRate". Half
// the sample rate is therefore 24000, the limit used in the tests below.
const double kRate = 1.0 / 48000.0;

// Coefficients arrive only through restoring, as in the system.
template <typename Section>
Section Restore(const std::map<std::string, double>& values)
{
    // The stream is full, so coefficients missing from the map get their defaults rather than
    // staying as they were.
    CMemoryStream stream;
    for (const auto& [name, value] : values)
        stream.WriteDouble(name.c_str(), value);
    Section section;
    // The result is not checked. A misspelt name in the map would not stop a test here but would
    // silently leave that coefficient at its default.
    section.DeSerialize(stream);
    return section;
}

TEST(FilterResponse, DefaultsAreUnitBiquadAndSilentFirstOrder)
{
    const CBiquadGain gain;
    const CBiquadPhaseShift phase;
    const CMonoQuadGain monoGain;
    const CMonoQuadPhaseShift monoPhase;
    // The defaults give constant curves, so even a negative or NaN frequency has no effect. A new
    // biquad passes the signal unchanged, while a new first-order section has gain 0.
    for (double x : {0.0, 100.0, 1e6, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(gain(x), 1.0) << x;
        EXPECT_EQ(phase(x), 0.0) << x;
        EXPECT_EQ(monoGain(x), 0.0) << x;
        EXPECT_EQ(monoPhase(x), 0.0) << x;
    }
}

TEST(FilterResponse, BiquadExamples)
{
    // The average of a sample and the one before it. At frequency 0 the terms add to 1, and at
    // 24000 the second has the opposite sign, so they cancel. At 12000, a quarter of the sample
    // rate, the sum is 0.5 + 0.5i, an angle of 45 degrees or 0.125 turns.
    const std::map<std::string, double> average = {{"inputCoeff0", 0.5}, {"inputCoeff1", 0.5},
                                                   {"inputCoeff2", 0},   {"outputCoeff1", 0},
                                                   {"outputCoeff2", 0},  {"invSampleRate", kRate}};
    const auto gain = Restore<CBiquadGain>(average);
    const auto phase = Restore<CBiquadPhaseShift>(average);
    EXPECT_DOUBLE_EQ(gain(0.0), 1.0);
    EXPECT_NEAR(gain(24000.0), 0.0, 1e-15);
    EXPECT_NEAR(phase(12000.0), 0.125, 1e-15);
    // Above half the sample rate: the gain of half the rate, no phase.
    EXPECT_EQ(gain(30000.0), gain(24000.0));
    // NaN is treated like a frequency above the limit, so the gain stays a number.
    EXPECT_EQ(gain(std::numeric_limits<double>::quiet_NaN()), gain(24000.0));
    EXPECT_EQ(phase(30000.0), 0.0);

    // The gain takes the output coefficients with a minus sign, the phase with a plus sign.
    const std::map<std::string, double> feedback = {{"inputCoeff0", 1},  {"inputCoeff1", 0},
                                                    {"inputCoeff2", 0},  {"outputCoeff1", 0.5},
                                                    {"outputCoeff2", 0}, {"invSampleRate", kRate}};
    // At frequency 0 the denominator is 1 - 0.5, so the gain is 1 / 0.5 = 2.
    EXPECT_DOUBLE_EQ(Restore<CBiquadGain>(feedback)(0.0), 2.0);
    // At 12000 the denominator is 1 + 0.5i and the numerator is the real number 1. Only the
    // denominator's angle counts, and it is subtracted, which makes the phase negative.
    EXPECT_NEAR(Restore<CBiquadPhaseShift>(feedback)(12000.0), -AngleInTurns(1.0, 0.5), 1e-15);

    // invSampleRate 0 evaluates everything at w = 0.
    const std::map<std::string, double> still = {{"inputCoeff0", 1},     {"inputCoeff1", 2},     {"inputCoeff2", 3},
                                                 {"outputCoeff1", 0.25}, {"outputCoeff2", 0.25}, {"invSampleRate", 0}};
    // At w = 0 the coefficients simply add up: 1 + 2 + 3 = 6 above and 1 - 0.25 - 0.25 = 0.5
    // below, so the gain is 12 at any frequency.
    EXPECT_DOUBLE_EQ(Restore<CBiquadGain>(still)(5000.0), 6.0 / 0.5);
}

TEST(FilterResponse, FirstOrderExamples)
{
    // The same shape as the average above without the factor 0.5: the gain at 0 doubles to 2,
    // while the angle of 1 + 1i at 12000 stays 0.125 turns. Just above 24000 the phase is cut to
    // 0.
    const std::map<std::string, double> sum = {
        {"inputCoeff0", 1}, {"inputCoeff1", 1}, {"outputCoeff1", 0}, {"invSampleRate", kRate}};
    const auto gain = Restore<CMonoQuadGain>(sum);
    EXPECT_DOUBLE_EQ(gain(0.0), 2.0);
    EXPECT_NEAR(gain(24000.0), 0.0, 1e-15);
    EXPECT_NEAR(Restore<CMonoQuadPhaseShift>(sum)(12000.0), 0.125, 1e-15);
    EXPECT_EQ(Restore<CMonoQuadPhaseShift>(sum)(24001.0), 0.0);

    const std::map<std::string, double> pole = {
        {"inputCoeff0", 1}, {"inputCoeff1", 0}, {"outputCoeff1", 0.5}, {"invSampleRate", kRate}};
    EXPECT_DOUBLE_EQ(Restore<CMonoQuadGain>(pole)(0.0), 2.0);
    // The angle of 1 + 0.5i is atan(0.5), about 0.4636 radians. Divided by 2 pi this is 0.0738
    // turns, and as part of the denominator it is negative.
    EXPECT_NEAR(Restore<CMonoQuadPhaseShift>(pole)(12000.0), -0.0738, 1e-4);
}

TEST(FilterResponse, AngleInTurns)
{
    // Angles count from 0 up to, but not including, a full turn, so straight down is 0.75 and not
    // -0.25. Input without a direction, zero or NaN, gives 0. Negative phases in the other tests
    // come from subtracting such an angle.
    const struct
    {
        double re, im, turns;
    } cases[] = {{1, 0, 0.0},
                 {0, 1, 0.25},
                 {-1, 0, 0.5},
                 {0, -1, 0.75},
                 {1, 1, 0.125},
                 {0, 0, 0.0},
                 {std::numeric_limits<double>::quiet_NaN(), 1, 0.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(AngleInTurns(c.re, c.im), c.turns, 1e-15) << c.re << " " << c.im;
}

TEST(FilterResponse, RestoringSectionsFollowsTheStreamKind)
{
    // A full stream without "inputCoeff0" gives the default, and the read fails.
    CMemoryStream full;
    full.WriteDouble("inputCoeff1", 3.0);
    CBiquadGain biquad;
    EXPECT_FALSE(biquad.DeSerialize(full));
    // Saving makes the single coefficients visible. The one that was present is taken over as 3
    // even though the read failed.
    CMemoryStream saved;
    ASSERT_TRUE(biquad.Serialize(saved));
    EXPECT_EQ(*Get<double>(saved, "inputCoeff0"), 1.0);
    EXPECT_EQ(*Get<double>(saved, "inputCoeff1"), 3.0);
    // Five coefficients and the inverse sample rate.
    EXPECT_EQ(saved.Size(), 6u);

    CMonoQuadGain mono = Restore<CMonoQuadGain>(
        {{"inputCoeff0", 2}, {"inputCoeff1", 1}, {"outputCoeff1", 0.5}, {"invSampleRate", kRate}});
    CMemoryStream onlyFirst;
    onlyFirst.WriteDouble("inputCoeff0", 4.0);
    EXPECT_FALSE(mono.DeSerialize(onlyFirst));
    // The previous 1 and 0.5 of the other two coefficients are gone. Only the first input
    // coefficient is left, so the gain is 4 at every frequency.
    EXPECT_DOUBLE_EQ(mono(1000.0), 4.0);

    // An incremental stream keeps what it lacks.
    mono = Restore<CMonoQuadGain>(
        {{"inputCoeff0", 2}, {"inputCoeff1", 0}, {"outputCoeff1", 0.5}, {"invSampleRate", kRate}});
    CMemoryStream changes(true);
    changes.WriteDouble("inputCoeff0", 1.0);
    EXPECT_TRUE(mono.DeSerialize(changes));
    // The output coefficient 0.5 is kept, so the gain is 1 / (1 - 0.5) = 2. Without it the result
    // would be 1.
    EXPECT_DOUBLE_EQ(mono(0.0), 2.0);

    // A value of another type counts as missing.
    CMemoryStream wrongType;
    wrongType.WriteFloat("inputCoeff0", 1.0f);
    CMonoQuadPhaseShift phase;
    EXPECT_FALSE(phase.DeSerialize(wrongType));
}

// A saved cascade with the given sections, each a first-order-like biquad b0 = gain.
CMemoryStream SavedCascade(std::initializer_list<double> gains, bool useOddStage, double oddGain)
{
    CMemoryStream stream;
    CMemoryStream& biquads = stream.Object("biquads");
    biquads.WriteInt("filterCount", static_cast<std::int32_t>(gains.size()));
    int i = 0;
    for (double g : gains) {
        CMemoryStream& section = biquads.Object(("filter" + std::to_string(i++)).c_str());
        // The remaining coefficients are 0, so a section's gain is its "inputCoeff0" at every
        // frequency. They are still written, because a full stream that lacks them makes the read
        // fail.
        for (const char* name : {"inputCoeff1", "inputCoeff2", "outputCoeff1", "outputCoeff2", "invSampleRate"})
            section.WriteDouble(name, 0.0);
        section.WriteDouble("inputCoeff0", g);
    }
    stream.WriteBool("useOddStage", useOddStage);
    // The odd stage is stored even when the flag is off, which keeps the stream complete. It is a
    // first-order section and has only four values.
    CMemoryStream& odd = stream.Object("oddFilter");
    for (const char* name : {"inputCoeff1", "outputCoeff1", "invSampleRate"})
        odd.WriteDouble(name, 0.0);
    odd.WriteDouble("inputCoeff0", oddGain);
    return stream;
}

TEST(FilterResponse, CascadeMultipliesSectionsAndTheOddStage)
{
    CFilterCascadeGainResponse cascade;
    // Without sections the product is empty and the gain is 1.
    EXPECT_EQ(cascade(1000.0), 1.0);

    CMemoryStream twoUnits = SavedCascade({1, 1}, false, 0);
    ASSERT_TRUE(cascade.DeSerialize(twoUnits));
    EXPECT_EQ(cascade(1000.0), 1.0);
    // The default first-order stage has gain 0.
    CMemoryStream withOdd = SavedCascade({1, 1}, true, 0);
    ASSERT_TRUE(cascade.DeSerialize(withOdd));
    EXPECT_EQ(cascade(1000.0), 0.0);

    // 2 * 3 * 0.5 = 3, times 4 from the odd stage, gives 12. The three sections differ, so the
    // check of "filter1" below also shows that their order is kept.
    CMemoryStream product = SavedCascade({2, 3, 0.5}, true, 4);
    ASSERT_TRUE(cascade.DeSerialize(product));
    EXPECT_DOUBLE_EQ(cascade(1000.0), 12.0);

    // Saving writes the sections under "filter" + index, without class identifiers.
    CMemoryStream saved;
    ASSERT_TRUE(cascade.Serialize(saved));
    const CMemoryStream* biquads = FindObject(saved, "biquads");
    ASSERT_NE(biquads, nullptr);
    EXPECT_EQ(*Get<std::int32_t>(*biquads, "filterCount"), 3);
    EXPECT_EQ(*Get<double>(*FindObject(*biquads, "filter1"), "inputCoeff0"), 3.0);
    // Exactly the six values of a biquad, which leaves no room for a class identifier. The cascade
    // knows the class of its sections and does not need one.
    EXPECT_EQ(FindObject(*biquads, "filter1")->Size(), 6u);
    EXPECT_EQ(*Get<bool>(saved, "useOddStage"), true);
    EXPECT_EQ(*Get<double>(*FindObject(saved, "oddFilter"), "inputCoeff0"), 4.0);

    // A new cascade restored from the saved form must give the same product, and so must a clone
    // of it.
    CFilterCascadeGainResponse copy;
    ASSERT_TRUE(copy.DeSerialize(saved));
    EXPECT_DOUBLE_EQ(copy(1000.0), 12.0);
    std::unique_ptr<Tessik::Math::IFunction> clone(copy.Clone());
    EXPECT_DOUBLE_EQ((*clone)(1000.0), 12.0);
    EXPECT_STREQ(clone->GetTypeId(), "{72AD14F5-FAB4-49ca-ADF7-1D4E49DA19FF}");
}

TEST(FilterResponse, CascadeRestoresSectionsInPlace)
{
    // The steps share this cascade, and each expected value depends on the sections the previous
    // step left behind. Moving a step changes the results after it.
    CFilterCascadeGainResponse cascade;
    CMemoryStream five = SavedCascade({2, 2, 2, 2, 2}, false, 0);
    ASSERT_TRUE(cascade.DeSerialize(five));
    EXPECT_DOUBLE_EQ(cascade(0.0), 32.0);

    // Three stored sections into five: three remain, updated.
    CMemoryStream three = SavedCascade({3, 1, 1}, false, 0);
    ASSERT_TRUE(cascade.DeSerialize(three));
    // If the two surplus sections of gain 2 had stayed, the result would be 3 * 2 * 2 = 12.
    EXPECT_DOUBLE_EQ(cascade(0.0), 3.0);

    // Growing again gives unit sections, not the ones removed before.
    CMemoryStream grow(true);
    grow.Object("biquads").WriteInt("filterCount", 5);
    for (int i = 0; i < 5; ++i)
        grow.Object("biquads").Object(("filter" + std::to_string(i)).c_str());
    EXPECT_TRUE(cascade.DeSerialize(grow));
    EXPECT_DOUBLE_EQ(cascade(0.0), 3.0);

    // Missing count: a failure, and a full stream changes nothing.
    CMemoryStream noCount = SavedCascade({5}, false, 0);
    noCount.Object("biquads").Remove("filterCount");
    EXPECT_FALSE(cascade.DeSerialize(noCount));
    EXPECT_DOUBLE_EQ(cascade(0.0), 3.0);
    // Hostile counts never size the cascade beyond the sections present.
    CMemoryStream huge = SavedCascade({5}, false, 0);
    // The count claims about a billion sections while one is stored. The read reports failure but
    // still applies that one section, so the gain becomes 5.
    huge.Object("biquads").WriteInt("filterCount", 1 << 30);
    EXPECT_FALSE(cascade.DeSerialize(huge));
    EXPECT_DOUBLE_EQ(cascade(0.0), 5.0);
    CMemoryStream negative = SavedCascade({5}, false, 0);
    negative.Object("biquads").WriteInt("filterCount", -4);
    // A negative count leaves no sections, which gives the gain 1 of an empty cascade.
    cascade.DeSerialize(negative);
    EXPECT_DOUBLE_EQ(cascade(0.0), 1.0);

    // A full stream without "useOddStage" turns the stage off and fails.
    CMemoryStream noFlag = SavedCascade({2}, true, 5);
    noFlag.Remove("useOddStage");
    EXPECT_FALSE(cascade.DeSerialize(noFlag));
    EXPECT_DOUBLE_EQ(cascade(0.0), 2.0);
}
} // namespace
