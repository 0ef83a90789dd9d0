/*
 * Turns a widget's raw mouse and key notifications into small state objects, and exposes their
 * values and events in the skin model under ids derived from the widget's own.
 * PublishWidgetInputStates is the way in: where the skin uses a derived id, it builds the matching
 * object, hands it to the model and binds getter and event to that id. From then on the widget
 * drives the object, which stores a new value before firing the matching event, so a reader woken
 * by it finds the value in place. Mouse over, focus and opacity bind to the widget directly.
 */
#include "skin/ui/WidgetInputStates.h"

#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/EnumToText.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinModel.h"
#include "skin/ui/WrapperFactories.h"

#include <cstring>
#include <limits>

namespace Tessik::AppEngine::InputStates {

// The position of a name is its key code, so the order must not change. There are 39 items, codes
// 0 to 38, and the 38 of "unknown" is repeated as a literal in Keys and as the initial key of
// CWidgetKeyEventsWrapper. The literals are joined as they stand, so each but the last has to end
// in ';'.
const char* const kKeyNames = "character;Enter;Space;Tab;Esc;Shift;Alt;Cmd;Ctrl;ArrowUp;ArrowDown;ArrowLeft;"
                              "ArrowRight;PgUp;PgDn;Insert;Delete;Backspace;F1;F2;F3;F4;F5;F6;F7;F8;F9;F10;F11;"
                              "F12;F13;F14;F15;F16;F17;F18;F19;F20;unknown";

namespace {

// The items of a ';'-separated list, each once, as views into the list.
template <class F>
void ForEachItem(const char* list, F visit)
{
    const char* start = list;
    for (const char* p = list;; ++p) {
        if (*p == ';' || *p == '\0') {
            // The view is not null-terminated, so visit must respect the length. It answers true
            // to stop the walk.
            if (visit(start, static_cast<size_t>(p - start)))
                return;
            // The end of the text also closes an item, so the last one needs no ';' and an empty
            // list still yields one item of length 0.
            if (*p == '\0')
                return;
            start = p + 1;
        }
    }
}

} // namespace

const char* KeyName(int keyCode)
{
    // Split once, on the first call, and kept for the life of the program, so the returned
    // pointers stay valid for callers that hold them.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> items;
        ForEachItem(kKeyNames, [&items](const char* item, size_t length) {
            items.emplace_back(item, length);
            return false;
        });
        return items;
    }();
    // A character key is named by its character, which only the event knows; the last item names the key
    // parameter's value for codes it does not list, not a key.
    if (keyCode <= GUI::Keys::kCharacter || static_cast<size_t>(keyCode) + 1 >= names.size())
        return "";
    return names[static_cast<size_t>(keyCode)].c_str();
}

// ---- mouse ------------------------------------------------------------------------------------------------

CWidgetMousePositionWrapper::CWidgetMousePositionWrapper(GUI::IWidgetBase& widget, double scale)
    : m_widget(widget), m_scale(scale > 0.0 ? scale : 1.0)
{
    // The listener is registered on the widget itself, so the widget has to outlive this object:
    // the destructor calls it again to unregister.
    m_widget.GetMouseScreenPositionEvent().AddListener(*this);
}

CWidgetMousePositionWrapper::~CWidgetMousePositionWrapper()
{
    m_widget.GetMouseScreenPositionEvent().RemoveListener(this);
}

// The widget's absolute position plus, when there is a root widget, the position of that root's
// bounds. It is worked out anew on each call, so a window that has moved is taken into account at
// the next read.
Core::C2DPoint CWidgetMousePositionWrapper::ScreenOrigin() const
{
    Core::C2DPoint origin;
    m_widget.GetAbsolutePosition(origin);
    if (GUI::IWidget* root = m_widget.GetRootWidget()) {
        Core::C2DPoint window;
        root->GetBounds(window);
        origin.x += window.x;
        origin.y += window.y;
    }
    return origin;
}

double CWidgetMousePositionWrapper::GetScreenX() const
{
    // Not divided by the scale, unlike GetX. With the point at 30, the widget at 100 and its root
    // at 400, the answer is 530 whatever the scale.
    return m_point.x + ScreenOrigin().x;
}

