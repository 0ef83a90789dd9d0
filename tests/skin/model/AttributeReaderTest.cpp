/*
 * Runs the factory's attribute readers on single elements and checks both what they write into
 * their targets and which derived objects they add to the model. A small document is parsed for
 * each read, and its one PARAM element is handed to the reader under test. Derived parameters and
 * strings appear only if their identifier was marked as used, so tests that expect them call
 * ExposeObjects on the used identifiers before they read. Model, log and flags are shared by all
 * reads of one test, which is why loops clear the log or remove the target between cases.
 */
#include "SkinModelFactoryFixture.h"

#include "core/RefreshTime.h"
#include "datamodel/CaptureObjectLink.h"
#include "datamodel/ParamDataToText.h"
#include "datamodel/proxies/SharedMetadata.h"

#include <memory>

namespace Tessik::Testing {
namespace {

using namespace DataModel::Objects;
using Core::IMessageLog;

// Target for the enabled, reverse and refresh time readers. Its state lies in public fields so
// that a test can preset it before a read and look at it afterwards without going through the
// interfaces.
class CFlags : public virtual Core::IEnable, public virtual DataModel::IReverse, public virtual Core::IRefreshTime
{
public:
    bool IsEnabled() const override { return enabled; }
    Core::IEventProvider& GetEnableChangedEvent() override { return enableChanged; }
    void Enable(bool enable) override
    {
        // Only a real change is announced, so a listener that writes the same value back does not
        // set off another round.
        if (enable != enabled) {
            enabled = enable;
            enableChanged.Notify();
        }
    }
    void SetReverse(bool value) override { reverse = value; }
    bool IsReverse() const override { return reverse; }
    Core::IEventProvider& GetReverseChangedEvent() override { return reverseChanged; }
    void SetRefreshTime(int milliseconds) override { time = milliseconds; }
    int GetRefreshTime() const override { return time; }

    bool enabled = false;
    bool reverse = false;
    // The refresh time test expects to find this starting value again as the default of the
    // derived parameter.
    int time = 50;
    Core::CEventProvider enableChanged;
    Core::CEventProvider reverseChanged;
};

class AttributeReaderTest : public CSkinModelFactoryFixture
{
protected:
    // Runs the reader on the attributes of one PARAM element.
    bool Read(const std::string& attributes, std::function<bool(const Containers::IConstNamedAttributes&)> reader)
    {
        // Stays false if the parser never reaches a PARAM element, so a reader that was not called
        // counts as failed.
        bool result = false;
        ParseWith(
            "PARAM",
            [&](const Containers::IConstNamedAttributes& element) {
                result = reader(element);
                // The parser is told to go on whatever the reader answered; the reader's own
                // result leaves through the captured variable.
                return true;
            },
            "<MODEL><PARAM " + attributes + "/></MODEL>");
        return result;
    }

    // A parameter of the model whose description the reader fills.
    CCaptureParam& ReadParam(const std::string& attributes, bool expected = true)
    {
        auto* param = new CCaptureParam();
        // The identifier is fixed, so a test that calls this more than once removes "target" from
        // the model in between.
        model.ExposeParam("target", param, nullptr, 1);
        EXPECT_EQ(Read(attributes,
                       [&](const auto& element) { return factory->ParseParamInfo(param->GetWritableInfo(), element); }),
                  expected);
        return *param;
    }

    std::string Text(const IConstParamInfo& info, double value)
    {
        // FormatValue returns an array the caller has to free. The text is copied into the
        // returned string before the buffer goes.
        std::unique_ptr<char[]> text(FormatValue(info, value));
        return text.get();
    }

    // Gives null for an identifier that is not in the model, which the tests use to show that
    // nothing was derived.
    TICaptureParam* Param(const char* id) { return AppEngine::GetParam(model.GetExposedObjects(), id, false); }
    TICaptureString* String(const char* id) { return AppEngine::GetString(model.GetExposedObjects(), id, false); }

