// A message box is a top-level window of the layer owned by the caller's window, run in the window modal
// loop; its buttons are parts of the box itself (hit-tested and drawn here), so it needs no controls.
#include "platform/win/MessageBoxWindow.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Error.h"
#include "platform/win/Focus.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Modal.h"
#include "platform/win/Mouse.h"
#include "platform/win/Paint.h"
#include "platform/win/ShellDrawing.h"
#include "platform/win/ShellWindow.h"
#include "platform/win/Window.h"

namespace Tessik::Win::Detail {

namespace {

constexpr const char* kBoxClass = "Tessik::Win::MessageBox";
constexpr int kBoxMargin = 18;
constexpr int kIconSize = 32;
constexpr int kTextWidth = 380;
constexpr int kBoxButtonHeight = 28;
constexpr int kButtonMinimumWidth = 84;
constexpr int kButtonGap = 8;
// 28 for the buttons and 12 above and below make 52; Show and Paint both count the strip up from
// the client's bottom edge.
constexpr int kButtonStrip = kBoxButtonHeight + 2 * 12;

// The state of one open box, reached through the window's GWLP_USERDATA. labels, answers and
// buttons run in parallel, one entry per button. A modal box lives on the stack of its provider
// call, a modeless one on the heap.
struct Box
{
    std::string text; // wrapped
    UINT icon = 0;
    std::vector<std::string> labels;
    std::vector<int> answers;
    std::vector<RECT> buttons; // client coordinates
    int defaultButton = 0;
    int focused = 0;
    // The button the mouse went down on, -1 when none; it gives its answer only if the mouse also
    // comes up on it.
    int pressed = -1;
    int escapeAnswer = IDOK;
    RECT textRect;
    bool running = true;
    int answer = 0;
    int timeoutMs = 0;
    // Owned by its window, which it deletes itself with when answered.
    bool modeless = false;
};

constexpr UINT_PTR kTimeoutTimer = 1;

// Null until Show has stored the pointer and again once it is cleared, so messages outside that
// span get default handling in BoxProc.
Box* BoxOf(HWND window)
{
    return reinterpret_cast<Box*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

HFONT Font()
{
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Stores the answer and clears running, which lets the modal loop finish; a modal box's window is
// left for Run to destroy. For a modeless box DestroyWindow reaches WM_NCDESTROY, which deletes
// box, so callers must return without using it again.
void End(HWND window, Box& box, int answer)
{
    box.answer = answer;
    box.running = false;
    ShowWindow(window, SW_HIDE);
    // Nothing touches the box after End: its window and the box go now.
    if (box.modeless)
        DestroyWindow(window);
}

int ButtonAt(const Box& box, POINT point)
{
    for (std::size_t i = 0; i < box.buttons.size(); ++i) {
        const RECT& r = box.buttons[i];
        // The right and bottom edges are outside, as usual for a RECT: a button from 18 to 102
        // takes x 18 to 101.
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

void Paint(HWND window, Box& box)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (!dc)
        return;
    RECT client;
    GetClientRect(window, &client);
    FillColour(dc, client, GetSysColor(COLOR_WINDOW));
    FillColour(dc, RECT{0, client.bottom - kButtonStrip, client.right, client.bottom}, GetSysColor(COLOR_BTNFACE));
    FillColour(dc, RECT{0, client.bottom - kButtonStrip, client.right, client.bottom - kButtonStrip + 1},
               GetSysColor(COLOR_3DLIGHT));
    FrameColour(dc, client, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ previous = SelectObject(dc, Font());
    if (box.icon)
        DrawMessageIcon(dc, RECT{kBoxMargin, kBoxMargin, kBoxMargin + kIconSize, kBoxMargin + kIconSize}, box.icon);
    DrawUtf8(dc, box.text, box.textRect, DT_LEFT | DT_NOPREFIX, GetSysColor(COLOR_WINDOWTEXT));
    const bool active = GetFocus() == window;
    for (std::size_t i = 0; i < box.buttons.size(); ++i)
        DrawPushButton(dc, box.buttons[i], box.labels[i], static_cast<int>(i) == box.defaultButton,
                       active && static_cast<int>(i) == box.focused, static_cast<int>(i) == box.pressed, true);
    SelectObject(dc, previous);
    EndPaint(window, &paint);
}

bool OnKey(HWND window, Box& box, WPARAM key)
{
    // An OK box has one label and SplitLabels gives at least one, so the remainders by count below
    // have a divisor.
    const int count = static_cast<int>(box.buttons.size());
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        // Adding count - 1 steps back without going negative: with three buttons, 0 becomes (0 + 3
        // - 1) % 3 = 2.
        box.focused = (box.focused + count - 1) % count;
        break;
    case VK_RIGHT:
    case VK_DOWN:
    case VK_TAB:
        box.focused = (box.focused + ((key == VK_TAB && GetKeyState(VK_SHIFT) < 0) ? count - 1 : 1)) % count;
        break;
    case VK_RETURN:
    case VK_SPACE:
        End(window, box, box.answers[static_cast<std::size_t>(box.focused)]);
        return true;
    case VK_ESCAPE:
        End(window, box, box.escapeAnswer);
        return true;
    default:
        return false;
    }
    InvalidateRect(window, nullptr, FALSE);
    return true;
}

LRESULT BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Box* box = BoxOf(window);
    if (!box)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY:
        // Cleared first so that a later message finds no box; the default handling after the break
        // does not use the freed box.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        if (box->modeless)
            delete box;
        break;
    case WM_PAINT:
        Paint(window, *box);
        return 0;
    case WM_ERASEBKGND:
        // Paint covers the whole client area, so erasing first would only add flicker.
        return 1;
    case WM_GETDLGCODE:
        // Asks dialog key handling to leave Tab, the arrows, Enter and Escape to OnKey.
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if (OnKey(window, *box, wParam))
            return 0;
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(window, nullptr, FALSE);
        break;
    case WM_LBUTTONDOWN: {
        const int at = ButtonAt(*box, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (at >= 0) {
            box->pressed = box->focused = at;
            // Capture brings the button-up here even when the mouse is released outside the
            // window, so pressed is reset.
            SetCapture(window);
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        // The state is reset and the repaint asked for before End, since End may free a modeless
        // box. Releasing the mouse elsewhere cancels the press.
        const int pressed = box->pressed;
        box->pressed = -1;
        if (GetCapture() == window)
            ReleaseCapture();
        InvalidateRect(window, nullptr, FALSE);
        if (pressed >= 0 && ButtonAt(*box, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) == pressed)
            End(window, *box, box->answers[static_cast<std::size_t>(pressed)]);
        return 0;
    }
    case WM_CLOSE:
        End(window, *box, box->escapeAnswer);
        return 0;
    case WM_TIMER:
        if (wParam == kTimeoutTimer) {
            // Window timers repeat, so this one is stopped at its first tick.
            KillTimer(window, kTimeoutTimer);
            End(window, *box, IDTIMEOUT);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Lays the box out, centred on the owner (or the primary screen), and shows it; null when it could not be made.
HWND Show(HWND owner, const std::string& text, const std::string& caption, Box& box)
{
    RegisterShellClass(kBoxClass, BoxProc);
    HWND window = CreateWindowExA(WS_EX_CONTROLPARENT, kBoxClass, caption.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                  0, 0, 1, 1, owner, nullptr, nullptr, nullptr);
    if (!window)
        return nullptr;
    // From here BoxProc sees the box. The window was created hidden and 1 by 1 because its size
    // depends on text measured with its own DC.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&box));
    HDC dc = GetDC(window);
    HGDIOBJ previous = dc ? SelectObject(dc, Font()) : nullptr;
    // Used as it is when there is no DC to measure with; the text then stays unwrapped.
    SIZE textSize{kTextWidth, 40};
    std::vector<int> widths;
    for (const std::string& label : box.labels)
        widths.push_back(std::max<int>(kButtonMinimumWidth, dc ? MeasureUtf8(dc, label).cx + 28 : kButtonMinimumWidth));
    if (dc) {
        textSize = MeasureWrapped(dc, text, kTextWidth, &box.text);
        SelectObject(dc, previous);
        ReleaseDC(window, dc);
    } else {
        box.text = text;
    }
    int buttonsWidth = kButtonGap * (static_cast<int>(widths.size()) - 1);
    for (int width : widths)
        buttonsWidth += width;
    const int textLeft = kBoxMargin + (box.icon ? kIconSize + 14 : 0);
    const int contentHeight = std::max(textSize.cy, box.icon ? kIconSize : 0);
    // Whichever is wider, text or buttons, sets the width. With an icon the text starts at 18 + 32
    // + 14 = 64, so text 380 wide needs 64 + 380 + 18 = 462.
    const int width = std::max(textLeft + textSize.cx + kBoxMargin, buttonsWidth + 2 * kBoxMargin);
    // Text 16 high beside an icon gives 18 + 32 + 18 + 52 = 120, and its top lies at 18 + (32 -
    // 16) / 2 = 26.
    const int height = kBoxMargin + contentHeight + kBoxMargin + kButtonStrip;
    // A one-line text stands level with the icon's middle.
    const int textTop = kBoxMargin + (box.icon && textSize.cy < kIconSize ? (kIconSize - textSize.cy) / 2 : 0);
    box.textRect = RECT{textLeft, textTop, textLeft + textSize.cx + 1, textTop + textSize.cy};
    int x = width - kBoxMargin - buttonsWidth;
    const int y = height - kButtonStrip + (kButtonStrip - kBoxButtonHeight) / 2;
    for (int buttonWidth : widths) {
        box.buttons.push_back(RECT{x, y, x + buttonWidth, y + kBoxButtonHeight});
        x += buttonWidth + kButtonGap;
    }
    const POINT at = CentredOn(owner, width, height);
    SetWindowPos(window, HWND_TOP, at.x, at.y, width, height, SWP_NOACTIVATE);
    ShowWindow(window, SW_SHOW);
    SetFocus(window);
    // Started last, so making and laying out the box does not use up its time.
    if (box.timeoutMs > 0)
        SetTimer(window, kTimeoutTimer, static_cast<UINT>(box.timeoutMs), nullptr);
    return window;
}

int Run(HWND owner, const std::string& text, const std::string& caption, Box& box)
{
    HWND window = Show(owner, text, caption, box);
    if (!window)
        return 0;
    RunModalLoop(window, &box.running, true);
    const int answer = box.running ? 0 : box.answer; // destroyed with its owner: no answer
    if (IsWindow(window)) {
        // The modal box is a local of the caller, so the window lets go of it before the messages
        // of its destruction arrive.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    return answer;
}

// Yields one to four parts: null or an empty string gives one empty label, and whatever follows
// the fourth label is dropped.
std::vector<std::string> SplitLabels(const char* labels)
{
    std::vector<std::string> parts;
    std::string all = labels ? labels : "";
    std::size_t start = 0;
    while (parts.size() < 4) {
        const std::size_t end = all.find('\n', start);
        parts.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

class CLayerMessageBoxes final : public IMessageBoxProvider
{
public:
    int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) override
    {
        // The low four bits select the button set and the next four the icon: MB_ICONWARNING gives
        // 0x30.
        if ((type & 0xF) != MB_OK) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        Box box;
        box.icon = type & 0xF0;
        box.labels = {"OK"};
        box.answers = {IDOK};
        return Run(owner, text ? text : "", caption ? caption : "", box);
    }

    bool ShowModelessMessageBox(HWND owner, const char* text, const char* caption, UINT type) override
    {
        auto box = std::make_unique<Box>();
        box->modeless = true;
        box->icon = type & 0xF0;
        box->labels = {"OK"};
        box->answers = {IDOK};
        // Show fails only before the window knows the box, so unique_ptr can still free it.
        if (!Show(owner, text ? text : "", caption ? caption : "", *box))
            return false;
        box.release(); // the window's now
        return true;
    }

    int ShowCustomMessageBox(HWND owner, const char* text, const char* caption, UINT type, const char* buttonLabels,
                             int defaultButton) override
    {
        return ShowTimedCustomMessageBox(owner, text, caption, type, buttonLabels, defaultButton, 0);
    }

    int ShowTimedCustomMessageBox(HWND owner, const char* text, const char* caption, UINT type,
                                  const char* buttonLabels, int defaultButton, int timeoutMs) override
    {
        Box box;
        box.timeoutMs = timeoutMs;
        box.icon = type & 0xF0;
        box.labels = SplitLabels(buttonLabels);
        for (std::size_t i = 0; i < box.labels.size(); ++i)
            box.answers.push_back(IDCUSTOM1 + static_cast<int>(i));
        box.escapeAnswer = IDCANCEL;
        // defaultButton counts from 1; 0 or a number past the last label keeps the first button. 2
        // of 3 selects index 1, whose answer is 23 + 1 = 24.
        if (defaultButton >= 1 && defaultButton <= static_cast<int>(box.labels.size()))
            box.defaultButton = box.focused = defaultButton - 1;
        return Run(owner, text ? text : "", caption ? caption : "", box);
    }
};

} // namespace

IMessageBoxProvider& LayerMessageBoxes()
{
    static CLayerMessageBoxes boxes;
    return boxes;
}

bool GetMessageBoxButtonRect(HWND box, int index, RECT* screen)
{
    char name[64];
    // The class is checked before the user data is read, since another window's user data would
    // not point to a Box.
    if (!screen || !IsWindow(box) || GetClassNameA(box, name, sizeof name) <= 0 || std::string(name) != kBoxClass)
        return false;
    const Box* state = BoxOf(box);
    if (!state || index < 0 || static_cast<std::size_t>(index) >= state->buttons.size())
        return false;
    RECT rect = state->buttons[static_cast<std::size_t>(index)];
    POINT corner{rect.left, rect.top};
    ClientToScreen(box, &corner);
    *screen = RECT{corner.x, corner.y, corner.x + rect.right - rect.left, corner.y + rect.bottom - rect.top};
    return true;
}

} // namespace Tessik::Win::Detail