double CWidgetMousePositionWrapper::GetScreenY() const
{
    return m_point.y + ScreenOrigin().y;
}

void CWidgetMousePositionWrapper::Notify(const Core::C2DPoint& point)
{
    // Both coordinates are stored before either event fires, so a listener to one of them never
    // reads a mixed pair. A move from (3, 5) to (3, 9) fires only the y event.
    const Core::C2DPoint previous = m_point;
    m_point = point;
    if (point.x != previous.x)
        m_xChanged.Notify();
    if (point.y != previous.y)
        m_yChanged.Notify();
}

CWidgetMouseButtonsState::CWidgetMouseButtonsState(GUI::IWidgetBase& widget) : m_widget(widget)
{
    // The class is a listener in two ways, with and without an argument. The casts choose which
    // base is registered, and the destructor has to use the same ones to remove the same pointers.
    m_widget.GetMouseDownEvent().AddListener(static_cast<Core::TIArgNotify<const GUI::IMouseEvent&>&>(*this));
    m_widget.GetMouseOverEvent().AddListener(static_cast<Core::INotify&>(*this));
}

CWidgetMouseButtonsState::~CWidgetMouseButtonsState()
{
    m_widget.GetMouseDownEvent().RemoveListener(static_cast<Core::TIArgNotify<const GUI::IMouseEvent&>*>(this));
    m_widget.GetMouseOverEvent().RemoveListener(static_cast<Core::INotify*>(this));
}

void CWidgetMouseButtonsState::SetMask(int mask)
{
    // Events that leave the mask as it was stay silent, so listeners are told of real changes
    // only.
    if (mask == m_mask)
        return;
    m_mask = mask;
    m_changed.Notify();
}

void CWidgetMouseButtonsState::Notify(const GUI::IMouseEvent& event)
{
    // Built afresh from the state of all three buttons rather than toggled, so it does not depend
    // on having seen earlier events. Left and right together give 1 + 2 = 3.
    SetMask((event.IsButtonDown(GUI::kButtonLeft) ? 1 : 0) + (event.IsButtonDown(GUI::kButtonRight) ? 2 : 0) +
            (event.IsButtonDown(GUI::kButtonMiddle) ? 4 : 0));
}

void CWidgetMouseButtonsState::Notify()
{
    // A captured mouse still belongs to the widget; its release arrives as a button event.
    if (!m_widget.IsMouseOver() && !m_widget.HasMouseCapture())
        SetMask(0);
}

CWidgetMouseWheelEventsWrapper::CWidgetMouseWheelEventsWrapper(GUI::IWidgetBase& widget) : m_widget(widget)
{
    m_widget.GetMouseWheelEvent().AddListener(*this);
}

CWidgetMouseWheelEventsWrapper::~CWidgetMouseWheelEventsWrapper()
{
    m_widget.GetMouseWheelEvent().RemoveListener(this);
}

void CWidgetMouseWheelEventsWrapper::Notify(const GUI::IMouseWheelEvent& event)
{
    // The sign picks the event and the size says how often it fires: 3 fires up three times, -2
    // fires down twice, and 0 fires nothing.
    const int notches = event.GetWheelDelta();
    Core::CEventProvider& target = notches > 0 ? m_up : m_down;
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i)
        target.Notify();
}

CWidgetMouseDoubleClickEventWrapper::CWidgetMouseDoubleClickEventWrapper(GUI::IWidgetBase& widget) : m_widget(widget)
{
    m_widget.GetMouseDoubleClickEvent().AddListener(*this);
}

CWidgetMouseDoubleClickEventWrapper::~CWidgetMouseDoubleClickEventWrapper()
{
    m_widget.GetMouseDoubleClickEvent().RemoveListener(this);
}

// ---- keys -------------------------------------------------------------------------------------------------

bool CWidgetKeyEventsWrapper::CKeysFilter::AcceptsName(const char* name) const
{
    const char* keys = m_keys.GetCString();
    // Tested before the empty name is turned away, so "all" also accepts keys for which KeyName
    // has no name.
    if (std::strcmp(keys, "all") == 0)
        return true;
    const size_t nameLength = std::strlen(name);
    // Without this an empty list, which yields one empty item, would match every key that has no
    // name.
    if (nameLength == 0)
        return false;
    bool found = false;
    ForEachItem(keys, [&](const char* item, size_t length) {
        // Comparing the lengths first keeps "F1" from matching the item "F10". A match ends the
        // walk, so a later item cannot overwrite the result.
        found = length == nameLength && std::strncmp(item, name, length) == 0;
        return found;
    });
    return found;
}

