// The attributes every widget element understands: visibility, focus, mouse sensitivity, enabled state,
// opacity, cursor, size and buffering, and the input states a skin may bind to.
#include "graphics/ResourcesManager.h"
#include "gui/Cursor.h"
#include "gui/LightWidget.h"
#include "gui/Widget.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"
#include "skin/ui/DragDropBindings.h"
#include "skin/ui/Drawers.h"
#include "skin/ui/SkinUI.h"
#include "skin/ui/SkinUIElementsHandler.h"
#include "skin/ui/WidgetAttributeTables.h"
#include "skin/ui/WidgetInputStates.h"
#include "skin/ui/WrapperFactories.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace Tessik::AppEngine {

namespace WidgetAttributeTables {

namespace {

// Applies the attributes common to all widgets to a live light or native widget. The light and
// native entry points first settle buffering, drawing mode and the drag picture for their kind,
// then both go through ApplyWidgetBaseAttributes, which sets cursor, visibility, focus, mouse,
// enabled state and opacity before drag and drop and, last, the input states. Drag and drop
// creates its captures at once but leaves connecting them to link commands given to the model
// factory. Keyword tables translate attribute text into numeric codes, and size is applied
// separately by ApplyWidgetSize.
struct NamedValue
{
    const char* name;
    int value;
};

// Exact-case linear search. A null or unknown name gives the caller's own fallback, so a caller
// that must detect a miss has to pass a value the table does not contain.
int Find(const NamedValue* table, size_t count, const char* name, int missing)
{
    if (name == nullptr)
        return missing;
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(table[i].name, name) == 0)
            return table[i].value;
    return missing;
}

// The codes go unchanged to the widget's SetDrawMode, so they must follow its numbering, not the
// order of this list. They have a gap: no name maps to 13.
constexpr NamedValue kBlendModes[] = {{"clear", 0},       {"src", 1},         {"dst", 6},          {"src_over", 2},
                                      {"dst_over", 7},    {"src_in", 3},      {"dst_in", 8},       {"src_out", 4},
                                      {"dst_out", 9},     {"src_atop", 5},    {"dst_atop", 10},    {"xor", 11},
                                      {"plus", 12},       {"multiply", 14},   {"screen", 15},      {"overlay", 16},
                                      {"darken", 17},     {"lighten", 18},    {"color_dodge", 19}, {"color_burn", 20},
                                      {"hard_light", 21}, {"soft_light", 22}, {"difference", 23},  {"exclusion", 24},
                                      {"hue", 25},        {"saturation", 26}, {"color", 27},       {"value", 28}};

// 0 is a valid kind here, which is why a miss is reported as -1. Case matters: "Ibeam" is found,
// "ibeam" is not.
constexpr NamedValue kSystemCursors[] = {
    {"normal", 0},        {"hand", 1}, {"cross", 2}, {"size", 5},   {"size_h", 6},   {"size_v", 7}, {"size_up_left", 8},
    {"size_up_right", 9}, {"wait", 3}, {"no", 10},   {"Ibeam", 12}, {"working", 11}, {"up", 4},     {"open_hand", 13}};

} // namespace

int BlendMode(const char* name)
{
    return Find(kBlendModes, std::size(kBlendModes), name, 2);
}

int SystemCursor(const char* name)
{
    return Find(kSystemCursors, std::size(kSystemCursors), name, -1);
}

int DragOperations(const char* list)
{
    static constexpr NamedValue kOperations[] = {{"copy", 1}, {"move", 2}, {"link", 4}};
    int bits = 0;
    std::string item;
    // The loop has no end condition because the terminator is handled as one more separator: it
    // flushes the last item, then returns. "Copy;link" gives 1 | 4 = 5, while "copy; move" gives
    // 1, since " move" with its space matches nothing.
    for (const char* p = list != nullptr ? list : "";; ++p) {
        if (*p == ';' || *p == '\0') {
            // Unknown and empty items add no bits, and a repeated item changes nothing.
            bits |= std::max(0, Find(kOperations, std::size(kOperations), item.c_str(), 0));
            item.clear();
            if (*p == '\0')
                return bits;
        } else {
            // The cast to unsigned char is needed because tolower is undefined for negative values
            // other than EOF, which a plain char can hold.
            item.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
        }
    }
}

int BufferMode(const char* offscreenType)
{
    // The comparison is exact, so "Card" ends up as 2, just like a missing attribute.
    if (offscreenType != nullptr && std::strcmp(offscreenType, "card") == 0)
        return 1;
    if (offscreenType != nullptr && std::strcmp(offscreenType, "none") == 0)
        return 0;
    return 2;
}

} // namespace WidgetAttributeTables

