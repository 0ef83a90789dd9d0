/*
 * Draws the parts that dialogs, buttons and menus are made of, and measures and wraps their text.
 * Plain rectangles and text go through the layer's GDI calls, with UTF-8 turned into UTF-16 on the
 * way. Slanted, round and dotted shapes go through CDcCairo, which opens a cairo context on the
 * DC's surface and closes it when it goes out of scope; if the DC has no surface, those shapes are
 * skipped. Measuring uses the same DrawTextW as drawing, so that sizes agree with what appears.
 * Marks and icons take their size from the shorter side of their box.
 */
#include "platform/win/ShellDrawing.h"

#include <cairo.h>

#include "platform/win/GdiDetail.h"
#include "platform/win/GdiObjects.h"

namespace Tessik::Win::Detail {

// The brush lives for this one call and is never selected into the DC.
void FillColour(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void FrameColour(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &rect, brush);
    DeleteObject(brush);
}

// The rectangle is a copy, as DrawTextW may alter it. The text colour is put back afterwards; the
// background mode stays transparent.
int DrawUtf8(HDC dc, const std::string& text, RECT rect, UINT format, COLORREF colour)
{
    const std::u16string wide = ToUtf16(text.c_str(), static_cast<int>(text.size()));
    SetBkMode(dc, TRANSPARENT);
    const COLORREF previous = SetTextColor(dc, colour);
    const int height = DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &rect, format);
    SetTextColor(dc, previous);
    return height;
}

SIZE MeasureUtf8(HDC dc, const std::string& text, UINT format)
{
    const std::u16string wide = ToUtf16(text.c_str(), static_cast<int>(text.size()));
    RECT rect{0, 0, 0, 0};
    // DT_CALCRECT only computes the rectangle and draws nothing.
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &rect, format | DT_CALCRECT);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// Greedy wrapping, paragraph by paragraph: with room for 8 equal characters, "one two three"
// becomes "one two" and "three". Line breaks already in the text are kept.
SIZE MeasureWrapped(HDC dc, const std::string& text, int width, std::string* wrapped)
{
    std::string out;
    std::size_t start = 0;
    // The <= lets a final newline, or an empty text, yield one last empty paragraph.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        std::size_t word = 0;
        while (word <= paragraph.size()) {
            std::size_t space = paragraph.find(' ', word);
            if (space == std::string::npos)
                space = paragraph.size();
            std::string next = paragraph.substr(word, space - word);
            // A word wider than the whole line is cut where it no longer fits, on character boundaries.
            while (MeasureUtf8(dc, next, DT_SINGLELINE | DT_NOPREFIX).cx > width && next.size() > 1) {
                // The whole piece is known not to fit, so the search starts one byte shorter. At
                // least one byte is cut off each time, which makes the loop end however narrow the
                // width is.
                std::size_t cut = next.size() - 1;
                // Bytes of the form 10xxxxxx continue a UTF-8 character. A cut before the A9 of C3
                // A9 therefore moves back to before the C3.
                while (cut > 1 && (MeasureUtf8(dc, next.substr(0, cut), DT_SINGLELINE | DT_NOPREFIX).cx > width ||
                                   (static_cast<unsigned char>(next[cut]) & 0xC0) == 0x80))
                    --cut;
                // The words gathered so far get their own line before the pieces of the long word.
                if (!line.empty())
                    out += line + "\n";
                out += next.substr(0, cut) + "\n";
                line.clear();
                next = next.substr(cut);
            }
            const std::string candidate = line.empty() ? next : line + " " + next;
            // The first word of a line is taken without this test, since it has already been cut
            // to the width.
            if (!line.empty() && MeasureUtf8(dc, candidate, DT_SINGLELINE | DT_NOPREFIX).cx > width) {
                out += line + "\n";
                line = next;
            } else {
                line = candidate;
            }
            word = space + 1;
        }
        out += line;
        if (end < text.size())
            out += "\n";
        start = end + 1;
    }
    if (wrapped)
        *wrapped = out;
    // An empty text is measured as a space, so it still has the height of a line.
    return MeasureUtf8(dc, out.empty() ? std::string(" ") : out, DT_NOPREFIX);
}

CDcCairo::CDcCairo(HDC dc) : m_dc(dc)
{
    DrawingTarget target;
    // Without a surface no context is made, so users of this class test Get() before drawing.
    if (!GetDCDrawingTarget(dc, &target) || !target.surface)
        return;
    BeginDCDrawing(dc);
    m_cr = cairo_create(target.surface);
    // The clip rectangles are relative to the surface origin, not the viewport, so they are
    // applied between the two translations. With surface origin 100,50 and viewport origin 10,0,
    // clip point 0,0 lies at 100,50 and drawn point 0,0 at 110,50. An empty clip list clips
    // everything away.
    cairo_translate(m_cr, target.surfaceOrigin.x, target.surfaceOrigin.y);
    for (const RECT& rect : target.clip)
        cairo_rectangle(m_cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    cairo_clip(m_cr);
    cairo_translate(m_cr, target.viewportOrigin.x, target.viewportOrigin.y);
}

CDcCairo::~CDcCairo()
{
    // EndDCDrawing must match a BeginDCDrawing, which ran only if the context was made.
    if (!m_cr)
        return;
    cairo_destroy(m_cr);
    EndDCDrawing(m_dc);
}

void DrawCheckMark(HDC dc, const RECT& box, COLORREF colour)
{
    CDcCairo cairo(dc);
    cairo_t* cr = cairo.Get();
    if (!cr)
        return;
    const double w = box.right - box.left, h = box.bottom - box.top;
    // In a 16 by 16 box s is 8, so the stroke runs from 4,8 down to 7,11.2 and up to 12,4.8, 2
    // pixels wide.
    const double s = std::min(w, h) * 0.5;
    const double cx = box.left + w / 2, cy = box.top + h / 2;
    SetSourceColour(cr, colour);
    cairo_set_line_width(cr, std::max(1.5, s / 4));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, cx - s / 2, cy);
    cairo_line_to(cr, cx - s / 8, cy + s / 2.5);
    cairo_line_to(cr, cx + s / 2, cy - s / 2.5);
    cairo_stroke(cr);
}

