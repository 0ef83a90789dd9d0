// Every text a parameter's value is printed as (the converter alone as a host shows it, the number with its unit as
// a knob and its fine-edit window show it, the settings tables' prefixed ranges) reads back as that value wherever
// a value is typed: the parameter's own reading and the settings table's.
#include "datamodel/EnumToText.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/ParamValueToText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using Tessik::DataModel::Objects::CEnumToText;
using Tessik::DataModel::Objects::CParamInfo;
using Tessik::DataModel::Objects::CParamValueToText;
using Tessik::DataModel::Objects::FormatValue;
using Tessik::DataModel::Objects::IParamValueToText;
using Tessik::DataModel::Objects::ParseTypedValue;

namespace {

std::string Printed(char* text)
{
    const std::unique_ptr<char[]> owned(text);
    return text != nullptr ? std::string(text) : std::string();
}

// The description a settings table shows a range end with: the same converter with SI prefixes.
CParamInfo Prefixed(const CParamInfo& info)
{
    CParamInfo copy(info);
    IParamValueToText* converter = info.GetValueToText()->Clone();
    if (auto* number = dynamic_cast<CParamValueToText*>(converter))
        number->SetPrefixMode(true);
    copy.SetValueToText(converter, true);
    return copy;
}

// Half a step of the text's last digit, times its prefix's factor: how far a print may lie from its value.
double PrintPrecision(const std::string& form)
{
    const std::size_t start = form.find_first_of("0123456789");
    if (start == std::string::npos)
        return 1e-9; // a label
    std::size_t end = form.find_first_not_of("0123456789", start);
    int decimals = 0;
    if (end != std::string::npos && form[end] == '.') {
        const std::size_t fraction = form.find_first_not_of("0123456789", end + 1);
        decimals = static_cast<int>((fraction == std::string::npos ? form.size() : fraction) - end - 1);
        end = fraction;
    }
    double factor = 1;
    std::size_t letter = end == std::string::npos ? end : form.find_first_not_of(' ', end);
    if (letter != std::string::npos && (letter + 1 == form.size() || form[letter + 1] == ' ')) {
        const std::string prefixes = "kMGTmun";
        const double factors[] = {1e3, 1e6, 1e9, 1e12, 1e-3, 1e-6, 1e-9};
        const std::size_t at = prefixes.find(form[letter]);
        if (at != std::string::npos)
            factor = factors[at];
    }
    return 0.5 * std::pow(10.0, -decimals) * factor * (1 + 1e-9);
}

CParamValueToText* Spaced(const char* format)
{
    auto* converter = new CParamValueToText(format, true, "{value}");
    converter->SetAddSpaceAfterValue(true);
    converter->SetDropTrailingZeros(true);
    return converter;
}

TEST(TypedTextRoundTrip, EveryPrintedFormReadsBackWhereverAValueIsTyped)
{
    const struct
    {
        const char* kind;
        CParamInfo info;
        std::vector<double> values;
    } kinds[] = {
        {"time",
         CParamInfo(2, 0, 5000, 0, "Release", "ms", nullptr, new CParamValueToText("%.1f", false, "{value}")),
         {0, 4.5, 250, 4500, 5000}},
        {"prefixed time",
         CParamInfo(2, 0, 1e5, 0, "Delay", "ms", nullptr, new CParamValueToText("%.2f", true, "{value}")),
         {0.25, 4.5, 4500, 12000}},
        {"spaced prefix", CParamInfo(2, 0, 1e6, 0, "Length", "s", nullptr, Spaced("%.3f")), {0.002, 1.5, 1500, 250000}},
        {"frequency",
         CParamInfo(2, 10, 22000, 10, "Freq", "Hz", nullptr, new CParamValueToText("%.0f", false, "{value}")),
         {10, 440, 1500, 22000}},
        {"signed level",
         CParamInfo(2, -120, 0, -120, "Level", "dB", nullptr, new CParamValueToText("%+.1f", false, "{value}")),
         {-120, -40.5, 0}},
        {"count",
         CParamInfo(1, 1, 11, 7, "Precision", nullptr, nullptr, new CParamValueToText("%.0f", false, "{value}")),
         {1, 7, 11}},
        {"template",
         CParamInfo(2, 0, 16, 1, "Ratio", nullptr, nullptr, new CParamValueToText("%.1f", false, "{value} x")),
         {0.5, 1, 16}},
        {"switch", CParamInfo(0, 0, 1, 0, "Reverse", nullptr, nullptr, new CEnumToText("Off;On", 0)), {0, 1}},
        {"list", CParamInfo(0, 0, 1, 0, "Stereo Mode", "", nullptr, new CEnumToText("L-R;M-S", 0)), {0, 1}},
    };
    for (const auto& k : kinds) {
        const CParamInfo prefixed = Prefixed(k.info);
        const CParamInfo* readers[] = {&k.info, &prefixed};
        for (const double value : k.values) {
            char* alone = nullptr;
            char* prefixedAlone = nullptr;
            const std::string forms[] = {
                Printed(k.info.GetValueToText()->ValueToText(value, alone)),
                Printed(FormatValue(k.info, value)),
                Printed(prefixed.GetValueToText()->ValueToText(value, prefixedAlone)),
                Printed(FormatValue(prefixed, value)),
            };
            for (const std::string& form : forms) {
                for (const CParamInfo* reader : readers) {
                    SCOPED_TRACE(std::string(k.kind) + ": '" + form + "'" + (reader == &prefixed ? " in a table" : ""));
                    double read = -1e300;
                    ASSERT_TRUE(ParseTypedValue(*reader, form.c_str(), read));
                    EXPECT_NEAR(read, value, PrintPrecision(form));
                }
            }
        }
    }
}

// What no place prints is no value: a unit that is not the parameter's, a letter that is no prefix, text after a
// number without a unit.
TEST(TypedTextRoundTrip, TextsNoPlacePrintsAreRefused)
{
    const CParamInfo time(2, 0, 1e5, 0, "Release", "ms", nullptr, new CParamValueToText("%.1f", false, "{value}"));
    const CParamInfo count(1, 1, 11, 7, "Precision", nullptr, nullptr, new CParamValueToText("%.0f", false, "{value}"));
    const CParamInfo list(0, 0, 1, 0, "Stereo Mode", "", nullptr, new CEnumToText("L-R;M-S", 0));
    const struct
    {
        const CParamInfo& info;
        const char* text;
    } refused[] = {
        {time, "4.5k Hz"}, {time, "4.5q ms"}, {time, "4.5 kHz"}, {count, "5 Hz"},
        {count, "7 x"},    {list, "1 s"},     {list, "-40 dB"},  {list, "M-S dB"},
    };
    for (const auto& r : refused) {
        double read = 7;
        EXPECT_FALSE(ParseTypedValue(r.info, r.text, read)) << r.text;
        EXPECT_EQ(read, 7) << r.text;
    }
    // The prefix-mode converter's own reading: its letter comes right after the number or alone, never as a unit's
    // first letter.
    const CParamValueToText converter("%.2f", true, "{value}");
    double read = 0;
    ASSERT_TRUE(converter.TextToValue("4.5 ms", &read));
    EXPECT_EQ(read, 4.5);
    ASSERT_TRUE(converter.TextToValue("4.5k ms", &read));
    EXPECT_EQ(read, 4500);
    ASSERT_TRUE(converter.TextToValue("4.5 m", &read));
    EXPECT_DOUBLE_EQ(read, 4.5e-3);
}

// A typed "-0" is zero, not a negative zero that shows and saves as "-0.0".
TEST(TypedTextRoundTrip, NegativeZeroReadsAsZero)
{
    const CParamInfo level(2, -120, 0, -120, "Level", "dB", nullptr, new CParamValueToText("%+.1f", false, "{value}"));
    for (const char* text : {"-0", "-0.0 dB", "-0.00"}) {
        double read = -1;
        ASSERT_TRUE(ParseTypedValue(level, text, read)) << text;
        EXPECT_FALSE(std::signbit(read)) << text;
        EXPECT_EQ(Printed(FormatValue(level, read)), "+0.0 dB") << text;
    }
}

} // namespace
