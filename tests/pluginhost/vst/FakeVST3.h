// An in-process VST 3 edit controller and view for the host tests: parameters described by a table, a
// linear or frequency mapping, and a record of what the host asked.
#pragma once

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Tessik::Tests {

// Answers a host's questions about parameters and an editor view from plain data held in the test
// process. The host walks the table of these rows by index, then uses a row's id to convert, read
// and set values. Tests steer the answers through public fields such as refusedIndex and formats,
// and read counters such as setCalls afterwards. The view is separate from the controller and
// keeps its size, its frame and its call counts. Neither class deletes itself on release, so the
// test owns the objects and must keep them alive while the host uses them.
struct CFakeParam
{
    Steinberg::Vst::ParamID id;
    Steinberg::int32 flags;
    Steinberg::int32 steps = 0;
    // Plain range for the linear mapping. The two ends must differ, because plainParamToNormalized
    // divides by their difference.
    double minimum = 0.0;
    double maximum = 1.0;
    // Held in normalised form: setParamNormalized stores it and getParamNormalized returns it
    // without conversion.
    double value = 0.0;
    Steinberg::Vst::UnitID unit = 0;
};

class CFakeController : public Steinberg::Vst::IEditController
{
public:
    explicit CFakeController(std::vector<CFakeParam> table) : params(std::move(table)) {}

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID queried, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(queried, IEditController::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(queried, FUnknown::iid)) {
            *obj = this;
            // The caller receives a counted reference and has to release it.
            addRef();
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++refs; }
    // Counts down without deleting at zero, so a controller on the stack is not destroyed by its
    // last release.
    Steinberg::uint32 PLUGIN_API release() override { return --refs; }
    Steinberg::tresult PLUGIN_API initialize(FUnknown*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API terminate() override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
    Steinberg::int32 PLUGIN_API getParameterCount() override
    {
        // With countOverride a test can report a count that disagrees with the table;
        // getParameterInfo still checks the index against the real one.
        return countOverride ? parameterCount : Steinberg::int32(params.size());
    }
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 index, Steinberg::Vst::ParameterInfo& info) override
    {
        // A refused index leaves info untouched. refusedIndex makes a gap in the middle of an
        // otherwise valid list.
        if (index < 0 || index >= Steinberg::int32(params.size()) || index == refusedIndex)
            return Steinberg::kResultFalse;
        const CFakeParam& p = params[static_cast<std::size_t>(index)];
        info.id = p.id;
        info.flags = p.flags;
        info.stepCount = p.steps;
        info.unitId = p.unit;
        info.defaultNormalizedValue = 0.5;
        // The title uses the last digit of the index, so index 12 is P2 and titles repeat after
        // ten rows.
        const std::u16string title = u"P" + std::u16string(1, char16_t(u'0' + index % 10));
        // The extra character is the terminating zero; the 3 in the units copy covers H, z and its
        // terminator.
        std::memcpy(info.title, title.c_str(), (title.size() + 1) * sizeof(char16_t));
        std::memcpy(info.units, u"Hz", 3 * sizeof(char16_t));
        if (unterminatedTexts)
            for (auto& c : info.title)
                c = u'x';
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue value,
                                                        Steinberg::Vst::String128 text) override
    {
        if (!formats)
            return Steinberg::kResultFalse;
        // Hundredths, rounded: 0.25 becomes v25.
        const std::string s = "v" + std::to_string(int(std::lround(value * 100)));
        // Runs one step past the last character to write the terminating zero.
        for (std::size_t i = 0; i <= s.size(); ++i)
            text[i] = static_cast<char16_t>(i < s.size() ? s[i] : 0);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID, Steinberg::Vst::TChar* text,
                                                        Steinberg::Vst::ParamValue& value) override
    {
        // Text starting with h reads as 0.5 whatever follows; null and other text are refused and
        // leave value as it was.
        if (text == nullptr || text[0] != u'h')
            return Steinberg::kResultFalse;
        value = 0.5;
        return Steinberg::kResultOk;
    }
    // Parameter 0 maps like a frequency (0.5 -> 632 Hz between 20 and 20000); the others linearly.
    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(Steinberg::Vst::ParamID id,
                                                                 Steinberg::Vst::ParamValue v) override
    {
        const CFakeParam* p = Find(id);
        if (p == nullptr)
            return 0;
        // Equal steps of v multiply the frequency by equal factors: v = 1/3 gives 20 * 10 = 200.
        // The row's own minimum and maximum play no part for id 0.
        if (id == 0)
            return 20.0 * std::pow(1000.0, v);
        return p->minimum + v * (p->maximum - p->minimum);
    }
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(Steinberg::Vst::ParamID id,
                                                                 Steinberg::Vst::ParamValue plain) override
    {
        const CFakeParam* p = Find(id);
        if (p == nullptr)
            return 0;
        // Inverse of the power above: 200 gives log 10 / log 1000 = 1/3. The plain value must be
        // above 0 for a finite logarithm.
        if (id == 0)
            return std::log(plain / 20.0) / std::log(1000.0);
        return (plain - p->minimum) / (p->maximum - p->minimum);
    }
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override
    {
        const CFakeParam* p = Find(id);
        return p != nullptr ? p->value : 0.0;
    }
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue v) override
    {
        // Counted before the id is looked up, so a call with an unknown id counts too and still
        // returns kResultOk.
        ++setCalls;
        for (auto& p : params)
            if (p.id == id)
                p.value = v;
        // Runs after the value is stored, so a callback that reads the controller sees the new
        // one.
        if (onSet)
            onSet(id, v);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler*) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString) override { return nullptr; }

    // Returns the first row with the id, or null. The pointer leads into params, so growing that
    // vector can invalidate it.
    const CFakeParam* Find(Steinberg::Vst::ParamID id) const
    {
        for (const auto& p : params)
            if (p.id == id)
                return &p;
        return nullptr;
    }

    std::vector<CFakeParam> params;
    bool countOverride = false;
    Steinberg::int32 parameterCount = 0;
    // -1 equals no valid index, so nothing is refused by default.
    Steinberg::int32 refusedIndex = -1;
    bool formats = true;
    // Fills the whole title array with x, leaving no terminator, so the host has to limit its read
    // by the array's size.
    bool unterminatedTexts = false;
    int setCalls = 0;
    // Starts at 1 for the owner; a host that balances its calls brings it back to 1.
    Steinberg::uint32 refs = 1;
    std::function<void(Steinberg::Vst::ParamID, double)> onSet;
};

