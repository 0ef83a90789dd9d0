// Text on a DC through the selected font: extents, TextOut/ExtTextOut and DrawText's layout.
#include "platform/win/GdiObjects.h"

#include <algorithm>
#include <cmath>

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace Tessik::Win {

using namespace Detail;

namespace {

// Owns the glyph array that cairo allocates in Shape. Copying is disabled because two destructors
// would free the same array.
struct Glyphs
{
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    double advance = 0;
    Glyphs() = default;
    Glyphs(const Glyphs&) = delete;
    Glyphs& operator=(const Glyphs&) = delete;
    ~Glyphs() { cairo_glyph_free(glyphs); }
};

// The glyphs of a UTF-8 text with its baseline origin at (x, y).
void Shape(FontObject& font, const std::string& text, double x, double y, Glyphs* out)
{
    // Empty text leaves the result as constructed: no glyphs and an advance of 0.
    if (text.empty())
        return;
    // With a null glyph pointer cairo allocates the array itself. After a failure the fields are
    // reset, so that the destructor has nothing to free and callers see empty text.
    if (cairo_scaled_font_text_to_glyphs(font.scaled, x, y, text.data(), static_cast<int>(text.size()), &out->glyphs,
                                         &out->count, nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS) {
        out->glyphs = nullptr;
        out->count = 0;
        return;
    }
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(font.scaled, out->glyphs, out->count, &extents);
    // The advance, not the inked width, is what counts as the text's width, so trailing spaces are
    // included.
    out->advance = extents.x_advance;
}

int Width(FontObject& font, const std::string& text)
{
    Glyphs glyphs;
    Shape(font, text, 0, 0, &glyphs);
    return static_cast<int>(std::lround(glyphs.advance));
}

// Underline and strike-out positions below the baseline (negative: above), with their thickness.
struct Decorations
{
    // These values stand when the font gives no FreeType face.
    double underline = 1, underlineSize = 1, strike = -3, strikeSize = 1;
};

Decorations DecorationsOf(FontObject& font)
{
    Decorations d;
    FT_Face face = cairo_ft_scaled_font_lock_face(font.scaled);
    if (!face)
        return d;
    // Converts font units to pixels: 16 pixels per em over 2048 units is 1/128, so an underline
    // position of -217 becomes 1.7 and rounds to 2. The fallback of 2048 avoids a division by
    // zero.
    const double scale = font.emPixels / (face->units_per_EM ? face->units_per_EM : 2048);
    // FreeType's positions grow upwards and the offsets here downwards, hence the minus sign. The
    // minimum of 1 keeps the line below the baseline.
    d.underline = std::max(1.0, std::round(-face->underline_position * scale));
    d.underlineSize = std::max(1.0, std::round(face->underline_thickness * scale));
    // A version of 0xFFFF marks a font without an OS/2 table; then the strike goes a third of the
    // ascent above the baseline, 4 pixels up for an ascent of 12.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        d.strike = -std::round(os2->yStrikeoutPosition * scale);
        d.strikeSize = std::max(1.0, std::round(os2->yStrikeoutSize * scale));
    } else {
        d.strike = -std::round(font.metrics.tmAscent / 3.0);
    }
    // Pairs with the lock above; the face may be used only between the two.
    cairo_ft_scaled_font_unlock_face(font.scaled);
    return d;
}

void Bar(cairo_t* cr, double x, double y, double width, double size)
{
    // Rounding y down makes a bar of whole thickness cover whole pixel rows instead of blurring
    // over an extra one.
    cairo_rectangle(cr, x, std::floor(y), width, size);
    cairo_fill(cr);
}

// One line of text with its cell's top left at (x, y); underlines [markFrom, markTo) of the line.
void DrawLine(DeviceContext& dc, cairo_t* cr, FontObject& font, int x, int y, const std::string& text,
              int markFrom = -1, int markTo = -1)
{
    const int ascent = font.metrics.tmAscent;
    Glyphs glyphs;
    // Cairo places glyphs by their baseline, so the ascent is added to the cell's top.
    Shape(font, text, x, y + ascent, &glyphs);
    const int width = static_cast<int>(std::lround(glyphs.advance));
    // The background has to be filled before the glyphs, or it would cover them.
    if (dc.state.bkMode == OPAQUE) {
        SetSourceColour(cr, dc.state.bkColour);
        cairo_rectangle(cr, x, y, width, font.metrics.tmHeight);
        cairo_fill(cr);
    }
    SetSourceColour(cr, dc.state.textColour);
    if (glyphs.count) {
        cairo_set_scaled_font(cr, font.scaled);
        cairo_show_glyphs(cr, glyphs.glyphs, glyphs.count);
    }
    const Decorations d = DecorationsOf(font);
    if (font.logFont.lfUnderline)
        Bar(cr, x, y + ascent + d.underline, width, d.underlineSize);
    if (font.logFont.lfStrikeOut)
        Bar(cr, x, y + ascent + d.strike, width, d.strikeSize);
    // The marks are byte offsets, so the two ends come from measuring the text before and through
    // the marked character. For "Save" with the range 1 to 2, the bar runs from the width of "S"
    // to that of "Sa".
    if (markFrom >= 0 && markTo > markFrom) {
        const int from = Width(font, text.substr(0, static_cast<std::size_t>(markFrom)));
        const int to = Width(font, text.substr(0, static_cast<std::size_t>(markTo)));
        Bar(cr, x + from, y + ascent + d.underline, to - from, d.underlineSize);
    }
}

std::string Utf8Of(LPCWSTR text, int count)
{
    return ToUtf8(text, count);
}

std::size_t NextCodePoint(const std::string& text, std::size_t at)
{
    ++at;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so a two-byte
    // character at 0 leads to 2. The position must be the start of a character.
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

struct Line
{
    std::string text;
    int markFrom = -1; // the byte range of the "&"-marked character
    int markTo = -1;
};

// Removes the "&" prefixes ("&&" stays as "&") and remembers the marked character.
Line StripPrefixes(const std::string& text)
{
    Line line;
    for (std::size_t i = 0; i < text.size();) {
        // "S&ave" becomes "Save" with the range 1 to 2. Only the first marked character is
        // remembered; later prefixes are still removed. A lone "&" at the very end has nothing to
        // mark and stays in the text.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && line.markFrom < 0) {
                line.markFrom = static_cast<int>(line.text.size());
                const std::size_t end = NextCodePoint(text, i);
                line.text.append(text, i, end - i);
                line.markTo = static_cast<int>(line.text.size());
                i = end;
                continue;
            }
        }
        line.text += text[i];
        ++i;
    }
    return line;
}

// The longest start of the line that fits with "..." after it.
void Ellipsize(FontObject& font, Line& line, int room)
{
    if (Width(font, line.text) <= room)
        return;
    // Collects the byte offset at which each character starts, so that a cut cannot fall inside a
    // multi-byte character.
    std::vector<std::size_t> ends;
    for (std::size_t at = 0; at < line.text.size(); at = NextCodePoint(line.text, at))
        ends.push_back(at);
    std::string fitted;
    // Tries the longest start first. The last try is offset 0, a bare "...", which is kept even if
    // it is too wide as well.
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
        fitted = line.text.substr(0, *it) + "...";
        if (Width(font, fitted) <= room)
            break;
    }
    // The size less 3 is what remains of the original text. In "Opt..." that is 3, so a mark
    // ending at 6 is dropped, while one ending at 1 stays.
    if (line.markTo > static_cast<int>(fitted.size()) - 3)
        line.markFrom = line.markTo = -1;
    line.text = fitted;
}

} // namespace

