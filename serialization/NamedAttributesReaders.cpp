// The readers every skin element handler reads its attributes with.
#include "core/CStringUtils.h"
#include "core/FilePath.h"
#include "serialization/NamedAttributes.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Tessik::Containers {

namespace {

bool ReadBoolWord(const char* text, int& value)
{
    if (Core::StrEquals(text, "true"))
        value = 1;
    else if (Core::StrEquals(text, "false"))
        value = 0;
    else
        return false;
    return true;
}

// The overloads let ReadNumber pick the conversion by its value type; the result is the number of
// characters consumed.
int Convert(const char* text, int& value)
{
    return Core::StrToInt(text, value, 10);
}

int Convert(const char* text, double& value)
{
    return Core::StrToDouble(text, value);
}

// Lenient: a leading number counts. Strict: only the whole text; the empty text is the default for an int and
// 0 for a double (the conversion consumes all of it).
template <class T>
T ReadNumber(const char* text, T defaultValue, bool strict)
{
    if (text == nullptr)
        return defaultValue;
    T value{};
    const int consumed = Convert(text, value);
    // With "12px" the conversion consumes 2 of 4 characters: the lenient reader accepts 12, while
    // the strict one rejects it and ends at the default.
    const bool accepted =
        strict ? consumed == Core::StrLength(text) && (*text != 0 || std::is_floating_point_v<T>) : consumed > 0;
    // An empty text gets here only in the strict floating-point case, and T{} makes the result 0
    // whatever the conversion left in value.
    if (accepted)
        return *text == 0 ? T{} : value;
    int word = 0;
    // The words are tried only after the number was refused, in both modes, so a strict int reader
    // also turns "true" into 1.
    return ReadBoolWord(text, word) ? static_cast<T>(word) : defaultValue;
}

} // namespace

// Only these two texts count. A value such as "2" is neither true nor false, so a negated IsTrue
// cannot stand in for IsFalse.
bool IConstNamedAttributes::IsTrue(const char* name) const
{
    const char* value = GetValue(name);
    return Core::StrEquals(value, "true") || Core::StrEquals(value, "1");
}

bool IConstNamedAttributes::IsFalse(const char* name) const
{
    const char* value = GetValue(name);
    return Core::StrEquals(value, "false") || Core::StrEquals(value, "0");
}

bool IConstNamedAttributes::IsValueEqual(const char* name, const char* text) const
{
    return Core::StrEquals(GetValue(name), text);
}

int IConstNamedAttributes::GetIntValue(const char* name, int defaultValue) const
{
    return ReadNumber(GetValue(name), defaultValue, false);
}

int IConstNamedAttributes::GetStrictIntValue(const char* name, int defaultValue) const
{
    return ReadNumber(GetValue(name), defaultValue, true);
}

double IConstNamedAttributes::GetDoubleValue(const char* name, double defaultValue) const
{
    return ReadNumber(GetValue(name), defaultValue, false);
}

double IConstNamedAttributes::GetStrictDoubleValue(const char* name, double defaultValue) const
{
    return ReadNumber(GetValue(name), defaultValue, true);
}

float IConstNamedAttributes::GetFloatValue(const char* name, float defaultValue) const
{
    // Parsed as a double and then narrowed; a float default survives the round trip unchanged.
    return static_cast<float>(GetDoubleValue(name, defaultValue));
}

Core::CColor IConstNamedAttributes::GetColorValue(const char* name, const Core::CColor& defaultValue) const
{
    const char* text = GetValue(name);
    const char* hash = text != nullptr ? std::strchr(text, '#') : nullptr;
    if (hash == nullptr)
        return defaultValue;
    // Parsing stops at the first character that is not a hexadecimal digit, and a '#' without
    // digits gives 0, not the default. "#FF8000" yields 255, 128, 0; short forms are not widened,
    // so "#FFF" is 0x000FFF and yields 0, 15, 255.
    const unsigned long rgb = std::strtoul(hash + 1, nullptr, 16);
    // The masks keep the low 24 bits, so of eight digits the first two are dropped.
    return Core::CColor(static_cast<unsigned char>((rgb >> 16) & 0xff), static_cast<unsigned char>((rgb >> 8) & 0xff),
                        static_cast<unsigned char>(rgb & 0xff));
}