bool CWidgetKeyEventsWrapper::CKeysFilter::AcceptsKey(int keyCode) const
{
    return AcceptsName(KeyName(keyCode));
}

bool CWidgetKeyEventsWrapper::CKeysFilter::Accepts(const GUI::IKeyEvent& event)
{
    // Keys other than characters are looked up by name through KeyName; a character key is turned
    // into a one-character name instead. As ';' separates the items, a typed ';' can be accepted
    // only by "all".
    if (event.GetKeyCode() != GUI::Keys::kCharacter)
        return AcceptsKey(event.GetKeyCode());
    m_character[0] = event.GetCharacter();
    m_character[1] = '\0';
    return AcceptsName(m_character);
}

// The filter is declared before the source in the class and is therefore built first; the
// registration needs its address. Swapping the two members would pass on a pointer not yet set. An
// absent list of keys becomes an empty filter, which accepts nothing.
CWidgetKeyEventsWrapper::CWidgetKeyEventsWrapper(GUI::IWidgetBase& widget, const char* handledKeys, bool released)
    : m_filter(handledKeys != nullptr && std::strcmp(handledKeys, "all") == 0
                   ? nullptr
                   : std::make_unique<CKeysFilter>(handledKeys)),
      m_source(released ? widget.AddKeyReleasedListener(m_filter.get()) : widget.AddKeyPressedListener(m_filter.get()))
{
    m_source.AddListener(*this);
}

CWidgetKeyEventsWrapper::~CWidgetKeyEventsWrapper()
{
    m_source.RemoveListener(this);
}

void CWidgetKeyEventsWrapper::Notify(const GUI::IKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Only a character key carries text. Any other key sets the characters to "", so the text of
    // an earlier key does not linger.
    const char* characters = key == GUI::Keys::kCharacter ? event.GetCharacters() : nullptr;
    if (characters == nullptr)
        characters = "";
    // Key and characters are brought up to date before the key event fires, so its listeners can
    // read both. A listener to the key change alone still sees the previous characters.
    if (key != m_key) {
        m_key = key;
        m_keyChanged.Notify();
    }
    if (std::strcmp(characters, m_characters.GetCString()) != 0) {
        m_characters = Core::CCharString(characters);
        m_charactersChanged.Notify();
    }
    // One event for each repeat, even when key and characters stayed the same: holding a key
    // changes no value but still has to be noticed.
    for (int i = 0; i < event.GetRepeatCount(); ++i)
        m_keyEvent.Notify();
}

// ---- publication ------------------------------------------------------------------------------------------

namespace {

using namespace DataModel::Objects;

// Holds what every publication step needs, so the steps pass only what differs. It keeps
// references and lives on the stack of PublishWidgetInputStates. The factory must have a model,
// because the constructor dereferences it.
class CPublisher
{
public:
    CPublisher(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes)
        : m_factory(factory), m_attributes(attributes), m_model(*factory.GetModel())
    {
    }

    // Empty when the skin does not use the derived id; callers then skip the state altogether.
    Core::CCharString Used(const char* suffix) const { return m_factory.UsedDerivedId(m_attributes, nullptr, suffix); }

    // A read-only number of the target; the sub-info, when named, lets the skin describe it.
    template <class Target, class GetT, class Getter>
    bool ConstParam(const Core::CCharString& id, const char* subInfo, double min, double max, double defaultValue,
                    int type, Target* target, Getter getter, Core::IEventProvider* event)
    {
        CParamInfo info;
        // A failed description does not stop the exposure, which is the left operand of the &&
        // below. The parameter is still offered, but the step as a whole answers false.
        bool result = Describe(info, id, subInfo, min, max, defaultValue, type);
        return m_model.ExposeConstParam(id.GetCString(),
                                        Wrappers::MakeConstParam<Target, GetT>(target, info, getter, event),
                                        &m_factory.GetUsedNames(), 1) &&
               result;
    }

