// The "Button" class: push buttons (default or not), check boxes (two or three states, automatic or
// not, push-like), radio buttons and group boxes. A click is a press and a release inside the button,
// with the mouse or Space; Enter clicks a focused push button.
#include "platform/win/ControlSupport.h"

#include "platform/win/Focus.h"
#include "platform/win/GdiDetail.h"
#include "platform/win/GdiObjects.h"
#include "platform/win/Input.h"
#include "platform/win/LayerState.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Mouse.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"

#include <cmath>

namespace Tessik::Win::Detail {

namespace {

// Draws button controls and turns mouse, keyboard and button messages into clicks. ButtonProcedure
// looks up the window's ButtonState, sends paint messages to Paint and handles the rest in its
// switch. Input changes the pressed look through SetPushed, which invalidates the window so that
// the next paint shows it. A completed press ends in Click, which updates the check value and then
// tells the parent. The kind of button is not kept in the state but read from the window style on
// each message, so a style set by BM_SETSTYLE counts from the next message on.
struct ButtonState
{
    // Holds BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE. Click does arithmetic on it and
    // BM_GETSTATE merges it with other bits, so no other value may be stored.
    LRESULT check = BST_UNCHECKED;
    bool pushed = false;        // drawn pressed
    bool mouseTracking = false; // the left button went down on us and we hold the capture
    // Set while Space is held on this button. A key-up without it is not ours, for example when
    // Space went down in another control before the focus moved here.
    bool spaceDown = false;
    bool hot = false; // the mouse is over it
};

TControlStates<ButtonState> g_buttons;

// Both sizes are unscaled; Paint passes them through Scaled for the window before use.
constexpr int kBoxSize = 13;
constexpr int kTextGap = 4;

// The type bits hold one number, not separate flags, so compare the masked value as a whole.
// BS_AUTORADIOBUTTON is 9 and BS_DEFPUSHBUTTON is 1: a plain bit test for the latter would also
// match the former.
DWORD TypeOf(DWORD style)
{
    return style & BS_TYPEMASK;
}

bool IsPush(DWORD type)
{
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool IsCheck(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

bool IsRadio(DWORD type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

std::u16string TextOf(HWND hwnd)
{
    const int length = GetWindowTextLengthA(hwnd);
    // The extra character is room for the terminating zero, which GetWindowTextA counts in its
    // buffer size; the resize below drops it again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowTextA(hwnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return ToUtf16(text.c_str(), -1);
}

void SetPushed(HWND hwnd, ButtonState& state, bool pushed)
{
    // Mouse moves during a drag and repeated Space key-downs call this again and again; without
    // the early return each would cause a repaint.
    if (state.pushed == pushed)
        return;
    state.pushed = pushed;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Unchecks the other automatic radio buttons of the group: the siblings from the WS_GROUP window at or
// before this one to the next WS_GROUP window.
void UncheckGroup(HWND hwnd)
{
    HWND first = hwnd;
    // The test starts with the button itself, so one that carries WS_GROUP begins its own group.
    // Without a WS_GROUP window before it, the group begins at the first sibling.
    while (!(StyleOf(first) & WS_GROUP)) {
        HWND previous = GetWindow(first, GW_HWNDPREV);
        if (!previous)
            break;
        first = previous;
    }
    for (HWND sibling = first; sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        // The first window usually has WS_GROUP itself and must not end the loop. With A
        // (WS_GROUP), B, C and D (WS_GROUP), a click on C starts at A, unchecks A and B, skips C
        // and stops at D.
        if (sibling != first && (StyleOf(sibling) & WS_GROUP))
            break;
        if (sibling == hwnd)
            continue;
        char name[16] = {};
        GetClassNameA(sibling, name, sizeof name);
        // The class is tested first because the low style bits mean something else in other
        // classes. A message is sent because each button's state is reached through its own
        // window.
        if (LowerAscii(name) == "button" && TypeOf(StyleOf(sibling)) == BS_AUTORADIOBUTTON)
            SendMessageA(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// The click itself: automatic styles change their state, then the parent hears BN_CLICKED.
void Click(HWND hwnd, ButtonState& state)
{
    const DWORD type = TypeOf(StyleOf(hwnd));
    // The three check values are 0, 1 and 2, so the three-state form goes from unchecked to
    // checked to indeterminate and back: (2 + 1) % 3 is 0. Styles that are not automatic keep
    // their value, and the parent changes it with BM_SETCHECK.
    if (type == BS_AUTOCHECKBOX)
        state.check = state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    else if (type == BS_AUTO3STATE)
        state.check = (state.check + 1) % 3;
    if (type == BS_AUTORADIOBUTTON) {
        state.check = BST_CHECKED;
        UncheckGroup(hwnd);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    // This comes last so that the parent already reads the new check value in its handler. The
    // handler may also destroy the window, so do not add work on the window after it.
    NotifyCommand(hwnd, BN_CLICKED);
}

void DrawFace(HDC dc, const RECT& rect, bool pushed, bool isDefault, bool enabled, bool hot)
{
    FillSolid(dc, rect, GetSysColor(pushed ? COLOR_3DLIGHT : COLOR_BTNFACE));
    COLORREF border = GetSysColor(enabled ? COLOR_BTNSHADOW : COLOR_3DLIGHT);
    // A disabled button keeps the light border even when it is the default one or the mouse is
    // over it.
    if (enabled && (isDefault || pushed || hot))
        border = GetSysColor(COLOR_HIGHLIGHT);
    FrameSolid(dc, rect, border);
    // The second frame lies one pixel further in, which makes the default button's border two
    // pixels thick.
    if (isDefault) {
        RECT inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
        FrameSolid(dc, inner, border);
    }
}

void DrawCaption(HDC dc, HWND hwnd, RECT rect, UINT format, COLORREF colour)
{
    const std::u16string text = TextOf(hwnd);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    // DT_VCENTER has an effect only together with DT_SINGLELINE, so the two belong together.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format | DT_SINGLELINE | DT_VCENTER);
}

void DrawCheckMark(cairo_t* cr, const RECT& box, LRESULT check, bool radio, COLORREF ink)
{
    SetSourceColour(cr, ink);
    // The tick and the dot are fractions of the box side and grow with it: at 13 pixels the dot's
    // radius is 13 / 4.5, about 2.9.
    const double x = box.left, y = box.top, s = box.right - box.left;
    if (radio) {
        if (check == BST_CHECKED) {
            cairo_arc(cr, x + s / 2, y + s / 2, s / 4.5, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        return;
    }
    if (check == BST_CHECKED) {
        cairo_set_line_width(cr, 1.8);
        cairo_move_to(cr, x + s * 0.22, y + s * 0.52);
        cairo_line_to(cr, x + s * 0.42, y + s * 0.72);
        cairo_line_to(cr, x + s * 0.78, y + s * 0.28);
        cairo_stroke(cr);
    } else if (check == BST_INDETERMINATE) {
        // The margin is a fixed 3 pixels on each side, so a 13 pixel box gets a 7 pixel square.
        cairo_rectangle(cr, x + 3, y + 3, s - 6, s - 6);
        cairo_fill(cr);
    }
}

void DrawBox(HDC dc, const RECT& box, const ButtonState& state, bool radio, bool enabled)
{
    CDCCairo cr(dc);
    if (!cr)
        return;
    const double x = box.left, y = box.top, s = box.right - box.left;
    // The half-pixel inset puts the one-pixel line on pixel centres, so it stays sharp and inside
    // the box. A 13 pixel box at 0 gets a path from 0.5 to 12.5, whose line covers pixels 0 and
    // 12.
    if (radio)
        cairo_arc(cr.get(), x + s / 2, y + s / 2, s / 2 - 0.5, 0, 2 * M_PI);
    else
        cairo_rectangle(cr.get(), x + 0.5, y + 0.5, s - 1, s - 1);
    SetSourceColour(cr.get(), GetSysColor(state.pushed ? COLOR_3DLIGHT : (enabled ? COLOR_WINDOW : COLOR_BTNFACE)));
    // The path is kept because the stroke below draws the outline along it.
    cairo_fill_preserve(cr.get());
    cairo_set_line_width(cr.get(), 1);
    SetSourceColour(cr.get(), GetSysColor(enabled ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW));
    cairo_stroke(cr.get());
    DrawCheckMark(cr.get(), box, state.check, radio, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
}

// The parent's background under a check box, radio button or group box; the text colour the parent
// chose, grey when disabled.
COLORREF ParentBackground(HWND hwnd, HDC dc, bool enabled)
{
    // Set before the parent is asked, so this colour stands if the parent picks none; GetTextColor
    // then reads back whatever is in force.
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    PaintParentBackground(hwnd, dc, WM_CTLCOLORSTATIC);
    return enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
}

void Paint(HWND hwnd, ButtonState& state, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    const DWORD style = StyleOf(hwnd);
    const DWORD type = TypeOf(style);
    const bool enabled = IsWindowEnabled(hwnd);
    const bool focused = GetFocus() == hwnd;
    // The font must be in place before LineHeight and the DT_CALCRECT calls, or they would measure
    // another one. The old font goes back at the end, so do not return early in between.
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
    if (IsPush(type) || ((IsCheck(type) || IsRadio(type)) && (style & BS_PUSHLIKE))) {
        // A push-like check box or radio button stays down for as long as it is checked, not just
        // while it is pressed.
        const bool down = state.pushed || (!IsPush(type) && state.check == BST_CHECKED);
        DrawFace(dc, client, down, type == BS_DEFPUSHBUTTON, enabled, state.hot);
        DrawCaption(dc, hwnd, client, DT_CENTER, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        if (focused) {
            RECT focus{client.left + 3, client.top + 3, client.right - 3, client.bottom - 3};
            DrawFocusRectangle(dc, focus);
        }
    } else if (type == BS_GROUPBOX) {
        const COLORREF ink = ParentBackground(hwnd, dc, enabled);
        const std::u16string text = TextOf(hwnd);
        // The frame's top line runs through the middle of the label: with a line height of 16 the
        // frame starts at 8 and the label spans 0 to 16.
        const int half = LineHeight(dc) / 2;
        RECT frame{client.left, client.top + half, client.right, client.bottom};
        FrameSolid(dc, frame, GetSysColor(COLOR_BTNSHADOW));
        if (!text.empty()) {
            RECT label{client.left + 6, client.top, client.left + 6, client.top + 2 * half};
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_CALCRECT | DT_SINGLELINE);
            // Four more pixels leave two on either side of the text, which starts at label.left +
            // 2. A text 40 pixels wide gives a label from 6 to 50.
            label.right += 4;
            label.bottom = client.top + 2 * half + 1;
            RECT gap{label.left, frame.top, label.right, frame.top + 1};
            // The label interrupts the frame's top line.
            {
                const int saved = SaveDC(dc);
                // The clip limits the background to the one-pixel gap, so the rest of the frame
                // survives. RestoreDC lifts the clip again before the caption is drawn.
                IntersectClipRect(dc, gap.left, gap.top, gap.right, gap.bottom);
                PaintParentBackground(hwnd, dc, WM_CTLCOLORSTATIC);
                RestoreDC(dc, saved);
            }
            RECT textRect{label.left + 2, client.top, label.right, client.top + 2 * half};
            DrawCaption(dc, hwnd, textRect, DT_LEFT, ink);
        }
    } else {
        const COLORREF ink = ParentBackground(hwnd, dc, enabled);
        const bool leftText = (style & BS_LEFTTEXT) != 0;
        const int size = Scaled(hwnd, kBoxSize), gap = Scaled(hwnd, kTextGap);
        // Centres the box vertically: in a client area 20 pixels high a 13 pixel box starts at 3.
        const int top = (client.bottom - client.top - size) / 2;
        RECT box{client.left, top, client.left + size, top + size};
        if (leftText)
            box = RECT{client.right - size, top, client.right, top + size};
        DrawBox(dc, box, state, IsRadio(type), enabled);
        RECT text{client.left + size + gap, client.top, client.right, client.bottom};
        if (leftText)
            text = RECT{client.left, client.top, client.right - size - gap, client.bottom};
        DrawCaption(dc, hwnd, text, DT_LEFT, ink);
        if (focused && GetWindowTextLengthA(hwnd) > 0) {
            const std::u16string caption = TextOf(hwnd);
            RECT measured = text;
            DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measured, DT_CALCRECT | DT_SINGLELINE);
            const int height = measured.bottom - measured.top;
            // DT_CALCRECT leaves the measured text at the top, so the height is centred again here
            // to match DT_VCENTER. With a client height of 20 and a text height of 14 the
            // rectangle runs from 2 to 18. Its right side is held within the client area for long
            // captions.
            RECT focus{measured.left - 1, (client.bottom - height) / 2 - 1, std::min(measured.right + 1, client.right),
                       (client.bottom + height) / 2 + 1};
            DrawFocusRectangle(dc, focus);
        }
    }
    SelectObject(dc, oldFont);
}

bool Inside(HWND hwnd, LPARAM lParam)
{
    RECT client;
    GetClientRect(hwnd, &client);
    // These macros keep the sign. Under capture the mouse can be left of or above the window, and
    // its negative coordinates must count as outside.
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

} // namespace

LRESULT ButtonProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The local shared_ptr keeps the state alive until the message is done, even if a parent's
    // handler destroys the window meanwhile.
    std::shared_ptr<ButtonState> state = g_buttons.For(hwnd, message);
    if (!state)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    const DWORD type = TypeOf(StyleOf(hwnd));
    if (IsPaintMessage(message))
        return PaintMessage(hwnd, message, wParam, [&](HDC dc) { Paint(hwnd, *state, dc); });
    switch (message) {
    // The dialog manager reads these codes, for example to find the push button that is the
    // default and move that role to another.
    case WM_GETDLGCODE:
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        if (IsRadio(type))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        return IsPush(type) ? DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON : DLGC_BUTTON;
    case WM_NCHITTEST:
        // A group box is only a frame: the controls inside it take the mouse.
        return type == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    // The second press of a double click arrives as this message instead of WM_LBUTTONDOWN, so it
    // falls through and counts as a normal press.
    case WM_LBUTTONDBLCLK:
        if (IsRadio(type) || (StyleOf(hwnd) & BS_NOTIFY)) {
            NotifyCommand(hwnd, BN_DBLCLK);
            // The parent may have destroyed the window in its BN_DBLCLK handler; focus and capture
            // must not go to it then.
            if (!IsWindow(hwnd))
                return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX)
            return 0;
        SetFocus(hwnd);
        SetCapture(hwnd);
        state->mouseTracking = true;
        SetPushed(hwnd, *state, true);
        return 0;
    case WM_MOUSELEAVE:
        TrackHover(hwnd, message, &state->hot);
        return 0;
    case WM_MOUSEMOVE:
        TrackHover(hwnd, message, &state->hot);
        // Dragging out with the button held lifts the pressed look, and coming back restores it.
        if (state->mouseTracking)
            SetPushed(hwnd, *state, Inside(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP: {
        if (!state->mouseTracking)
            return 0;
        // Worked out first because SetPushed below clears the flag it depends on.
        const bool click = state->pushed && Inside(hwnd, lParam);
        // Cleared before ReleaseCapture, so the WM_CAPTURECHANGED that follows finds nothing to
        // cancel. Click waits until the capture is gone, since the parent's handler may open a
        // window of its own.
        state->mouseTracking = false;
        SetPushed(hwnd, *state, false);
        ReleaseCapture();
        if (click)
            Click(hwnd, *state);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // The capture went elsewhere in the middle of a press: the press is dropped without a
        // click.
        if (state->mouseTracking) {
            state->mouseTracking = false;
            SetPushed(hwnd, *state, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && type != BS_GROUPBOX) {
            state->spaceDown = true;
            SetPushed(hwnd, *state, true);
            return 0;
        }
        // Enter clicks on key-down, with no pressed look and no wait for the release.
        if (wParam == VK_RETURN && IsPush(type)) {
            Click(hwnd, *state);
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE && state->spaceDown) {
            state->spaceDown = false;
            // The pressed look may have been taken away since the key went down, for example by
            // BM_SETSTATE; then the release does not click.
            const bool click = state->pushed;
            SetPushed(hwnd, *state, false);
            if (click)
                Click(hwnd, *state);
            return 0;
        }
        break;
    case WM_SETFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);
        if (StyleOf(hwnd) & BS_NOTIFY)
            NotifyCommand(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // The key-up will go to another window, so a held Space is cancelled here without a click.
        state->spaceDown = false;
        SetPushed(hwnd, *state, false);
        InvalidateRect(hwnd, nullptr, FALSE);
        if (StyleOf(hwnd) & BS_NOTIFY)
            NotifyCommand(hwnd, BN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETTEXT: {
        // The default procedure runs first, so the repaint finds the new text.
        const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return result;
    }
    case BM_CLICK:
        if (type != BS_GROUPBOX)
            Click(hwnd, *state);
        return 0;
    case BM_GETCHECK:
        return IsCheck(type) || IsRadio(type) ? state->check : BST_UNCHECKED;
    case BM_SETCHECK: {
        LRESULT check = static_cast<LRESULT>(wParam);
        // Unknown values count as unchecked, and the indeterminate value becomes checked on
        // buttons with two states.
        if (check != BST_CHECKED && check != BST_INDETERMINATE)
            check = BST_UNCHECKED;
        if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
            check = BST_CHECKED;
        // The parent is not notified and other radio buttons are left alone; both happen in Click.
        // UncheckGroup can therefore send this message without starting another round.
        if (IsCheck(type) || IsRadio(type)) {
            if (state->check != check)
                InvalidateRect(hwnd, nullptr, FALSE);
            state->check = check;
        }
        return 0;
    }
    case BM_GETSTATE:
        // The parts use separate bits: a checked button with the focus gives 1 | 8 = 9, and 13
        // while it is pressed.
        return state->check | (state->pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
        SetPushed(hwnd, *state, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        // The low 16 bits hold the button styles and are replaced; the window styles above them
        // stay. 0x50010001 with a wParam of 0 becomes 0x50010000: a default button turns plain and
        // stays a visible child.
        const DWORD style = (StyleOf(hwnd) & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFF);
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(style));
        if (LOWORD(static_cast<std::uintptr_t>(lParam)))
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace Tessik::Win::Detail
