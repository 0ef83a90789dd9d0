// The "Edit" class: a single- or multi-line text field with a caret, a selection made with the mouse or
// Shift and the movement keys, the clipboard, one step of undo, number-only and read-only fields,
// password display, a text limit and margins. The text is UTF-16 inside, as positions count UTF-16
// units; every text through messages is UTF-8.
#include "platform/win/ControlSupport.h"

#include "platform/win/Focus.h"
#include "platform/win/GdiDetail.h"
#include "platform/win/GdiObjects.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Mouse.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>

namespace Tessik::Win::Detail {

namespace {

// Counted in UTF-16 units, not in the UTF-8 bytes of the messages. It holds until EM_LIMITTEXT
// sets another limit.
constexpr int kDefaultLimit = 30000;
// One below the largest int, so a limit converted from WPARAM still fits the int arithmetic in
// ReplaceSelection.
constexpr int kLargestLimit = 0x7FFFFFFE;
// Has to be a single UTF-16 unit, as Shown puts one of it in place of each unit of the text.
constexpr char16_t kPasswordBullet = u'\u25CF';
constexpr UINT_PTR kBlinkTimer = 1;
// Milliseconds per phase: the caret is shown for 530 and hidden for 530.
constexpr UINT kBlinkTime = 530;

// What one field remembers between messages. anchor, caret and the undo positions index UTF-16
// units of their text, from 0 to its length inclusive; scrollX is in pixels, and topLine counts
// lines as Lines returns them, wrapped ones included.
struct EditState
{
    // Line breaks are kept as they came, "\r\n" or a bare "\n"; Lines accepts both.
    std::u16string text;
    // The end of the selection that stays put while Shift or the mouse moves the caret. It may lie
    // on either side of the caret, and equals it when nothing is selected; SelStart and SelEnd put
    // the two in order.
    int anchor = 0;
    int caret = 0;
    // Applied in ReplaceSelection alone. Text from WM_SETTEXT or from the window's creation may be
    // longer, and is then kept whole.
    int limit = kDefaultLimit;
    int leftMargin = -1; // -1: from the font
    int rightMargin = -1;
    int scrollX = 0;
    int topLine = 0;
    // -1 means no goal yet. VerticalTarget fills it on the first vertical move, and a horizontal
    // move or an edit clears it.
    int goalX = -1; // where Up and Down aim, in text coordinates
    bool modified = false;
    bool selecting = false;
    bool caretShown = true; // the blink's phase
    char16_t passwordChar = kPasswordBullet;
    // The first half of a surrogate pair, held between two WM_CHAR messages until the second half
    // comes; 0 when none waits.
    char16_t pendingHighSurrogate = 0;
    // One step of undo: the text and selection before the last change. A run of typed characters
    // counts as one change.
    bool canUndo = false;
    // Meaningful only while canUndo is set. Undo swaps it with the text, so afterwards it holds
    // what was undone.
    std::u16string undoText;
    int undoAnchor = 0;
    int undoCaret = 0;
    // True while the last change was a typed character and nothing has ended the run since. Moving
    // the caret, losing the focus, an undo or another kind of edit ends it, and the next character
    // then starts a new undo step.
    bool typingRun = false;
};

TControlStates<EditState> g_edits;

// A half-open range of positions. The gap to the next line tells the kind of break: "ab\r\ncd"
// gives {0,2} and {4,6}, while at a wrap the next start equals this end. LineOf, NearestPosition
// and the End key rely on that difference.
struct EditLine
{
    int start;
    int end; // before the line break
};

bool Multiline(HWND hwnd)
{
    return (StyleOf(hwnd) & ES_MULTILINE) != 0;
}

// Asked of the window style at each use, so EM_SETREADONLY needs to change nothing but the style
// bit.
bool ReadOnly(HWND hwnd)
{
    return (StyleOf(hwnd) & ES_READONLY) != 0;
}

// A multi-line field shows its text plainly even with ES_PASSWORD, and so does a field whose
// password character is 0.
bool Password(HWND hwnd, const EditState& state)
{
    return !Multiline(hwnd) && (StyleOf(hwnd) & ES_PASSWORD) && state.passwordChar;
}

int Length(const EditState& state)
{
    return static_cast<int>(state.text.size());
}

int SelStart(const EditState& state)
{
    return std::min(state.anchor, state.caret);
}

int SelEnd(const EditState& state)
{
    return std::max(state.anchor, state.caret);
}

// The first unit of a surrogate pair; IsLow tests for the second. The two ranges do not overlap,
// so one unit is enough to know which half it is.
bool IsHigh(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLow(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Steps over a surrogate pair or a "\r\n" as one.
int NextPosition(const std::u16string& text, int p)
{
    const int n = static_cast<int>(text.size());
    // At or past the end the answer is the length, so repeated steps stop there.
    if (p >= n)
        return n;
    // In "a\r\nb" position 1 steps to 3. The bound is tested before text[p + 1] is read, and a
    // surrogate without its partner counts as one step.
    if ((IsHigh(text[p]) && p + 1 < n && IsLow(text[p + 1])) || (text[p] == u'\r' && p + 1 < n && text[p + 1] == u'\n'))
        return p + 2;
    return p + 1;
}

// The mirror of NextPosition: it looks at the two units before p, so in "a\r\nb" position 3 steps
// back to 1.
int PreviousPosition(const std::u16string& text, int p)
{
    if (p <= 0)
        return 0;
    if (p >= 2 && ((IsLow(text[p - 1]) && IsHigh(text[p - 2])) || (text[p - 1] == u'\n' && text[p - 2] == u'\r')))
        return p - 2;
    return p - 1;
}

// Line breaks count as space, so moving by words crosses from line to line. Other Unicode spaces
// count as part of a word.
bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Leaves the current word, then the space after it, and so stops at the start of the next word: in
// "one  two" (two spaces) position 1 goes to 5. From within the space the first loop does nothing.
int NextWord(const std::u16string& text, int p)
{
    const int n = static_cast<int>(text.size());
    while (p < n && !IsSpace(text[p]))
        ++p;
    while (p < n && IsSpace(text[p]))
        ++p;
    return p;
}

// Skips space first and then the word before it, the reverse order of NextWord. In "one  two" (two
// spaces) position 7 goes to 5, and 5 goes to 0.
int PreviousWord(const std::u16string& text, int p)
{
    while (p > 0 && IsSpace(text[p - 1]))
        --p;
    while (p > 0 && !IsSpace(text[p - 1]))
        --p;
    return p;
}

// Where a wrapped line breaks, the position belongs to the line it starts.
int LineOf(const std::vector<EditLine>& lines, int position)
{
    // With the wrapped lines {0,4} and {4,8}, position 4 fits the first but is also the start of
    // the second, so it goes to the second. At a hard break the next start is larger, and the end
    // stays on its own line.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (position <= lines[i].end && !(i + 1 < lines.size() && lines[i + 1].start == position))
            return static_cast<int>(i);
    // A position past the end counts as on the last line. The list must not be empty, or this
    // would be -1; Lines returns at least one line.
    return static_cast<int>(lines.size()) - 1;
}

// The text as drawn and measured. A password keeps one character per UTF-16 unit, so positions
// mean the same in the text and on screen. Expects 0 <= start <= end <= length.
std::u16string Shown(HWND hwnd, const EditState& state, int start, int end)
{
    if (Password(hwnd, state))
        return std::u16string(static_cast<std::size_t>(end - start), state.passwordChar);
    return state.text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// Turns a stored margin into pixels. 0 is a real margin; a negative one becomes a third of the
// average character width of the font in dc, at least 1, so an average of 7 gives 2.
int Margin(HDC dc, int margin)
{
    if (margin >= 0)
        return margin;
    TEXTMETRICW metrics;
    return GetTextMetricsW(dc, &metrics) ? std::max(1, static_cast<int>(metrics.tmAveCharWidth / 3)) : 1;
}

// TextArea leaves this pixel free and Paint draws the frame on it, so both must ask here.
int BorderOf(HWND hwnd)
{
    return ((GetWindowLongPtrA(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) || (StyleOf(hwnd) & WS_BORDER)) ? 1 : 0;
}

// Where the text goes, in client coordinates.
RECT TextArea(HWND hwnd, HDC dc, const EditState& state)
{
    RECT client;
    GetClientRect(hwnd, &client);
    const int border = BorderOf(hwnd);
    RECT area{client.left + border + Margin(dc, state.leftMargin), client.top + border + 1,
              client.right - border - Margin(dc, state.rightMargin), client.bottom - border - 1};
    // A single line is centred vertically: with a client height of 24 and a line height of 16 it
    // runs from 4 to 20. If the font is taller than the field, the top stays at the inner edge and
    // the bottom is cut off.
    if (!Multiline(hwnd)) {
        const int height = LineHeight(dc);
        const int top = (client.top + client.bottom - height) / 2;
        area.top = std::max<LONG>(area.top, top);
        area.bottom = area.top + height;
    }
    // Wide margins in a narrow field would turn the width negative; an empty area keeps the later
    // arithmetic at zero or above.
    if (area.right < area.left)
        area.right = area.left;
    return area;
}

// A line of a wrapping field broken between words to the width (a word wider than that by characters).
void WrapLine(HDC dc, HWND hwnd, const EditState& state, int start, int end, int width, std::vector<EditLine>& lines)
{
    // Measures the text as shown, so the breaks fit what Paint will draw.
    const auto widthOf = [&](int from, int to) { return TextWidth(dc, Shown(hwnd, state, from, to)); };
    int position = start;
    while (true) {
        int fit = position;
        for (int p = position; p < end;) {
            int next = p;
            while (next < end && !IsSpace(state.text[static_cast<std::size_t>(next)]))
                ++next;
            // The width is tested up to here, without the spaces that follow: they may hang over
            // the right edge, and stay on this line instead of opening the next one.
            int visible = next;
            while (next < end && state.text[static_cast<std::size_t>(next)] == u' ')
                ++next;
            if (widthOf(position, visible) > width)
                break;
            fit = p = next;
        }
        // The rest fits. An empty line comes here at once and still gives one entry, so it keeps
        // its row on screen.
        if (fit >= end) {
            lines.push_back({position, end});
            return;
        }
        // Not even the first word fits. The line takes one character whatever its width, so that
        // position moves on even in a very narrow field, then as many more as fit.
        if (fit == position) {
            fit = NextPosition(state.text, position);
            while (fit < end && widthOf(position, NextPosition(state.text, fit)) <= width)
                fit = NextPosition(state.text, fit);
        }
        lines.push_back({position, fit});
        position = fit;
    }
}

// The lines as shown: one for a single-line field; a multi-line one breaks at line breaks and, without
// ES_AUTOHSCROLL, wraps to its width.
std::vector<EditLine> Lines(HWND hwnd, const EditState& state)
{
    std::vector<EditLine> lines;
    if (!Multiline(hwnd)) {
        lines.push_back({0, Length(state)});
        return lines;
    }
    std::vector<EditLine> hard;
    int start = 0;
    const int n = Length(state);
    for (int i = 0; i < n; ++i)
        if (state.text[static_cast<std::size_t>(i)] == u'\n') {
            // The "\r" of a "\r\n" belongs to the break, not to the line. The test against start
            // keeps an empty line from reaching back into the break before it.
            const int end = i > start && state.text[static_cast<std::size_t>(i - 1)] == u'\r' ? i - 1 : i;
            hard.push_back({start, end});
            start = i + 1;
        }
    // What follows the last break is a line too, even if empty: "ab\r\n" gives {0,2} and {4,4}, so
    // the caret can stand below the text.
    hard.push_back({start, n});
    if (StyleOf(hwnd) & ES_AUTOHSCROLL)
        return hard;
    CMeasureDC dc(hwnd);
    const RECT area = TextArea(hwnd, dc.get(), state);
    // One pixel is left for the caret, which Paint draws one pixel wide after the last character.
    // ScrollToCaret and FitsWithoutScrolling leave the same pixel.
    const int width = std::max(1, static_cast<int>(area.right - area.left) - 1);
    for (const EditLine& line : hard)
        WrapLine(dc.get(), hwnd, state, line.start, line.end, width, lines);
    return lines;
}

// Offset of a line's text from the area's left edge (ES_CENTER, ES_RIGHT when it fits).
int AlignOffset(HWND hwnd, HDC dc, const EditState& state, const EditLine& line, const RECT& area)
{
    const DWORD align = StyleOf(hwnd) & (ES_CENTER | ES_RIGHT);
    if (!align)
        return 0;
    // Text wider than the area gets no offset, and scrollX decides what shows of it.
    const int free = (area.right - area.left) - TextWidth(dc, Shown(hwnd, state, line.start, line.end));
    if (free <= 0)
        return 0;
    // Centring wins if both styles are set. With 31 pixels free, the offset is 15 when centred and
    // 31 at the right.
    return align & ES_CENTER ? free / 2 : free;
}

// x of a position in text coordinates (before scrolling).
int XOf(HWND hwnd, HDC dc, const EditState& state, const EditLine& line, int position)
{
    // Positions outside the line are clamped to its ends. The width is measured from the start of
    // the line as one string, so the caret, the selection and the mouse agree on where a character
    // is.
    return TextWidth(dc, Shown(hwnd, state, line.start, std::clamp(position, line.start, line.end)));
}

// The position of a shown line nearest to x (text coordinates); the break of a wrapped line counts as
// the next line's.
int NearestPosition(HWND hwnd, HDC dc, const EditState& state, const std::vector<EditLine>& lines, int index, int x)
{
    const EditLine& line = lines[static_cast<std::size_t>(index)];
    int last = line.end;
    // With "hello world" wrapped as {0,6} and {6,11}, a click right of the first line gives 5, as
    // 6 would put the caret at the start of the second.
    if (static_cast<std::size_t>(index) + 1 < lines.size() &&
        lines[static_cast<std::size_t>(index) + 1].start == last && last > line.start)
        last = PreviousPosition(state.text, last);
    // x grows with the position: search for the first position at or right of x, then take the nearer
    // of it and the one before (a long line costs a few measurements, not one per character).
    int low = line.start, high = last;
    // Afterwards low is the first position whose x is not left of the target, or last if there is
    // none.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (XOf(hwnd, dc, state, line, middle) < x)
            low = middle + 1;
        else
            high = middle;
    }
    // Never inside a surrogate pair or a line break.
    if (low > line.start && NextPosition(state.text, PreviousPosition(state.text, low)) != low)
        low = PreviousPosition(state.text, low);
    // On a tie the earlier position wins: with positions at x 10 and 18, a click at 14 gives the
    // one at 10. The test against line.start keeps the answer on this line.
    const int before = PreviousPosition(state.text, low);
    if (low > line.start && before >= line.start &&
        std::abs(XOf(hwnd, dc, state, line, before) - x) <= std::abs(XOf(hwnd, dc, state, line, low) - x))
        return before;
    return low;
}

int HitTest(HWND hwnd, const EditState& state, int x, int y)
{
    CMeasureDC dc(hwnd);
    const RECT area = TextArea(hwnd, dc.get(), state);
    const std::vector<EditLine> lines = Lines(hwnd, state);
    int index = 0;
    if (Multiline(hwnd)) {
        // Integer division rounds towards zero, so a point slightly above the area would give row
        // 0. The y test on the next line makes it -1 instead, so dragging above the field reaches
        // the line before topLine, and ScrollToCaret then brings it into view.
        const int row = (y - area.top) / std::max(1, LineHeight(dc.get()));
        index = std::clamp(state.topLine + (y < area.top ? -1 : row), 0, static_cast<int>(lines.size()) - 1);
    }
    const EditLine& line = lines[static_cast<std::size_t>(index)];
    // Takes off what Paint adds: it draws a line at area.left - scrollX + AlignOffset.
    return NearestPosition(hwnd, dc.get(), state, lines, index,
                           x - area.left + state.scrollX - AlignOffset(hwnd, dc.get(), state, line, area));
}

void ScrollToCaret(HWND hwnd, EditState& state)
{
    // Measures the whole text, so it has to run after the text, the caret, the font or the size
    // has changed, not before.
    CMeasureDC dc(hwnd);
    const RECT area = TextArea(hwnd, dc.get(), state);
    const int width = area.right - area.left;
    const std::vector<EditLine> lines = Lines(hwnd, state);
    const int lineIndex = LineOf(lines, state.caret);
    const EditLine& line = lines[static_cast<std::size_t>(lineIndex)];
    const int caretX = XOf(hwnd, dc.get(), state, line, state.caret);
    // Past the right edge the view jumps a quarter of the width further, so it does not move at
    // every character. With width 100 and the caret at 130, scrollX becomes 56 and the caret shows
    // at 74.
    if (caretX - state.scrollX > width - 1)
        state.scrollX = caretX - width + 1 + width / 4;
    // The same towards the left: with scrollX 56, width 100 and the caret at 40, scrollX becomes
    // 15.
    if (caretX < state.scrollX)
        state.scrollX = std::max(0, caretX - width / 4);
    // No empty room on the right while text lies hidden on the left.
    int widest = 0;
    for (const EditLine& l : lines)
        widest = std::max(widest, XOf(hwnd, dc.get(), state, l, l.end));
    // The quarter is given up where no text follows. In the example of 130, a widest line of 130
    // brings 56 down to 31 and puts the caret on the last pixel, while one of 200 leaves 56.
    state.scrollX = std::max(0, std::min(state.scrollX, std::max(caretX - width + 1, widest - width + 1)));
    if (Multiline(hwnd)) {
        const int visible = std::max(1, static_cast<int>((area.bottom - area.top) / std::max(1, LineHeight(dc.get()))));
        if (lineIndex < state.topLine)
            state.topLine = lineIndex;
        if (lineIndex >= state.topLine + visible)
            state.topLine = lineIndex - visible + 1;
    }
}

// Every change shows the caret at once and starts its blink over.
void Redraw(HWND hwnd)
{
    // No erasing is asked for, as Paint fills the whole client area itself; erasing first would
    // flicker.
    InvalidateRect(hwnd, nullptr, FALSE);
    if (GetFocus() == hwnd) {
        if (auto state = g_edits.Get(hwnd))
            state->caretShown = true;
        // Setting a timer again under the same number replaces it, which restarts the interval.
        // The timer is set only with the focus, and WM_KILLFOCUS stops it.
        SetTimer(hwnd, kBlinkTimer, kBlinkTime, nullptr);
    }
}

// After a change of the text: EN_UPDATE before the new text shows, EN_CHANGE after.
void Changed(HWND hwnd, EditState& state)
{
    // The view is settled before the parent hears of the change, so a handler that asks for the
    // first visible line gets the new one.
    ScrollToCaret(hwnd, state);
    NotifyCommand(hwnd, EN_UPDATE);
    // The parent may destroy the field while it handles EN_UPDATE. The state outlives that, as
    // EditProcedure holds it, but the window must not be used any more.
    if (!IsWindow(hwnd))
        return;
    Redraw(hwnd);
    NotifyCommand(hwnd, EN_CHANGE);
}

void SetSelection(HWND hwnd, EditState& state, int anchor, int caret)
{
    const int n = Length(state);
    anchor = std::clamp(anchor, 0, n);
    caret = std::clamp(caret, 0, n);
    // Even a selection that stays brings the caret back into view.
    state.anchor = anchor;
    state.caret = caret;
    // A caret that was moved, even to where it already stood, ends the run of typing, so undo does
    // not join text typed in two places.
    state.typingRun = false;
    ScrollToCaret(hwnd, state);
    Redraw(hwnd);
}

// Asks whether a single-line field without ES_AUTOHSCROLL could show the whole text at once. Such
// a field takes no more than fits its width, whatever the limit.
bool FitsWithoutScrolling(HWND hwnd, const EditState& state, const std::u16string& text)
{
    if (Multiline(hwnd) || (StyleOf(hwnd) & ES_AUTOHSCROLL))
        return true;
    CMeasureDC dc(hwnd);
    const RECT area = TextArea(hwnd, dc.get(), state);
    EditState probe;
    probe.text = text;
    probe.passwordChar = state.passwordChar;
    return TextWidth(dc.get(), Shown(hwnd, probe, 0, static_cast<int>(text.size()))) <= area.right - area.left - 1;
}

// Replaces the selection. typing marks a typed character, which joins the run of typing before it in
// one undo step. Answers whether the text changed.
bool ReplaceSelection(HWND hwnd, EditState& state, std::u16string insert, bool undoable, bool typing)
{
    // A single-line field takes what comes before the first line break: "ab\r\ncd" inserts "ab".
    // If the break comes first, nothing is left to insert and the selection is just deleted.
    if (!Multiline(hwnd)) {
        const std::size_t lineBreak = insert.find_first_of(u"\r\n");
        if (lineBreak != std::u16string::npos)
            insert.resize(lineBreak);
    }
    const int start = SelStart(state), end = SelEnd(state);
    // The selected text makes room for its replacement: limit 10, length 9 and 3 selected leave 4.
    // The result is negative when the program has set a text beyond the limit.
    const int room = state.limit - (Length(state) - (end - start));
    bool refused = false;
    if (static_cast<int>(insert.size()) > room) {
        int keep = std::max(0, room);
        // Half a surrogate pair is not kept: with room for 4, where the fourth unit is a high
        // surrogate, 3 units go in.
        if (keep > 0 && IsHigh(insert[static_cast<std::size_t>(keep - 1)]))
            --keep;
        insert.resize(static_cast<std::size_t>(keep));
        refused = true;
    }
    // Built apart from the state, so each refusal below leaves the text, the selection and the
    // undo step as they were.
    std::u16string next = state.text;
    next.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), insert);
    // Text too wide for the field is refused whole, unlike text over the limit, which is cut.
    // Deleting passes without this test.
    if (!insert.empty() && !FitsWithoutScrolling(hwnd, state, next)) {
        NotifyCommand(hwnd, EN_MAXTEXT);
        return false;
    }
    if (refused) {
        // The limit is reported even though a part may go in below. The handler may destroy the
        // window, so this is checked before going on.
        NotifyCommand(hwnd, EN_MAXTEXT);
        if (!IsWindow(hwnd))
            return false;
    }
    // No difference means no undo step, no modified mark and no EN_CHANGE, as with Delete at the
    // end of the text.
    if (next == state.text)
        return false;
    // Typing "a", "b", "c" in a row saves the state at "a" alone, so one undo removes all three. A
    // character typed over a selection starts a new step, since it also deletes.
    if (undoable && !(typing && state.typingRun && start == end)) {
        state.canUndo = true;
        state.undoText = state.text;
        state.undoAnchor = state.anchor;
        state.undoCaret = state.caret;
    }
    state.text = std::move(next);
    state.anchor = state.caret = start + static_cast<int>(insert.size());
    state.typingRun = typing;
    state.modified = true;
    state.goalX = -1;
    // Comes last, when the state is complete: the parent may read or set the text from within the
    // notification.
    Changed(hwnd, state);
    return true;
}

void Undo(HWND hwnd, EditState& state)
{
    if (!state.canUndo)
        return;
    // Undoing again gives the change back, as one step of undo does.
    std::swap(state.text, state.undoText);
    // The selection goes with its text. After typing "abc" into an empty field, the first undo
    // gives "" with the caret at 0, and the second gives "abc" with the caret at 3. canUndo stays
    // set for that reason.
    const int anchor = state.anchor, caret = state.caret;
    state.anchor = std::min(state.undoAnchor, Length(state));
    state.caret = std::min(state.undoCaret, Length(state));
    state.undoAnchor = anchor;
    state.undoCaret = caret;
    state.typingRun = false;
    // Undoing counts as a change too, even when it brings back the text as it was set.
    state.modified = true;
    Changed(hwnd, state);
}

bool Copy(HWND hwnd, const EditState& state)
{
    // Password text does not reach the clipboard, and with nothing selected the clipboard keeps
    // its content. Cut reads the false as a sign to leave the text alone.
    if (Password(hwnd, state) || SelStart(state) == SelEnd(state))
        return false;
    return PutClipboardText(hwnd, state.text.substr(static_cast<std::size_t>(SelStart(state)),
                                                    static_cast<std::size_t>(SelEnd(state) - SelStart(state))));
}

bool OnlyDigits(const std::u16string& text)
{
    // ASCII digits only, so signs, decimal points and spaces fail. Empty text passes.
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

void Paste(HWND hwnd, EditState& state)
{
    std::u16string text;
    // Read-only is tested first, so such a field does not touch the clipboard.
    if (ReadOnly(hwnd) || !TakeClipboardText(hwnd, &text))
        return;
    // A number-only field takes no other characters from the clipboard either.
    if ((StyleOf(hwnd) & ES_NUMBER) && !OnlyDigits(text))
        return;
    // Not marked as typing, so each paste is an undo step of its own.
    ReplaceSelection(hwnd, state, text, true, false);
}

void Cut(HWND hwnd, EditState& state)
{
    // The text goes only after it has been copied. If the clipboard cannot be filled, or the field
    // shows a password, nothing is deleted.
    if (ReadOnly(hwnd) || !Copy(hwnd, state))
        return;
    ReplaceSelection(hwnd, state, u"", true, false);
}

void MoveCaret(HWND hwnd, EditState& state, int caret, bool extend, bool keepGoal = false)
{
    const int goal = state.goalX;
    // Without extend the anchor goes along with the caret, which drops the selection.
    SetSelection(hwnd, state, extend ? state.anchor : caret, caret);
    // Up, Down and the page keys keep the goal, since VerticalTarget has just used or set it;
    // other moves make the next vertical one start from the new place.
    if (keepGoal)
        state.goalX = goal;
    else
        state.goalX = -1;
}

int VerticalTarget(HWND hwnd, EditState& state, int lines)
{
    CMeasureDC dc(hwnd);
    const std::vector<EditLine> all = Lines(hwnd, state);
    const int current = LineOf(all, state.caret);
    if (state.goalX < 0)
        state.goalX = XOf(hwnd, dc.get(), state, all[static_cast<std::size_t>(current)], state.caret);
    const int target = std::clamp(current + lines, 0, static_cast<int>(all.size()) - 1);
    // No further line that way: on the first line Up goes to its start, and on the last Down goes
    // to its end.
    if (target == current)
        return lines < 0 ? all[static_cast<std::size_t>(current)].start : all[static_cast<std::size_t>(current)].end;
    return NearestPosition(hwnd, dc.get(), state, all, target, state.goalX);
}

int VisibleLines(HWND hwnd, const EditState& state)
{
    CMeasureDC dc(hwnd);
    const RECT area = TextArea(hwnd, dc.get(), state);
    // Counts whole lines: a height of 100 with lines of 16 gives 6. It is at least 1, so the page
    // keys move even in a very low field.
    return std::max(1, static_cast<int>((area.bottom - area.top) / std::max(1, LineHeight(dc.get()))));
}

// Answers whether the key was used; false leaves it to the default handling. Characters, Backspace
// and Enter do not come here but through OnChar.
bool OnKeyDown(HWND hwnd, EditState& state, WPARAM key)
{
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool multiline = Multiline(hwnd);
    // Taken once, before the caret moves. line refers into this local list, so it stays valid
    // after the calls below have changed the state.
    const std::vector<EditLine> lines = Lines(hwnd, state);
    const EditLine& line = lines[static_cast<std::size_t>(LineOf(lines, state.caret))];
    const bool hasSelection = state.anchor != state.caret;
    switch (key) {
    case VK_LEFT:
        // A plain arrow first drops a selection to the end it points at: with 2 to 5 selected,
        // Left gives 2, not one step from the caret. With Shift or Ctrl the move starts from the
        // caret.
        if (!shift && hasSelection && !control)
            MoveCaret(hwnd, state, SelStart(state), false);
        else
            MoveCaret(hwnd, state,
                      control ? PreviousWord(state.text, state.caret) : PreviousPosition(state.text, state.caret),
                      shift);
        return true;
    case VK_RIGHT:
        if (!shift && hasSelection && !control)
            MoveCaret(hwnd, state, SelEnd(state), false);
        else
            MoveCaret(hwnd, state, control ? NextWord(state.text, state.caret) : NextPosition(state.text, state.caret),
                      shift);
        return true;
    case VK_UP:
    case VK_DOWN:
        // In a single line, Up and Down do what Left and Right do, with Shift and Ctrl keeping
        // their effect.
        if (!multiline)
            return OnKeyDown(hwnd, state, key == VK_UP ? VK_LEFT : VK_RIGHT);
        MoveCaret(hwnd, state, VerticalTarget(hwnd, state, key == VK_UP ? -1 : 1), shift, true);
        return true;
    case VK_PRIOR:
    case VK_NEXT:
        if (!multiline)
            return false;
        MoveCaret(hwnd, state, VerticalTarget(hwnd, state, (key == VK_PRIOR ? -1 : 1) * VisibleLines(hwnd, state)),
                  shift, true);
        return true;
    case VK_HOME:
        // line is the line as shown, so in a wrapped paragraph Home stops at the wrap. In a
        // single-line field it is the whole text, with or without Ctrl.
        MoveCaret(hwnd, state, control || !multiline ? 0 : line.start, shift);
        return true;
    case VK_END: {
        // At a wrap the end is before the space the line breaks at, so the caret stays on the line.
        const std::size_t index = static_cast<std::size_t>(LineOf(lines, state.caret));
        int end = line.end;
        if (index + 1 < lines.size() && lines[index + 1].start == end && end > line.start)
            end = PreviousPosition(state.text, end);
        MoveCaret(hwnd, state, control || !multiline ? Length(state) : end, shift);
        return true;
    }
    case VK_DELETE:
        if (ReadOnly(hwnd))
            return true;
        if (shift) {
            Cut(hwnd, state);
            return true;
        }
        // The character or word to delete becomes a selection first, and ReplaceSelection removes
        // it. With the caret at 1 in "abc", 1 to 2 goes, and undo brings "b" back selected. With
        // Ctrl the space after the word goes too.
        if (!hasSelection)
            state.caret = control ? NextWord(state.text, state.caret) : NextPosition(state.text, state.caret);
        ReplaceSelection(hwnd, state, u"", true, false);
        return true;
    case VK_INSERT:
        if (control)
            Copy(hwnd, state);
        else if (shift)
            Paste(hwnd, state);
        return true;
    default:
        return false;
    }
}

void OnChar(HWND hwnd, EditState& state, char16_t c)
{
    const bool readOnly = ReadOnly(hwnd);
    switch (c) {
    // Ctrl with a letter arrives as the number of the letter in the alphabet, so these commands
    // come as characters rather than as keys.
    case 1: // Ctrl+A
        SetSelection(hwnd, state, 0, Length(state));
        return;
    case 3: // Ctrl+C
        Copy(hwnd, state);
        return;
    case 22: // Ctrl+V
        Paste(hwnd, state);
        return;
    case 24: // Ctrl+X
        Cut(hwnd, state);
        return;
    case 26: // Ctrl+Z
        if (!readOnly)
            Undo(hwnd, state);
        return;
    case 8:   // Backspace
    case 127: // Ctrl+Backspace: the word before
        if (readOnly)
            return;
        // As with Delete, but the anchor moves back to form the selection. A step covers a whole
        // "\r\n" or surrogate pair, so one Backspace removes both units.
        if (state.anchor == state.caret)
            state.anchor = c == 8 ? PreviousPosition(state.text, state.caret) : PreviousWord(state.text, state.caret);
        ReplaceSelection(hwnd, state, u"", true, false);
        return;
    case u'\r':
        if (Multiline(hwnd) && !readOnly)
            ReplaceSelection(hwnd, state, u"\r\n", true, false);
        return;
    default:
        break;
    }
    // Other control characters, such as Tab and Escape, insert nothing.
    if (c < 0x20 || readOnly)
        return;
    if ((StyleOf(hwnd) & ES_NUMBER) && !(c >= u'0' && c <= u'9'))
        return;
    // A character beyond U+FFFF comes as two messages: U+1F600 as D83D, then DE00. The first half
    // waits so that both go in by one ReplaceSelection, which keeps or refuses them together.
    if (IsHigh(c)) {
        state.pendingHighSurrogate = c;
        return;
    }
    std::u16string typed;
    if (IsLow(c)) {
        if (!state.pendingHighSurrogate)
            return;
        typed.push_back(state.pendingHighSurrogate);
    }
    // Cleared for an ordinary character too, so a half whose partner did not come next is dropped
    // and not joined to a later one.
    state.pendingHighSurrogate = 0;
    typed.push_back(c);
    ReplaceSelection(hwnd, state, typed, true, true);
}

void Paint(HWND hwnd, EditState& state, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    const bool enabled = IsWindowEnabled(hwnd);
    const bool readOnly = ReadOnly(hwnd);
    const bool focused = GetFocus() == hwnd;
    // Selected before anything is measured, as TextArea, AlignOffset and XOf below measure with
    // the font in this dc.
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
    // The parent may choose the colours; read-only and disabled fields ask as static text does.
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    // These defaults are set before the parent is asked, so a parent that changes nothing leaves
    // them in force.
    SetBkColor(dc, GetSysColor(enabled && !readOnly ? COLOR_WINDOW : COLOR_BTNFACE));
    HBRUSH brush = nullptr;
    if (HWND parent = GetParent(hwnd))
        brush =
            reinterpret_cast<HBRUSH>(SendMessageA(parent, enabled && !readOnly ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC,
                                                  reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    // Read back after the message, as the parent answers by setting colours in this dc. The
    // drawing below changes the text colour from run to run, so the chosen ones are kept here.
    const COLORREF textColour = GetTextColor(dc);
    const COLORREF textBackground = GetBkColor(dc);
    if (brush)
        FillRect(dc, &client, brush);
    else
        FillSolid(dc, client, GetBkColor(dc));
    if (BorderOf(hwnd))
        FrameSolid(dc, client, GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));

    const RECT area = TextArea(hwnd, dc, state);
    const int saved = SaveDC(dc);
    const int border = BorderOf(hwnd);
    // Text scrolled sideways may run into the margins, but it does not paint over the border.
    IntersectClipRect(dc, client.left + border, client.top + border, client.right - border, client.bottom - border);
    SetBkMode(dc, TRANSPARENT);
    const std::vector<EditLine> lines = Lines(hwnd, state);
    const int height = LineHeight(dc);
    const bool showSelection = focused || (StyleOf(hwnd) & ES_NOHIDESEL);
    const int selStart = SelStart(state), selEnd = SelEnd(state);
    for (int i = state.topLine; i < static_cast<int>(lines.size()); ++i) {
        const int y = area.top + (i - state.topLine) * height;
        // A last line that fits in part is still drawn, which is one more than VisibleLines
        // counts.
        if (y >= area.bottom)
            break;
        const EditLine& line = lines[static_cast<std::size_t>(i)];
        const int x0 = area.left - state.scrollX + AlignOffset(hwnd, dc, state, line, area);
        // Three runs: before, inside and after the selection.
        const int cuts[4] = {line.start, std::clamp(selStart, line.start, line.end),
                             std::clamp(selEnd, line.start, line.end), line.end};
        // In the line {0,10} with 3 to 6 selected the cuts are 0, 3, 6 and 10. Where the selection
        // lies wholly outside the line, the clamping leaves the middle run empty.
        for (int run = 0; run < 3; ++run) {
            const bool selected = run == 1 && showSelection;
            const int from = cuts[run], to = cuts[run + 1];
            const int left = x0 + XOf(hwnd, dc, state, line, from);
            int right = x0 + XOf(hwnd, dc, state, line, to);
            // A selected line break shows as a little room after the line.
            if (selected && selEnd > line.end && run == 1 && i + 1 < static_cast<int>(lines.size()))
                right += height / 3;
            // Empty runs are skipped, except the room for a selected line break: that is how an
            // empty line within a selection still shows.
            if (to <= from && right <= left)
                continue;
            // Characters sit on the text background the parent chose, which may differ from the brush.
            FillSolid(dc, RECT{left, y, right, y + height}, selected ? GetSysColor(COLOR_HIGHLIGHT) : textBackground);
            SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColour);
            const std::u16string shown = Shown(hwnd, state, from, to);
            TextOutW(dc, left, y, shown.c_str(), static_cast<int>(shown.size()));
        }
    }
    // With a selection there is no caret to draw, as the highlight shows the place.
    if (focused && selStart == selEnd && state.caretShown) {
        const int lineIndex = LineOf(lines, state.caret);
        const EditLine& line = lines[static_cast<std::size_t>(lineIndex)];
        const int x = area.left - state.scrollX + AlignOffset(hwnd, dc, state, line, area) +
                      XOf(hwnd, dc, state, line, state.caret);
        const int y = area.top + (lineIndex - state.topLine) * height;
        FillSolid(dc, RECT{x, y, x + 1, y + height}, textColour);
    }
    // Takes back the clipping, the background mode and the text colour. The state was saved with
    // the control's font in place, so the old font is put back after this.
    RestoreDC(dc, saved);
    SelectObject(dc, oldFont);
}

// size is in bytes and counts the terminating zero; the result does not. A null buffer or a size
// of 0 writes nothing, not even the zero.
LRESULT CopyText(const std::string& text, WPARAM size, LPARAM buffer)
{
    char* out = reinterpret_cast<char*>(buffer);
    if (!out || size == 0)
        return 0;
    // The bytes of "aé" are 61 C3 A9. With size 3 two would fit, but the byte after them continues
    // the "é", so the loop goes back to 1 and only "a" is copied.
    std::size_t count = std::min(text.size(), static_cast<std::size_t>(size) - 1);
    // Never cut a character in two.
    while (count > 0 && count < text.size() && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80)
        --count;
    std::memcpy(out, text.data(), count);
    out[count] = 0;
    return static_cast<LRESULT>(count);
}

// Each message group returns nothing for a message it leaves to the default handling.
using EditHandled = std::optional<LRESULT>;

EditHandled EditWindowMessage(HWND hwnd, EditState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        // A multi-line field asks a dialog for every key, so Enter comes here as a line break and
        // not to the default button.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (Multiline(hwnd) ? DLGC_WANTALLKEYS : 0);
    case WM_SETFONT:
        // ScrollToCaret measures with the control's font, so the default handling of the new font
        // has to come first.
        DefWindowProcA(hwnd, message, wParam, lParam);
        ScrollToCaret(hwnd, state);
        Redraw(hwnd);
        return 0;
    case WM_SIZE:
        // A new width may wrap the text differently and change which line the caret is on.
        ScrollToCaret(hwnd, state);
        Redraw(hwnd);
        return 0;
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case WM_SETFOCUS:
        Redraw(hwnd);
        NotifyCommand(hwnd, EN_SETFOCUS);
        return 0;
    case WM_TIMER:
        if (wParam != kBlinkTimer)
            return std::nullopt;
        // Without the focus the result is false whatever the phase was.
        state.caretShown = !state.caretShown && GetFocus() == hwnd;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        KillTimer(hwnd, kBlinkTimer);
        // The focus can go in the middle of a drag, and later mouse moves must then not select.
        // Text typed after coming back is an undo step of its own.
        state.selecting = false;
        state.typingRun = false;
        Redraw(hwnd);
        NotifyCommand(hwnd, EN_KILLFOCUS);
        return 0;
    default:
        return std::nullopt;
    }
}

EditHandled EditTextMessage(HWND hwnd, EditState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        // The limit holds what the user types, not what the program sets.
        state.text = ToUtf16(reinterpret_cast<const char*>(lParam), -1);
        // The old positions may lie beyond the new text, so they are reset before Changed measures
        // up to the caret.
        state.anchor = state.caret = 0;
        state.scrollX = 0;
        state.topLine = 0;
        state.modified = false;
        // The saved step belongs to the text that was replaced, so it cannot be undone into the
        // new one.
        state.canUndo = false;
        state.typingRun = false;
        // Setting the text is a change a single-line field reports.
        if (!Multiline(hwnd))
            Changed(hwnd, state);
        else
            Redraw(hwnd);
        return TRUE;
    case WM_GETTEXT:
        return CopyText(ToUtf8(state.text.c_str(), Length(state)), wParam, lParam);
    case WM_GETTEXTLENGTH:
        // In UTF-8 bytes without the terminating zero: "é" counts 2. WM_GETTEXT needs a buffer one
        // byte larger than this to give the whole text.
        return static_cast<LRESULT>(ToUtf8(state.text.c_str(), Length(state)).size());
    default:
        return std::nullopt;
    }
}

// Spreads both ways from the position up to the nearest space. In "one two" position 3, just after
// the first word, selects 0 to 3; between two spaces nothing is selected.
void SelectWordAt(HWND hwnd, EditState& state, int position)
{
    int start = position, end = position;
    while (start > 0 && !IsSpace(state.text[static_cast<std::size_t>(start - 1)]))
        --start;
    while (end < Length(state) && !IsSpace(state.text[static_cast<std::size_t>(end)]))
        ++end;
    SetSelection(hwnd, state, start, end);
}

EditHandled EditMouseMessage(HWND hwnd, EditState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        // Taking the focus sends messages to the parent at once, and its handler may have
        // destroyed this window.
        if (!IsWindow(hwnd))
            return 0;
        const int position = HitTest(hwnd, state, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // With Shift the old anchor stays, so the click extends the selection. Without it, the
        // click sets the anchor that the drag below extends from.
        MoveCaret(hwnd, state, position, (wParam & MK_SHIFT) != 0);
        state.selecting = true;
        // The capture keeps mouse moves coming while the pointer is outside the field, so a drag
        // can go on beyond its edge.
        SetCapture(hwnd);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        SetFocus(hwnd);
        SelectWordAt(hwnd, state, HitTest(hwnd, state, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_MOUSEMOVE:
        if (state.selecting && GetCapture() == hwnd)
            MoveCaret(hwnd, state, HitTest(hwnd, state, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), true);
        return 0;
    case WM_LBUTTONUP:
        if (state.selecting) {
            // Cleared before the capture is released, as that sends WM_CAPTURECHANGED back here at
            // once.
            state.selecting = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window has taken the mouse, so no button-up may come to end the drag.
        state.selecting = false;
        return 0;
    case WM_MOUSEWHEEL:
        // A multi-line field scrolls three lines a notch; others pass the wheel on to the parent.
        if (Multiline(hwnd)) {
            // The last lines stop at the bottom: with 20 lines and 6 visible, topLine goes no
            // further than 14.
            const int most = std::max(0, static_cast<int>(Lines(hwnd, state).size()) - VisibleLines(hwnd, state));
            state.topLine = std::clamp(state.topLine - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3, 0, most);
            // Not followed by ScrollToCaret, so the caret may be left out of view until it next
            // moves or the text changes.
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// Typing and the clipboard.
EditHandled EditInputMessage(HWND hwnd, EditState& state, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_KEYDOWN:
        Redraw(hwnd); // a key shows the caret, moved or not
        if (OnKeyDown(hwnd, state, wParam))
            return 0;
        return std::nullopt;
    case WM_CHAR:
        OnChar(hwnd, state, static_cast<char16_t>(wParam));
        return 0;
    case WM_COPY:
        Copy(hwnd, state);
        return 0;
    case WM_CUT:
        Cut(hwnd, state);
        return 0;
    case WM_PASTE:
        Paste(hwnd, state);
        return 0;
    case WM_CLEAR:
        if (!ReadOnly(hwnd))
            ReplaceSelection(hwnd, state, u"", true, false);
        return 0;
    default:
        return std::nullopt;
    }
}

// The selection, the caret and the lines in view.
EditHandled EditSelectionMessage(HWND hwnd, EditState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case EM_GETSEL: {
        const DWORD start = static_cast<DWORD>(SelStart(state)), end = static_cast<DWORD>(SelEnd(state));
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = start;
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = end;
        // The result has 16 bits for each end. A position above 65535 makes it -1, while the two
        // pointers still receive the full values.
        return start > 0xFFFF || end > 0xFFFF ? -1 : MAKELPARAM(start, end);
    }
    case EM_SETSEL: {
        const long start = static_cast<long>(static_cast<std::intptr_t>(wParam));
        const long end = static_cast<long>(lParam);
        // A start of -1 drops the selection and leaves the caret where it is.
        if (start == -1) {
            SetSelection(hwnd, state, state.caret, state.caret);
            return 0;
        }
        const int n = Length(state);
        // An end of -1 means the end of the text, so 0 and -1 select everything. start becomes the
        // anchor and end the caret, even when start is the larger.
        SetSelection(hwnd, state, start < 0 || start > n ? n : static_cast<int>(start),
                     end < 0 || end > n ? n : static_cast<int>(end));
        return 0;
    }
    case EM_REPLACESEL:
        // Read-only does not hold here, as that is for the user's input, but the limit does.
        // wParam says whether the change can be undone.
        ReplaceSelection(hwnd, state, ToUtf16(reinterpret_cast<const char*>(lParam), -1), wParam != 0, false);
        return 0;
    case EM_GETFIRSTVISIBLELINE:
        // For a single line the answer is a character position, not a line: the one nearest to the
        // left edge of the client area.
        return Multiline(hwnd) ? state.topLine : HitTest(hwnd, state, 0, 0);
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(Lines(hwnd, state).size());
    case EM_SCROLLCARET:
        ScrollToCaret(hwnd, state);
        Redraw(hwnd);
        return TRUE;
    default:
        return std::nullopt;
    }
}

// The limit, the margins, read-only and the password character.
EditHandled EditSettingMessage(HWND hwnd, EditState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case EM_LIMITTEXT:
        // 0 asks for the largest limit. A text already longer is not cut; it just takes no more
        // characters.
        state.limit =
            wParam == 0 || wParam > static_cast<WPARAM>(kLargestLimit) ? kLargestLimit : static_cast<int>(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return state.limit;
    case EM_SETMARGINS:
        // The low word is the left margin and the high word the right; a side without its flag
        // keeps its value. -1 is stored for a margin from the font, so it follows a later change
        // of font.
        if (wParam & EC_LEFTMARGIN)
            state.leftMargin = LOWORD(static_cast<std::uintptr_t>(lParam)) == EC_USEFONTINFO
                                   ? -1
                                   : LOWORD(static_cast<std::uintptr_t>(lParam));
        if (wParam & EC_RIGHTMARGIN)
            state.rightMargin = HIWORD(static_cast<std::uintptr_t>(lParam)) == EC_USEFONTINFO
                                    ? -1
                                    : HIWORD(static_cast<std::uintptr_t>(lParam));
        ScrollToCaret(hwnd, state);
        Redraw(hwnd);
        return 0;
    case EM_GETMARGINS: {
        CMeasureDC dc(hwnd);
        // Gives the margins in pixels as they are in use, so a stored -1 is not seen by the
        // caller.
        return MAKELPARAM(Margin(dc.get(), state.leftMargin), Margin(dc.get(), state.rightMargin));
    }
    case EM_SETREADONLY: {
        const DWORD style = StyleOf(hwnd);
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
        Redraw(hwnd);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
        // The character and the style bit change together: 0 clears ES_PASSWORD and shows the text
        // plainly, and another value sets both.
        state.passwordChar = static_cast<char16_t>(wParam);
        const DWORD style = StyleOf(hwnd);
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? style | ES_PASSWORD : style & ~ES_PASSWORD));
        Redraw(hwnd);
        return 0;
    }
    default:
        return std::nullopt;
    }
}

EditHandled EditUndoMessage(HWND hwnd, EditState& state, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case EM_GETMODIFY:
        return state.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        state.modified = wParam != 0;
        return 0;
    case EM_CANUNDO:
        return state.canUndo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
        // Undo has no result, so what the caller is told is decided here.
        if (!state.canUndo)
            return FALSE;
        Undo(hwnd, state);
        return TRUE;
    case EM_EMPTYUNDOBUFFER:
        // The flag alone is enough: the old undo text is not read until ReplaceSelection has saved
        // a new one.
        state.canUndo = false;
        state.typingRun = false;
        return 0;
    default:
        return std::nullopt;
    }
}

// No message is handled by two groups, so their order does not affect the outcome; a new message
// should go into one group only.
EditHandled EditMessage(HWND hwnd, EditState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    return FirstGroupAnswer<EditState>({EditWindowMessage, EditTextMessage, EditMouseMessage, EditInputMessage,
                                        EditSelectionMessage, EditSettingMessage, EditUndoMessage},
                                       hwnd, state, message, wParam, lParam);
}

} // namespace

LRESULT EditProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // This shared pointer keeps the state alive to the end of the message, even if a notification
    // makes the parent destroy the window. The references passed down depend on it.
    std::shared_ptr<EditState> state = g_edits.For(hwnd, message);
    if (!state)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == WM_NCCREATE) {
        // The window's first text goes in without a notification, an undo step or the limit. A
        // name that is a resource number is not a pointer to text and must not be read as one.
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName))
            state->text = ToUtf16(create->lpszName, -1);
        return TRUE;
    }
    if (IsPaintMessage(message))
        return PaintMessage(hwnd, message, wParam, [&](HDC dc) { Paint(hwnd, *state, dc); });
    // The test asks whether there is an answer, not whether it is nonzero, so a handled message
    // that returns 0 does not go on to the default handling.
    if (EditHandled result = EditMessage(hwnd, *state, message, wParam, lParam))
        return *result;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace Tessik::Win::Detail
