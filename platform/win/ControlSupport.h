// Internal to the system controls: their registration, per-window state, notifications to the parent,
// and the drawing pieces they share (cairo on a DC, frames, focus rectangles, wrapped text).
#pragma once

#include "platform/win/Controls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

#include <cairo.h>

#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tessik::Win::Detail {

// A control's message groups asked in turn: the answer of the first that takes the message, or none, which
// leaves the message to the default handling.
template <typename State>
using MessageGroup = std::optional<LRESULT> (*)(HWND, State&, UINT, WPARAM, LPARAM);

template <typename State>
std::optional<LRESULT> FirstGroupAnswer(std::initializer_list<MessageGroup<State>> groups, HWND hwnd, State& state,
                                        UINT message, WPARAM wParam, LPARAM lParam)
{
    for (MessageGroup<State> group : groups)
        if (std::optional<LRESULT> result = group(hwnd, state, message, wParam, lParam))
            return result;
    return std::nullopt;
}

// Registers every control class once (global classes of no module).
void RegisterSystemClasses();

LRESULT ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboListProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TabControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TooltipProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ScrollBarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The class of the combo box's drop-down list.
inline constexpr const char* kComboListClass = "Tessik::ComboLBox";

// State of each control window, made at WM_NCCREATE and dropped at WM_NCDESTROY. Shared, so that a
// handler keeps its state while a notification it sent destroys the window.
template <typename State>
class TControlStates
{
public:
    std::shared_ptr<State> Get(HWND window)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_states.find(window);
        return it == m_states.end() ? nullptr : it->second;
    }
    std::shared_ptr<State> Create(HWND window)
    {
        auto state = std::make_shared<State>();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_states[window] = state;
        return state;
    }
    void Remove(HWND window)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_states.erase(window);
    }
    // The state for one message: made at WM_NCCREATE, let go at WM_NCDESTROY (still answered then).
    std::shared_ptr<State> For(HWND window, UINT message)
    {
        if (message == WM_NCCREATE)
            return Create(window);
        std::shared_ptr<State> state = Get(window);
        if (message == WM_NCDESTROY)
            Remove(window);
        return state;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<HWND, std::shared_ptr<State>> m_states;
};

// The hover look: on a mouse move asks for WM_MOUSELEAVE and marks the control hot; on the leave
// clears the mark. Answers whether the mark changed (the control then repaints).
bool TrackHover(HWND control, UINT message, bool* hot);

// WM_COMMAND to the parent: MAKEWPARAM(id, code), the control as lParam.
void NotifyCommand(HWND control, WORD code);
// WM_NOTIFY to the parent with an NMHDR; the parent's answer.
LRESULT NotifyParent(HWND control, UINT code);

// WM_GETFONT's font, else the default GUI font.
HFONT ControlFont(HWND control);
// A length of the 96-DPI design at the control's DPI.
int Scaled(HWND control, int length);
DWORD StyleOf(HWND window);

// WM_PAINT through BeginPaint / EndPaint, WM_PRINTCLIENT into the DC it brings.
template <typename Draw>
void PaintControl(HWND control, UINT message, WPARAM wParam, Draw draw)
{
    if (message == WM_PRINTCLIENT) {
        if (HDC dc = reinterpret_cast<HDC>(wParam))
            draw(dc);
        return;
    }
    PAINTSTRUCT paint;
    if (HDC dc = BeginPaint(control, &paint)) {
        draw(dc);
        EndPaint(control, &paint);
    }
}

inline bool IsPaintMessage(UINT message)
{
    return message == WM_PAINT || message == WM_PRINTCLIENT || message == WM_ERASEBKGND;
}

// The painting messages of a control that draws all of itself: the background is part of draw.
template <typename Draw>
LRESULT PaintMessage(HWND control, UINT message, WPARAM wParam, Draw draw)
{
    if (message == WM_ERASEBKGND)
        return 1;
    PaintControl(control, message, wParam, draw);
    return 0;
}

// A cairo context in the DC's logical coordinates and clip, for the strokes GDI has no call for.
// Make no GDI call on the DC while one exists.
class CDCCairo
{
public:
    explicit CDCCairo(HDC dc);
    ~CDCCairo();
    CDCCairo(const CDCCairo&) = delete;
    CDCCairo& operator=(const CDCCairo&) = delete;
    cairo_t* get() const { return m_cairo; }
    explicit operator bool() const { return m_cairo != nullptr; }

private:
    HDC m_dc;
    cairo_t* m_cairo = nullptr;
};

// A memory DC with the control's font, for measuring outside painting.
class CMeasureDC
{
public:
    explicit CMeasureDC(HWND control);
    ~CMeasureDC();
    CMeasureDC(const CMeasureDC&) = delete;
    CMeasureDC& operator=(const CMeasureDC&) = delete;
    HDC get() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_oldFont;
};

void FillSolid(HDC dc, const RECT& rect, COLORREF colour);
void FrameSolid(HDC dc, const RECT& rect, COLORREF colour);
// The dotted rectangle of the keyboard focus.
void DrawFocusRectangle(HDC dc, const RECT& rect);
// The control's background as its parent wants it: the brush the parent answers to message (a
// WM_CTLCOLOR* request, which may also set the DC's colours), else the parent's own painting of the
// area, else the face colour.
void PaintParentBackground(HWND control, HDC dc, UINT message);

// Lines of text broken at line breaks ("\r\n" or "\n") and, with maxWidth > 0, between words so
// that each fits; a word longer than the width stands alone.
std::vector<std::u16string> WrapText(HDC dc, const std::u16string& text, int maxWidth);
int LineHeight(HDC dc);
int TextWidth(HDC dc, const std::u16string& text);

// The text the edit control cuts, copies and pastes goes through these two (ControlClipboard.cpp).
bool PutClipboardText(HWND owner, const std::u16string& text);
bool TakeClipboardText(HWND owner, std::u16string* text);

} // namespace Tessik::Win::Detail
