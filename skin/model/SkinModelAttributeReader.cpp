// The attribute readers element handlers share: each copies one group of attributes into a target and, when
// the skin uses its identifier, publishes a derived parameter or string bound to the target.
#include "skin/model/SkinModelAttributeReader.h"

#include "datamodel/CaptureObjectLink.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/EnumToText.h"
#include "datamodel/ParamDataToText.h"
#include "datamodel/ParamTextEnumValueBuilderString.h"
#include "datamodel/ValueMapping.h"
#include "datamodel/proxies/SharedMetadata.h"
#include "skin/model/FileLoader.h"
#include "skin/model/SkinModelLookups.h"
#include "skin/parser/SkinParser.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace Tessik::AppEngine {

using namespace DataModel::Objects;
using DataModel::IObjectInfo;

namespace {

// Attribute names under a prefix (a null prefix counts as empty).
class CPrefixed
{
public:
    explicit CPrefixed(const char* prefix) : m_prefix(prefix != nullptr ? prefix : "") {}
    // The returned pointer refers to a buffer that the next call overwrites. Use the result before
    // asking for another name, and do not take two names from one object within a single
    // expression.
    const char* operator()(const char* base)
    {
        m_name = m_prefix;
        m_name += base;
        return m_name.c_str();
    }

private:
    std::string m_prefix;
    std::string m_name;
};

// The first item's value: the minimum cut toward zero, kept inside the int range (a skin may give any number).
std::int32_t FirstEnumValue(double min)
{
    // The limits are tested before the cast because converting a double outside the int range is
    // undefined. 2.9 gives 2, -2.9 gives -2, 1e12 gives 2147483647 and a NaN gives 0.
    if (std::isnan(min))
        return 0;
    const double cut = std::trunc(min);
    if (cut >= 2147483647.0)
        return 2147483647;
    if (cut <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<std::int32_t>(cut);
}

// The result is one less than the number of items, which is the distance from the first value to
// the last: "a;b;c" gives 2. Null and empty text both give 0.
int CountSeparators(const char* text)
{
    int count = 0;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p)
        count += *p == ';';
    return count;
}

// Writes the value format to the converter and lets the description hear of it while it shows numbers.
class CValueFormatAccess : public virtual Core::IDestroy
{
public:
    // Holds references only, so the description, the converter and the list must all outlive this
    // object.
    CValueFormatAccess(IParamInfo& description, CParamValueToText& converter, CParamTextEnumValueBuilderString& list)
        : m_description(description), m_converter(converter), m_list(list)
    {
    }
    const char* GetValueFormat() const { return m_converter.GetValueFormat(); }
    void SetValueFormat(const char* format)
    {
        m_converter.SetValueFormat(format);
        // While the list has items, the description shows those texts and must not be switched to
        // the number converter. With an empty list the converter is set again, which is how the
        // description learns of the new format. The flag is false here, unlike for the converters
        // ParseParamInfo creates for the description alone.
        const char* items = m_list.GetValue();
        if (items == nullptr || *items == '\0')
            m_description.SetValueToText(&m_converter, false);
    }

private:
    IParamInfo& m_description;
    CParamValueToText& m_converter;
    CParamTextEnumValueBuilderString& m_list;
};

} // namespace

Core::CCharString CSkinModelAttributeReader::UsedDerivedId(const Attributes& attributes, const char* prefix,
                                                           const char* base) const
{
    // Joins the parts without a separator between prefix and base: id "vol", prefix "x_" and base
    // "min" give "vol.x_min". Callers take an empty result as the sign to publish nothing.
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0')
        return Core::CCharString();
    Core::CCharString derived(id);
    derived.Append(".");
    if (prefix != nullptr)
        derived.Append(prefix);
    derived.Append(base);
    if (!IsUsed(derived.GetCString()))
        return Core::CCharString();
    return derived;
}

bool CSkinModelAttributeReader::DescribeDerivedParam(CParamInfo& info, const Core::CCharString& id,
                                                     const Attributes& attributes, const char* name, double min,
                                                     double max, double defaultValue, int type)
{
    // The identifier is only a starting name, which a "name" attribute in the sub-object group
    // replaces. The range, default and type come after the attributes are read and cannot be
    // changed by them.
    info.SetName(id.GetCString());
    const bool result = ParseSubObjectInfo(info, attributes, name);
    info.SetMin(min);
    info.SetMax(max);
    info.SetDefault(defaultValue);
    info.SetType(type);
    return result;
}