    // The writable counterpart of ConstParam. Its range is fixed at 0 to 1, which suits both a
    // flag and an opacity.
    template <class Target, class GetT, class Getter, class Setter>
    bool Param(const Core::CCharString& id, const char* subInfo, double defaultValue, int type, Target* target,
               Getter getter, Setter setter, Core::IEventProvider* event)
    {
        CParamInfo info;
        bool result = Describe(info, id, subInfo, 0, 1, defaultValue, type);
        return m_model.ExposeParam(id.GetCString(),
                                   Wrappers::MakeParam<Target, GetT>(target, info, getter, setter, event),
                                   &m_factory.GetUsedNames(), 1) &&
               result;
    }

    bool Event(const Core::CCharString& id, Core::IEventProvider& event)
    {
        return m_model.ExposeEventProvider(id.GetCString(), &event, &m_factory.GetUsedNames(), 0);
    }

    // The owner keeps the state alive as long as the skin.
    template <class T>
    T& Own(T* made)
    {
        // Handed over right after construction, so an early return in a later step does not leak
        // the object.
        m_model.AddOwned(made);
        return *made;
    }

    // Pressed or released: the event, then its characters and its key, each only behind the one before.
    template <class Wrapper>
    bool Keys(const char* base, GUI::IWidgetBase& widget)
    {
        const Core::CCharString eventId = Used(base);
        // An unused event is no failure, but it also means that neither its characters nor its key
        // are published, and that no key listener is registered.
        if (eventId.IsEmpty())
            return true;
        Wrapper& keys = Own(new Wrapper(widget, m_attributes.GetValue("handled_keys")));
        if (!Event(eventId, keys.GetKeyEvent()))
            return false;
        const std::string characters = std::string(base) + ".characters";
        const Core::CCharString charactersId = Used(characters.c_str());
        if (!charactersId.IsEmpty()) {
            CStringInfo info;
            info.SetName(charactersId.GetCString());
            if (!m_model.ExposeConstString(
                    charactersId.GetCString(),
                    Wrappers::MakeConstString(&keys, info, &Wrapper::GetCharacters, &keys.GetCharactersChangedEvent()),
                    &m_factory.GetUsedNames(), 1))
                return false;
        }
        // Built whether or not it is used; the model's filter decides.
        const std::string keyId = std::string(m_attributes.GetValue("id")) + "." + base + ".key";
        CParamInfo info(1, 0, 38, 0, keyId.c_str());
        info.SetValueToText(new CEnumToText(kKeyNames, 0), true);
        return m_model.ExposeConstParam(
            keyId.c_str(),
            Wrappers::MakeConstParam<Wrapper, int>(&keys, info, &Wrapper::GetKey, &keys.GetKeyChangedEvent()),
            &m_factory.GetUsedNames(), 1);
    }

private:
    bool Describe(CParamInfo& info, const Core::CCharString& id, const char* subInfo, double min, double max,
                  double defaultValue, int type)
    {
        // With a sub-info name the factory fills in the description and may refuse. Without one
        // the values are taken as given, which cannot fail.
        if (subInfo != nullptr)
            return m_factory.DescribeDerivedParam(info, id, m_attributes, subInfo, min, max, defaultValue, type);
        info.SetName(id.GetCString());
        info.SetMin(min);
        info.SetMax(max);
        info.SetDefault(defaultValue);
        info.SetType(type);
        return true;
    }

    CSkinModelFactory& m_factory;
    const Containers::IConstNamedAttributes& m_attributes;
    ISkinModel& m_model;
};

// Negated for the lower bound, since numeric_limits<double>::min() is the smallest positive normal
// value and not the most negative one.
constexpr double kLargest = std::numeric_limits<double>::max();

} // namespace

