// IMAGE_PARAM_KNOB, INVISIBLE_PARAM_KNOB, IMAGE_PARAM_BUTTON, INVISIBLE_PARAM_BUTTON, IMAGE_PARAM_TOGGLE_SWITCH,
// INVISIBLE_PARAM_TOGGLE_SWITCH, IMAGE_PARAM_METER, IMAGE_ACTION_BUTTON, INVISIBLE_ACTION_BUTTON, IMAGE and
// IMAGE_GROUP_BOX.
#include "widgets/controls/SkinControlElements.h"
#include "datamodel/EnumToText.h"
#include "graphics/LightWidgets.h"
#include "gui/Window.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinParser.h"
#include "skin/ui/SkinUI.h"
#include "skin/ui/SkinUIElementFamily.h"
#include "skin/ui/SkinUIElementsHandler.h"
#include "skin/ui/WrapperFactories.h"
#include "widgets/SkinControlBindings.h"
#include "widgets/SkinImages.h"
#include "widgets/SkinParamViewerAttributes.h"
#include "widgets/SkinTextAttributes.h"
#include "widgets/controls/ActionButton.h"
#include "widgets/controls/ImageGroupBox.h"
#include "widgets/controls/InvisibleControls.h"
#include "widgets/controls/LinearMeter.h"
#include "widgets/controls/NativeCheckBox.h"
#include "widgets/controls/NativeDropDownList.h"
#include "widgets/controls/NativeEditBox.h"
#include "widgets/controls/NativePushButton.h"
#include "widgets/controls/ParamButtons.h"
#include "widgets/controls/ParamKnob.h"
#include "widgets/controls/ParamMenuButton.h"
#include "widgets/controls/ParamMeter.h"
#include "widgets/controls/ParamSlider.h"
#include "widgets/controls/ParamText.h"
#include "widgets/controls/SkinMenuElements.h"
#include "widgets/controls/SkinNativeTextAttributes.h"
#include "widgets/controls/SkinTooltipElements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace Tessik::AppEngine {

namespace {

using namespace DataModel::GUIWidgets;
using Attributes = Containers::IConstNamedAttributes;

// An attribute that is written but empty counts as absent, so width="" leaves the width unset just
// as leaving it out does.
bool ControlAttributePresent(const Attributes& attributes, const char* name)
{
    const char* text = attributes.GetValue(name);
    return text != nullptr && *text != '\0';
}

// Declares the tags and their id attributes in one step and their handlers in another, then builds
// one widget for each start element. A start handler typically creates the widget, binds it,
// applies its attributes and attaches it last. Failures are collected in a flag instead of
// returned at once: the next call stands to the left of "&& result", so it still runs after an
// earlier failure. Swapping the operands would skip the remaining setup.
class CControlElementsFamily : public ISkinUIElementFamily
{
public:
    // The family keeps a reference to the handler, which must therefore outlive it.
    explicit CControlElementsFamily(CSkinUIElementsHandler& handler) : m_handler(handler)
    {
        InstallFontAttributes(handler);
    }

    // Tells the handler which attributes of each tag hold ids, by name only; no widget is built
    // here.
    void RegisterPreParseHandlers(CSkinUIElementsHandler& handler) override
    {
        for (const char* tag : kParamTags) {
            // Compared by text, because equal string literals in two arrays need not share an
            // address.
            const bool rightClick =
                std::find_if(std::begin(kRightClickTags), std::end(kRightClickTags),
                             [tag](const char* t) { return std::strcmp(t, tag) == 0; }) != std::end(kRightClickTags);
            if (rightClick)
                handler.RegisterUsedNames(tag, {"param_id", "right_click_action_id"}, true);
            else
                handler.RegisterUsedNames(tag, {"param_id"}, true);
        }
        // This box binds a string instead of a parameter, which is why its tag is not in
        // kParamTags.
        handler.RegisterUsedNames("TEXT_EDIT_BOX", {"string_id"}, true);
        // Both "action_id" and "action" are listed, matching ReadActionButton, which binds when
        // either is present.
        for (const char* tag : {"IMAGE_ACTION_BUTTON", "INVISIBLE_ACTION_BUTTON", "SYSTEM_ACTION_BUTTON"})
            handler.RegisterUsedNames(tag, {"action_id", "action", "right_click_action_id"}, true);
        // Plain images refer to no parameter or action, so they are registered with an empty list.
        for (const char* tag : {"IMAGE", "IMAGE_GROUP_BOX"})
            handler.RegisterUsedNames(tag, {}, true);
    }