bool CSkinModelAttributeReader::ParseEnabledAttribute(Core::IEnable& target, const Attributes& attributes,
                                                      const char* prefix)
{
    CPrefixed names(prefix);
    // Anything not read as false enables the target, whereas reverse below has to be read as true.
    // The target is set before PublishFlag runs, because that takes the target's current state as
    // the parameter's default: a skin that disables the object gets default 0, shown as
    // "disabled".
    target.Enable(!attributes.IsFalse(names("enabled")));
    const Core::CCharString id = UsedDerivedId(attributes, prefix, "enabled");
    if (id.IsEmpty())
        return true;
    return PublishFlag(id, attributes, names("enabled"), "disabled;enabled", target, &Core::IConstEnable::IsEnabled,
                       &Core::IEnable::Enable, &target.GetEnableChangedEvent());
}

bool CSkinModelAttributeReader::ParseReverseAttribute(DataModel::IReverse& target, const Attributes& attributes,
                                                      const char* prefix)
{
    CPrefixed names(prefix);
    // Set before publishing for the same reason as in ParseEnabledAttribute: the state at that
    // moment becomes the parameter's default.
    target.SetReverse(attributes.IsTrue(names("reverse")));
    const Core::CCharString id = UsedDerivedId(attributes, prefix, "reverse");
    if (id.IsEmpty())
        return true;
    return PublishFlag(id, attributes, names("reverse"), "normal;reverse", target, &DataModel::IReverse::IsReverse,
                       &DataModel::IReverse::SetReverse, &target.GetReverseChangedEvent());
}

bool CSkinModelAttributeReader::ParseRefreshTimeAttribute(Core::IRefreshTime& target, const Attributes& attributes,
                                                          const char* name)
{
    if (name == nullptr)
        name = "refresh_time_ms";
    // The time the target had before is the fallback when the attribute is missing, and also the
    // parameter's default. A target at 100 with 250 in the skin runs at 250 and has default 100.
    const int before = target.GetRefreshTime();
    target.SetRefreshTime(attributes.GetIntValue(name, before));
    const Core::CCharString id = UsedDerivedId(attributes, nullptr, name);
    if (id.IsEmpty())
        return true;
    CParamInfo info;
    // These values are set before ParseSubParamInfo, so attributes such as "refresh_time_ms.max"
    // can override them. The type is set afterwards, as that reader does not touch it.
    info.SetName(id.GetCString());
    info.SetMin(0);
    info.SetUnit("ms");
    info.SetMax(1000000);
    info.SetDefault(before);
    bool result = ParseSubParamInfo(info, attributes, name);
    info.SetType(1);
    auto* wrapper = new DataModel::TCaptureValueWrapper<Core::IRefreshTime, IConstParamInfo, CParamInfo, int>(
        &target, &Core::IRefreshTime::GetRefreshTime, &Core::IRefreshTime::SetRefreshTime);
    wrapper->GetWritableInfo().CopyFrom(info);
    result &= m_model->ExposeParam(id.GetCString(), static_cast<CParamForms::Object*>(wrapper), m_usedNames, 1);
    return result;
}

// Copies name, comment and metadata from the attributes. Whatever the element does not mention
// stays as it was in the target.
bool CSkinModelAttributeReader::ParseObjectInfo(IObjectInfo& target, const Attributes& attributes, const char* prefix)
{
    CPrefixed names(prefix);
    if (const char* name = attributes.GetValue(names("name")))
        target.SetName(name);
    if (const char* comment = attributes.GetValue(names("comment")))
        target.SetComment(comment);

    CMTSharedMetadata metadata;
    // Tracks whether any metadata was given. Without it an element that has none would replace the
    // target's metadata with an empty set.
    bool used = false;
    if (const char* locked = attributes.GetValue(names("locked"))) {
        // "always" has its own form of lock and "never" counts as if nothing was given. Any other
        // text is read as a boolean, so even "false" writes metadata to the target.
        if (std::string(locked) == "always") {
            metadata.SetLocked();
            used = true;
        } else if (std::string(locked) != "never") {
            metadata.SetLocked(attributes.IsTrue(names("locked")));
            used = true;
        }
    }
    if (const char* context = attributes.GetValue(names("lock_context"))) {
        metadata.SetLockContext(context);
        used = true;
    }
    const char* persistence = attributes.GetValue(names("persistence_context"));
    // An empty persistence context is ignored, while an empty lock_context above still counts as
    // given.
    if (persistence != nullptr && *persistence != '\0') {
        metadata.SetPersistenceContext(persistence);
        used = true;
    }
    const bool result = ParseFileLoaders(attributes, prefix, metadata, m_log, used);
    if (used)
        target.SetMetadata(&metadata);
    return result;
}

bool CSkinModelAttributeReader::ParseSubObjectInfo(IObjectInfo& target, const Attributes& attributes, const char* name)
{
    // The name becomes a prefix ending in a dot, so "enum_values" makes ParseObjectInfo read
    // "enum_values.name", "enum_values.comment" and so on.
    std::string prefix(name != nullptr ? name : "");
    prefix += ".";
    return ParseObjectInfo(target, attributes, prefix.c_str());
}

