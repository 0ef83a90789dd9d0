// The layout attributes that every cell reads, and the derived parameters that publish them.
#include "skin/ui/LayoutAttributes.h"

#include "core/CStringUtils.h"
#include "datamodel/ActionWrapper.h"
#include "datamodel/EnumToText.h"
#include "datamodel/ParamValueToText.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/LayoutOptions.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinModel.h"
#include "skin/ui/WrapperFactories.h"

#include <cstring>
#include <tuple>
#include <type_traits>

namespace Tessik::AppEngine {

namespace {

using Attributes = Containers::IConstNamedAttributes;

} // namespace

// The last "%" must be the final character: "50%" passes, while "50% " with a trailing space, "50"
// and null do not.
bool EndsWithPercent(const char* text)
{
    const char* percent = text != nullptr ? std::strrchr(text, '%') : nullptr;
    return percent != nullptr && percent[1] == '\0';
}

bool ReadPercent(const char* text, float& fraction)
{
    if (!EndsWithPercent(text))
        return false;
    double value = 0;
    // A zero return is taken as failure. On both failure paths fraction keeps its old value, so
    // callers use it only after a true result.
    if (Core::StrToDouble(text, value) == 0)
        return false;
    // There is no clamping: "150%" gives 1.5.
    fraction = static_cast<float>(value * 0.01);
    return true;
}

namespace {

using namespace DataModel::Objects;

// Publish recognises this format by its address, not by its characters, so callers pass this
// constant and never an equal literal.
constexpr const char* kNumber = "%.0f";
// The largest 32-bit int, held as a double because parameter ranges are doubles; it stands for "no
// upper limit" in the ranges below.
constexpr double kIntMax = 2147483647;

// The sizes, limits, position and offset of a cell one number at a time, as the published objects see them.
class CCellGeometry
{
public:
    // Only a reference is kept, so the cell must outlive this adapter.
    explicit CCellGeometry(Layout::ILayoutCell& cell) : m_cell(cell) {}
    int GetWidth() const { return Size().width; }
    int GetHeight() const { return Size().height; }
    // Reading and writing are not symmetrical: the getter reports the cell's current size, while
    // the setter fixes the width.
    void SetWidth(int width) { m_cell.SetFixedWidth(width); }
    void SetHeight(int height) { m_cell.SetFixedHeight(height); }
    int GetMinWidth() const { return m_cell.GetMinimumSize().width; }
    int GetMinHeight() const { return m_cell.GetMinimumSize().height; }
    // The cell takes both dimensions at once, so each single setter reads the other one back to
    // preserve it. With a minimum of 100 by 40, SetMinWidth(120) writes 120 by 40. The maximum and
    // offset setters work the same way.
    void SetMinWidth(int width) { m_cell.SetMinimumSize(Core::C2DSize(width, GetMinHeight())); }
    void SetMinHeight(int height) { m_cell.SetMinimumSize(Core::C2DSize(GetMinWidth(), height)); }
    int GetMaxWidth() const { return m_cell.GetMaximumSize().width; }
    int GetMaxHeight() const { return m_cell.GetMaximumSize().height; }
    void SetMaxWidth(int width) { m_cell.SetMaximumSize(Core::C2DSize(width, GetMaxHeight())); }
    void SetMaxHeight(int height) { m_cell.SetMaximumSize(Core::C2DSize(GetMaxWidth(), height)); }
    int GetX() const { return m_cell.GetRelativePosition().x; }
    int GetY() const { return m_cell.GetRelativePosition().y; }
    int GetHOffset() const { return m_cell.GetOffset().x; }
    int GetVOffset() const { return m_cell.GetOffset().y; }
    void SetHOffset(int x) { m_cell.SetOffset(Core::C2DPoint(x, GetVOffset())); }
    void SetVOffset(int y) { m_cell.SetOffset(Core::C2DPoint(GetHOffset(), y)); }

private:
    Core::C2DSize Size() const
    {
        Core::C2DSize size;
        m_cell.GetSize(size);
        return size;
    }
    Layout::ILayoutCell& m_cell;
};

// One read-write derived parameter of a cell or of its options, named by the table of its kind.
class CLayoutPublisher
{
public:
    // Both arguments are kept as references, so a publisher is meant to live no longer than the
    // call that reads the attributes.
    CLayoutPublisher(CSkinModelFactory& factory, const Attributes& attributes)
        : m_factory(factory), m_attributes(attributes)
    {
    }