    void RegisterElementHandlers(CSkinUIElementsHandler& handler) override
    {
        // Pairs each tag with the member function that builds its widget. A new element needs a
        // row here, and its id attributes need an entry in the pre-parse registration as well.
        const std::pair<const char*, bool (CControlElementsFamily::*)(const Attributes&)> starts[] = {
            {"IMAGE_PARAM_KNOB", &CControlElementsFamily::StartImageKnob},
            {"INVISIBLE_PARAM_KNOB", &CControlElementsFamily::StartInvisibleKnob},
            {"IMAGE_PARAM_SLIDER", &CControlElementsFamily::StartImageSlider},
            {"INVISIBLE_PARAM_SLIDER", &CControlElementsFamily::StartInvisibleSlider},
            {"IMAGE_PARAM_LINEAR_METER", &CControlElementsFamily::StartLinearMeter},
            {"IMAGE_PARAM_MENU_BUTTON", &CControlElementsFamily::StartImageMenuButton},
            {"INVISIBLE_PARAM_MENU_BUTTON", &CControlElementsFamily::StartInvisibleMenuButton},
            {"IMAGE_PARAM_BUTTON", &CControlElementsFamily::StartImageButton},
            {"INVISIBLE_PARAM_BUTTON", &CControlElementsFamily::StartInvisibleButton},
            {"IMAGE_PARAM_TOGGLE_SWITCH", &CControlElementsFamily::StartImageSwitch},
            {"INVISIBLE_PARAM_TOGGLE_SWITCH", &CControlElementsFamily::StartInvisibleSwitch},
            {"IMAGE_PARAM_METER", &CControlElementsFamily::StartMeter},
            {"IMAGE_ACTION_BUTTON", &CControlElementsFamily::StartImageActionButton},
            {"INVISIBLE_ACTION_BUTTON", &CControlElementsFamily::StartInvisibleActionButton},
            {"PARAM_TEXT", &CControlElementsFamily::StartParamText},
            {"PARAM_TEXT_CONTROL", &CControlElementsFamily::StartParamTextControl},
            {"SYSTEM_PARAM_CHECKBOX", &CControlElementsFamily::StartCheckBox},
            {"SYSTEM_PARAM_DROPDOWN_LIST", &CControlElementsFamily::StartDropDownList},
            {"TEXT_EDIT_BOX", &CControlElementsFamily::StartTextEditBox},
            {"PARAM_TEXT_EDIT_BOX", &CControlElementsFamily::StartParamTextEditBox},
            {"SYSTEM_ACTION_BUTTON", &CControlElementsFamily::StartSystemActionButton},
            {"IMAGE", &CControlElementsFamily::StartImage},
            {"IMAGE_GROUP_BOX", &CControlElementsFamily::StartGroupBox},
        };
        for (const auto& [tag, start] : starts) {
            // The table is local and gone when the handler runs, so the lambda copies the member
            // pointer. It also holds this, so the family must live as long as the registered
            // handlers can be called.
            handler.RegisterStart(tag, [this, start = start](const Attributes& attributes) {
                // Comes before the start function, because several of them read the handler's
                // current font or text colour and must see this element's own attributes.
                m_handler.PushTextAttributes(attributes, false);
                return (this->*start)(attributes);
            });
            // All tags close the same way, so a start function must leave its widget in a state
            // that EndWidget can finish without knowing its kind.
            handler.RegisterEnd(tag, [&handler] { return handler.EndWidget(); });
        }
    }

private:
    // Tags of the elements that name a parameter through "param_id". The right-click list below is
    // only searched for tags found here, so an entry in that list alone has no effect.
    static constexpr const char* kParamTags[] = {"IMAGE_PARAM_KNOB",          "INVISIBLE_PARAM_KNOB",
                                                 "IMAGE_PARAM_BUTTON",        "INVISIBLE_PARAM_BUTTON",
                                                 "IMAGE_PARAM_TOGGLE_SWITCH", "INVISIBLE_PARAM_TOGGLE_SWITCH",
                                                 "IMAGE_PARAM_METER",         "PARAM_TEXT",
                                                 "PARAM_TEXT_CONTROL",        "IMAGE_PARAM_SLIDER",
                                                 "INVISIBLE_PARAM_SLIDER",    "IMAGE_PARAM_LINEAR_METER",
                                                 "IMAGE_PARAM_MENU_BUTTON",   "INVISIBLE_PARAM_MENU_BUTTON",
                                                 "SYSTEM_PARAM_CHECKBOX",     "SYSTEM_PARAM_DROPDOWN_LIST",
                                                 "PARAM_TEXT_EDIT_BOX"};

    // The parameter controls whose right click can run an action (their context menu).
    static constexpr const char* kRightClickTags[] = {"IMAGE_PARAM_KNOB",          "INVISIBLE_PARAM_KNOB",
                                                      "IMAGE_PARAM_BUTTON",        "INVISIBLE_PARAM_BUTTON",
                                                      "IMAGE_PARAM_TOGGLE_SWITCH", "INVISIBLE_PARAM_TOGGLE_SWITCH"};

    // The provider comes from the skin's model and goes to the widgets whose constructors take
    // timers, such as knobs, sliders and drop-down lists.
    System::ITimerProvider* Timers() { return m_handler.GetSkinUI().GetModel().GetTimerProvider(); }
    CSkinModelFactory& Factory() { return m_handler.GetModelFactory(); }

    // Invisible controls stretch unless sized; image controls take their images' size.
    bool Attach(GUI::ILightWidget* widget, const Attributes& attributes, bool sensitive, bool stretches)
    {
        // Each direction is decided by itself: a control with only width="80" has a fixed width
        // and may still stretch in height.
        if (stretches)
            return m_handler.AttachLightWidget(widget, attributes, sensitive, true,
                                               ControlAttributePresent(attributes, "width"),
                                               ControlAttributePresent(attributes, "height"), true);
        // Both size flags are true whatever the attributes say, because the images already give
        // the widget its extent.
        return m_handler.AttachLightWidget(widget, attributes, sensitive, false, true, true, true);
    }

    // Converts skin units to pixels, halves rounding away from zero: 15 at a scale of 1.5 is 22.5
    // and becomes 23. Callers must test for their -1 marker first, since scaling would turn it
    // into another number, such as -2 at a scale of 2.
    int ScaledPixels(int value) const { return static_cast<int>(std::lround(value * m_handler.GetScaleFactor())); }

    // The binding, the mapping, the default keys; shared by every parameter control.
    bool ReadControl(DataModel::Controls::CParamControl& binding, Core::IEnable& defaultKeys,
                     const Attributes& attributes)
    {
        // The parameter is bound before the mapping attributes are applied; ReadMenuButton works
        // in the opposite order.
        BindParamControl(m_handler, "param_id", binding, attributes);
        const bool mapped = ApplyParamControlAttributes(m_handler, binding, attributes);
        // The key parsing stands on the left so that it runs even when the mapping failed. The
        // result is true only if both succeeded.
        return Factory().ParseEnabledAttribute(defaultKeys, attributes, "default_keys_") && mapped;
    }