bool PublishWidgetInputStates(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes,
                              GUI::IWidgetBase& widget, double scale)
{
    const char* id = attributes.GetValue("id");
    // A widget without an id has nothing to derive names from, so publishing nothing counts as
    // success. The model is checked here because CPublisher relies on it.
    if (id == nullptr || *id == '\0' || factory.GetModel() == nullptr)
        return true;
    CPublisher publish(factory, attributes);
    using Widget = GUI::IWidgetBase;

    if (const auto over = publish.Used("mouse_over"); !over.IsEmpty())
        if (!publish.ConstParam<Widget, bool>(over, nullptr, 0, 1, 0, 0, &widget, &Widget::IsMouseOver,
                                              &widget.GetMouseOverEvent()))
            return false;

    {
        using Position = CWidgetMousePositionWrapper;
        struct Row
        {
            const char* suffix;
            double (Position::*getter)() const;
            bool x;
        };
        static const Row rows[] = {{"mouse_position.x", &Position::GetX, true},
                                   {"mouse_position.y", &Position::GetY, false},
                                   {"mouse_screen_position.x", &Position::GetScreenX, true},
                                   {"mouse_screen_position.y", &Position::GetScreenY, false}};
        // Built by the first row in use and shared by the rest, so the widget gets at most one
        // position listener.
        Position* position = nullptr;
        bool result = true;
        for (const Row& row : rows) {
            const auto rowId = publish.Used(row.suffix);
            if (rowId.IsEmpty())
                continue;
            if (position == nullptr)
                position = &publish.Own(new Position(widget, scale));
            // Collected with &= so that the remaining rows are still tried after a refusal; the
            // function gives up only after the loop. The screen rows share the change events of
            // the plain ones.
            result &= publish.ConstParam<Position, double>(
                rowId, row.suffix, -kLargest, kLargest, 0, 2, position, row.getter,
                row.x ? &position->GetXChangedEvent() : &position->GetYChangedEvent());
        }
        if (!result)
            return false;
    }

    if (const auto down = publish.Used("mouse_down"); !down.IsEmpty()) {
        auto& buttons = publish.Own(new CWidgetMouseButtonsState(widget));
        if (!publish.ConstParam<CWidgetMouseButtonsState, int>(down, "mouse_down", 0, 4, 0, 2, &buttons,
                                                               &CWidgetMouseButtonsState::GetMask,
                                                               &buttons.GetChangedEvent()))
            return false;
    }

    {
        // Both ids are looked up before anything is built, because one wrapper serves both
        // directions and is needed if either is used.
        const auto up = publish.Used("mouse_wheel_up");
        const auto downId = publish.Used("mouse_wheel_down");
        if (!up.IsEmpty() || !downId.IsEmpty()) {
            auto& wheel = publish.Own(new CWidgetMouseWheelEventsWrapper(widget));
            bool result = true;
            if (!up.IsEmpty())
                result &= publish.Event(up, wheel.GetUpEvent());
            if (!downId.IsEmpty())
                result &= publish.Event(downId, wheel.GetDownEvent());
            if (!result)
                return false;
        }
    }

    if (const auto clicked = publish.Used("mouse_double_clicked"); !clicked.IsEmpty()) {
        auto& doubleClick = publish.Own(new CWidgetMouseDoubleClickEventWrapper(widget));
        if (!publish.Event(clicked, doubleClick.GetEvent()))
            return false;
    }

    if (!publish.Keys<CWidgetKeyDownEventsWrapper>("key_pressed", widget))
        return false;
    if (!publish.Keys<CWidgetKeyUpEventsWrapper>("key_released", widget))
        return false;

    // Writable, so the skin can move the focus as well as watch it. Getter and setter work on the
    // widget itself, and no state object is needed.
    if (const auto focus = publish.Used("focus"); !focus.IsEmpty())
        if (!publish.Param<GUI::IObject, bool>(focus, "focus", 0, 0, &widget, &GUI::IObject::HasFocus,
                                               &GUI::IObject::SetFocus, &widget.GetFocusChangedEvent()))
            return false;

    // The default is the opacity the widget has at the moment of publishing, not a fixed number.
    if (const auto opacity = publish.Used("opacity"); !opacity.IsEmpty())
        if (!publish.Param<GUI::IObject, float>(opacity, "opacity", widget.GetOpacity(), 2, &widget,
                                                &GUI::IObject::GetOpacity, &GUI::IObject::SetOpacity,
                                                &widget.GetOpacityChangedEvent()))
            return false;
    return true;
}

} // namespace Tessik::AppEngine::InputStates
