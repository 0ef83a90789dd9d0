/*
 * Checks the converter between numbers and text: a printf-style format prints the number, options
 * round it, trim it or give it an SI prefix, and a template places the result in surrounding text.
 * Parsing goes the other way, from a leading number and an optional prefix letter. Formats are
 * checked before they are taken, and a setter that refuses one leaves the old format and notifies
 * nobody. The number format and the shorter value format are linked, and setting either one
 * updates the other.
 */
#include "datamodel/ParamValueToText.h"
#include "datamodel/RoundValue.h"

#include "datamodel/Listeners.h"

#include "datamodel/ConverterText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

using Tessik::DataModel::Objects::CParamValueToText;
using Tessik::Tests::CScopedListener;

namespace {

std::string Text(const CParamValueToText& converter, double value)
{
    return Tessik::Tests::ConverterText(converter, value);
}

struct FormatCase
{
    const char* textTemplate;
    const char* format;
    bool si;
    // -1 leaves rounding to significant digits off.
    int digits;
    bool dropZeros;
    bool space;
    double value;
    const char* expected;
};

constexpr double kInf = std::numeric_limits<double>::infinity();

// {value} is replaced wherever it occurs, other names such as {unit} stay as they are, and a
// doubled opening brace prints one. The SI prefix follows from the power of ten, cut to a whole
// number, then divided by 3 and cut again: 0.0005 goes from -3.3 to -3 to -1 and prints 0.50m,
// while 0.05 goes from -1.3 to -1 to 0 and gets none. Negative values and 1e15, whose step 5 lies
// past T, get none either. The added space appears even without a prefix, and dropping zeros stops
// at the requested digits, so 1.5 with 3 digits stays 1.50.
const FormatCase kFormatCases[] = {
    {"{value}", "%.2f", false, -1, false, false, 0.5, "0.50"},
    {"{value}", "%.2f", false, -1, false, false, -3, "-3.00"},
    {"{value} dB", "%.2f", false, -1, false, false, 3, "3.00 dB"},
    {"{{value}}", "%.2f", false, -1, false, false, 1, "{value}}"},
    {"a {unit} b", "%.2f", false, -1, false, false, 1, "a {unit} b"},
    {"({x{value}})", "%.1f", false, -1, false, false, 1, "({x{value}1.0})"},
    {"{value} {", "%.1f", false, -1, false, false, 2, "2.0 {"},
    {"[{value}|{value}]", "%.0f", false, -1, false, false, 7, "[7|7]"},
    // SI prefixes: both steps cut toward zero.
    {"{value}", "%.2f", true, -1, false, false, 1500, "1.50k"},
    {"{value}", "%.2f", true, -1, false, false, 2e6, "2.00M"},
    {"{value}", "%.2f", true, -1, false, false, 3e12, "3.00T"},
    {"{value}", "%.2f", true, -1, false, false, 1000, "1.00k"},
    {"{value}", "%.2f", true, -1, false, false, 999, "999.00"},
    {"{value}", "%.2f", true, -1, false, false, 0.0005, "0.50m"},
    {"{value}", "%.2f", true, -1, false, false, 0.05, "0.05"},
    {"{value}", "%.2f", true, -1, false, false, 5e-7, "0.50u"},
    {"{value}", "%.2f", true, -1, false, false, 5e-10, "0.50n"},
    {"{value}", "%.0f", true, -1, false, false, 1e15, "1000000000000000"},
    {"{value}", "%.2f", true, -1, false, false, -1500, "-1500.00"},
    {"{value}", "%.2f", true, -1, false, false, 0, "0.00"},
    {"{value}", "%.2f", true, -1, false, false, kInf, "inf"},
    {"{value}", "%.2f", true, -1, false, false, -kInf, "-inf"},
    {"{value}", "%.2f", true, -1, false, true, 1500, "1.50 k"},
    {"{value}", "%.2f", true, -1, false, true, 5, "5.00 "},
    // Trailing zeros and significant digits.
    {"{value}", "%.3f", false, -1, true, false, 1.5, "1.5"},
    {"{value}", "%.3f", false, -1, true, false, 2, "2"},
    {"{value}", "%.3f", false, -1, true, false, 0, "0"},
    {"{value}", "%.3f", false, 3, true, false, 1.5, "1.50"},
    {"{value}", "%.0f", false, 3, false, false, 1234.5, "1230"},
    {"{value}", "%.3f", false, 2, false, false, 0.012345, "0.010"},
    {"{value}", "%.2f", true, 3, false, false, kInf, "inf"},
    {"{value}", "%.2f", false, 3, false, false, 0, "0.00"},
};

} // namespace