    void ReadRightClick(CRightClickAction& rightClick, const Attributes& attributes)
    {
        // Without an id the right-click binding is not touched at all, so the control keeps
        // whatever a right click does by default.
        if (ControlAttributePresent(attributes, "right_click_action_id"))
            BindActionControl(m_handler, "right_click_action_id", rightClick.GetBinding(), attributes);
    }

    // The gestures every control that edits like a knob shares: reset key, wheel, fine-edit dialog.
    void ReadKnobControls(CParamKnobMouseControl& mouse, CParamKnobKeyboardControl& keyboard,
                          const Attributes& attributes)
    {
        ReadRightClick(mouse.GetRightClick(), attributes);
        // Only the exact value "ctrl" selects Control; a missing or different value gives Alt.
        mouse.SetResetModifierKey(attributes.IsValueEqual("reset_modifier_key", "ctrl") ? GUI::kKeyControl
                                                                                        : GUI::kKeyAlt);
        mouse.SetReverseWheel(attributes.IsValueEqual("reverse_mouse_wheel", "true"));
        // Without the attribute the capture of a wheel burst ends 200 ms after the wheel stops.
        mouse.SetWheelEndCaptureDelay(attributes.GetIntValue("mouse_wheel_end_capture_delay_ms", 200));
        // The dialog stays on unless it is explicitly turned off. Mouse and keyboard get the same
        // value, so the double click and the key agree.
        const bool fineEdit = !attributes.IsFalse("fine_edit_dialog_enabled");
        mouse.SetFineEditEnabled(fineEdit);
        keyboard.SetFineEditEnabled(fineEdit);
    }

    // Adapts a widget's SetImage to the setter that LoadStateImages takes, and passes its result
    // back. It holds a bare pointer, so it must not be called once the widget is gone.
    template <class W>
    static StateImageSetter Into(W* widget)
    {
        return [widget](int slot, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask) {
            return widget->SetImage(slot, image, mask);
        };
    }

    bool StartImageKnob(const Attributes& attributes)
    {
        // No path returns before Attach, so the new widget reaches the handler even when one of
        // its attributes was wrong.
        auto* knob = new CGUIImageParamKnob(nullptr, Timers());
        knob->SetImagesCount(attributes.GetIntValue("images_count", 2));
        bool result = ReadControl(knob->GetBinding(), knob->GetKeyboardControl(), attributes);
        // -1 stands for a missing attribute and keeps the knob's own range. Other values are in
        // skin units: 100 at a scale of 1.5 sets 150 pixels.
        const int pixels = attributes.GetIntValue("pixel_range", -1);
        if (pixels != -1)
            knob->SetPixelRange(ScaledPixels(pixels));
        ReadKnobControls(knob->GetMouseControl(), knob->GetKeyboardControl(), attributes);
        // Two separate choices: "orientation" is the direction of the drag, "image_orientation"
        // the direction in which the frames are laid out. Both are vertical unless the skin says
        // "horizontal".
        knob->SetHorizontal(attributes.IsValueEqual("orientation", "horizontal"));
        knob->SetImageVertical(!attributes.IsValueEqual("image_orientation", "horizontal"));
        LoadStateImages(m_handler, attributes, "image", true, Into(knob));
        // Exposing the state comes first in the expression, so the skin can still refer to it when
        // an earlier attribute failed.
        result = ExposePushedState(m_handler, knob->GetState(), attributes) && result;
        return Attach(knob, attributes, true, false) && result;
    }

    bool StartInvisibleKnob(const Attributes& attributes)
    {
        auto* knob = new CGUIInvisibleParamKnob(nullptr, Timers());
        bool result = ReadControl(knob->GetBinding(), knob->GetKeyboardControl(), attributes);
        const int pixels = attributes.GetIntValue("pixel_range", -1);
        if (pixels != -1)
            knob->SetPixelRange(ScaledPixels(pixels));
        ReadKnobControls(knob->GetMouseControl(), knob->GetKeyboardControl(), attributes);
        knob->SetHorizontal(attributes.IsValueEqual("orientation", "horizontal"));
        // There are no images to take a size from, so the size attributes are applied here, before
        // the widget is attached as one that may stretch.
        result = m_handler.ApplyWidgetSize(*knob, attributes) && result;
        result = ExposePushedState(m_handler, knob->GetState(), attributes) && result;
        return Attach(knob, attributes, true, true) && result;
    }

    // Margins and centre points of a course and its thumb, in skin units.
    template <class G>
    void ReadCourse(G& graphics, const Attributes& attributes)
    {
        // A missing margin is 0, which scaling leaves at 0, so no marker test is needed here as it
        // is for the centre points.
        graphics.GetTrack().SetMarginBefore(ScaledPixels(attributes.GetIntValue("margin_before", 0)));
        graphics.GetTrack().SetMarginAfter(ScaledPixels(attributes.GetIntValue("margin_after", 0)));
        // Each coordinate is looked up by itself, and -1 passes through unscaled to mean "not
        // given". With h_center="10", no v_center and a scale of 2, the point is (20, -1).
        const auto point = [&](const char* h, const char* v) {
            const int x = attributes.GetIntValue(h, -1), y = attributes.GetIntValue(v, -1);
            return Core::C2DPoint(x != -1 ? ScaledPixels(x) : -1, y != -1 ? ScaledPixels(y) : -1);
        };
        graphics.SetTrackCentre(point("h_center", "v_center"));
        graphics.SetThumbCentre(point("thumb_h_center", "thumb_v_center"));
    }

