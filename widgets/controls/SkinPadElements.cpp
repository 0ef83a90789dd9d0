// Each pad binds its axes by "x_param_id", "y_param_id" and "z_param_id", reads the mouse and keyboard
// behaviour and the mapping of each axis, and places the pad; the joystick also reads its thumb.
#include "widgets/controls/SkinPadElements.h"

#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinParser.h"
#include "skin/ui/SkinUIElementFamily.h"
#include "skin/ui/SkinUIElementsHandler.h"
#include "skin/ui/WrapperFactories.h"
#include "widgets/SkinControlBindings.h"
#include "widgets/SkinImages.h"
#include "widgets/SkinParamViewerAttributes.h"
#include "widgets/controls/InvisibleParamPad.h"
#include "widgets/controls/ParamJoystick.h"
#include "widgets/controls/ScratchPad.h"

#include <cmath>
#include <limits>
#include <string>

namespace Tessik::AppEngine {

namespace {

using namespace DataModel::GUIWidgets;
using DataModel::Controls::CParamControl;
using DataModel::Objects::CParamInfo;
using Attributes = Containers::IConstNamedAttributes;

// The position in this array is the axis number used below: it matches the controls array in
// BindAxes and the axis given to CPixelRange. Prefix plus name makes the attribute, so index 1
// with "param_id" reads "y_param_id".
constexpr const char* kAxes[] = {"x_", "y_", "z_"};

bool HasAxis(const Attributes& attributes, const char* axis)
{
    // Only null means that the axis is absent; an empty string counts as present.
    return attributes.GetValue((std::string(axis) + "param_id").c_str()) != nullptr;
}

// One axis's stored pixel range, read as an integer and written unscaled, for <id>.<axis>pixel_range.
class CPixelRange
{
public:
    // Keeps a reference, so the pad has to outlive this object. The axis is not checked: 0 is X, 1
    // is Y and any other number is Z.
    CPixelRange(CParamScratchPad& pad, int axis) : m_pad(pad), m_axis(axis) {}
    int Get() const
    {
        return m_axis == 0 ? m_pad.GetXPixelRange() : m_axis == 1 ? m_pad.GetYPixelRange() : m_pad.GetZPixelRange();
    }
    void Set(int pixels)
    {
        if (m_axis == 0)
            m_pad.SetXPixelRange(pixels);
        else if (m_axis == 1)
            m_pad.SetYPixelRange(pixels);
        else
            m_pad.SetZPixelRange(pixels);
    }

private:
    CParamScratchPad& m_pad;
    int m_axis;
};

// Builds the three pad elements. Each start handler pushes the text attributes, creates its pad,
// lets BindAxes connect it, adds what is special to its kind and finishes with Attach. A step that
// reports failure only turns the returned result false; the pad still goes on to Attach.
class CPadElementsFamily : public ISkinUIElementFamily
{
public:
    explicit CPadElementsFamily(CSkinUIElementsHandler& handler) : m_handler(handler) {}

    void RegisterPreParseHandlers(CSkinUIElementsHandler& handler) override
    {
        // These names have to match the ones HasAxis builds from kAxes.
        for (const char* tag : {"XYZ_PARAM_SCRATCH_PAD", "XYZ_IMAGE_PARAM_JOYSTICK", "XYZ_PARAM_CLICK_PAD"})
            handler.RegisterUsedNames(tag, {"x_param_id", "y_param_id", "z_param_id"}, true);
    }

