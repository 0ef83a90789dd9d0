// The event objects that widgets, windows and input targets receive in place of raw window messages,
// the framework key codes, and the key filters of key listeners. Positions and sizes are logical pixels.
#pragma once

#include "core/Geometry.h"
#include "platform/win/Types.h"

#include <cstdint>

namespace Tessik::GUI {

namespace Keys {

// Framework key codes in the order of their names "character;Enter;...;F20;unknown".
enum EVirtualKey : int
{
    kCharacter = 0,
    kEnter = 1,
    kSpace = 2,
    kTab = 3,
    kEscape = 4,
    kShift = 5,
    kAlt = 6,
    kCommand = 7,
    kControl = 8,
    kArrowUp = 9,
    kArrowDown = 10,
    kArrowLeft = 11,
    kArrowRight = 12,
    kPageUp = 13,
    kPageDown = 14,
    kInsert = 15,
    kDelete = 16,
    kBackspace = 17,
    kF1 = 18,
    kF20 = 37,
    kUnknown = 38,
};

} // namespace Keys

// Modifier numbers of IsKeyDown.
constexpr int kKeyAlt = 0;
constexpr int kKeyShift = 1;
constexpr int kKeyCommand = 2;
constexpr int kKeyControl = 3;

// Button numbers of IsButtonDown.
constexpr int kButtonLeft = 0;
constexpr int kButtonRight = 1;
constexpr int kButtonMiddle = 2;
constexpr int kButtonExtra = 3;

class INativeEvent;

class IEvent
{
public:
    // The message behind the event.
    virtual INativeEvent* GetNativeEvent() const = 0;
    virtual ~IEvent() = default;
};

class INativeEvent
{
public:
    virtual Win::UINT GetMessage() const = 0;
    virtual Win::WPARAM GetWParam() const = 0;
    virtual Win::LPARAM GetLParam() const = 0;
    virtual Win::HWND GetWindowHandle() const = 0;
    // What the window procedure returns for the message.
    virtual Win::LRESULT GetResult() const = 0;
    virtual void SetResult(Win::LRESULT result) = 0;
    virtual ~INativeEvent() = default;
};

class IPositionEvent : public virtual IEvent
{
public:
    virtual Core::C2DPoint& GetPosition(Core::C2DPoint& out) const = 0;
};

class IMouseEvent : public virtual IPositionEvent
{
public:
    // Modifier state read when asked: kKeyAlt, kKeyShift, kKeyCommand (never down), kKeyControl.
    virtual bool IsKeyDown(int key) const = 0;
    // From the message's button flags; unknown numbers answer false.
    virtual bool IsButtonDown(int button) const = 0;
    virtual bool IsAnyButtonDown() const = 0;
};

class IMouseWheelEvent : public virtual IEvent
{
public:
    // Whole notches, positive away from the user.
    virtual int GetWheelDelta() const = 0;
    virtual bool IsKeyDown(int key) const = 0;
};

class IKeyEvent : public virtual IEvent
{
public:
    // kCharacter for a character message.
    virtual Keys::EVirtualKey GetKeyCode() const = 0;
    // The character's low byte, 0xFF for a key message.
    virtual char GetCharacter() const = 0;
    // UTF-8 of the character, valid while the event is; null for a key message.
    virtual const char* GetCharacters() const = 0;
    virtual bool IsKeyDown(int key) const = 0;
    virtual int GetRepeatCount() const = 0;
};

class ISizeEvent : public virtual IEvent
{
public:
    virtual Core::C2DSize& GetSize(Core::C2DSize& out) const = 0;
};

class IEnableEvent : public virtual IEvent
{
public:
    virtual bool IsEnabled() const = 0;
};

class IHotKeyEvent : public virtual IEvent
{
public:
    // The virtual-key code of the hot key.
    virtual unsigned GetKey() const = 0;
    virtual std::uint16_t GetModifiers() const = 0;
};

class IWindowCreateEvent : public virtual IEvent
{
public:
    // The creation rectangle in device pixels, as the window was asked for.
    virtual Core::C2DRectangle& GetRectangle(Core::C2DRectangle& out) const = 0;
};

// Chooses the key events a listener wants; a null filter wants every event.
class IKeyEventFilter
{
public:
    virtual bool Accepts(const IKeyEvent& event) = 0;
    virtual ~IKeyEventFilter() = default;
};

} // namespace Tessik::GUI