    // Track, selected track and thumb in the given states.
    template <class G>
    void LoadCourseImages(G& graphics, const Attributes& attributes, int states)
    {
        // Builds a setter for one image catalogue that refuses slots from the given number of
        // states upwards. With 2 states, slots 0 and 1 are stored, while slot 2 returns false and
        // leaves the catalogue alone.
        const auto into = [states](Graphics::CDynamicImageCatalog& catalog) -> StateImageSetter {
            return [&catalog, states](int slot, Graphics::ISharedImageResource* image,
                                      Graphics::ISharedImageResource* mask) {
                return slot < states && catalog.SetImage(slot, image, mask);
            };
        };
        LoadStateImages(m_handler, attributes, "image", false, into(graphics.GetTrack().GetTrackImages()));
        // The selected part of the track has its own catalogue but goes through the same slot
        // limit, so both parts know the same states.
        LoadStateImages(m_handler, attributes, std::vector<const char*>{"image", "_selected"}, false,
                        into(graphics.GetTrack().GetSelectedImages()));
        // The thumb takes its images through its own SetImage and not through a catalogue, so the
        // slot test is repeated here and must stay in step with the one above.
        LoadStateImages(
            m_handler, attributes, "thumb_image", false,
            [&graphics, states](int slot, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask) {
                return slot < states && graphics.GetThumb().SetImage(slot, image, mask);
            });
    }

    bool StartImageSlider(const Attributes& attributes)
    {
        // The slider's pieces must be configured in order: course and images first, then the size
        // that follows from them, then an explicit travel.
        auto* slider = new CSkinLinearParamSlider(nullptr, Timers());
        bool result = ReadControl(slider->GetBinding(), slider->GetKeyboardControl(), attributes);
        ReadKnobControls(slider->GetSliderMouseTarget(), slider->GetKeyboardControl(), attributes);
        slider->SetOrientation(attributes.IsValueEqual("orientation", "horizontal"));
        // -1 is passed on when the skin names no number of positions.
        slider->GetSliderGraphics().GetTrack().SetPositionsCount(attributes.GetIntValue("positions_count", -1));
        ReadCourse(slider->GetSliderGraphics(), attributes);
        // Slots 0 to 3 are accepted, two more than a linear meter takes.
        LoadCourseImages(slider->GetSliderGraphics(), attributes, 4);
        // Needs the images and margins read above. The size attributes are applied after it, so an
        // explicit width or height has the last word over the images.
        slider->FitToImages();
        result = m_handler.ApplyWidgetSize(*slider, attributes) && result;
        // Set after both sizing steps, so that a travel named by the skin is not replaced by
        // anything they do to the range.
        const int pixels = attributes.GetIntValue("pixel_range", -1);
        if (pixels != -1)
            slider->SetPixelRange(ScaledPixels(pixels));
        result = ExposePushedState(m_handler, slider->GetState(), attributes) && result;
        return Attach(slider, attributes, true, false) && result;
    }

    bool StartInvisibleSlider(const Attributes& attributes)
    {
        auto* slider = new CGUIInvisibleParamLinearSlider(nullptr, Timers());
        // The direction is set before the size and the pixel range, so both are applied to a
        // slider that already knows which way it runs.
        slider->SetHorizontal(attributes.IsValueEqual("orientation", "horizontal"));
        ReadKnobControls(slider->GetMouseControl(), slider->GetKeyboardControl(), attributes);
        bool result = ReadControl(slider->GetBinding(), slider->GetKeyboardControl(), attributes);
        result = m_handler.ApplyWidgetSize(*slider, attributes) && result;
        // As with the image slider, an explicit travel comes after the size; without one the
        // slider's own range stands.
        const int pixels = attributes.GetIntValue("pixel_range", -1);
        if (pixels != -1)
            slider->SetPixelRange(ScaledPixels(pixels));
        result = ExposePushedState(m_handler, slider->GetState(), attributes) && result;
        return Attach(slider, attributes, true, true) && result;
    }

    // A meter only shows its parameter: read-only ones are accepted.
    void BindMeterViewer(DataModel::Controls::CParamViewer& viewer, const Attributes& attributes)
    {
        using DataModel::Objects::TIConstCaptureParam;
        // Asks for the constant parameter type, which is what lets a read-only parameter match.
        // The callback refers to the viewer itself, so the viewer must still exist whenever the
        // binding calls it.
        BindControl<TIConstCaptureParam>(
            m_handler, "param_id", viewer, [&viewer](TIConstCaptureParam* param) { viewer.Connect(param); },
            attributes);
    }

    bool StartLinearMeter(const Attributes& attributes)
    {
        using namespace DataModel::Objects;
        // Takes no timer provider: a meter has no wheel gesture whose capture would have to be
        // timed.
        auto* meter = new CGUIImageParamLinearMeter(nullptr);
        DataModel::Controls::CParamViewer& viewer = meter->GetViewer();
        BindMeterViewer(viewer, attributes);
        meter->GetMeterGraphics().GetTrack().SetHorizontal(attributes.IsValueEqual("orientation", "horizontal"));
        bool result = ApplyParamViewerAttributes(m_handler, viewer, attributes);
        ReadCourse(meter->GetMeterGraphics(), attributes);
        // A meter has only its normal and disabled looks.
        LoadCourseImages(meter->GetMeterGraphics(), attributes, 2);
        // As with the slider, the images give the first size and the attributes applied next can
        // override it.
        meter->FitToImages();
        result = m_handler.ApplyWidgetSize(*meter, attributes) && result;
        // Attached as not sensitive, since the meter only displays and has no gestures of its own.
        return Attach(meter, attributes, false, false) && result;
    }