void DrawBullet(HDC dc, const RECT& box, COLORREF colour)
{
    CDcCairo cairo(dc);
    cairo_t* cr = cairo.Get();
    if (!cr)
        return;
    const double w = box.right - box.left, h = box.bottom - box.top;
    SetSourceColour(cr, colour);
    // The radius is a sixth of the shorter side, 2 pixels in a box of 12; 6.2832 is a full turn in
    // radians.
    cairo_arc(cr, box.left + w / 2, box.top + h / 2, std::min(w, h) / 6, 0, 6.2832);
    cairo_fill(cr);
}

void DrawPushButton(HDC dc, const RECT& rect, const std::string& label, bool isDefault, bool focused, bool pressed,
                    bool enabled)
{
    FillColour(dc, rect, pressed ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_3DLIGHT));
    FrameColour(dc, rect, isDefault ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNSHADOW));
    // A second frame one pixel further in makes the default button's border two pixels thick.
    if (isDefault)
        FrameColour(dc, RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1},
                    GetSysColor(COLOR_HIGHLIGHT));
    if (focused) {
        // The context is closed at the end of this block, before the label is drawn through GDI.
        CDcCairo cairo(dc);
        if (cairo_t* cr = cairo.Get()) {
            const double dash = 1;
            SetSourceColour(cr, GetSysColor(COLOR_BTNTEXT));
            cairo_set_line_width(cr, 1);
            cairo_set_dash(cr, &dash, 1, 0);
            // The half pixels put the one-pixel line on pixel centres, which keeps the dots sharp;
            // 7 is the inset of 3.5 on both sides.
            cairo_rectangle(cr, rect.left + 3.5, rect.top + 3.5, rect.right - rect.left - 7,
                            rect.bottom - rect.top - 7);
            cairo_stroke(cr);
        }
    }
    DrawUtf8(dc, label, rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER,
             enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
}

void DrawMessageIcon(HDC dc, const RECT& box, UINT icon)
{
    // The icon choice sits in these four bits of the flags. A kind other than the three below
    // draws nothing.
    const UINT kind = icon & 0xF0;
    if (kind != 0x10 && kind != 0x30 && kind != 0x40)
        return;
    CDcCairo cairo(dc);
    cairo_t* cr = cairo.Get();
    if (!cr)
        return;
    const double size = std::min(box.right - box.left, box.bottom - box.top);
    // One pixel less than half, so the smoothed edge of the disc stays in the box: size 32 gives
    // radius 15.
    const double cx = box.left + size / 2, cy = box.top + size / 2, r = size / 2 - 1;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (kind == 0x30) { // warning: an amber triangle with "!"
        cairo_move_to(cr, cx, box.top + 2);
        cairo_line_to(cr, box.left + size - 1, box.top + size - 2);
        cairo_line_to(cr, box.left + 1, box.top + size - 2);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.96, 0.72, 0.1);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
        cairo_set_line_width(cr, size / 10);
        cairo_move_to(cr, cx, box.top + size * 0.35);
        cairo_line_to(cr, cx, box.top + size * 0.65);
        cairo_stroke(cr);
        cairo_arc(cr, cx, box.top + size * 0.8, size / 18, 0, 6.2832);
        cairo_fill(cr);
        return;
    }
    cairo_arc(cr, cx, cy, r, 0, 6.2832);
    if (kind == 0x10)
        cairo_set_source_rgb(cr, 0.8, 0.15, 0.15); // error: a red disc with a cross
    else
        cairo_set_source_rgb(cr, 0.13, 0.42, 0.8); // information: a blue disc with an "i"
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, size / 10);
    if (kind == 0x10) {
        // The arms reach 0.42 of the radius each way, which keeps the round line ends well inside
        // the disc.
        const double d = r * 0.42;
        cairo_move_to(cr, cx - d, cy - d);
        cairo_line_to(cr, cx + d, cy + d);
        cairo_move_to(cr, cx + d, cy - d);
        cairo_line_to(cr, cx - d, cy + d);
        cairo_stroke(cr);
    } else {
        cairo_move_to(cr, cx, cy - r * 0.05);
        cairo_line_to(cr, cx, cy + r * 0.5);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy - r * 0.45, size / 16, 0, 6.2832);
        cairo_fill(cr);
    }
}

void DrawRightArrow(HDC dc, const RECT& box, COLORREF colour)
{
    CDcCairo cairo(dc);
    cairo_t* cr = cairo.Get();
    if (!cr)
        return;
    const double w = box.right - box.left, h = box.bottom - box.top;
    // In a 16 by 16 box s is 4, and the triangle has its corners at 6,4, 10,8 and 6,12.
    const double s = std::min(w, h) / 4;
    const double cx = box.left + w / 2, cy = box.top + h / 2;
    SetSourceColour(cr, colour);
    cairo_move_to(cr, cx - s / 2, cy - s);
    cairo_line_to(cr, cx + s / 2, cy);
    cairo_line_to(cr, cx - s / 2, cy + s);
    cairo_close_path(cr);
    cairo_fill(cr);
}

} // namespace Tessik::Win::Detail