TEST(ParamValueToText, FormatsThroughTemplateFormatAndOptions)
{
    for (const FormatCase& c : kFormatCases) {
        CParamValueToText converter(c.format, c.si, c.textTemplate);
        converter.SetSignificantDigits(c.digits);
        converter.SetDropTrailingZeros(c.dropZeros);
        converter.SetAddSpaceAfterValue(c.space);
        EXPECT_EQ(Text(converter, c.value), c.expected)
            << "template " << c.textTemplate << ", format " << c.format << ", value " << c.value;
    }
}

TEST(ParamValueToText, NotANumberPrintsWithoutPrefixOrRounding)
{
    CParamValueToText converter("%.2f", true, "{value}");
    converter.SetSignificantDigits(3);
    EXPECT_EQ(Text(converter, std::nan("")), "nan");
}

TEST(ParamValueToText, RoundValueTable)
{
    // Three digits of 1234.5 leave the tens, so it becomes 1230. Halves go away from zero on both
    // sides, and the digit counts 0 and -1 give whole numbers here. Zero and the infinities come
    // back unchanged.
    struct
    {
        double value;
        int digits;
        double expected;
    } const cases[] = {
        {1234.5, 3, 1230}, {-1234.5, 3, -1230}, {0.12345, 2, 0.12}, {0.012345, 2, 0.01},
        {2.5, 0, 3},       {-2.5, 0, -3},       {2.4, -1, 2},       {0, 3, 0},
        {kInf, 3, kInf},   {-kInf, 0, -kInf},   {1e308, 3, 1e308},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Tessik::Math::RoundValue(c.value, c.digits), c.expected) << c.value << " " << c.digits;
    EXPECT_TRUE(std::isnan(Tessik::Math::RoundValue(std::nan(""), 2)));
    // The smallest subnormal would need a scale beyond the double range.
    EXPECT_EQ(Tessik::Math::RoundValue(5e-324, 3), 5e-324);
}

TEST(ParamValueToText, ParsesLeadingNumberAndPrefixLetter)
{
    // The number ends at the first character that cannot belong to it, so "1,5k" reads 1 and stops
    // at the comma, where no prefix letter follows. Spaces before the letter are skipped, as in "4
    // M", and unknown letters are ignored. Without SI mode the k of "2.2k Hz" does not count. A
    // text without a leading number fails.
    struct
    {
        bool si;
        const char* text;
        bool ok;
        double expected;
    } const cases[] = {
        {true, "2.2k", true, 2200},    {true, "3m", true, 0.003},   {true, "4 M", true, 4e6},
        {true, "7x", true, 7},         {true, "k", false, 0},       {true, "2.2k Hz", true, 2200},
        {true, "1,5k", true, 1000},    {true, "5", true, 5},        {true, "-2u", true, -2e-6},
        {false, "2.2k Hz", true, 2.2}, {false, "", false, 0},       {true, nullptr, false, 0},
        {true, "1e3", true, 1000},     {true, "1.5G", true, 1.5e9}, {true, "8n", true, 8e-9},
    };
    for (const auto& c : cases) {
        CParamValueToText converter("%.2f", c.si, "{value}");
        // A marker value that shows that a failed parse leaves the output untouched.
        double value = -99;
        EXPECT_EQ(converter.TextToValue(c.text, &value), c.ok) << (c.text ? c.text : "(null)");
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.expected) << c.text;
        } else {
            EXPECT_EQ(value, -99);
        }
    }
}