    // The mapping, the default keys, the item texts and the wheel; the binding last.
    template <class M>
    bool ReadMenuButton(M& button, const Attributes& attributes)
    {
        // Written for both the image and the invisible button, which need only offer the same
        // accessors. The returned flag covers the parsing of attributes; whether the parameter was
        // found is not part of it.
        DataModel::Controls::CParamControl& binding = button.GetBinding();
        bool result = ApplyParamControlAttributes(m_handler, binding, attributes);
        result = Factory().ParseEnabledAttribute(button.GetDropDownControl().GetDefaultKeys(), attributes,
                                                 "default_keys_") &&
                 result;
        // The item texts are read into the menu action, so the entries are formatted by the skin's
        // value-to-text attributes.
        result = Factory().ParseParamDataToText(button.GetMenuAction().GetEntryText(), attributes) && result;
        button.GetDropDownControl().SetReverseMouseWheel(attributes.IsValueEqual("reverse_mouse_wheel", "true"));
        button.GetDropDownControl().SetWheelEndCaptureDelay(
            attributes.GetIntValue("mouse_wheel_end_capture_delay_ms", 200));
        // By now the mapping, texts and wheel settings are in place, so the parameter meets a
        // fully configured control. Moving this up would connect it to one still holding defaults.
        BindParamControl(m_handler, "param_id", binding, attributes);
        return result;
    }

    bool StartImageMenuButton(const Attributes& attributes)
    {
        auto* button = new CGUIImageParamDropDownList(nullptr, Timers());
        bool result = ReadMenuButton(*button, attributes);
        // Loaded after the button is bound; the images then decide its size, so this variant has
        // no call to ApplyWidgetSize.
        LoadStateImages(m_handler, attributes, "image", true, Into(button));
        result = ExposePushedState(m_handler, button->GetState(), attributes) && result;
        return Attach(button, attributes, true, false) && result;
    }

    bool StartInvisibleMenuButton(const Attributes& attributes)
    {
        auto* button = new CGUIInvisibleParamDropDownList(nullptr, Timers());
        bool result = ReadMenuButton(*button, attributes);
        // Takes the place of the image loading in the variant above: without images, the size
        // attributes are the only source of a fixed extent.
        result = m_handler.ApplyWidgetSize(*button, attributes) && result;
        result = ExposePushedState(m_handler, button->GetState(), attributes) && result;
        return Attach(button, attributes, true, true) && result;
    }

    // "<id>.loop": the button's loop flag.
    template <class B>
    bool ExposeLoop(B& button, const Attributes& attributes)
    {
        using namespace DataModel::Objects;
        // An empty id means there is nothing to expose for this button, which counts as success
        // and not as an error.
        const Core::CCharString id = Factory().UsedDerivedId(attributes, nullptr, "loop");
        if (id.IsEmpty())
            return true;
        // The exposed parameter reads and writes the flag through this pointer, so the control
        // must outlive the parameter.
        CButtonUserControl* control = &button.GetUserControl();
        // Describes a value between 0 and 1 and takes the current loop flag along with it. Both
        // callers therefore set the loop flag first; exposing it earlier would record the
        // control's default instead of the skin's choice.
        CParamInfo info(0, 0, 1, control->IsLoop() ? 1 : 0, "Loop");
        info.SetValueToText(new CEnumToText("false;true", 0), true);
        // Runs after the defaults above so that the skin's own attributes can replace them. A
        // failure here is only remembered: the parameter is still exposed, and the result turns
        // false at the end.
        const bool described = Factory().ParseSubObjectInfo(info, attributes, "loop");
        return Factory().GetModel()->ExposeParam(
                   id.GetCString(),
                   Wrappers::MakeParam<CButtonUserControl, bool>(control, info, &CButtonUserControl::IsLoop,
                                                                 &CButtonUserControl::SetLoop),
                   &Factory().GetUsedNames(), 1) &&
               described;
    }

    bool StartImageButton(const Attributes& attributes)
    {
        auto* button = new CGUIImageParamButton(nullptr);
        button->SetImagesCount(attributes.GetIntValue("images_count", 2));
        // The binding belongs to the button, while the default keys belong to its user control, so
        // the two are passed separately.
        bool result = ReadControl(button->GetBinding(), button->GetUserControl().GetDefaultKeys(), attributes);
        ReadRightClick(button->GetUserControl().GetRightClick(), attributes);
        // Looping is on unless the skin says false. It must be set before ExposeLoop, which reads
        // the flag back.
        button->SetLoop(!attributes.IsFalse("loop"));
        button->GetUserControl().SetResetModifier(
            attributes.IsValueEqual("reset_modifier_key", "ctrl") ? GUI::kKeyControl : GUI::kKeyAlt);
        button->GetKnobGraphics().SetVertical(!attributes.IsValueEqual("image_orientation", "horizontal"));
        LoadStateImages(m_handler, attributes, "image", true, Into(button));
        result = ExposePushedState(m_handler, button->GetState(), attributes) && result;
        // Called before Attach, and on the left of the flag, so the loop parameter exists even if
        // the pushed state could not be exposed.
        result = ExposeLoop(*button, attributes) && result;
        return Attach(button, attributes, true, false) && result;
    }

    bool StartInvisibleButton(const Attributes& attributes)
    {
        auto* button = new CGUIInvisibleParamButton(nullptr);
        bool result = ReadControl(button->GetBinding(), button->GetUserControl().GetDefaultKeys(), attributes);
        ReadRightClick(button->GetUserControl().GetRightClick(), attributes);
        // Same rule and same order as for the image button: the flag first, ExposeLoop afterwards.
        button->SetLoop(!attributes.IsFalse("loop"));
        result = m_handler.ApplyWidgetSize(*button, attributes) && result;
        result = ExposePushedState(m_handler, button->GetState(), attributes) && result;
        result = ExposeLoop(*button, attributes) && result;
        // The last argument lets the button fill the room it is given in each direction for which
        // the skin names no size.
        return Attach(button, attributes, true, true) && result;
    }