    // Whether to go on: every earlier publication succeeded.
    bool Ok() const { return m_result; }

    // The current value is the default.
    template <class Target, class GetT, class Getter, class Setter>
    void Publish(const char* suffix, const char* name, double min, double max, int type, const char* texts,
                 bool fullSubInfo, Target* target, Getter getter, Setter setter)
    {
        // Reads the target now, so attributes must be applied before publishing for the default to
        // reflect them. Enumerations and bools become their numeric value, true giving 1. Null
        // texts turn into kNumber here, unlike in the longer overload, which then sets no text
        // converter.
        Publish<Target, GetT>(suffix, name, min, max, type, texts ? texts : kNumber, fullSubInfo, target, getter,
                              setter, static_cast<double>((target->*getter)()));
    }

    // Texts: an enumeration's value names, kNumber for a "%.0f" number, null for the type's own format.
    template <class Target, class GetT, class Getter, class Setter>
    void Publish(const char* suffix, const char* name, double min, double max, int type, const char* texts,
                 bool fullSubInfo, Target* target, Getter getter, Setter setter, double defaultValue,
                 Core::IEventProvider* event = nullptr)
    {
        // Failure is sticky: after the first one, later calls do nothing, so callers can publish a
        // whole series and check Ok once at the end.
        if (!m_result)
            return;
        // An empty id means there is nothing to publish for this suffix. That is not a failure, so
        // m_result stays true and the following parameters still get their turn.
        const Core::CCharString id = m_factory.UsedDerivedId(m_attributes, nullptr, suffix);
        if (id.IsEmpty())
            return;
        CParamInfo info;
        info.SetName(name);
        info.SetMin(min);
        info.SetMax(max);
        info.SetType(type);
        info.SetDefault(defaultValue);
        // The address test must come before the enumeration branch, which would otherwise take
        // "%.0f" for a list of value names.
        if (texts == kNumber)
            info.SetValueToText(new CParamValueToText("%.0f", false, "{value}"), true);
        else if (texts != nullptr)
            info.SetValueToText(new CEnumToText(texts, 0), true);
        // The flag selects which parser reads the sub-attributes into info. This has to happen
        // before the parameter is made, because info is passed to it below.
        m_result = fullSubInfo ? m_factory.ParseSubParamInfo(info, m_attributes, suffix)
                               : m_factory.ParseSubObjectInfo(info, m_attributes, suffix);
        // A nullptr setter selects a read-only parameter at compile time, so MakeParam is never
        // instantiated without a setter. In both branches the expose call is the left operand of
        // &&: it runs even if the parsing above failed, and that failure is still kept in
        // m_result.
        if constexpr (std::is_null_pointer_v<Setter>)
            m_result = m_factory.GetModel()->ExposeConstParam(
                           id.GetCString(), Wrappers::MakeConstParam<Target, GetT>(target, info, getter, event),
                           &m_factory.GetUsedNames(), 1) &&
                       m_result;
        else
            m_result = m_factory.GetModel()->ExposeParam(
                           id.GetCString(), Wrappers::MakeParam<Target, GetT>(target, info, getter, setter, event),
                           &m_factory.GetUsedNames(), 1) &&
                       m_result;
    }

private:
    CSkinModelFactory& m_factory;
    const Attributes& m_attributes;
    bool m_result = true;
};

} // namespace

Layout::ELayoutType ReadLayoutType(const Attributes& attributes)
{
    if (attributes.IsValueEqual("layout_type", "row"))
        return Layout::kHorizontal;
    if (attributes.IsValueEqual("layout_type", "layer_stack"))
        return Layout::kStack;
    return Layout::kVertical;
}

// h and v fall back on the member margin, which works because margin is declared first and so
// initialised first. With margin 8 and h_margin 2, h is 2 and v is 8. Reordering the members would
// make them read an uninitialised value.
CLayoutMargins::CLayoutMargins(const Attributes& attributes)
    : margin(attributes.GetIntValue("margin", 0)), h(attributes.GetIntValue("h_margin", margin)),
      v(attributes.GetIntValue("v_margin", margin)), spacing(attributes.GetIntValue("spacing", 0))
{
}

// Works in two stages: the attributes are applied to the options, then the resulting values are
// published as parameters whose defaults are read back from the options. Swapping the stages would
// publish stale defaults.
bool ApplyLayoutOptionsAttributes(CSkinModelFactory& factory, Layout::ILayoutOptions* options,
                                  const Attributes& attributes)
{
    if (options == nullptr)
        return true;
    using namespace Core::Align;
    // Only the two outer values are written. Any other text, "center" included, leaves the
    // alignment the options already have; the same holds for v_align.
    if (attributes.IsValueEqual("h_align", "left"))
        options->SetHAlign(kLeft);
    else if (attributes.IsValueEqual("h_align", "right"))
        options->SetHAlign(kRight);
    if (attributes.IsValueEqual("v_align", "top"))
        options->SetVAlign(kTop);
    else if (attributes.IsValueEqual("v_align", "bottom"))
        options->SetVAlign(kBottom);
    // Pairs each attribute with its setter through a member pointer. Without the attribute no
    // setter is called, so the options keep their position.
    for (const auto& [name, set] : {std::pair{"h_position", &Layout::ILayoutOptions::SetHPosition},
                                    std::pair{"v_position", &Layout::ILayoutOptions::SetVPosition}})
        if (const char* text = attributes.GetValue(name)) {
            int position = 0;
            Core::StrToInt(text, position, 10);
            (options->*set)(position);
        }
    // Only percentages are handled here; a plain "200" is left alone and sets no relative size.
    // Sharing fraction is harmless, as it is used only right after a successful read.
    float fraction = 0;
    if (ReadPercent(attributes.GetValue("width"), fraction))
        options->SetRelativeWidth(fraction);
    if (ReadPercent(attributes.GetValue("height"), fraction))
        options->SetRelativeHeight(fraction);
    // Unlike the alignments, flex is written every time, so an absent attribute resets it to 0.
    options->SetFlex(attributes.GetFloatValue("flex", 0));

    // Parameters are named from the id and live in the model, so without either there is nothing
    // to publish, which counts as success.
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0' || factory.GetModel() == nullptr)
        return true;
    using Options = Layout::ILayoutOptions;
    CLayoutPublisher publish(factory, attributes);
    // The names are listed in the order of the values 0 to 2, so they must stay in step with the
    // enumeration.
    publish.Publish<Options, EHAlign>("h_align", "H Align", 0, 2, 1, "left;center;right", false, options,
                                      &Options::GetHAlign, &Options::SetHAlign);
    publish.Publish<Options, EVAlign>("v_align", "V Align", 0, 2, 1, "top;center;bottom", false, options,
                                      &Options::GetVAlign, &Options::SetVAlign);
    publish.Publish<Options, float>("flex", "Flex", 0, 100, 2, nullptr, true, options, &Options::GetFlex,
                                    &Options::SetFlex);
    return publish.Ok();
}

namespace {

// Publishes sizes, limits, position and offset through one CCellGeometry, since the cell deals in
// pairs and a parameter needs a single number. Results gather in the caller's publisher, so an
// earlier failure there suppresses everything here. The factory's model must not be null.
void PublishGeometry(CSkinModelFactory& factory, CLayoutPublisher& publish, Layout::ILayoutCell& cell)
{
    using G = CCellGeometry;
    auto* geometry = new CCellGeometry(cell);
    // Handed to the model rather than deleted here, because the parameters made below work through
    // this pointer.
    Wrappers::Adopt(*factory.GetModel(), geometry);
    const int minWidth = geometry->GetMinWidth(), maxWidth = geometry->GetMaxWidth();
    const int minHeight = geometry->GetMinHeight(), maxHeight = geometry->GetMaxHeight();
    Core::IEventProvider* resized = &cell.GetSizeChangedEvent();
    // A negative limit means unlimited and is replaced by a usable bound: minimum -1 and maximum
    // 300 give the range 0 to 300, and maximum -1 gives kIntMax. A maximum of 0 stays 0. The
    // limits are sampled once, at publication.
    publish.Publish<G, int>("width", "Width", minWidth > 0 ? minWidth : 0, maxWidth < 0 ? kIntMax : maxWidth, 1,
                            kNumber, true, geometry, &G::GetWidth, &G::SetWidth, geometry->GetWidth(), resized);
    publish.Publish<G, int>("height", "Height", minHeight > 0 ? minHeight : 0, maxHeight < 0 ? kIntMax : maxHeight, 1,
                            kNumber, true, geometry, &G::GetHeight, &G::SetHeight, geometry->GetHeight(), resized);
    const std::tuple<const char*, const char*, int (G::*)() const, void (G::*)(int)> limits[] = {
        {"min_width", "Min Width", &G::GetMinWidth, &G::SetMinWidth},
        {"min_height", "Min Height", &G::GetMinHeight, &G::SetMinHeight},
        {"max_width", "Max Width", &G::GetMaxWidth, &G::SetMaxWidth},
        {"max_height", "Max Height", &G::GetMaxHeight, &G::SetMaxHeight}};
    // The range starts at -1, not 0, so that "unlimited" remains a value these parameters can
    // hold.
    for (const auto& [suffix, name, getter, setter] : limits)
        publish.Publish<G, int>(suffix, name, -1, kIntMax, 1, kNumber, true, geometry, getter, setter,
                                (geometry->*getter)());
    Core::IEventProvider* moved = &cell.GetRelativePositionChangedEvent();
    // The null setter makes the position read-only; the event passed along is the cell's own
    // position change.
    publish.Publish<G, int>("h_position", "H Position", 0, kIntMax, 1, kNumber, true, geometry, &G::GetX, nullptr,
                            geometry->GetX(), moved);
    publish.Publish<G, int>("v_position", "V Position", 0, kIntMax, 1, kNumber, true, geometry, &G::GetY, nullptr,
                            geometry->GetY(), moved);
    // The default is the constant 0 rather than the current offset, and no change event is passed.
    publish.Publish<G, int>("h_offset", "Horizontal Offset", 0, kIntMax, 1, kNumber, true, geometry, &G::GetHOffset,
                            &G::SetHOffset, 0);
    publish.Publish<G, int>("v_offset", "Vertical Offset", 0, kIntMax, 1, kNumber, true, geometry, &G::GetVOffset,
                            &G::SetVOffset, 0);
}

} // namespace

// Every setter runs before the first return, so even a cell with a bad "scaling" gets its
// alignment, visibility, offset and limits. Publishing follows, because the defaults are read back
// from the cell.
bool ApplyLayoutCellAttributes(ILayoutAttributesReader& reader, Layout::IGroupLayoutCell& cell,
                               const Attributes& attributes)
{
    using namespace Core::Align;
    // Anything but the two outer names means centred, so the internal alignment is overwritten on
    // each call, unlike the options' alignment.
    const EVAlign vAlign = attributes.IsValueEqual("internal_v_align", "top")      ? kTop
                           : attributes.IsValueEqual("internal_v_align", "bottom") ? kBottom
                                                                                   : kVCenter;
    const EHAlign hAlign = attributes.IsValueEqual("internal_h_align", "left")    ? kLeft
                           : attributes.IsValueEqual("internal_h_align", "right") ? kRight
                                                                                  : kHCenter;
    // The point carries the two alignments as a pair: horizontal in x, vertical in y.
    cell.SetInternalAlignment(Core::C2DPoint(hAlign, vAlign));
    cell.SetVisible(!attributes.IsFalse("display"));
    cell.SetOffset(Core::C2DPoint(attributes.GetIntValue("h_offset", 0), attributes.GetIntValue("v_offset", 0)));
    double scale = 1.0;
    const bool scaled = reader.GetNumberOrFormulaAttribute(attributes, "scaling", scale);
    // After a failed read the content of scale is not relied on; the cell gets 1.0.
    cell.SetScale(scaled ? scale : 1.0);
    // -1 stands for no limit, which PublishGeometry relies on when it builds the width and height
    // ranges.
    cell.SetMinimumSize(
        Core::C2DSize(attributes.GetIntValue("min_width", -1), attributes.GetIntValue("min_height", -1)));
    cell.SetMaximumSize(
        Core::C2DSize(attributes.GetIntValue("max_width", -1), attributes.GetIntValue("max_height", -1)));

    const char* id = attributes.GetValue("id");
    // Returning scaled serves both cases: true for a cell without an id, false for a bad scaling.
    if (id == nullptr || *id == '\0' || !scaled)
        return scaled;
    CSkinModelFactory& factory = reader.GetModelFactory();
    if (factory.GetModel() == nullptr)
        return scaled;
    using Group = Layout::IGroupLayoutCell;
    using Cell = Layout::ILayoutCell;
    CLayoutPublisher publish(factory, attributes);
    // The margins are not applied in this function; the default is whatever the cell holds now, so
    // a caller must set them beforehand. The range comes from the attributes, or is -100 to 100.
    publish.Publish<Group, int>("h_margin", "H Margin", attributes.GetIntValue("min_h_margin", -100),
                                attributes.GetIntValue("max_h_margin", 100), 1, nullptr, true, &cell,
                                &Group::GetHMargin, &Group::SetHMargin);
    publish.Publish<Group, int>("v_margin", "V Margin", attributes.GetIntValue("min_v_margin", -100),
                                attributes.GetIntValue("max_v_margin", 100), 1, nullptr, true, &cell,
                                &Group::GetVMargin, &Group::SetVMargin);
    publish.Publish<Group, EHAlign>("internal_h_align", "Internal H-Align", 0, 2, 1, "left;center;right", false, &cell,
                                    &Group::GetInternalHAlign, &Group::SetInternalHAlign);
    publish.Publish<Group, EVAlign>("internal_v_align", "Internal V-Align", 0, 2, 1, "top;center;bottom", false, &cell,
                                    &Group::GetInternalVAlign, &Group::SetInternalVAlign);
    publish.Publish<Cell, bool>("display", "Display", 0, 1, 0, "false;true", false, static_cast<Cell*>(&cell),
                                &Cell::IsVisible, &Cell::SetVisible);
    const double currentScale = cell.GetScale();
    // The upper bound grows with the current scale so that the default stays in range: a scale of
    // 250 gives 0 to 250, a scale of 2 gives 0 to 100.
    publish.Publish<Cell, double>("scaling", "Scaling", 0, currentScale > 100 ? currentScale : 100, 2, nullptr, true,
                                  static_cast<Cell*>(&cell), &Cell::GetScale, &Cell::SetScale, currentScale);
    PublishGeometry(factory, publish, cell);
    // Exposes the begin and end of a layout change as two actions, each only if its derived id is
    // in use.
    for (const auto& [suffix, command] : {std::pair{"BeginLayoutChange", &Cell::BeginLayoutChange},
                                          std::pair{"EndLayoutChange", &Cell::EndLayoutChange}}) {
        const Core::CCharString actionId = factory.UsedDerivedId(attributes, nullptr, suffix);
        // Skips instead of returning, so an unused action does not stop the other one, and an
        // earlier failure is still reported by the final Ok.
        if (!publish.Ok() || actionId.IsEmpty())
            continue;
        auto* action = new TActionWrapper<Cell>(static_cast<Cell*>(&cell), command);
        if (!factory.GetModel()->ExposeAction(actionId.GetCString(), static_cast<IConstAction*>(action),
                                              &factory.GetUsedNames(), 1))
            return false;
    }
    return publish.Ok();
}

// Reflow, flip and spacing flex are applied even when the cell attributes failed; only the
// publishing depends on cellResult. Flip and spacing flex get no parameter of their own.
bool ApplyGroupLayoutAttributes(ILayoutAttributesReader& reader, Layout::CGroupLayoutCell& cell,
                                const Attributes& attributes)
{
    const bool cellResult = ApplyLayoutCellAttributes(reader, cell, attributes);
    cell.SetReflow(attributes.IsTrue("reflow"));
    cell.SetFlip(attributes.IsTrue("flip"));
    cell.SetSpacingFlex(attributes.GetDoubleValue("spacing_flex", 0));
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0' || !cellResult)
        return cellResult;
    CSkinModelFactory& factory = reader.GetModelFactory();
    if (factory.GetModel() == nullptr)
        return cellResult;
    using Group = Layout::CGroupLayoutCell;
    // A new publisher starts out successful and knows nothing of earlier failures, which is why
    // cellResult is checked above.
    CLayoutPublisher publish(factory, attributes);
    // These names are for the published value and differ from the words ReadLayoutType accepts:
    // "row" there shows as "horizontal" here. Layout type and spacing are not set in this
    // function, so their defaults are what the caller gave the cell.
    publish.Publish<Group, Layout::ELayoutType>("layout_type", "Layout", 0, 2, 1, "horizontal;vertical;stack", false,
                                                &cell, &Group::GetLayoutType, &Group::SetLayoutType);
    publish.Publish<Group, int>("spacing", "Spacing", attributes.GetIntValue("min_spacing", -100),
                                attributes.GetIntValue("max_spacing", 100), 1, nullptr, true, &cell, &Group::GetSpacing,
                                &Group::SetSpacing);
    publish.Publish<Group, bool>("reflow", "Reflow", 0, 1, 0, "Off;On", false, &cell, &Group::GetReflow,
                                 &Group::SetReflow);
    return publish.Ok();
}

} // namespace Tessik::AppEngine
