// The "tooltips_class32" class: a top-level popup that shows the text of the tool under the mouse. The
// owner relays its mouse moves (TTM_RELAYEVENT); the tip shows after the initial delay of resting on a
// tool (the shorter reshow delay when moving from one tool to another) and hides after the automatic
// pop delay, on a press, or when the mouse leaves every tool. Tracking tips show at once where told.
#include "platform/win/ControlSupport.h"

#include "platform/win/GdiDetail.h"
#include "platform/win/GdiObjects.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Mouse.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"

#include <algorithm>

namespace Tessik::Win::Detail {

namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr int kCursorHeight = 20; // the tip goes below the pointer
constexpr int kPadding = 4;
constexpr int kBalloonPadding = 8;

// A tool is identified by hwnd and id together. With TTF_IDISHWND the id is itself a window
// handle, and that window's area is used instead of rect; otherwise rect is in the client
// coordinates of hwnd.
struct Tool
{
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect;
    std::u16string text;
    LPARAM data = 0;
};

// State of one tooltip window. The fields shown and pending are indexes into tools, with -1 for
// none, so whatever removes a tool must correct both.
struct TipState
{
    std::vector<Tool> tools;
    bool active = true;
    // Negative means no maximum, which makes the tip a single line.
    int maxWidth = -1;
    // The three delays are in milliseconds.
    int initial = 0;
    int autopop = 0;
    int reshow = 0;
    int shown = -1;   // the tool whose tip is up
    int pending = -1; // the tool waiting for its delay
    bool tracking = false;
    POINT trackPosition;
    // Laid out by ShowAt and drawn as they are by Paint.
    std::vector<std::u16string> lines;
};

TControlStates<TipState> g_tips;

void DefaultDelays(TipState& state)
{
    // A double-click time of 500 gives 500 for the first tip, 5000 before it hides and 100 between
    // tools.
    state.initial = static_cast<int>(GetDoubleClickTime());
    state.autopop = state.initial * 10;
    state.reshow = state.initial / 5;
}

template <typename Char>
std::u16string TextOfInfo(const TToolInfo<Char>& info)
{
    // LPSTR_TEXTCALLBACK and resource ids carry no text of their own here.
    if (!info.lpszText || reinterpret_cast<std::intptr_t>(info.lpszText) == -1 ||
        (reinterpret_cast<std::uintptr_t>(info.lpszText) >> 16) == 0)
        return {};
    if constexpr (sizeof(Char) == 1)
        return ToUtf16(info.lpszText, -1);
    else
        return std::u16string(info.lpszText);
}

template <typename Char>
int FindTool(const TipState& state, const TToolInfo<Char>* info)
{
    // A null pointer counts as not found, so the message handlers can pass lParam on without a
    // test of their own.
    if (!info)
        return -1;
    for (std::size_t i = 0; i < state.tools.size(); ++i)
        if (state.tools[i].hwnd == info->hwnd && state.tools[i].id == info->uId)
            return static_cast<int>(i);
    return -1;
}

bool Contains(const RECT& rect, POINT point)
{
    // The right and bottom edges lie outside, so adjoining tools do not both match.
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

int ToolUnderPointer(const TipState& state)
{
    // The current pointer position is asked for instead of being read from the relayed message, so
    // the timer can use this function too. Where tools overlap, the one earlier in the list wins.
    POINT cursor;
    GetCursorPos(&cursor);
    for (std::size_t i = 0; i < state.tools.size(); ++i) {
        const Tool& tool = state.tools[i];
        if (tool.flags & TTF_IDISHWND) {
            const HWND window = reinterpret_cast<HWND>(tool.id);
            RECT rect;
            // The whole window rectangle counts, in screen coordinates; a hidden window is not a
            // match.
            if (IsWindow(window) && IsWindowVisible(window) && GetWindowRect(window, &rect) && Contains(rect, cursor))
                return static_cast<int>(i);
        } else if (IsWindow(tool.hwnd)) {
            POINT local = cursor;
            ScreenToClient(tool.hwnd, &local);
            if (Contains(tool.rect, local))
                return static_cast<int>(i);
        }
    }
    return -1;
}

// "&x" shows "x", "&&" shows "&", as menus and buttons do; TTS_NOPREFIX keeps the text as it is.
std::u16string WithoutPrefixes(const std::u16string& text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skipping the "&" and then copying whatever follows handles both cases: "&&x" gives "&x"
        // and "&x" gives "x". An "&" at the very end is dropped.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

int Padding(HWND hwnd)
{
    // ShowAt sizes the window with this value and Paint places the text with it, so both must ask
    // here.
    return (StyleOf(hwnd) & TTS_BALLOON) ? kBalloonPadding : kPadding;
}

void Hide(HWND hwnd, TipState& state)
{
    // The pop timer is stopped even when no tip is up. The show timer and the pending tool are
    // left alone; callers that want to cancel a waiting tip do that themselves.
    KillTimer(hwnd, kPopTimer);
    if (state.shown < 0)
        return;
    state.shown = -1;
    ShowWindow(hwnd, SW_HIDE);
}

// Lays the text out and shows the tip with its top left at (x, y) on the screen.
void ShowAt(HWND hwnd, TipState& state, int tool, int x, int y)
{
    // A copy, because the changes below must not reach the stored text. The tool index has to be
    // valid.
    std::u16string text = state.tools[static_cast<std::size_t>(tool)].text;
    if (!(StyleOf(hwnd) & TTS_NOPREFIX))
        text = WithoutPrefixes(text);
    CMeasureDC dc(hwnd);
    if (state.maxWidth < 0) {
        // Without a maximum width the tip is one line.
        std::replace(text.begin(), text.end(), u'\n', u' ');
        // With each "\n" already a space, dropping "\r" makes a "\r\n" pair a single space.
        text.erase(std::remove(text.begin(), text.end(), u'\r'), text.end());
    }
    state.lines = WrapText(dc.get(), text, std::max(0, state.maxWidth));
    int width = 0;
    for (const std::u16string& line : state.lines)
        width = std::max(width, TextWidth(dc.get(), line));
    const int padding = Padding(hwnd);
    width += 2 * padding;
    // Two lines of 16 with a padding of 4 give 32 + 8 - 2 = 38. The 2 trims one pixel above and
    // one below, and Paint starts its text at padding - 1 to match.
    const int height = static_cast<int>(state.lines.size()) * LineHeight(dc.get()) + 2 * padding - 2;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Pushes the tip back from the right edge: at x 1900 with a width of 100 on a screen of 1920
    // it moves to 1820.
    if (screenWidth > 0 && x + width > screenWidth)
        x = std::max(0, screenWidth - width);
    // Too low a tip goes above the pointer instead. With the pointer at 1050, y is 1070; a height
    // of 38 on a screen of 1080 gives 1070 - 38 - 20 = 1012, so the tip ends at 1050, just at the
    // pointer.
    if (screenHeight > 0 && y + height > screenHeight)
        y = std::max(0, y - height - kCursorHeight);
    state.shown = tool;
    SetWindowPos(hwnd, HWND_TOPMOST, x, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // Needed when the window keeps its place and size but the text has changed.
    InvalidateRect(hwnd, nullptr, FALSE);
}

void ShowUnderPointer(HWND hwnd, TipState& state, int tool)
{
    POINT cursor;
    GetCursorPos(&cursor);
    ShowAt(hwnd, state, tool, cursor.x, cursor.y + kCursorHeight);
    // Restarts the time to hide for the new tip. With a delay of 0 no timer is set, and the tip
    // stays until something else hides it.
    KillTimer(hwnd, kPopTimer);
    if (state.autopop > 0)
        SetTimer(hwnd, kPopTimer, static_cast<UINT>(state.autopop), nullptr);
}

void Relay(HWND hwnd, TipState& state, const MSG* msg)
{
    // While a tip is being tracked, the mouse has no influence on it.
    if (!msg || !state.active || state.tracking)
        return;
    switch (msg->message) {
    case WM_MOUSEMOVE: {
        const int tool = ToolUnderPointer(state);
        if (tool < 0) {
            Hide(hwnd, state);
            KillTimer(hwnd, kShowTimer);
            state.pending = -1;
            return;
        }
        // Moves within the same tool leave the running timer alone, so the delay counts from
        // entering the tool.
        if (tool == state.shown || tool == state.pending)
            return;
        // Has to be read before Hide clears shown; it decides between the shorter reshow delay and
        // the initial one.
        const bool wasShown = state.shown >= 0;
        Hide(hwnd, state);
        state.pending = tool;
        SetTimer(hwnd, kShowTimer, static_cast<UINT>(std::max(1, wasShown ? state.reshow : state.initial)), nullptr);
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // With both indexes cleared, the next move over the same tool starts the full initial
        // delay again.
        Hide(hwnd, state);
        KillTimer(hwnd, kShowTimer);
        state.pending = -1;
        return;
    default:
        return;
    }
}

template <typename Char>
LRESULT AddTool(TipState& state, const TToolInfo<Char>* info)
{
    if (!info)
        return FALSE;
    Tool tool;
    tool.flags = info->uFlags;
    tool.hwnd = info->hwnd;
    tool.id = info->uId;
    tool.rect = info->rect;
    tool.text = TextOfInfo(*info);
    tool.data = info->lParam;
    // Adding a tool with a known window and id replaces it in place, so its index, and with it
    // shown and pending, stays valid.
    const int existing = FindTool(state, info);
    if (existing >= 0)
        state.tools[static_cast<std::size_t>(existing)] = tool;
    else
        state.tools.push_back(tool);
    return TRUE;
}

template <typename Char>
void UpdateText(HWND hwnd, TipState& state, const TToolInfo<Char>* info)
{
    const int index = FindTool(state, info);
    if (index < 0)
        return;
    state.tools[static_cast<std::size_t>(index)].text = TextOfInfo(*info);
    if (state.shown == index) {
        // The tip follows its text where it stands.
        RECT rect;
        GetWindowRect(hwnd, &rect);
        // Lays the tip out again because the new text may need another size. The pop timer is not
        // restarted.
        ShowAt(hwnd, state, index, rect.left, rect.top);
    }
}

template <typename Char>
void DeleteTool(HWND hwnd, TipState& state, const TToolInfo<Char>* info)
{
    const int index = FindTool(state, info);
    if (index < 0)
        return;
    // Hide comes before the erase, while the index still names this tool.
    if (state.shown == index)
        Hide(hwnd, state);
    // The show timer may still fire, but its handler does nothing when pending is -1.
    if (state.pending == index)
        state.pending = -1;
    state.tools.erase(state.tools.begin() + index);
    // Later tools move down by one: if tool 3 is shown and tool 1 is deleted, shown becomes 2.
    if (state.shown > index)
        --state.shown;
    if (state.pending > index)
        --state.pending;
}

void Paint(HWND hwnd, TipState& state, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
    FillSolid(dc, client, GetSysColor(COLOR_INFOBK));
    if (StyleOf(hwnd) & TTS_BALLOON) {
        CDCCairo cr(dc);
        if (cr) {
            // The half-pixel offsets put the one-pixel line on pixel centres, which keeps it
            // sharp: a client width of 100 gives w = 99 and a right edge at 99.5, covering just
            // the last pixel column.
            const double r = 5, w = client.right - 1, h = client.bottom - 1;
            // Starts without a current point, so no line leads into the first arc. Cairo joins
            // each further arc to the one before with a straight line, which forms the sides.
            cairo_new_sub_path(cr.get());
            cairo_arc(cr.get(), w - r + 0.5, r + 0.5, r, -M_PI / 2, 0);
            cairo_arc(cr.get(), w - r + 0.5, h - r + 0.5, r, 0, M_PI / 2);
            cairo_arc(cr.get(), r + 0.5, h - r + 0.5, r, M_PI / 2, M_PI);
            cairo_arc(cr.get(), r + 0.5, r + 0.5, r, M_PI, 3 * M_PI / 2);
            cairo_close_path(cr.get());
            cairo_set_line_width(cr.get(), 1);
            SetSourceColour(cr.get(), GetSysColor(COLOR_WINDOWFRAME));
            cairo_stroke(cr.get());
        }
    } else {
        FrameSolid(dc, client, GetSysColor(COLOR_WINDOWFRAME));
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    const int padding = Padding(hwnd);
    const int height = LineHeight(dc);
    int y = padding - 1;
    for (const std::u16string& line : state.lines) {
        TextOutW(dc, padding, y, line.c_str(), static_cast<int>(line.size()));
        y += height;
    }
    SelectObject(dc, oldFont);
}

} // namespace

LRESULT TooltipProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The local shared_ptr keeps the state alive for the length of this call.
    std::shared_ptr<TipState> state = g_tips.For(hwnd, message);
    if (!state)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    // Done while the window is being created, before it can show. The message then still reaches
    // the default procedure at the end.
    if (message == WM_NCCREATE) {
        DefaultDelays(*state);
        // Always a popup above the others, never activated, whatever the creator asked.
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>((StyleOf(hwnd) & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP));
        SetWindowLongA(
            hwnd, GWL_EXSTYLE,
            static_cast<LONG>(GetWindowLongA(hwnd, GWL_EXSTYLE) | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE));
    }
    if (IsPaintMessage(message))
        return PaintMessage(hwnd, message, wParam, [&](HDC dc) { Paint(hwnd, *state, dc); });
    switch (message) {
    case WM_NCHITTEST:
        // Lets the mouse through to the window beneath, so a tip over its tool does not take the
        // moves that keep it up.
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_TIMER:
        // Window timers repeat, so each is stopped as it fires and works once per setting.
        KillTimer(hwnd, wParam);
        if (wParam == kShowTimer) {
            const int pending = state->pending;
            state->pending = -1;
            // The pointer may have left the tool without a relayed move, so its place is checked
            // again before showing.
            if (pending >= 0 && state->active && !state->tracking && ToolUnderPointer(*state) == pending)
                ShowUnderPointer(hwnd, *state, pending);
        } else if (wParam == kPopTimer && !state->tracking) {
            Hide(hwnd, *state);
        }
        return 0;
    case TTM_ACTIVATE:
        state->active = wParam != 0;
        // Switching off also cancels a waiting tip; switching on shows nothing until the next
        // relayed move.
        if (!state->active) {
            Hide(hwnd, *state);
            KillTimer(hwnd, kShowTimer);
            state->pending = -1;
        }
        return 0;
    case TTM_RELAYEVENT:
        Relay(hwnd, *state, reinterpret_cast<const MSG*>(lParam));
        return 0;
    case TTM_ADDTOOLA:
        return AddTool(*state, reinterpret_cast<const TOOLINFOA*>(lParam));
    case TTM_ADDTOOLW:
        return AddTool(*state, reinterpret_cast<const TOOLINFOW*>(lParam));
    case TTM_DELTOOLA:
        DeleteTool(hwnd, *state, reinterpret_cast<const TOOLINFOA*>(lParam));
        return 0;
    case TTM_DELTOOLW:
        DeleteTool(hwnd, *state, reinterpret_cast<const TOOLINFOW*>(lParam));
        return 0;
    case TTM_UPDATETIPTEXTA:
        UpdateText(hwnd, *state, reinterpret_cast<const TOOLINFOA*>(lParam));
        return 0;
    case TTM_UPDATETIPTEXTW:
        UpdateText(hwnd, *state, reinterpret_cast<const TOOLINFOW*>(lParam));
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        const int previous = state->maxWidth;
        // Takes effect at the next layout; a tip already up is not wrapped again.
        state->maxWidth = static_cast<int>(lParam);
        return previous;
    }
    case TTM_GETMAXTIPWIDTH:
        return state->maxWidth;
    case TTM_SETDELAYTIME: {
        // Read as a signed 16-bit value, so a low word of 0xFFFF is -1, and negative values bring
        // back the defaults.
        const int value = static_cast<int>(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))));
        switch (wParam) {
        case TTDT_AUTOMATIC:
            if (value < 0) {
                DefaultDelays(*state);
            } else {
                // The same proportions as the defaults: 400 gives 400, 4000 and 80.
                state->initial = value;
                state->autopop = value * 10;
                state->reshow = value / 5;
            }
            break;
        case TTDT_INITIAL:
            state->initial = value < 0 ? static_cast<int>(GetDoubleClickTime()) : value;
            break;
        case TTDT_AUTOPOP:
            state->autopop = value < 0 ? static_cast<int>(GetDoubleClickTime()) * 10 : value;
            break;
        case TTDT_RESHOW:
            state->reshow = value < 0 ? static_cast<int>(GetDoubleClickTime()) / 5 : value;
            break;
        default:
            break;
        }
        return 0;
    }
    case TTM_GETDELAYTIME:
        switch (wParam) {
        case TTDT_INITIAL:
            return state->initial;
        case TTDT_AUTOPOP:
            return state->autopop;
        case TTDT_RESHOW:
            return state->reshow;
        default:
            return 0;
        }
    case TTM_TRACKACTIVATE: {
        if (!wParam) {
            state->tracking = false;
            Hide(hwnd, *state);
            return 0;
        }
        // Reading the ANSI structure serves both text widths, since FindTool looks only at the
        // window and the id.
        const int tool = FindTool(*state, reinterpret_cast<const TOOLINFOA*>(lParam));
        if (tool < 0)
            return 0;
        KillTimer(hwnd, kShowTimer);
        state->pending = -1;
        // From here on Relay and both timer handlers leave the tip alone, until a call with wParam
        // 0 ends the tracking.
        state->tracking = true;
        ShowAt(hwnd, *state, tool, state->trackPosition.x, state->trackPosition.y);
        return 0;
    }
    case TTM_TRACKPOSITION:
        // Kept even when nothing is tracked, so the position can be given before the tip is
        // activated.
        state->trackPosition = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (state->tracking && state->shown >= 0)
            SetWindowPos(hwnd, HWND_TOPMOST, state->trackPosition.x, state->trackPosition.y, 0, 0,
                         SWP_NOSIZE | SWP_NOACTIVATE);
        return 0;
    case TTM_POP:
        Hide(hwnd, *state);
        return 0;
    case TTM_GETTEXTW: {
        // wParam: the room of lpszText in UTF-16 units, the terminator included.
        auto* info = reinterpret_cast<TOOLINFOW*>(lParam);
        const int index = FindTool(*state, info);
        // A null info has already led to index -1, so it is not dereferenced here. A room of 0
        // could not even hold the terminator.
        if (index < 0 || !info->lpszText || wParam == 0)
            return 0;
        const std::u16string& text = state->tools[static_cast<std::size_t>(index)].text;
        // A room of 5 takes at most 4 units of text and the terminator.
        const std::size_t count = std::min<std::size_t>(text.size(), wParam - 1);
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count), info->lpszText);
        info->lpszText[count] = u'\0';
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace Tessik::Win::Detail