namespace {

// A cursor read from a file; every copy the widgets keep shares the loaded cursor.
class CFileWidgetCursor : public GUI::CWidgetCursor
{
public:
    // The cursor must not be null, as its handle is read at once. The base is initialised before
    // the member, so the handle is taken before the pointer is moved away.
    explicit CFileWidgetCursor(std::shared_ptr<GUI::ICursor> cursor)
        : GUI::CWidgetCursor(cursor->GetHandle()), m_cursor(std::move(cursor))
    {
    }
    GUI::CWidgetCursor* Clone() const override { return new CFileWidgetCursor(m_cursor); }

private:
    // The base class receives only the handle; this reference keeps the cursor object alive until
    // the last clone is gone.
    std::shared_ptr<GUI::ICursor> m_cursor;
};

// Half away from zero.
int RoundScaled(double value)
{
    // The cast truncates towards zero, so the half must carry the value's sign: -2.5 becomes -3,
    // where adding 0.5 would give -2.
    return static_cast<int>(value < 0 ? value - 0.5 : value + 0.5);
}

} // namespace

bool CSkinUIElementsHandler::ApplyLightWidgetAttributes(GUI::ILightWidget& widget, const Attributes& attributes,
                                                        bool interactive)
{
    // "buffered" takes precedence whenever it is written: buffered="false" with
    // anti_flicker="true" does not switch buffering on.
    const char* buffered = attributes.GetValue("buffered") != nullptr ? "buffered" : "anti_flicker";
    // Buffering is only ever switched on here.
    if (attributes.IsTrue(buffered))
        widget.SetBuffered(true);
    // Without the attribute the draw mode is left alone, whereas an unknown name does set it, to
    // source over.
    if (const char* mode = attributes.GetValue("blend_mode"))
        widget.SetDrawMode(WidgetAttributeTables::BlendMode(mode));
    // A light widget's own graphics serve as its drag picture.
    return ApplyWidgetBaseAttributes(widget, attributes, interactive, widget.GetGraphics());
}

bool CSkinUIElementsHandler::ApplyNativeWidgetAttributes(GUI::IWidget& widget, const Attributes& attributes,
                                                         bool interactive)
{
    // Comes before the checks for switching buffering off, which must be able to override it:
    // offscreen_type="card" with buffered="false" ends in mode 0.
    widget.SetBufferMode(WidgetAttributeTables::BufferMode(attributes.GetValue("offscreen_type")));
    // A high redraw priority repaints at once, through an update posted with every invalidation.
    if (attributes.GetValue("redraw_priority") != nullptr)
        widget.SetAsyncUpdate(attributes.IsValueEqual("redraw_priority", "high"));
    else if (m_skinUI.GetRefreshPriority() > 1)
        widget.SetAsyncUpdate(true);
    // Either attribute written as anything but on switches buffering off.
    for (const char* name : {"anti_flicker", "buffered"})
        if (attributes.GetValue(name) != nullptr && !attributes.IsTrue(name))
            widget.SetBufferMode(0);
    // A native drag source is dragged as a picture of itself; the model keeps the picture.
    Graphics::I2DGraphics* dragImage = nullptr;
    if (attributes.GetValue("drag_source_ids") != nullptr) {
        auto* picture = new CRecursiveWidgetGraphics(widget);
        // The drag capture is later given only a raw pointer to the picture, so something
        // longer-lived than this call has to own it.
        Wrappers::Adopt(*m_modelFactory.GetModel(), picture);
        dragImage = picture;
    }
    return ApplyWidgetBaseAttributes(widget, attributes, interactive, dragImage);
}