    void RegisterElementHandlers(CSkinUIElementsHandler& handler) override
    {
        // The start handlers capture this, so the family has to live as long as the handler may
        // call them.
        handler.RegisterStart("XYZ_PARAM_SCRATCH_PAD",
                              [this](const Attributes& attributes) { return StartScratchPad(attributes); });
        handler.RegisterStart("XYZ_IMAGE_PARAM_JOYSTICK",
                              [this](const Attributes& attributes) { return StartJoystick(attributes); });
        handler.RegisterStart("XYZ_PARAM_CLICK_PAD",
                              [this](const Attributes& attributes) { return StartClickPad(attributes); });
        for (const char* tag : {"XYZ_PARAM_SCRATCH_PAD", "XYZ_IMAGE_PARAM_JOYSTICK", "XYZ_PARAM_CLICK_PAD"})
            handler.RegisterEnd(tag, [&handler] { return handler.EndWidget(); });
    }

private:
    System::ITimerProvider* Timers() { return m_handler.GetModelFactory().GetModel()->GetTimerProvider(); }

    // The axes present are bound; with disableAbsent, each axis reads its enabled attribute and an absent
    // one is switched off. Without "z_param_id" the pad's Z handling is off. False when an enabled reader
    // failed.
    template <class Pad>
    bool BindAxes(Pad& pad, const Attributes& attributes, bool disableAbsent)
    {
        CParamControl* controls[] = {&pad.GetXBinding(), &pad.GetYBinding(), &pad.GetZBinding()};
        bool result = true;
        bool any = false;
        for (int i = 0; i < 3; ++i) {
            const bool present = HasAxis(attributes, kAxes[i]);
            any = any || present;
            if (present) {
                BindParamControl(m_handler, "param_id", *controls[i], attributes, kAxes[i]);
                // The parse call stands ahead of && result, so each present axis has its attribute
                // read even after an earlier one failed. The scratch pad passes false, so its
                // enabled attributes are not read here and its absent axes are not switched off.
                if (disableAbsent)
                    result =
                        m_handler.GetModelFactory().ParseEnabledAttribute(*controls[i], attributes, kAxes[i]) && result;
            } else if (disableAbsent) {
                controls[i]->Enable(false);
            }
        }
        // This does not depend on disableAbsent, so a scratch pad with only x and y loses its Z
        // handling too.
        if (!HasAxis(attributes, "z_"))
            pad.SetZEnabled(false);

        auto& mouse = pad.GetMouseControl();
        // Any value other than "ctrl", or none at all, selects the Alt key.
        mouse.SetResetModifierKey(attributes.IsValueEqual("reset_modifier_key", "ctrl") ? GUI::kKeyControl
                                                                                        : GUI::kKeyAlt);
        mouse.SetReverseMouseWheel(attributes.IsValueEqual("reverse_mouse_wheel", "true"));
        mouse.SetWheelEndCaptureDelay(attributes.GetIntValue("mouse_wheel_end_capture_delay_ms", 200));
        result =
            m_handler.GetModelFactory().ParseEnabledAttribute(pad.GetKeyboardControl(), attributes, "default_keys_") &&
            result;
        // A pad without axes only earns a warning: the result is unchanged and the pad is still
        // placed.
        if (!any)
            Warn(", not connected to any parameter (x, y or z)");
        for (int i = 0; i < 3; ++i)
            result = ApplyParamControlAttributes(m_handler, *controls[i], attributes, kAxes[i]) && result;
        return result;
    }

    // <id>.pushed, "width" and "height", and the place in the current parent.
    template <class Pad>
    bool Attach(Pad* pad, const Attributes& attributes)
    {
        // The size is applied before the widget is attached, and each call comes first in its
        // expression so that a failure does not skip the next one.
        bool result = ExposePushedState(m_handler, pad->GetState(), attributes);
        result = m_handler.ApplyWidgetSize(*pad, attributes) && result;
        return m_handler.AttachLightWidget(pad, attributes, true, true, true, true, true) && result;
    }