bool CSkinModelAttributeReader::ParseSubParamInfo(IParamInfo& target, const Attributes& attributes, const char* name)
{
    const bool result = ParseSubObjectInfo(target, attributes, name);
    std::string prefix(name != nullptr ? name : "");
    prefix += ".";
    CPrefixed names(prefix.c_str());
    // Missing attributes keep what the target already holds, so callers have to fill in their own
    // range and default before this call.
    target.SetMax(attributes.GetDoubleValue(names("max"), target.GetMax()));
    target.SetMin(attributes.GetDoubleValue(names("min"), target.GetMin()));
    target.SetDefault(attributes.GetDoubleValue(names("default"), target.GetDefault()));
    return result;
}

bool CSkinModelAttributeReader::ParseStringInfo(IStringInfo& target, const Attributes& attributes, const char* prefix)
{
    const bool result = ParseObjectInfo(target, attributes, prefix);
    if (const char* text = attributes.GetValue("default"))
        target.SetDefault(text);
    return result;
}

// The content attribute sets the format of the whole text, and the value format group then goes to
// the converter that writes the number within it.
bool CSkinModelAttributeReader::ParseParamDataToText(CParamDataToText& target, const Attributes& attributes,
                                                     const char* prefix)
{
    CPrefixed names(prefix);
    if (const char* content = attributes.GetValue(names("content")))
        target.SetFormat(content);
    return ParseValueFormat(target.GetNumberConverter(), attributes, prefix);
}

bool CSkinModelAttributeReader::ParseValueFormat(CParamValueToText& target, const Attributes& attributes,
                                                 const char* prefix)
{
    CPrefixed names(prefix);
    if (const char* format = attributes.GetValue(names("value_format"))) {
        // An invalid format is only warned about: the converter keeps the format it came with and
        // the result stays true, so the element is still built.
        if (CParamValueToText::IsValidValueFormat(format))
            target.SetValueFormat(format);
        else {
            // The element name may be null, and constructing a std::string from null is undefined.
            const char* tag = m_parser->GetCurrentElementName();
            std::string text(tag != nullptr ? tag : "");
            text += ", '";
            text += format;
            text += "' : Invalid value format. Using default.";
            Log(Core::IMessageLog::Warning, text.c_str());
        }
    }
    // Unlike the format above, these settings are written on every call, so a missing attribute
    // resets what the converter had before.
    target.SetPrefixMode(attributes.IsTrue(names("value_suffix")));
    target.SetDropTrailingZeros(attributes.IsTrue(names("drop_trailing_zeros")));
    target.SetSignificantDigits(attributes.GetIntValue(names("significant_digits"), -1));
    target.SetAddSpaceAfterValue(attributes.IsTrue(names("add_space_after_value")));
    return true;
}

void CSkinModelAttributeReader::WarnEnumerationRange(bool maxGiven, const IParamInfo& target, int separators)
{
    // With min 0, the list "a;b;c" has 2 separators and fits max 2, while max 3 brings the
    // warning. A max that the skin did not give is not compared. Callers must run this before they
    // overwrite the max with the one derived from the list.
    if (maxGiven && target.GetMax() - target.GetMin() != separators)
        Log(Core::IMessageLog::Warning,
            "the number of values in the enumeration list is different from specified min/max range");
}