bool CSkinUIElementsHandler::ApplyWidgetBaseAttributes(GUI::IWidgetBase& widget, const Attributes& attributes,
                                                       bool interactive, Graphics::I2DGraphics* dragImage)
{
    // The cursor object is destroyed at the end of this statement, so the widget has to keep a
    // clone rather than the pointer.
    if (std::unique_ptr<GUI::CWidgetCursor> cursor = ReadCursorAttribute(attributes))
        widget.SetCursor(cursor.get());
    // Visibility is always set, to true unless the skin says false; the two focus settings below
    // are touched only when their attribute is written.
    widget.SetVisible(!attributes.IsFalse("visible"));
    if (attributes.GetValue("auto_focus") != nullptr)
        widget.SetAutoFocus(!attributes.IsFalse("auto_focus"));
    if (attributes.GetValue("accept_focus") != nullptr)
        widget.SetAcceptFocus(!attributes.IsFalse("accept_focus"));
    // The default depends on the widget: interactive ones and drag sources react to the mouse
    // unless told not to, others only when told to.
    if (interactive || attributes.GetValue("drag_source_ids") != nullptr)
        widget.SetMouseSensitive(!attributes.IsFalse("mouse_sensitive"));
    else
        widget.SetMouseSensitive(attributes.IsTrue("mouse_sensitive"));
    // Widgets that do not implement IEnable skip the enabled attribute silently.
    if (auto* enable = dynamic_cast<Core::IEnable*>(&widget))
        m_modelFactory.ParseEnabledAttribute(*enable, attributes);

    const char* opacity = attributes.GetValue("opacity");
    if (opacity != nullptr && *opacity != '\0') {
        // A percent sign anywhere selects the 0 to 100 scale: "50%" gives 0.5, as does "0.5",
        // while "50" without the sign is clamped to 1.
        const float value = std::strchr(opacity, '%') != nullptr ? attributes.GetFloatValue("opacity", 100) * 0.01f
                                                                 : attributes.GetFloatValue("opacity", 1);
        widget.SetOpacity(std::clamp(value, 0.0f, 1.0f));
    }
    const bool dragDrop = ApplyDragDropAttributes(widget, attributes, dragImage);
    // Input states are published only when drag and drop succeeded; what was applied before a
    // failure stays in place.
    return dragDrop && InputStates::PublishWidgetInputStates(m_modelFactory, attributes, widget, GetScaleFactor());
}

bool CSkinUIElementsHandler::ApplyDragDropAttributes(GUI::IWidgetBase& widget, const Attributes& attributes,
                                                     Graphics::I2DGraphics* dragImage)
{
    using namespace DataModel::Objects;
    ISkinModel& model = *m_modelFactory.GetModel();
    const char* id = attributes.GetValue("id");
    const bool named = id != nullptr && *id != '\0';
    bool result = true;
    // The state of a capture as a read-only parameter of the widget.
    auto publish = [&](const char* suffix, double max, int type, auto* target, auto getter,
                       Core::IEventProvider& event) {
        // An empty name means there is nothing to publish, which is not counted as a failure.
        const Core::CCharString derived = m_modelFactory.UsedDerivedId(attributes, nullptr, suffix);
        if (derived.IsEmpty())
            return;
        CParamInfo info;
        info.SetName(derived.GetCString());
        info.SetMax(max);
        info.SetType(type);
        using Target = std::remove_pointer_t<decltype(target)>;
        using GetT = decltype((target->*getter)());
        // The call stands before the earlier result so that a failed parameter does not stop later
        // ones from being exposed; once false, the result stays false.
        result = model.ExposeConstParam(derived.GetCString(),
                                        Wrappers::MakeConstParam<Target, GetT>(target, info, getter, &event),
                                        &m_modelFactory.GetUsedNames(), 1) &&
                 result;
    };
    const char* sources = attributes.GetValue("drag_source_ids");
    if (sources != nullptr && *sources != '\0') {
        auto* capture = new CModelDragSourceCapture();
        model.AddDisconnectable(capture, 1);
        m_skinUI.AddCommand(new CDragDropDetachCommand(capture->GetAttachment()));
        // Without the attribute the capture keeps its own default, but an empty one allows no
        // operation, as DragOperations returns 0 for it.
        if (const char* operations = attributes.GetValue("drag_operations"))
            capture->SetAllowedOperations(WidgetAttributeTables::DragOperations(operations));
        capture->SetDragImage(dragImage);
        m_skinUI.AddCaptureSource(capture);
        // The ids are passed on as text and connected when the link command runs, not here. The
        // source is reset on move unless the skin says false.
        m_modelFactory.AddLinkCommand(
            new CDragSourcesConnect({m_modelFactory, m_skinUI, m_vocabulary}, *capture, widget, sources,
                                    attributes.GetValue("drag_applicative_types"), attributes.GetValue("drag_context"),
                                    !attributes.IsFalse("reset_drag_source_on_move")));
        // Published names derive from the widget's id. A widget without one still gets its capture
        // and connection, but no enabled attribute for the capture and no parameters.
        if (named) {
            // The prefix keeps the capture's enabled attribute apart from the widget's own, which
            // is parsed without one, and from the drop side's "drop_".
            m_modelFactory.ParseEnabledAttribute(*capture, attributes, "drag_");
            // The helper deduces the wrapper's type from this pointer, so the base type is used to
            // match the class that declares the getters.
            GUI::CDragDropSourceBase* source = capture;
            publish("dragging", 1, 0, source, &GUI::CDragDropSourceBase::IsDragging, source->GetDraggingChangedEvent());
            publish("drag_operation", 4, 1, source, &GUI::CDragDropSourceBase::GetOperation,
                    source->GetOperationChangedEvent());
        }
    }
    // Presence is enough here: an empty list still creates a drop capture, whereas an empty drag
    // source list creates none.
    if (attributes.GetValue("drop_target_ids") != nullptr) {
        auto* capture = new CModelDropTargetCapture();
        model.AddDisconnectable(capture, 1);
        m_skinUI.AddCommand(new CDragDropDetachCommand(capture->GetAttachment()));
        m_skinUI.AddCaptureSource(capture);
        // Attributes that are not written reach the command as null pointers.
        CDropTargetsConnect::Lists lists;
        lists.targetIds = attributes.GetValue("drop_target_ids");
        lists.fileTypes = attributes.GetValue("drop_file_types");
        lists.applicativeTypes = attributes.GetValue("drop_applicative_types");
        lists.context = attributes.GetValue("drop_context");
        lists.fileNameStringIds = attributes.GetValue("dropped_file_name_string_ids");
        lists.filePathStringIds = attributes.GetValue("dropped_file_path_string_ids");
        lists.rootPaths = attributes.GetValue("dropped_file_root_paths");
        m_modelFactory.AddLinkCommand(
            new CDropTargetsConnect({m_modelFactory, m_skinUI, m_vocabulary}, *capture, widget, lists));
        if (named) {
            m_modelFactory.ParseEnabledAttribute(*capture, attributes, "drop_");
            GUI::CDragDropTargetBase* target = capture;
            publish("dropping", 1, 0, target, &GUI::CDragDropTargetBase::IsDropping, target->GetDroppingChangedEvent());
            publish("drop_operation", 4, 1, target, &GUI::CDragDropTargetBase::GetOperation,
                    target->GetOperationChangedEvent());
            // A drop is an event without a value, so it is exposed as an event provider instead of
            // through the parameter helper.
            const Core::CCharString dropped = m_modelFactory.UsedDerivedId(attributes, nullptr, "dropped");
            if (!dropped.IsEmpty())
                result = model.ExposeEventProvider(dropped.GetCString(), &target->GetDroppedEvent(),
                                                   &m_modelFactory.GetUsedNames(), 0) &&
                         result;
        }
    }
    // Only a failed exposure makes this false; the link commands connect later, so their outcome
    // is not included.
    return result;
}