char* IConstNamedAttributes::GetFilePathValue(const char* name, const char* baseFolder) const
{
    const char* text = GetValue(name);
    if (text == nullptr)
        return nullptr;
    System::CFilePath path(text);
    path.Normalize();
    if (!path.IsAbsolute()) {
        System::CFilePath resolved(baseFolder != nullptr ? baseFolder : "");
        resolved.Append(path.GetPath());
        // Joining can bring the base folder and leading parent steps together, so the combined
        // path is normalised again.
        resolved.Normalize();
        path = resolved;
    }
    // Detach hands the buffer to the caller, so it outlives the local path object.
    return path.Detach();
}

// With the prefix "a." the attribute "a.width" arrives as "width". The target has to be another
// dictionary, since SetValue may insert while the iterators walk this one.
void IConstNamedAttributes::CopyValuesWithPrefix(INamedAttributes& target, const char* prefix) const
{
    std::unique_ptr<IConstValueIterator<const char*>> names(CreateNamesIterator());
    std::unique_ptr<IConstValueIterator<const char*>> values(CreateValuesIterator());
    if (!names || !values)
        return;
    const int prefixLength = Core::StrLength(prefix);
    names->GoToFirst();
    values->GoToFirst();
    for (; !names->IsEnd() && !values->IsEnd(); names->GoToNext(), values->GoToNext()) {
        const char* attribute = names->GetValue();
        // A zero-length prefix matches every name without the comparison. A name equal to the
        // prefix leaves an empty name, which SetValue ignores.
        if (attribute != nullptr && (prefixLength == 0 || std::strncmp(attribute, prefix, prefixLength) == 0))
            target.SetValue(attribute + prefixLength, values->GetValue());
    }
}

bool IConstNamedAttributes::SubstituteInText(Core::CCharString& text, char delimiter) const
{
    const char* source = text.GetCString();
    const char* open = std::strchr(source, delimiter);
    if (open == nullptr)
        return false;
    Core::CCharString output;
    Core::CCharString candidate;
    const char* copied = source; // where the next copy of unreplaced text starts
    bool replaced = false;
    // Each closing delimiter becomes the next opening one, also after a failed lookup. In "50% of
    // %x%" the candidate " of " is unknown and stays as text, then "x" is looked up. With both
    // names known, "%x%y%" becomes the two values side by side.
    for (const char* close = std::strchr(open + 1, delimiter); close != nullptr;
         open = close, close = std::strchr(open + 1, delimiter)) {
        candidate.Clear();
        candidate.Append(open + 1, static_cast<int>(close - open - 1));
        const char* value = GetValue(candidate.GetCString());
        if (value == nullptr)
            continue;
        // The delimiter that closed the previous replacement also opens this one: nothing lies between.
        if (open > copied)
            output.Append(copied, static_cast<int>(open - copied));
        // The scan goes on in the source text, so delimiters inside an inserted value are not
        // expanded again.
        output.Append(value);
        copied = close + 1;
        replaced = true;
    }
    if (!replaced)
        return false;
    output.Append(copied);
    // Only now may the text change, because source, open and copied all point into its old buffer.
    text = std::move(output);
    return true;
}

bool IConstNamedAttributes::SubstituteInAttributes(INamedAttributes& target, char delimiter) const
{
    // Collect first: writing back while walking the target would invalidate its iterators.
    std::unique_ptr<IConstValueIterator<const char*>> names(target.CreateNamesIterator());
    std::unique_ptr<IConstValueIterator<const char*>> values(target.CreateValuesIterator());
    if (!names || !values)
        return false;
    std::vector<std::pair<Core::CCharString, Core::CCharString>> changes;
    names->GoToFirst();
    values->GoToFirst();
    for (; !names->IsEnd() && !values->IsEnd(); names->GoToNext(), values->GoToNext()) {
        const char* value = values->GetValue();
        // Values without the delimiter cannot change, so they are passed over without making a
        // copy.
        if (value == nullptr || std::strchr(value, delimiter) == nullptr)
            continue;
        Core::CCharString text(value);
        if (SubstituteInText(text, delimiter))
            changes.emplace_back(Core::CCharString(names->GetValue()), std::move(text));
    }
    names.reset();
    values.reset();
    // Every substitution has been worked out by now, so the results do not depend on the walking
    // order even when the target is this same dictionary.
    for (const auto& change : changes)
        target.SetValue(change.first.GetCString(), change.second.GetCString());
    return !changes.empty();
}

} // namespace Tessik::Containers
