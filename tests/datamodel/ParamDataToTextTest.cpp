/*
 * Tests a template that turns a parameter into text, and a link that keeps a string object filled
 * with that text. Placeholders in braces are replaced from the parameter's value and description,
 * while unknown ones stay as written. The link reacts to changes of the value, the description and
 * the template, and its enabled and modify-only switches decide which of these lead to a write.
 */
#include "datamodel/ParamDataToText.h"
#include "datamodel/CaptureParamToStringLink.h"

#include "datamodel/Listeners.h"
#include "datamodel/ParamFixture.h"

#include "datamodel/CaptureString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessik::DataModel::Objects;
using Tessik::Tests::CScopedListener;
using Tessik::Tests::MakeParam;

namespace {

// The converter allocates the text and leaves it to the caller. The returned string is built
// before the array is freed at the end of the scope.
std::string Format(const CParamDataToText& text, const CCaptureParam& param)
{
    char* out = nullptr;
    text.ParamToText(param, out);
    std::unique_ptr<char[]> owned(out);
    return out;
}

// Metadata with one "display_name" string item, handed out and taken back.
class CDisplayNameMetadata : public virtual Tessik::Runtime::IClonableNamedObjectsFactory
{
public:
    explicit CDisplayNameMetadata(const char* name) : m_item(name) {}
    void* CreateObject(const char* name, const char* interfaceId, int) const override
    {
        // Name and interface id must both match, because the caller will cast the untyped result
        // to that interface.
        if (std::string(name) != "display_name" || std::string(interfaceId) != "{30196F3F-B5D5-4571-930A-83D3F0E32D16}")
            return nullptr;
        ++handedOut;
        // The pointer is converted to the interface before it becomes void*; the address of the
        // whole object might differ from that of its interface part.
        return static_cast<TIConstCaptureString*>(const_cast<CCaptureString*>(&m_item));
    }
    bool ReleaseObject(void*, const char*) const override
    {
        // The item is a member, so giving it back frees nothing and only balances the count.
        --handedOut;
        return true;
    }
    Tessik::Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }
    IClonableNamedObjectsFactory* Clone() const override { return new CDisplayNameMetadata(m_item.GetValue()); }

    // Static, so that clones share it; zero at the end means that what was handed out has been
    // returned.
    static inline int handedOut = 0;

private:
    CCaptureString m_item;
};

} // namespace

TEST(ParamDataToText, ExpandsThePlaceholders)
{
    auto param = MakeParam(0, 100, 3.5);
    auto& info = param->GetWritableInfo();
    info.SetName("Gain");
    info.SetUnit("dB");
    info.SetComment("input gain");
    info.SetDefault(10);
    info.SetValueToText(new CParamValueToText("%.2f", false, "<{value}>"), true);
    // {value} uses the number format of the text under test and gives 3.5, while {text_value} uses
    // the parameter's own converter and gives <3.50>. Without metadata {display_name} falls back
    // to the name. A doubled brace stands for a literal one, so {{value} becomes {value}.
    struct
    {
        const char* numberFormat;
        const char* tpl;
        const char* expected;
    } const cases[] = {
        {"%.1f", "{name}: {value} {unit}", "Gain: 3.5 dB"},
        {"%.0f", "{min}..{max}", "0..100"},
        {"%.0f", "{default} {comment} {display_name}", "10 input gain Gain"},
        {"%.1f", "{text_value}|{as_string}", "<3.50>|<3.50> dB"},
        {"%.1f", "{as_string}", "<3.50> dB"},
        {"%.1f", "{value}", "3.5"},
        {"%.1f", "{{value}", "{value}"},
        {"%.1f", "{other} {value", "{other} {value"},
        {"%.1f", "", ""},
    };
    for (const auto& c : cases) {
        CParamDataToText text(c.numberFormat, false, c.tpl);
        EXPECT_EQ(Format(text, *param), c.expected) << c.tpl;
    }
}

TEST(ParamDataToText, TheDisplayNameComesFromTheMetadata)
{
    auto param = MakeParam(0, 1);
    param->GetWritableInfo().SetName("Gain");
    param->GetWritableInfo().AdoptMetadata(new CDisplayNameMetadata("Input Gain"), true);
    CParamDataToText text("%.1f", false, "{display_name}");
    EXPECT_EQ(Format(text, *param), "Input Gain");
    EXPECT_EQ(CDisplayNameMetadata::handedOut, 0);
}

TEST(ParamDataToText, NotifiesOnlyRealChanges)
{
    CParamDataToText text("%.1f", false, "{value}");
    CScopedListener changed(text.GetChangedEvent());
    // The template is already the same, so this call does not count; the three after it do,
    // including the one on the inner number converter.
    text.SetFormat("{value}");
    text.SetFormat("{unit}");
    text.GetNumberConverter().SetFormat("%.3f");
    text.SetFormat(nullptr);
    EXPECT_EQ(changed.count, 3);
    EXPECT_STREQ(text.GetFormat(), "");
}

TEST(ParamToStringLink, KeepsTheStringEqualToTheFormattedParameter)
{
    auto param = MakeParam(0, 10, 2);
    param->GetWritableInfo().SetUnit("ms");
    CCaptureString target;
    CCaptureParamToStringLink link(param.get(), &target);
    // Written at construction, although disabled.
    EXPECT_STREQ(target.GetValue(), "2.00 ms");
    param->SetValue(3);
    EXPECT_STREQ(target.GetValue(), "2.00 ms");
    link.Enable(true);
    // Enabling writes at once, catching up with the change missed while the link was disabled.
    EXPECT_STREQ(target.GetValue(), "3.00 ms");
    link.Enable(false);
    // Template and description changes rewrite it whatever the enabled state.
    link.GetText().SetFormat("{value}{unit}");
    // The decimals change along with the spacing, because {value} goes through the text's own
    // number converter.
    EXPECT_STREQ(target.GetValue(), "3.0ms");
    param->GetWritableInfo().SetUnit("s");
    EXPECT_STREQ(target.GetValue(), "3.0s");
    CScopedListener changed(target.GetValueChangedEvent());
    link.GetText().SetFormat("{value}{unit}");
    EXPECT_EQ(changed.count, 0);
}

TEST(ParamToStringLink, ModifyOnlyWritesOnlyOnValueChanges)
{
    auto param = MakeParam(0, 10, 2);
    CCaptureString target("-");
    CCaptureParamToStringLink link;
    // Set before source and target are connected, as connecting them would otherwise write the
    // text immediately.
    link.SetModifyOnly(true);
    link.SetSource(param.get());
    link.SetTarget(&target);
    link.Enable(true);
    link.GetText().SetFormat("{value}");
    // Connecting, enabling and changing the template have all happened by now, and the initial
    // text is still untouched.
    EXPECT_STREQ(target.GetValue(), "-");
    param->SetValue(4);
    EXPECT_STREQ(target.GetValue(), "4.0");
}
