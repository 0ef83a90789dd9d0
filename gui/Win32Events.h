// The event objects built from a window message: the native event that holds the message and its
// result, and thin views that read one kind of message (keys, mouse, wheel, size, move, enable, hot
// key, create). Views live for one dispatch and never own the native event.
#pragma once

#include "gui/Events.h"

namespace Tessik::GUI {

// One instance travels through the stages of a message, and code that handles it leaves its answer
// through SetResult. The message, its parameters and the window are fixed at construction.
class CWin32NativeEvent : public virtual IEvent, public virtual INativeEvent
{
public:
    CWin32NativeEvent(Win::HWND window, Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam);
    // Copies the message but not its result, which starts again at 0.
    explicit CWin32NativeEvent(const INativeEvent& other);

    INativeEvent* GetNativeEvent() const override;
    Win::UINT GetMessage() const override { return m_message; }
    Win::WPARAM GetWParam() const override { return m_wParam; }
    Win::LPARAM GetLParam() const override { return m_lParam; }
    Win::HWND GetWindowHandle() const override { return m_window; }
    Win::LRESULT GetResult() const override { return m_result; }
    void SetResult(Win::LRESULT result) override { m_result = result; }
    virtual INativeEvent& AsNativeEvent() { return *this; }

private:
    Win::UINT m_message;
    Win::WPARAM m_wParam;
    Win::LPARAM m_lParam;
    Win::HWND m_window;
    Win::LRESULT m_result = 0;
};

// Serves key messages and WM_CHAR alike: the message number decides whether a key code or a
// character is available.
class CWin32KeyEvent : public virtual IKeyEvent
{
public:
    explicit CWin32KeyEvent(INativeEvent* native) : m_native(native) {}
    INativeEvent* GetNativeEvent() const override { return m_native; }
    Keys::EVirtualKey GetKeyCode() const override;
    char GetCharacter() const override;
    const char* GetCharacters() const override;
    bool IsKeyDown(int key) const override;
    int GetRepeatCount() const override;

private:
    // Filled by the const GetCharacters, hence mutable. The returned text is overwritten by the
    // next call and gone with the event, so callers have to copy what they keep.
    mutable char m_characters[5] = {0, 0, 0, 0, 0};
    INativeEvent* m_native;
};

// Positions come from lParam and buttons from wParam, so the view fits only messages that pack
// both this way. The native event must not be null, as the getters read straight through it.
class CWin32MouseEvent : public virtual IMouseEvent
{
public:
    explicit CWin32MouseEvent(INativeEvent* native) : m_native(native) {}
    INativeEvent* GetNativeEvent() const override { return m_native; }
    Core::C2DPoint& GetPosition(Core::C2DPoint& out) const override;
    bool IsKeyDown(int key) const override;
    bool IsButtonDown(int button) const override;
    bool IsAnyButtonDown() const override;

private:
    INativeEvent* m_native;
    Core::C2DPoint m_offset;
};

// Reads a point from lParam as the mouse view does, but leaves wParam alone and so offers no
// button state.
class CWin32PositionEvent : public virtual IPositionEvent
{
public:
    explicit CWin32PositionEvent(INativeEvent* native) : m_native(native) {}
    INativeEvent* GetNativeEvent() const override { return m_native; }
    Core::C2DPoint& GetPosition(Core::C2DPoint& out) const override;

private:
    INativeEvent* m_native;
    Core::C2DPoint m_offset;
};

class CWin32MouseWheelEvent : public virtual IMouseWheelEvent
{
public:
    explicit CWin32MouseWheelEvent(INativeEvent* native) : m_native(native) {}
    INativeEvent* GetNativeEvent() const override { return m_native; }
    // In whole notches, with the sign of the direction; 0 for less than one notch.
    int GetWheelDelta() const override;
    bool IsKeyDown(int key) const override;

private:
    INativeEvent* m_native;
};

// Expects the width in the low and the height in the high word of lParam, as WM_SIZE packs them.
class CWin32SizeEvent : public virtual ISizeEvent
{
public:
    explicit CWin32SizeEvent(INativeEvent* native) : m_native(native) {}
    INativeEvent* GetNativeEvent() const override { return m_native; }
    Core::C2DSize& GetSize(Core::C2DSize& out) const override;

private:
    INativeEvent* m_native;
};

class CWin32EnableEvent : public virtual IEnableEvent
{
public:
    explicit CWin32EnableEvent(INativeEvent* native) : m_native(native) {}
    INativeEvent* GetNativeEvent() const override { return m_native; }
    // WM_ENABLE passes TRUE or FALSE in wParam, hence the comparison with 1.
    bool IsEnabled() const override { return m_native->GetWParam() == 1; }

private:
    INativeEvent* m_native;
};

class CWin32HotKeyEvent : public virtual IHotKeyEvent
{
public:
    explicit CWin32HotKeyEvent(INativeEvent* native) : m_native(native) {}
    INativeEvent* GetNativeEvent() const override { return m_native; }
    unsigned GetKey() const override;
    std::uint16_t GetModifiers() const override;

private:
    INativeEvent* m_native;
};

// A non-null lParam has to point to a CREATESTRUCT, as in WM_CREATE. GetRectangle reads it on each
// call, so it must be called while the message is still being handled.
class CWin32OpenEvent : public virtual IWindowCreateEvent
{
public:
    explicit CWin32OpenEvent(INativeEvent* native) : m_native(native) {}
    INativeEvent* GetNativeEvent() const override { return m_native; }
    Core::C2DRectangle& GetRectangle(Core::C2DRectangle& out) const override;

private:
    INativeEvent* m_native;
};

namespace Private {

// A mouse event whose position is moved by an offset: a light widget host hands it to a child in the
// child's own coordinates.
class CTranslatedMouseEvent : public virtual IMouseEvent
{
public:
    // Keeps a reference, so the wrapped event must outlive this object.
    explicit CTranslatedMouseEvent(const IMouseEvent& wrapped) : m_wrapped(wrapped) {}
    // Replaces the offset rather than adding to it, so one wrapper can serve several children in
    // turn.
    void SetOffset(const Core::C2DPoint& offset) { m_offset = offset; }
    // This is the wrapped event's own native event: coordinates read from its lParam are not
    // translated, unlike those from GetPosition.
    INativeEvent* GetNativeEvent() const override { return m_wrapped.GetNativeEvent(); }
    Core::C2DPoint& GetPosition(Core::C2DPoint& out) const override;
    bool IsKeyDown(int key) const override { return m_wrapped.IsKeyDown(key); }
    bool IsButtonDown(int button) const override { return m_wrapped.IsButtonDown(button); }
    bool IsAnyButtonDown() const override { return m_wrapped.IsAnyButtonDown(); }

private:
    const IMouseEvent& m_wrapped;
    Core::C2DPoint m_offset;
};

} // namespace Private

} // namespace Tessik::GUI