// Fills the description in a fixed order: type, range and default, object info, then the converter
// between values and text, and last a default given as text, which needs that converter.
bool CSkinModelAttributeReader::ParseParamInfo(IParamInfo& target, const Attributes& attributes, const char* prefix)
{
    CPrefixed names(prefix);
    target.SetType(ParseParamType(attributes, names("type"), target.GetType()));
    // Types 0 and 3 start from the range 0 to 1. This comes before min and max are read, so
    // explicit attributes still win.
    if (target.GetType() == 0 || target.GetType() == 3) {
        target.SetMin(0);
        target.SetMax(1);
    }
    const bool maxGiven = attributes.GetValue(names("max")) != nullptr;
    target.SetMax(attributes.GetDoubleValue(names("max"), target.GetMax()));
    target.SetMin(attributes.GetDoubleValue(names("min"), target.GetMin()));
    target.SetDefault(attributes.GetDoubleValue(names("default"), target.GetDefault()));
    target.SetUnit(attributes.GetValue(names("unit")));
    bool result = ParseObjectInfo(target, attributes, prefix);

    const Core::CCharString enumValuesId = UsedDerivedId(attributes, prefix, "enum_values");
    const Core::CCharString valueFormatId = UsedDerivedId(attributes, prefix, "value_format");
    const Core::CCharString minId = UsedDerivedId(attributes, prefix, "min");
    const bool enumeration = attributes.IsValueEqual(names("type"), "enumeration");
    const char* enumValues = attributes.GetValue(names("enum_values"));

    // When the skin uses none of these three identifiers, a fixed converter is enough. Otherwise
    // converter and list are built as separate objects that can change while the skin runs. The
    // min identifier only takes part in this choice; nothing is published under it in this method.
    if (enumValuesId.IsEmpty() && valueFormatId.IsEmpty() && minId.IsEmpty()) {
        if (enumeration) {
            const char* items = enumValues != nullptr ? enumValues : "";
            // Needs the min read above, since items are numbered from it. With min 2,
            // "low;mid;high" starts at 2 and has 2 separators, so the max becomes 4. A missing
            // list counts as empty and makes the max equal to the min.
            auto* converter = new CEnumToText(items, FirstEnumValue(target.GetMin()));
            converter->SetCaseSensitive(attributes.IsTrue(names("case_sensitive")));
            target.SetValueToText(converter, true);
            const int separators = CountSeparators(items);
            WarnEnumerationRange(maxGiven, target, separators);
            target.SetMax(target.GetMin() + separators);
        } else {
            auto* converter = new CParamValueToText("%.1f", false, "{value}");
            ParseValueFormat(*converter, attributes, prefix);
            target.SetValueToText(converter, true);
        }
    } else {
        auto* converter = new CParamValueToText("%.1f", false, "{value}");
        ParseValueFormat(*converter, attributes, nullptr);
        auto* list = new CParamTextEnumValueBuilderString(&target, converter);
        list->SetCaseSensitive(attributes.IsTrue(names("case_sensitive")));
        if (const char* outOfBounds = attributes.GetValue("out_of_bounds_value"))
            list->SetOutOfBoundsText(outOfBounds);
        // The same range rule as for the fixed converter. The skin's list becomes both the
        // string's default and its current value.
        if (enumeration && enumValues != nullptr) {
            const int separators = CountSeparators(enumValues);
            WarnEnumerationRange(maxGiven, target, separators);
            target.SetMax(target.GetMin() + separators);
            list->GetWritableInfo().SetDefault(enumValues);
            list->SetValue(enumValues);
        }
        // Set before the sub-object attributes are read, so "enum_values.name" can replace it.
        list->GetWritableInfo().SetName("Enum Values");
        // The list goes to the model on both paths, as a published string when its identifier is
        // used and otherwise just for its lifetime and disconnection.
        if (!enumValuesId.IsEmpty()) {
            result &= ParseSubObjectInfo(list->GetWritableInfo(), attributes, names("enum_values"));
            result &= m_model->ExposeString(enumValuesId.GetCString(), static_cast<CStringForms::Wrapper*>(list),
                                            m_usedNames, 1);
        } else
            m_model->AddDisconnectable(list, 1);

        if (!valueFormatId.IsEmpty()) {
            CStringInfo info;
            info.SetName(valueFormatId.GetCString());
            result &= ParseSubObjectInfo(info, attributes, names("value_format"));
            // Read after ParseValueFormat has run, so the default is the format that took effect
            // and not a rejected one.
            info.SetDefault(converter->GetFormat());
            // The published string reads and writes through this object, so a new format reaches
            // the converter and, while no items are listed, the description too. The model owns it
            // because the wrapper only points to it.
            auto* access = new CValueFormatAccess(target, *converter, *list);
            m_model->AddOwned(access);
            auto* wrapper =
                new DataModel::TCaptureValueWrapper<CValueFormatAccess, IConstStringInfo, CStringInfo, const char*>(
                    access, &CValueFormatAccess::GetValueFormat, &CValueFormatAccess::SetValueFormat);
            wrapper->GetWritableInfo().CopyFrom(info);
            result &= m_model->ExposeString(valueFormatId.GetCString(), static_cast<CStringForms::Object*>(wrapper),
                                            m_usedNames, 1);
        }
    }

    // The default may be the text of an item, which the numeric reading above cannot resolve. With
    // min 0 and "low;mid;high", "mid" becomes 1. Text that the converter does not recognise leaves
    // the earlier default in place.
    const char* defaultText = attributes.GetValue(names("default"));
    if (enumValues != nullptr && defaultText != nullptr) {
        double value = 0;
        if (target.GetValueToText() != nullptr && target.GetValueToText()->TextToValue(defaultText, &value))
            target.SetDefault(value);
    }
    return result;
}

void CSkinModelAttributeReader::RegisterPersistenceAndExposure(const char* id, const Attributes& attributes)
{
    if (id == nullptr)
        return;
    // Persistence is recorded in either pass, but exposure to scripts only during the pre-pass,
    // while the script names are still being collected.
    if (attributes.IsTrue("persistent"))
        AddPersistentName(id);
    if (attributes.IsTrue("exposed") && !m_prePassDone)
        m_scriptNames->ExposeObjects(id);
}

} // namespace Tessik::AppEngine