// Null tells the caller to leave the widget's cursor as it is, whether the attribute was absent or
// could not be used.
std::unique_ptr<GUI::CWidgetCursor> CSkinUIElementsHandler::ReadCursorAttribute(const Attributes& attributes)
{
    // The returned array belongs to this method and is released with delete[].
    std::unique_ptr<char[]> path(m_parser->GetFilePathAttribute(attributes, "cursor"));
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    static constexpr const char* kSystem = "system::";
    // The marker is searched for anywhere, so text in front of it does no harm:
    // "skins/system::hand" still gives "hand", kind 1.
    if (const char* system = std::strstr(path.get(), kSystem)) {
        const char* name = system + std::strlen(kSystem);
        const int kind = WidgetAttributeTables::SystemCursor(name);
        if (kind >= 0)
            return std::make_unique<GUI::CWidgetCursor>(kind);
        m_modelFactory.Log(
            Core::IMessageLog::Warning,
            ("'" + std::string(name) + "': unknown system cursor. Using default cursor instead.").c_str());
        // An unknown system name is not tried as a file.
        return nullptr;
    }
    // Without a resources manager the pointer is null, which ends in the same warning as a file
    // that fails to load.
    std::shared_ptr<GUI::ICursor> loaded(m_resources != nullptr ? m_resources->GetCursor(path.get()) : nullptr);
    if (loaded == nullptr || loaded->GetHandle() == nullptr) {
        m_modelFactory.Log(
            Core::IMessageLog::Warning,
            ("'" + std::string(path.get()) + "': could not load cursor. Using default cursor instead.").c_str());
        return nullptr;
    }
    return std::make_unique<CFileWidgetCursor>(std::move(loaded));
}

bool CSkinUIElementsHandler::ApplyWidgetSize(Graphics::I2DSize& target, const Attributes& attributes)
{
    // The fraction is dropped before scaling: "10.6" at a scale of 1.5 becomes 10, then 15, not
    // 16. A value of -1 counts as not written.
    const int width = static_cast<int>(attributes.GetStrictDoubleValue("width", -1));
    const int height = static_cast<int>(attributes.GetStrictDoubleValue("height", -1));
    Core::C2DSize size;
    // The current size is the starting point, so a dimension that is not written keeps its value
    // and is not scaled again.
    target.GetSize(size);
    const double scale = GetScaleFactor();
    if (width != -1)
        size.width = RoundScaled(width * scale);
    if (height != -1)
        size.height = RoundScaled(height * scale);
    target.SetSize(size);
    return true;
}

} // namespace Tessik::AppEngine