    bool StartImageSwitch(const Attributes& attributes)
    {
        auto* toggle = new CGUIImageParamToggleSwitch(nullptr);
        bool result = ReadControl(toggle->GetBinding(), toggle->GetUserControl().GetDefaultKeys(), attributes);
        ReadRightClick(toggle->GetUserControl().GetRightClick(), attributes);
        // Unlike the image button, the switch reads no image count, loop flag or reset key; its
        // look comes from the state images alone.
        LoadStateImages(m_handler, attributes, "image", true, Into(toggle));
        result = ExposePushedState(m_handler, toggle->GetState(), attributes) && result;
        return Attach(toggle, attributes, true, false) && result;
    }

    bool StartInvisibleSwitch(const Attributes& attributes)
    {
        auto* toggle = new CGUIInvisibleParamToggleSwitch(nullptr);
        bool result = ReadControl(toggle->GetBinding(), toggle->GetUserControl().GetDefaultKeys(), attributes);
        ReadRightClick(toggle->GetUserControl().GetRightClick(), attributes);
        // The size is applied before the pushed state is exposed, but neither depends on the
        // other's success: each call runs and the flag gathers both results.
        result = m_handler.ApplyWidgetSize(*toggle, attributes) && result;
        result = ExposePushedState(m_handler, toggle->GetState(), attributes) && result;
        return Attach(toggle, attributes, true, true) && result;
    }

    bool StartMeter(const Attributes& attributes)
    {
        using namespace DataModel::Objects;
        auto* meter = new CGUIImageParamMeter(nullptr);
        // The viewer is part of the meter, so the reference stays valid for the binding as long as
        // the widget exists.
        DataModel::Controls::CParamViewer& viewer = meter->GetViewer();
        BindMeterViewer(viewer, attributes);
        meter->SetImagesCount(attributes.GetIntValue("images_count", 2));
        // This refers to the layout of the frames within the image. The meter has no drag
        // direction, so "orientation" is not read.
        meter->GetMeterGraphics().SetStripVertical(!attributes.IsValueEqual("image_orientation", "horizontal"));
        const bool result = ApplyParamViewerAttributes(m_handler, viewer, attributes);
        // The setter relies on the disabled slot being numbered no higher than kNormal. Slots
        // above that return false without reaching the graphics, so images for other states have
        // no effect on a meter.
        LoadStateImages(m_handler, attributes, "image", false,
                        [meter](int slot, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask) {
                            // Only the normal and disabled looks.
                            return slot <= PushableWidget::kNormal &&
                                   meter->GetMeterGraphics().SetImage(slot, image, mask);
                        });
        return Attach(meter, attributes, false, false) && result;
    }

    // The click and right-click bindings, the pushed state, the mouse-down flag and the default keys.
    bool ReadActionButton(CActionButtonBase& button, const Attributes& attributes)
    {
        // Either attribute is enough to bind the click. With neither, the binding stays as the
        // constructor left it, and no lookup is made.
        if (ControlAttributePresent(attributes, "action_id") || ControlAttributePresent(attributes, "action"))
            BindActionControl(m_handler, "action_id", button.GetLeftBinding(), attributes);
        if (ControlAttributePresent(attributes, "right_click_action_id"))
            BindActionControl(m_handler, "right_click_action_id", button.GetRightBinding(), attributes);
        return true;
    }

    // The second half of building an action button. Callers read the bindings and load the images
    // or apply the size first, because this attaches the widget.
    bool FinishActionButton(CActionButtonBase& button, const Attributes& attributes, bool stretches)
    {
        bool result = ExposePushedState(m_handler, button.GetState(), attributes);
        // By default the action waits for the release; only an explicit true makes the press run
        // it.
        button.GetUserControl().SetExecuteOnMouseDown(attributes.IsTrue("execute_on_mouse_down"));
        result =
            Factory().ParseEnabledAttribute(button.GetUserControl().GetDefaultKeys(), attributes, "default_keys_") &&
            result;
        result = Attach(&button, attributes, true, stretches) && result;
        // Comes after Attach, so the state of the click action replaces any enabled state that
        // attaching may have set.
        button.Enable(button.GetLeftBinding().IsEnabled());
        return result;
    }

    bool StartImageActionButton(const Attributes& attributes)
    {
        auto* button = new CGUIImageActionButton(nullptr, nullptr);
        // The return value is ignored on purpose of its being constant: the function reports true
        // whatever it bound.
        ReadActionButton(*button, attributes);
        LoadStateImages(m_handler, attributes, "image", true, Into(button));
        return FinishActionButton(*button, attributes, false);
    }

    bool StartInvisibleActionButton(const Attributes& attributes)
    {
        auto* button = new CGUIInvisibleActionButton(nullptr, nullptr);
        ReadActionButton(*button, attributes);
        // The size has to be applied before FinishActionButton attaches the widget, so its result
        // is kept aside and joined in at the end.
        const bool sized = m_handler.ApplyWidgetSize(*button, attributes);
        return FinishActionButton(*button, attributes, true) && sized;
    }

    bool StartParamText(const Attributes& attributes)
    {
        auto* text = new CGUIParamTextWidget(nullptr, false);
        // Only a viewer is bound, so this text displays the value and offers no way to edit it; it
        // is attached as not sensitive to match.
        BindParamTextViewer(m_handler, "param_id", text->GetViewer(), attributes);
        bool result = ApplyTextDrawerAttributes(m_handler, text->GetTextDrawer(), attributes);
        // Decides how the value is written out, and is read before the drawer is sized.
        result = Factory().ParseParamDataToText(text->GetViewer(), attributes) && result;
        bool widthFixed = false, heightFixed = false;
        ApplyTextDrawerSize(m_handler, text->GetTextDrawer(), attributes, widthFixed, heightFixed);
        return Attach(text, attributes, false, false) && result;
    }