    CFlags flags;
};

TEST_F(AttributeReaderTest, EnabledUnlessFalseOrZero)
{
    for (auto [attribute, enabled] : {std::pair<const char*, bool>{"", true},
                                      {"enabled=\"true\"", true},
                                      {"enabled=\"yes\"", true},
                                      {"enabled=\"2\"", true},
                                      {"enabled=\"false\"", false},
                                      {"enabled=\"0\"", false}}) {
        // Starting from the opposite value proves that the reader wrote the flag. With no
        // attribute, for example, it starts as false and must end as true.
        flags.enabled = !enabled;
        EXPECT_TRUE(
            Read(attribute, [&](const auto& element) { return factory->ParseEnabledAttribute(flags, element); }));
        EXPECT_EQ(flags.enabled, enabled) << attribute;
    }
}

TEST_F(AttributeReaderTest, DerivedFlagsOnlyWhenUsed)
{
    // The marks must be set before the read, because the readers consult them when deciding
    // whether to create a parameter. "knob.enabled" is left out on purpose and must not appear.
    model.GetUsedIdentifiers().ExposeObjects("knob.x_enabled");
    model.GetUsedIdentifiers().ExposeObjects("knob.reverse");
    EXPECT_TRUE(
        Read(R"(id="knob" x_enabled="0" x_enabled.name="Knob on" reverse="1" enabled="1")", [&](const auto& element) {
            // All three readers work on the same target in this order: x_enabled="0" switches it
            // off, reverse="1" sets the direction, and the plain enabled="1" switches it on again.
            // The && stops at the first reader that fails.
            return factory->ParseEnabledAttribute(flags, element, "x_") &&
                   factory->ParseReverseAttribute(flags, element) && factory->ParseEnabledAttribute(flags, element);
        }));
    EXPECT_EQ(Param("knob.enabled"), nullptr);
    TICaptureParam* enabled = Param("knob.x_enabled");
    TICaptureParam* reverse = Param("knob.reverse");
    ASSERT_NE(enabled, nullptr);
    ASSERT_NE(reverse, nullptr);
    // The name comes from the attribute "x_enabled.name"; reverse has no such attribute and falls
    // back to its identifier.
    EXPECT_STREQ(enabled->GetInfo().GetName(), "Knob on");
    EXPECT_STREQ(reverse->GetInfo().GetName(), "knob.reverse");
    EXPECT_EQ(enabled->GetInfo().GetType(), 0);
    // The default keeps what the attribute said, 0, although the target itself has since been
    // enabled again.
    EXPECT_EQ(enabled->GetInfo().GetDefault(), 0);
    EXPECT_EQ(reverse->GetInfo().GetDefault(), 1);
    EXPECT_EQ(Text(reverse->GetInfo(), 0), "normal");

    // The parameters are the flags themselves (the last reader enabled the target again).
    EXPECT_EQ(enabled->GetValue(), 1);
    enabled->SetValue(0);
    EXPECT_FALSE(flags.enabled);
    EXPECT_EQ(Text(enabled->GetInfo(), enabled->GetValue()), "disabled");
    reverse->SetValue(0);
    EXPECT_FALSE(flags.reverse);

    // Without an identifier nothing is derived.
    model.GetUsedIdentifiers().ExposeObjects(".enabled");
    // The identifier that an empty id would lead to is marked as used, so only the missing id can
    // keep the parameter away.
    EXPECT_TRUE(Read("", [&](const auto& element) { return factory->ParseEnabledAttribute(flags, element); }));
    EXPECT_EQ(model.GetExposedObjects().GetObject(".enabled"), nullptr);
}

TEST_F(AttributeReaderTest, RefreshTimeKeepsThePreviousValueAsDefault)
{
    model.GetUsedIdentifiers().ExposeObjects("meter.refresh_time_ms");
    EXPECT_TRUE(Read(R"(id="meter" refresh_time_ms="20" refresh_time_ms.max="500")",
                     [&](const auto& element) { return factory->ParseRefreshTimeAttribute(flags, element); }));
    EXPECT_EQ(flags.time, 20);
    TICaptureParam* time = Param("meter.refresh_time_ms");
    ASSERT_NE(time, nullptr);
    // The default is the time the target had before the read, 50, while its current value is the
    // 20 from the attribute.
    EXPECT_EQ(time->GetInfo().GetDefault(), 50);
    EXPECT_EQ(time->GetInfo().GetMax(), 500);
    EXPECT_EQ(time->GetInfo().GetType(), 1);
    EXPECT_STREQ(time->GetInfo().GetUnit(), "ms");
    // The parameter writes straight through to the target, so the new time needs no further read.
    time->SetValue(35);
    EXPECT_EQ(flags.time, 35);
}

TEST_F(AttributeReaderTest, ObjectInfoAndLocks)
{
    // One form of the lock attributes with its expected outcome. The lock value is compared only
    // for cases that have metadata and whose text begins with "locked".
    struct Case
    {
        const char* attributes;
        bool hasMetadata;
        bool writableLock;
        double lockValue;
    };
    // "never" creates no lock at all and "always" a fixed one. Other values create a lock the user
    // can change, starting at 0 for "false" and at 1 for "1". A lock_context alone also brings
    // metadata.
    for (const Case& c : {Case{R"(locked="never")", false, false, 0}, Case{R"(locked="always")", true, false, 1},
                          Case{R"(locked="false")", true, true, 0}, Case{R"(locked="1")", true, true, 1},
                          Case{R"(lock_context="presets")", true, false, 0}, Case{"", false, false, 0}}) {
        CParamInfo info;
        EXPECT_TRUE(Read(std::string(R"(name="Gain" comment="How loud" )") + c.attributes,
                         [&](const auto& element) { return factory->ParseObjectInfo(info, element); }));
        EXPECT_STREQ(info.GetName(), "Gain");
        EXPECT_STREQ(info.GetComment(), "How loud");
        const auto* metadata = dynamic_cast<const CMTSharedMetadata*>(info.GetMetadata());
        EXPECT_EQ(metadata != nullptr, c.hasMetadata) << c.attributes;
        // Leaves out the cases without metadata and the lock_context case, whose text begins with
        // "lock_" and not with "locked".
        if (metadata == nullptr || std::string(c.attributes).rfind("locked", 0) != 0)
            continue;
        const auto& items = metadata->GetItems();
        // Both lookups use the same name but ask for different interfaces. A lock from "always" is
        // found only through the constant one, which is how the test tells a fixed lock from a
        // writable one.
        auto* writable = Runtime::FindTypedObject<TICaptureParam>(items, "locked", nullptr, "");
        auto* readable = Runtime::FindTypedObject<TIConstCaptureParam>(items, "locked", nullptr, "");
        ASSERT_NE(readable, nullptr) << c.attributes;
        EXPECT_EQ(writable != nullptr, c.writableLock) << c.attributes;
        EXPECT_EQ(readable->GetValue(), c.lockValue) << c.attributes;
    }

    // A broken file-loader declaration fails the reader.
    CParamInfo info;
    // load_file_types on its own is not enough: the reader also wants a dll_file_loader attribute
    // and reports an error without it.
    EXPECT_FALSE(Read(R"(load_file_types="*.dll")",
                      [&](const auto& element) { return factory->ParseObjectInfo(info, element); }));
    EXPECT_TRUE(Logged(IMessageLog::Error, "missing dll_file_loader attribute"));
}

TEST_F(AttributeReaderTest, ParamRangesAndEnumerations)
{
    struct Case
    {
        const char* attributes;
        int type;
        double min;
        double max;
        double defaultValue;
        bool warned;
    };
    // An enumeration's maximum follows from its list: three values from a minimum of 0 end at 2. A
    // written max of 5 is overruled with a warning, one of 2 agrees and passes silently. The
    // default "mid" is turned into its position, 1. A boolean runs from 0 to 1 unless the element
    // gives its own limits.
    for (const Case& c :
         {Case{R"(type="enumeration" enum_values="low;mid;high" min="0")", 1, 0, 2, 0, false},
          Case{R"(type="enumeration" enum_values="low;mid;high" min="0" max="5")", 1, 0, 2, 0, true},
          Case{R"(type="enumeration" enum_values="low;mid;high" min="0" max="2" default="mid")", 1, 0, 2, 1, false},
          Case{R"(type="boolean")", 0, 0, 1, 0, false}, Case{R"(type="boolean" min="-1" max="3")", 0, -1, 3, 0, false},
          Case{R"(type="integer" min="1" max="8" default="4" unit="dB")", 1, 1, 8, 4, false}}) {
        // Otherwise the warning of an earlier case would be found again in a later one.
        log.entries.clear();
        const IConstParamInfo& info = ReadParam(c.attributes).GetInfo();
        EXPECT_EQ(info.GetType(), c.type) << c.attributes;
        EXPECT_EQ(info.GetMin(), c.min) << c.attributes;
        EXPECT_EQ(info.GetMax(), c.max) << c.attributes;
        EXPECT_EQ(info.GetDefault(), c.defaultValue) << c.attributes;
        EXPECT_EQ(Logged(IMessageLog::Warning,
                         "the number of values in the enumeration list is different from specified min/max range"),
                  c.warned)
            << c.attributes;
        // Comes after the last use of info, which refers to the description inside the removed
        // parameter.
        model.RemoveObject("target");
    }

    // Without use of its derived identifiers, an element with an id gets no derived strings.
    const IConstParamInfo& enumerated =
        ReadParam(R"(id="plain" type="enumeration" enum_values="low;mid;high")").GetInfo();
    EXPECT_EQ(Text(enumerated, 1), "mid");
    EXPECT_EQ(String("plain.enum_values"), nullptr);
    EXPECT_EQ(String("plain.value_format"), nullptr);
    model.RemoveObject("target");
    // A minimum beyond the int range still gives a valid first item.
    EXPECT_EQ(ReadParam(R"(type="enumeration" enum_values="a;b" min="1e300")").GetInfo().GetType(), 1);
    model.RemoveObject("target");
    const IConstParamInfo& withUnit = ReadParam(R"(unit="dB" value_format=".3")").GetInfo();
    // The format ".3" means three decimals, so 1.23456 is rounded to 1.235 and the unit follows
    // after a space.
    EXPECT_EQ(Text(withUnit, 1.23456), "1.235 dB");
}

TEST_F(AttributeReaderTest, InvalidValueFormatIsAWarning)
{
    // The bad format does not fail the reader, as ReadParam expects success. The default format
    // takes over and shows 2 with one decimal.
    const IConstParamInfo& info = ReadParam(R"(value_format="%d")").GetInfo();
    EXPECT_TRUE(Logged(IMessageLog::Warning, "PARAM, '%d' : Invalid value format. Using default."));
    EXPECT_EQ(Text(info, 2), "2.0");
}

TEST_F(AttributeReaderTest, DerivedEnumerationAndValueFormatStrings)
{
    // Marks both derived strings as used before the read; without this they would not be created,
    // as the "plain" element above shows.
    model.GetUsedIdentifiers().ExposeObjects("mode.enum_values");
    model.GetUsedIdentifiers().ExposeObjects("mode.value_format");
    CCaptureParam& mode = ReadParam(
        R"(id="mode" type="enumeration" enum_values="a;b" min="0" enum_values.name="Modes" value_format=".2")");
    TICaptureString* list = String("mode.enum_values");
    TICaptureString* format = String("mode.value_format");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(format, nullptr);
    EXPECT_STREQ(list->GetValue(), "a;b");
    EXPECT_STREQ(list->GetInfo().GetName(), "Modes");
    // Two entries from a minimum of 0 give a maximum of 1.
    EXPECT_EQ(mode.GetInfo().GetMax(), 1);
    EXPECT_EQ(Text(mode.GetInfo(), 1), "b");
    // The short form ".2" from the element is expanded to a full number format when it becomes the
    // default.
    EXPECT_STREQ(format->GetInfo().GetDefault(), "%.2f");

    // The skin rewrites the list: the range and the texts follow.
    list->SetValue("x;y;z");
    EXPECT_EQ(mode.GetInfo().GetMax(), 2);
    EXPECT_EQ(Text(mode.GetInfo(), 2), "z");

    // Emptied, the parameter shows numbers in the format the skin sets.
    list->SetValue("");
    // The format counts only now: as long as the list has entries, the text of a value is taken
    // from the list. The string returns ".3" as it was set, while the parameter shows 1 with three
    // decimals.
    format->SetValue(".3");
    EXPECT_STREQ(format->GetValue(), ".3");
    EXPECT_EQ(Text(mode.GetInfo(), 1), "1.000");
}

TEST_F(AttributeReaderTest, StringInfoAndDataToText)
{
    CStringInfo info;
    CParamDataToText text("%.1f", false, "{value}");
    // The prefix applies to the name, the content and the value format, but not to the default:
    // "hello" comes from the plain attribute, and x_default is ignored.
    EXPECT_TRUE(Read(R"(x_name="Label" default="hello" x_default="ignored" x_content="[{value}]" x_value_format=".0")",
                     [&](const auto& element) {
                         return factory->ParseStringInfo(info, element, "x_") &&
                                factory->ParseParamDataToText(text, element, "x_");
                     }));
    EXPECT_STREQ(info.GetName(), "Label");
    EXPECT_STREQ(info.GetDefault(), "hello");
    EXPECT_STREQ(text.GetFormat(), "[{value}]");
    // ".0" replaces the one-decimal format given to the constructor, again in its expanded form.
    EXPECT_STREQ(text.GetNumberConverter().GetFormat(), "%.0f");
}

TEST_F(AttributeReaderTest, PersistenceAndExposure)
{
    Containers::CNamedAttributes attributes;
    attributes.SetValue("persistent", "1");
    attributes.SetValue("exposed", "true");
    // Without a pre-parse, this single call records the identifier both for persistence and as a
    // script name.
    factory->RegisterPersistenceAndExposure("saved", attributes);
    EXPECT_TRUE(factory->GetPersistenceSelection().IsExposed("saved"));
    EXPECT_TRUE(ScriptName("saved"));

    // After a pre-parse the exposed names are known already.
    ASSERT_TRUE(PreParse("<MODEL/>"));
    // Persistence is still recorded, but no script name is added any more. "late" did not occur in
    // the pre-parsed document, so it stays unknown to scripts.
    factory->RegisterPersistenceAndExposure("late", attributes);
    EXPECT_TRUE(factory->GetPersistenceSelection().IsExposed("late"));
    EXPECT_FALSE(ScriptName("late"));
}

} // namespace
} // namespace Tessik::Testing