TEST(ParamValueToText, RefusesFormatsThatAreNotOneBoundedFloatingConversion)
{
    // The format is used with a single double, so a second conversion or a * would read an
    // argument that was not passed, and %n would write through one. Width and precision are
    // bounded: 64 is accepted in the list below, 99 and 100 are not. A %% prints a percent sign
    // and does not count as a conversion.
    const char* refused[] = {"%s",        "%.2f%s", "%n",   "%.2f%n", "%d",  "%100.2f",
                             "%.99f",     "%*.2f",  "%.*f", "%Lf",    "%hf", "no conversion",
                             "%.2f %.2f", "%",      "%.2",  "%1$f",   "",    "%------f"};
    for (const char* format : refused) {
        EXPECT_FALSE(CParamValueToText::IsValidFormat(format)) << format;
        CParamValueToText converter("%.1f", false, "{value}");
        CScopedListener changed(converter.GetChangedEvent());
        converter.SetFormat(format);
        EXPECT_STREQ(converter.GetFormat(), "%.1f") << format;
        EXPECT_EQ(changed.count, 0) << format;
        // 1.25 is exact in binary, so the tie goes to the even digit and prints 1.2, not 1.3.
        EXPECT_EQ(Text(converter, 1.25), "1.2") << format;
    }
    EXPECT_FALSE(CParamValueToText::IsValidFormat(nullptr));

    const char* accepted[] = {"%.2f", "%f", "%+08.3e", "%G", "%a", "%.2lf", "Gain %.1f%%", "%%%64.64F", "%-#5.0g"};
    for (const char* format : accepted)
        EXPECT_TRUE(CParamValueToText::IsValidFormat(format)) << format;
}

TEST(ParamValueToText, AnUnsafeConstructorFormatFallsBack)
{
    CParamValueToText converter("%s%s%s", false, "{value}");
    // A constructor has no earlier format to keep, so it takes this default instead.
    EXPECT_STREQ(converter.GetFormat(), "%.2f");
    EXPECT_EQ(Text(converter, 1), "1.00");
}

TEST(ParamValueToText, PrintsOutputLongerThanAnyFixedBuffer)
{
    const std::string literal(2000, 'x');
    CParamValueToText converter((literal + "%64.60f").c_str(), false, "{value}");
    ASSERT_EQ(converter.GetFormat(), literal + "%64.60f");
    const std::string text = Text(converter, 1e300);
    EXPECT_EQ(text.substr(0, 2000), literal);
    // 1e300 has 301 digits before the point; the point and 60 decimals add 61. That exceeds the
    // width of 64, so nothing is padded.
    EXPECT_EQ(text.size(), 2000u + 301u + 61u);
}

TEST(ParamValueToText, SetFormatDerivesTheValueFormatAndNotifiesOnChange)
{
    CParamValueToText converter("%.2f", false, "{value}");
    CScopedListener changed(converter.GetChangedEvent());
    converter.SetFormat("%.2f");
    EXPECT_EQ(changed.count, 0);
    converter.SetFormat("%.3f");
    EXPECT_EQ(changed.count, 1);
    EXPECT_STREQ(converter.GetValueFormat(), ".3f");
    converter.SetFormat("x%.3f");
    // Only a plain %...f format has a value format. Text in front or another conversion leaves it
    // empty, while printing still uses the full format.
    EXPECT_STREQ(converter.GetValueFormat(), "");
    converter.SetFormat("%e");
    EXPECT_STREQ(converter.GetValueFormat(), "");
    EXPECT_EQ(changed.count, 3);
    EXPECT_EQ(Text(converter, 1500), "1.500000e+03");
}