BOOL GetTextExtentPoint32A(HDC handle, LPCSTR text, int count, SIZE* size)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    FontObject* font = dc ? FontOf(*dc) : nullptr;
    // The count has to be exact: a negative one fails instead of meaning terminated text. Null
    // text is accepted with a count of 0.
    if (!font || !size || (!text && count > 0) || count < 0)
        return FALSE;
    size->cx = Width(*font, std::string(text ? text : "", static_cast<std::size_t>(count)));
    size->cy = font->metrics.tmHeight;
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC handle, LPCWSTR text, int count, SIZE* size)
{
    if (count < 0 || (!text && count > 0))
        return FALSE;
    // The count passed on is that of the UTF-8 bytes, not of the UTF-16 units received.
    const std::string utf8 = Utf8Of(text, count);
    return GetTextExtentPoint32A(handle, utf8.c_str(), static_cast<int>(utf8.size()), size);
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count)
{
    // A negative count becomes 0 first, since converted to UINT it would be a huge one.
    return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(std::max(count, 0)), nullptr);
}

BOOL ExtTextOutW(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    FontObject* font = dc ? FontOf(*dc) : nullptr;
    // Per-character spacing in dx is not supported and fails the call.
    if (!font || dx || (!text && count > 0) || ((options & (ETO_OPAQUE | ETO_CLIPPED)) && !rect))
        return FALSE;
    cairo_t* cr = CreateContext(*dc);
    // Having no context to draw on is not reported as a failure.
    if (!cr)
        return TRUE;
    BeginDrawing(*dc);
    if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
        cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        // The fill preserves the rectangle's path so that it can still serve as the clip. When no
        // clip is wanted the path is dropped, or it would be joined to the next shape drawn.
        if (options & ETO_OPAQUE) {
            SetSourceColour(cr, dc->state.bkColour);
            cairo_fill_preserve(cr);
        }
        if (options & ETO_CLIPPED)
            cairo_clip(cr);
        else
            cairo_new_path(cr);
    }
    DrawLine(*dc, cr, *font, x, y, Utf8Of(text, static_cast<int>(count)));
    cairo_destroy(cr);
    EndDrawing(*dc);
    return TRUE;
}