    bool StartParamTextControl(const Attributes& attributes)
    {
        namespace State = PushableWidget;
        auto* text = new CGUIParamTextControl(nullptr, Timers(), true, false);
        // The same parameter is bound twice: to the control, which edits it, and to the viewer,
        // which turns its value into the text shown. Dropping either leaves a text that cannot be
        // edited or one that does not follow the value.
        BindParamControl(m_handler, "param_id", text->GetBinding(), attributes);
        BindParamTextViewer(m_handler, "param_id", text->GetViewer(), attributes);
        Graphics::CTextDrawer& drawer = text->GetTextGraphics().GetTextDrawer();
        bool result = ApplyTextDrawerAttributes(m_handler, drawer, attributes);
        result = Factory().ParseParamDataToText(text->GetViewer(), attributes) && result;
        ReadKnobControls(text->GetMouseControl(), text->GetKeyboardControl(), attributes);
        // Each state's colour follows the one before it unless the skin names its own.
        const Core::CColor normal = m_handler.GetCurrentTextColor();
        // If the skin names only a hover colour, focus and pushed take it too. If it names only a
        // focus colour, hover stays normal and pushed takes the focus colour.
        const Core::CColor hover = attributes.GetColorValue("text_color_hover", normal);
        const Core::CColor focus = attributes.GetColorValue("text_color_focus", hover);
        const Core::CColor pushed = attributes.GetColorValue("text_color_pushed", focus);
        text->SetStateTextColor(State::kNormal, normal);
        // Falls back to the normal colour directly, outside the chain, so a hover colour does not
        // show on a disabled control.
        text->SetStateTextColor(State::kDisabled, attributes.GetColorValue("text_color_disabled", normal));
        text->SetStateTextColor(State::kMouseOver, hover);
        text->SetStateTextColor(State::kFocused, focus);
        text->SetStateTextColor(State::kPushed, pushed);
        const int pixels = attributes.GetIntValue("pixel_range", -1);
        // Mouse and keyboard keep separate ranges, so both are set; otherwise a drag and an arrow
        // key would scale their steps differently.
        if (pixels != -1) {
            text->GetMouseControl().SetPixelRange(ScaledPixels(pixels));
            text->GetKeyboardControl().SetPixelRange(ScaledPixels(pixels));
        }
        text->GetMouseControl().SetHorizontal(attributes.IsValueEqual("orientation", "horizontal"));
        result = ApplyParamControlAttributes(m_handler, text->GetBinding(), attributes) && result;
        bool widthFixed = false, heightFixed = false;
        ApplyTextDrawerSize(m_handler, drawer, attributes, widthFixed, heightFixed);
        return Attach(text, attributes, true, false) && result;
    }

    bool StartCheckBox(const Attributes& attributes)
    {
        auto* box = new CGUISysParamCheckBox(nullptr);
        BindParamControl(m_handler, "param_id", box->GetControl(), attributes);
        // The mapping is applied after the parameter is bound, the same order as in ReadControl.
        bool result = ApplyParamControlAttributes(m_handler, box->GetControl(), attributes);
        box->SetPushLike(attributes.IsTrue("button_style"));
        result = m_handler.ApplyNativeWidgetAttributes(*box, attributes, true) && result;
        result = m_handler.ApplyWidgetSize(*box, attributes) && result;
        // Native widgets go through AttachWidget instead of the light-widget path, after their
        // attributes and size have been applied.
        return m_handler.AttachWidget(box, attributes, false, true, true, true, true) && result;
    }

    bool StartDropDownList(const Attributes& attributes)
    {
        auto* list = new CGUISysParamDropDownList(nullptr);
        CGUISysParamDropDownList* target = list;
        // Connects through the list itself and not through its control, so the list takes part
        // when the parameter arrives. The callback keeps the pointer, so the list must exist
        // whenever it is called.
        BindControl<DataModel::Objects::TICaptureParam>(
            m_handler, "param_id", list->GetControl(),
            [target](DataModel::Objects::TICaptureParam* param) { target->Connect(param); }, attributes);
        bool result = ApplyParamControlAttributes(m_handler, list->GetControl(), attributes);
        result = Factory().ParseParamDataToText(list->GetFormatter(), attributes) && result;
        // The font is copied from the text attributes in force for this element, so it depends on
        // their having been pushed before this function ran.
        list->SetFont(Graphics::CFont(m_handler.GetCurrentFont().font));
        result = m_handler.ApplyNativeWidgetAttributes(*list, attributes, true) && result;
        result = m_handler.ApplyWidgetSize(*list, attributes) && result;
        result = m_handler.AttachWidget(list, attributes, false, true, true, true, true) && result;
        // Done last, once the font is set and the list is attached. It stands before the flag, so
        // the font is exposed even after an earlier failure.
        return Factory().ExposeFont(m_handler.GetScaleFactor(), attributes.GetValue("id"), attributes, list) && result;
    }

    bool StartTextEditBox(const Attributes& attributes)
    {
        auto* box = new CGUISysStringEditBox(nullptr);
        // Binds a text object by "string_id"; the remaining setup is shared with the parameter
        // edit box through SetUpTextEditBox.
        BindStringControl(m_handler, "string_id", box->GetControl(), attributes);
        return SetUpTextEditBox(m_handler, *box, attributes);
    }