// Accepts attaching, removal and resizing and counts them, so a test can tell how often the host
// took each step.
class CFakeView : public Steinberg::IPlugView
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++refs; }
    Steinberg::uint32 PLUGIN_API release() override { return --refs; }
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override
    {
        // Compares the text, not the pointer, since the host may pass its own copy of the name.
        return std::strcmp(type, Steinberg::kPlatformTypeX11EmbedWindowID) == 0 ? Steinberg::kResultOk
                                                                                : Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API attached(void*, Steinberg::FIDString) override
    {
        ++attachedCalls;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API removed() override
    {
        ++removedCalls;
        return Steinberg::kResultOk;
    }
    // kResultFalse here and for the keys tells the host that the view did not use the input.
    Steinberg::tresult PLUGIN_API onWheel(float) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16, Steinberg::int16, Steinberg::int16) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16, Steinberg::int16, Steinberg::int16) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* r) override
    {
        *r = size;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* r) override
    {
        ++onSizeCalls;
        // Kept so that the next getSize reports what the host set.
        size = *r;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* f) override
    {
        // Stored without taking a reference, so the frame must outlive its use through this
        // pointer.
        frame = f;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect*) override { return Steinberg::kResultOk; }

    Steinberg::ViewRect size{0, 0, 400, 300};
    Steinberg::IPlugFrame* frame = nullptr;
    int attachedCalls = 0;
    int removedCalls = 0;
    int onSizeCalls = 0;
    Steinberg::uint32 refs = 1;
};

} // namespace Tessik::Tests
