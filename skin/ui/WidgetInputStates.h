// The live input state of a widget (mouse over it, its position, buttons, wheel, keys) as small event sources
// that the skin model publishes under "<id>.<suffix>". Each listens to its widget from construction to
// destruction; the skin model owns them and is torn down together with the widget tree.
#pragma once

#include "core/CharString.h"
#include "core/EventProvider.h"
#include "core/Ownership.h"
#include "gui/Widget.h"
#include "serialization/NamedAttributes.h"

#include <memory>

namespace Tessik::AppEngine {
class CSkinModelFactory;
}

namespace Tessik::AppEngine::InputStates {

// ';'-separated, item n names key code n.
extern const char* const kKeyNames;
// The name of a key code that is not a character key; "" for a character key and for codes past the list.
const char* KeyName(int keyCode);

class CWidgetMousePositionWrapper : public virtual Core::IDestroy, private Core::TIArgNotify<const Core::C2DPoint&>
{
public:
    // A scale that is not positive counts as 1.
    CWidgetMousePositionWrapper(GUI::IWidgetBase& widget, double scale);
    ~CWidgetMousePositionWrapper() override;

    double GetX() const { return m_point.x / m_scale; }
    double GetY() const { return m_point.y / m_scale; }
    double GetScreenX() const;
    double GetScreenY() const;
    Core::IEventProvider& GetXChangedEvent() { return m_xChanged; }
    Core::IEventProvider& GetYChangedEvent() { return m_yChanged; }

private:
    void Notify(const Core::C2DPoint& point) override;
    Core::C2DPoint ScreenOrigin() const;

    GUI::IWidgetBase& m_widget;
    double m_scale;
    Core::C2DPoint m_point;
    Core::CEventProvider m_xChanged;
    Core::CEventProvider m_yChanged;
};

class CWidgetMouseButtonsState : public virtual Core::IDestroy,
                                 private Core::TIArgNotify<const GUI::IMouseEvent&>,
                                 private Core::INotify
{
public:
    explicit CWidgetMouseButtonsState(GUI::IWidgetBase& widget);
    ~CWidgetMouseButtonsState() override;

    // Left 1, right 2, middle 4.
    int GetMask() const { return m_mask; }
    Core::IEventProvider& GetChangedEvent() { return m_changed; }

private:
    void Notify(const GUI::IMouseEvent& event) override;
    // The mouse left the widget.
    void Notify() override;
    void SetMask(int mask);

    GUI::IWidgetBase& m_widget;
    int m_mask = 0;
    Core::CEventProvider m_changed;
};

class CWidgetMouseWheelEventsWrapper : public virtual Core::IDestroy,
                                       private Core::TIArgNotify<const GUI::IMouseWheelEvent&>
{
public:
    explicit CWidgetMouseWheelEventsWrapper(GUI::IWidgetBase& widget);
    ~CWidgetMouseWheelEventsWrapper() override;

    Core::IEventProvider& GetUpEvent() { return m_up; }
    Core::IEventProvider& GetDownEvent() { return m_down; }

private:
    void Notify(const GUI::IMouseWheelEvent& event) override;

    GUI::IWidgetBase& m_widget;
    Core::CEventProvider m_up;
    Core::CEventProvider m_down;
};

class CWidgetMouseDoubleClickEventWrapper : public virtual Core::IDestroy,
                                            private Core::TIArgNotify<const GUI::IMouseEvent&>
{
public:
    explicit CWidgetMouseDoubleClickEventWrapper(GUI::IWidgetBase& widget);
    ~CWidgetMouseDoubleClickEventWrapper() override;

    Core::IEventProvider& GetEvent() { return m_event; }

private:
    void Notify(const GUI::IMouseEvent&) override { m_event.Notify(); }

    GUI::IWidgetBase& m_widget;
    Core::CEventProvider m_event;
};

class CWidgetKeyEventsWrapper : public virtual Core::IDestroy, private Core::TIArgNotify<const GUI::IKeyEvent&>
{
public:
    // Accepts the keys whose names are items of its ';'-separated list, or every key for "all". A character
    // key is named by its typed character ("a", not "A"); an empty name matches nothing.
    class CKeysFilter : public GUI::IKeyEventFilter
    {
    public:
        explicit CKeysFilter(const char* keys) : m_keys(keys != nullptr ? keys : "") {}
        bool Accepts(const GUI::IKeyEvent& event) override;
        bool AcceptsKey(int keyCode) const;
        bool AcceptsName(const char* name) const;

    private:
        Core::CCharString m_keys;
        char m_character[2] = {};
    };

    ~CWidgetKeyEventsWrapper() override;

    int GetKey() const { return m_key; }
    const char* GetCharacters() const { return m_characters.GetCString(); }
    Core::IEventProvider& GetKeyEvent() { return m_keyEvent; }
    Core::IEventProvider& GetKeyChangedEvent() { return m_keyChanged; }
    Core::IEventProvider& GetCharactersChangedEvent() { return m_charactersChanged; }

protected:
    // "all" registers without a filter; any other text (absent: empty) with one.
    CWidgetKeyEventsWrapper(GUI::IWidgetBase& widget, const char* handledKeys, bool released);

private:
    void Notify(const GUI::IKeyEvent& event) override;

    std::unique_ptr<CKeysFilter> m_filter;
    GUI::KeyEventProvider& m_source;
    int m_key = 38;
    Core::CCharString m_characters;
    Core::CEventProvider m_keyEvent;
    Core::CEventProvider m_keyChanged;
    Core::CEventProvider m_charactersChanged;
};

class CWidgetKeyDownEventsWrapper : public CWidgetKeyEventsWrapper
{
public:
    CWidgetKeyDownEventsWrapper(GUI::IWidgetBase& widget, const char* handledKeys)
        : CWidgetKeyEventsWrapper(widget, handledKeys, false)
    {
    }
};

class CWidgetKeyUpEventsWrapper : public CWidgetKeyEventsWrapper
{
public:
    CWidgetKeyUpEventsWrapper(GUI::IWidgetBase& widget, const char* handledKeys)
        : CWidgetKeyEventsWrapper(widget, handledKeys, true)
    {
    }
};

// Publishes the input states of a widget with an "id" that the skin uses, in their fixed order; stops at the
// first refused step and answers false then. The scale divides the mouse position.
bool PublishWidgetInputStates(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes,
                              GUI::IWidgetBase& widget, double scale);

} // namespace Tessik::AppEngine::InputStates