    bool StartParamTextEditBox(const Attributes& attributes)
    {
        auto* box = new CGUISysParamTextEditBox(nullptr);
        DataModel::Controls::CNativeParamTextBinding& binding = box->GetControl();
        BindControl<DataModel::Objects::TICaptureParam>(
            m_handler, "param_id", binding,
            [&binding](DataModel::Objects::TICaptureParam* param) { binding.Connect(param); }, attributes);
        // The value format is read before the shared setup, and its result is joined in afterwards
        // so that a bad format does not keep the box from being set up.
        const bool formatted = Factory().ParseParamDataToText(binding.GetFormatter(), attributes);
        return SetUpTextEditBox(m_handler, *box, attributes) && formatted;
    }

    bool StartSystemActionButton(const Attributes& attributes)
    {
        auto* button = new CGUISysActionButton(nullptr);
        // Bound without the presence test that ReadActionButton makes, and under "action_id" only;
        // a right click has no binding here.
        BindActionControl(m_handler, "action_id", button->GetControl(), attributes);
        // Null when the button is not placed inside a window; then there is no manager to register
        // with, and the default look is set on the button directly.
        GUI::IWindow* window = m_handler.GetCurrentWindow();
        if (window != nullptr) {
            // Its focus changes choose the window's default button; the manager lets go of it when the
            // skin is cleared, before the widgets go.
            GUI::CDefaultButtonManager& manager = window->GetDefaultButtonManager();
            manager.AddButton(button);
            m_handler.GetSkinUI().AddCommand(Core::NewArgCommandWrapper<GUI::CDefaultButtonManager, GUI::IButton*>(
                &manager, &GUI::CDefaultButtonManager::RemoveButton, button, false));
        }
        // Inside a window the window's manager makes it the default; alone it only looks the part.
        if (attributes.IsTrue("default_button")) {
            if (window != nullptr)
                window->GetDefaultButtonManager().SetDefaultButton(button);
            else
                button->SetDefault(true);
        }
        button->SetFont(Graphics::CFont(m_handler.GetCurrentFont().font));
        bool result = m_handler.ApplyNativeWidgetAttributes(*button, attributes, true);
        result = m_handler.ApplyWidgetSize(*button, attributes) && result;
        result = m_handler.AttachWidget(button, attributes, false, true, true, true, true) && result;
        // Follows the bound action, and comes after the native attributes and the attaching so
        // that neither has the last word on the enabled state.
        button->Enable(button->GetControl().IsEnabled());
        return Factory().ExposeFont(m_handler.GetScaleFactor(), attributes.GetValue("id"), attributes, button) &&
               result;
    }

    bool StartImage(const Attributes& attributes)
    {
        auto* image = new GUI::LightWidgets::CBitmapLightWidget();
        CSkinImage loaded = LoadSkinImage(m_handler, attributes, {"image"});
        // With no image loaded the widget stays empty but is still sized and attached, so the
        // layout keeps its place. Otherwise release() gives up the loaded record's ownership and
        // the graphics take the image over.
        if (loaded.image != nullptr)
            image->imageGraphics.SetImage(loaded.image.release(), true);
        // The widget shows the image's own alpha, so a separate mouse mask adds nothing here: it goes with
        // the loaded record.
        const bool repeat = attributes.IsTrue("repeat");
        // Stretching wins if both attributes are true. The repeat flag still reaches Attach in
        // that case, so the widget may grow and the single image is stretched over the whole area.
        if (attributes.IsTrue("stretch"))
            image->imageGraphics.SetDrawMode(Graphics::kImageStretched);
        else if (repeat)
            image->imageGraphics.SetDrawMode(Graphics::kImageTiled);
        const bool sized = m_handler.ApplyWidgetSize(*image, attributes);
        // Only a repeating image may stretch its widget; stretch="true" alone changes how the
        // image is drawn within its size.
        return Attach(image, attributes, false, repeat) && sized;
    }

    bool StartGroupBox(const Attributes& attributes)
    {
        // The order is row by row from the top left, with the centre at index 4, and must match
        // the indices that SetPartImage expects, since the loop passes the array index straight
        // on.
        static constexpr const char* kParts[CImageGroupBoxGraphics::kParts] = {
            "_top_left", "_top",         "_top_right", "_left",        "_center",
            "_right",    "_bottom_left", "_bottom",    "_bottom_right"};
        auto* box = new CGUIImageGroupBox();
        for (int index = 0; index < CImageGroupBoxGraphics::kParts; ++index) {
            // The attribute name is given in two pieces, the common "image" and the part's suffix.
            // A part without an image is left out and does not make the element fail.
            CSkinImage loaded = LoadSkinImage(m_handler, attributes, {"image", kParts[index]});
            if (loaded.image != nullptr)
                box->GetBoxGraphics().SetPartImage(index, loaded.image.release(), true);
        }
        if (attributes.IsTrue("stretch"))
            box->GetBoxGraphics().SetBoxMode(Graphics::kImageStretched);
        const bool sized = m_handler.ApplyWidgetSize(*box, attributes);
        // Attached as stretching, so the frame grows around its contents in each direction the
        // skin leaves unsized.
        return Attach(box, attributes, false, true) && sized;
    }

    // Refers to the handler given at construction; the start functions use it for lookups,
    // scaling, bindings and attaching.
    CSkinUIElementsHandler& m_handler;
};

} // namespace

// Adds the control, menu and tooltip families to one vocabulary, so a single call makes all of
// their elements known.
void AddControlElementFamilies(CSkinUIVocabulary& vocabulary)
{
    // Only a factory is stored here. A family is made for the handler passed in, so each handler
    // gets its own instance holding a reference to it.
    vocabulary.AddFamily("parameter and action controls", [](CSkinUIElementsHandler& handler) {
        return std::make_unique<CControlElementsFamily>(handler);
    });
    AddMenuElementFamily(vocabulary);
    AddTooltipElementFamily(vocabulary);
}

} // namespace Tessik::AppEngine