    bool StartScratchPad(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        auto* pad = new CParamScratchPad(nullptr, nullptr, nullptr, Timers());
        bool result = BindAxes(*pad, attributes, false);
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        for (int i = 0; i < 3; ++i) {
            const std::string name = std::string(kAxes[i]) + "pixel_range";
            const int pixels = attributes.GetIntValue(name.c_str(), -1);
            CPixelRange range(*pad, i);
            // -1 means that the skin gives no range, and the pad keeps its own. A given 100 at a
            // scale factor of 1.5 is set as 150, whereas a 100 written later through the published
            // parameter is set as 100.
            if (pixels != -1)
                range.Set(static_cast<int>(std::lround(pixels * m_handler.GetScaleFactor())));
            const Core::CCharString id = factory.UsedDerivedId(attributes, nullptr, name.c_str());
            // Without a derived id there is nothing to publish; a range set above still holds.
            if (id.IsEmpty())
                continue;
            // The range is read after the Set above, so info carries the one in force, be it the
            // skin's or the pad's own.
            CParamInfo info(1, 0, std::numeric_limits<int>::max(), range.Get(), id.GetCString());
            result = factory.ParseSubParamInfo(info, attributes, name.c_str()) && result;
            // The local range dies at the end of this pass, while the published parameter goes on
            // calling Get and Set. It therefore needs an object of its own, which is handed to the
            // model.
            auto* published = new CPixelRange(*pad, i);
            Wrappers::Adopt(*factory.GetModel(), published);
            result = factory.GetModel()->ExposeParam(
                         id.GetCString(),
                         Wrappers::MakeParam<CPixelRange, int>(published, info, &CPixelRange::Get, &CPixelRange::Set),
                         &factory.GetUsedNames(), 1) &&
                     result;
        }
        return Attach(pad, attributes) && result;
    }

    bool StartJoystick(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        auto* joystick = new CGUIImageParamJoystick(nullptr, nullptr, nullptr, Timers());
        bool result = BindAxes(*joystick, attributes, true);
        CImageJoystickGraphics& graphics = joystick->GetJoystickGraphics();
        LoadStateImages(
            m_handler, attributes, "thumb_image", true,
            [&graphics](int slot, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask) {
                return graphics.SetHandleImage(slot, image, mask);
            });
        const double scale = m_handler.GetScaleFactor();
        const int margin = attributes.GetIntValue("margin", 0);
        // Each side falls back to "margin", and that to 0. With margin 5, h_margin 8 and a scale
        // of 1.5, the horizontal margin is 12 and the vertical one 7.5, which lround takes away
        // from zero to 8.
        graphics.SetHorizontalMargin(static_cast<int>(std::lround(attributes.GetIntValue("h_margin", margin) * scale)));
        graphics.SetVerticalMargin(static_cast<int>(std::lround(attributes.GetIntValue("v_margin", margin) * scale)));
        // The thumb keeps the size the skin gives, whatever the scale.
        graphics.SetHandleSize(
            Core::C2DSize(attributes.GetIntValue("thumb_width", -1), attributes.GetIntValue("thumb_height", -1)));
        return Attach(joystick, attributes) && result;
    }

    bool StartClickPad(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        auto* pad = new CGUIInvisibleParamPad(nullptr, nullptr, nullptr, Timers());
        // Passing true switches off an axis that the skin does not name, as for the joystick.
        const bool result = BindAxes(*pad, attributes, true);
        return Attach(pad, attributes) && result;
    }

    void Warn(const char* text)
    {
        if (Core::IMessageLog* log = m_handler.GetMessageLog()) {
            // The name is checked because a std::string must not be built from a null pointer. The
            // text begins with a comma since it follows the name, as in "XYZ_PARAM_CLICK_PAD, not
            // connected to any parameter (x, y or z)".
            const char* element = m_handler.GetParser().GetCurrentElementName();
            const std::string message = std::string(element != nullptr ? element : "") + text;
            log->LogMessage(Core::IMessageLog::Warning, message.c_str(), 0);
        }
    }

    CSkinUIElementsHandler& m_handler;
};

} // namespace

void AddPadElementFamilies(CSkinUIVocabulary& vocabulary)
{
    vocabulary.AddFamily("pad elements",
                         [](CSkinUIElementsHandler& handler) { return std::make_unique<CPadElementsFamily>(handler); });
}

} // namespace Tessik::AppEngine