int DrawTextW(HDC handle, LPCWSTR text, int count, RECT* rect, UINT format)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    FontObject* font = dc ? FontOf(*dc) : nullptr;
    if (!font || !rect || (!text && count != 0))
        return 0;
    const std::string all = Utf8Of(text, count);
    std::vector<Line> lines;
    auto add = [&](const std::string& piece) {
        lines.push_back(format & DT_NOPREFIX ? Line{piece} : StripPrefixes(piece));
    };
    if (format & DT_SINGLELINE) {
        add(all);
    } else {
        std::size_t start = 0;
        // Running one step past the last character adds the final piece too, so empty text gives
        // one empty line and "a\n" gives two. "\r\n" counts as one break. The rectangle's width
        // does not break lines here.
        for (std::size_t i = 0; i <= all.size(); ++i) {
            if (i == all.size() || all[i] == '\n' || all[i] == '\r') {
                add(all.substr(start, i - start));
                if (i + 1 < all.size() && all[i] == '\r' && all[i + 1] == '\n')
                    ++i;
                start = i + 1;
            }
        }
    }
    const int lineHeight = font->metrics.tmHeight;
    const int room = rect->right - rect->left;
    int widest = 0;
    for (Line& line : lines) {
        // Shortening comes before measuring, so DT_CALCRECT reports the size of the shortened
        // text.
        if (format & DT_END_ELLIPSIS)
            Ellipsize(*font, line, room);
        widest = std::max(widest, Width(*font, line.text));
    }
    const int height = lineHeight * static_cast<int>(lines.size());
    // Measuring keeps the left and top, moves the right and bottom, and draws nothing.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    int top = rect->top;
    // Vertical alignment applies to single-line text only: a line of 16 in a rectangle of 30
    // starts 7 below its top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    cairo_t* cr = CreateContext(*dc);
    if (cr) {
        BeginDrawing(*dc);
        if (!(format & DT_NOCLIP)) {
            cairo_rectangle(cr, rect->left, rect->top, room, rect->bottom - rect->top);
            cairo_clip(cr);
        }
        int y = top;
        for (const Line& line : lines) {
            const int width = Width(*font, line.text);
            const int x = format & DT_CENTER  ? rect->left + (room - width) / 2
                          : format & DT_RIGHT ? rect->right - width
                                              : rect->left;
            DrawLine(*dc, cr, *font, x, y, line.text, line.markFrom, line.markTo);
            y += lineHeight;
        }
        cairo_destroy(cr);
        EndDrawing(*dc);
    }
    // Measured from the rectangle's top to the end of the text, so the centred line of 16 in 30
    // returns 7 + 16 = 23.
    return top - rect->top + height;
}

} // namespace Tessik::Win