TEST(ParamValueToText, SetValueFormatBuildsTheNumberFormat)
{
    CParamValueToText converter("%.2f", false, "{value}");
    CScopedListener changed(converter.GetChangedEvent());
    // Starting like no flags counts as empty, which the value format already is.
    converter.SetValueFormat("abc");
    EXPECT_STREQ(converter.GetFormat(), "%.2f");
    EXPECT_EQ(changed.count, 0);

    converter.SetValueFormat(".3");
    // The value format goes between % and f: ".3" gives "%.3f".
    EXPECT_STREQ(converter.GetFormat(), "%.3f");
    EXPECT_STREQ(converter.GetValueFormat(), ".3");
    converter.SetValueFormat(".3");
    EXPECT_EQ(changed.count, 1);

    // This counts as empty too, but now replaces ".3", so it is a change, and an empty value
    // format gives "%.1f".
    converter.SetValueFormat("x");
    EXPECT_STREQ(converter.GetFormat(), "%.1f");
    EXPECT_EQ(changed.count, 2);

    // ".2f%s" would become "%.2f%sf": an extra conversion that reads an argument never passed.
    converter.SetValueFormat(".2f%s");
    // This would make "%+99f", whose width is over the limit, so the format and the count stay.
    converter.SetValueFormat("+99");
    EXPECT_STREQ(converter.GetFormat(), "%.1f");
    EXPECT_EQ(changed.count, 2);

    EXPECT_TRUE(CParamValueToText::IsValidValueFormat(nullptr));
    EXPECT_TRUE(CParamValueToText::IsValidValueFormat(""));
    EXPECT_TRUE(CParamValueToText::IsValidValueFormat(".2"));
    EXPECT_TRUE(CParamValueToText::IsValidValueFormat("+08.3"));
    // The check refuses such text although the setter takes it as empty.
    EXPECT_FALSE(CParamValueToText::IsValidValueFormat("abc"));
    EXPECT_FALSE(CParamValueToText::IsValidValueFormat(".2f%s"));
    EXPECT_FALSE(CParamValueToText::IsValidValueFormat(".2f%n"));
}

TEST(ParamValueToText, SettersNotifyOnlyRealChanges)
{
    CParamValueToText converter("%.2f", false, "{value}");
    CScopedListener changed(converter.GetChangedEvent());
    converter.SetPrefixMode(false);
    converter.SetDropTrailingZeros(false);
    converter.SetAddSpaceAfterValue(false);
    converter.SetSignificantDigits(-1);
    EXPECT_EQ(changed.count, 0);
    converter.SetPrefixMode(true);
    converter.SetDropTrailingZeros(true);
    converter.SetAddSpaceAfterValue(true);
    converter.SetSignificantDigits(3);
    EXPECT_EQ(changed.count, 4);
}

TEST(ParamValueToText, CloneCopiesSettingsButNotTheValueFormat)
{
    CParamValueToText converter("%.2f", true, "<{value}>");
    converter.SetValueFormat(".1");
    converter.SetSignificantDigits(2);
    converter.SetDropTrailingZeros(true);
    converter.SetAddSpaceAfterValue(true);
    std::unique_ptr<Tessik::DataModel::Objects::IParamValueToText> clone(converter.Clone());
    const auto& copy = dynamic_cast<const CParamValueToText&>(*clone);
    EXPECT_STREQ(copy.GetFormat(), "%.1f");
    EXPECT_STREQ(copy.GetValueFormat(), "");
    // Two digits turn 1.26 k into 1.3 k, so rounding, prefix and added space were all copied.
    EXPECT_EQ(Text(copy, 1260), "<1.3 k>");
}

TEST(ParamValueToText, PrintsAndParsesInTheCLocaleWhateverTheThreadLocale)
{
    locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", locale_t(0));
    if (german == locale_t(0))
        GTEST_SKIP() << "no de_DE locale installed";
    const locale_t previous = uselocale(german);
    CParamValueToText converter("%.2f", false, "{value}");
    const std::string text = Text(converter, 1.5);
    double value = 0;
    const bool parsed = converter.TextToValue("2.25", &value);
    // The thread's locale is put back before the checks, and before the German one is freed, which
    // must not happen while it is in use.
    uselocale(previous);
    freelocale(german);
    // With the German decimal comma this would print "1,50", and "2.25" would parse as 2.
    EXPECT_EQ(text, "1.50");
    EXPECT_TRUE(parsed);
    EXPECT_EQ(value, 2.25);
}
