/*
 * Turns the raw words of a window message into the values that event listeners ask for. The views
 * decode wParam or lParam of their native event on each call; only the text of a typed character
 * is kept in a buffer. Mouse, position and size events share LogicalPoint, which also converts
 * device pixels to logical ones. Whether a key is down comes from IsKeyPressed, not from the
 * message.
 */
#include "gui/Win32Events.h"

#include "core/WideStringBuffer.h"
#include "gui/PlatformShims.h"
#include "gui/Win32Helpers.h"
#include "platform/win/Messages.h"

#include <cstring>

namespace Tessik::GUI {

namespace {

// The signed point of an lParam plus the offset, in the window's logical pixels.
Core::C2DPoint LogicalPoint(const INativeEvent& native, const Core::C2DPoint& offset)
{
    const auto bits = static_cast<std::uintptr_t>(native.GetLParam());
    // The words are read as signed, since a point can lie left of or above the origin: lParam
    // 0x0014FFF6 gives (-10, 20), not (65526, 20). The offset is added before the conversion and
    // so counts device pixels.
    Core::C2DPoint point(static_cast<std::int16_t>(Win::LOWORD(bits)), static_cast<std::int16_t>(Win::HIWORD(bits)));
    point += offset;
    return ToLogicalPixels(native.GetWindowHandle(), point);
}

} // namespace

CWin32NativeEvent::CWin32NativeEvent(Win::HWND window, Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
    : m_message(message), m_wParam(wParam), m_lParam(lParam), m_window(window)
{
}

CWin32NativeEvent::CWin32NativeEvent(const INativeEvent& other)
    : m_message(other.GetMessage()), m_wParam(other.GetWParam()), m_lParam(other.GetLParam()),
      m_window(other.GetWindowHandle())
{
}

INativeEvent* CWin32NativeEvent::GetNativeEvent() const
{
    // The cast lets a listener that was handed a const event still set the message result.
    return const_cast<CWin32NativeEvent*>(this);
}

Keys::EVirtualKey CWin32KeyEvent::GetKeyCode() const
{
    if (m_native->GetMessage() == Win::WM_CHAR)
        return Keys::kCharacter;
    return VirtualKeyToKeyCode(static_cast<Win::UINT>(m_native->GetWParam()));
}

char CWin32KeyEvent::GetCharacter() const
{
    // Keeps the low byte only; GetCharacters converts the whole unit. Messages other than WM_CHAR
    // give 0xFF.
    if (m_native->GetMessage() == Win::WM_CHAR)
        return static_cast<char>(m_native->GetWParam() & 0xFF);
    return static_cast<char>(0xFF);
}

const char* CWin32KeyEvent::GetCharacters() const
{
    if (m_native->GetMessage() != Win::WM_CHAR)
        return nullptr;
    const char16_t unit[2] = {static_cast<char16_t>(Win::LOWORD(m_native->GetWParam())), 0};
    System::CWideStringBuffer buffer;
    const char* text = buffer.FromWideBuffered(unit);
    // Clearing all five bytes and copying at most four keeps the text terminated, and leaves an
    // empty string if the conversion gives null.
    std::memset(m_characters, 0, sizeof m_characters);
    if (text)
        std::strncpy(m_characters, text, sizeof m_characters - 1);
    return m_characters;
}

bool CWin32KeyEvent::IsKeyDown(int key) const
{
    return IsKeyPressed(key);
}

int CWin32KeyEvent::GetRepeatCount() const
{
    return Win::LOWORD(static_cast<std::uintptr_t>(m_native->GetLParam()));
}

Core::C2DPoint& CWin32MouseEvent::GetPosition(Core::C2DPoint& out) const
{
    out = LogicalPoint(*m_native, m_offset);
    return out;
}

bool CWin32MouseEvent::IsKeyDown(int key) const
{
    return IsKeyPressed(key);
}

bool CWin32MouseEvent::IsButtonDown(int button) const
{
    const Win::WPARAM flags = m_native->GetWParam();
    switch (button) {
    case kButtonLeft:
        return (flags & 0x1) != 0;
    case kButtonRight:
        return (flags & 0x2) != 0;
    case kButtonMiddle:
        return (flags & 0x10) != 0;
    case kButtonExtra:
        return (flags & 0x60) != 0;
    default:
        return false;
    }
}

bool CWin32MouseEvent::IsAnyButtonDown() const
{
    // 0x73 joins the masks 0x1, 0x2, 0x10 and 0x60 of IsButtonDown; the Shift and Ctrl bits, 0x4
    // and 0x8, stay out.
    return (m_native->GetWParam() & 0x73) != 0;
}

Core::C2DPoint& CWin32PositionEvent::GetPosition(Core::C2DPoint& out) const
{
    out = LogicalPoint(*m_native, m_offset);
    return out;
}

int CWin32MouseWheelEvent::GetWheelDelta() const
{
    // One notch is 120 and the word is signed: 0xFF10 is -240 and gives -2. The division drops the
    // remainder, so 60 gives 0.
    return static_cast<std::int16_t>(Win::HIWORD(m_native->GetWParam())) / 120;
}

bool CWin32MouseWheelEvent::IsKeyDown(int key) const
{
    return IsKeyPressed(key);
}

Core::C2DSize& CWin32SizeEvent::GetSize(Core::C2DSize& out) const
{
    const Core::C2DPoint logical = LogicalPoint(*m_native, Core::C2DPoint());
    out = Core::C2DSize(logical.x, logical.y);
    return out;
}

unsigned CWin32HotKeyEvent::GetKey() const
{
    // WM_HOTKEY packs the virtual-key code in the high word and the modifiers in the low one.
    return Win::HIWORD(static_cast<std::uintptr_t>(m_native->GetLParam()));
}

std::uint16_t CWin32HotKeyEvent::GetModifiers() const
{
    return Win::LOWORD(static_cast<std::uintptr_t>(m_native->GetLParam()));
}

Core::C2DRectangle& CWin32OpenEvent::GetRectangle(Core::C2DRectangle& out) const
{
    const auto* create = reinterpret_cast<const Win::CREATESTRUCTA*>(m_native->GetLParam());
    // The numbers stay as the structure holds them, without conversion to logical pixels.
    out = create ? Core::C2DRectangle(create->x, create->y, create->cx, create->cy) : Core::C2DRectangle();
    return out;
}

namespace Private {

Core::C2DPoint& CTranslatedMouseEvent::GetPosition(Core::C2DPoint& out) const
{
    m_wrapped.GetPosition(out);
    // Added to a position that is already logical: (50, 30) with offset (-20, -10) gives (30, 20).
    out += m_offset;
    return out;
}

} // namespace Private

} // namespace Tessik::GUI
