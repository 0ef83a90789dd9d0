/*
 * Paints one observed text and, when asked, sizes the drawer to fit it. Setters store their value,
 * then ask for a repaint through Invalidate, a new box through UpdateSize, or both. The extents of
 * the source text are cached and measured lazily: m_measureNeeded marks them stale, and the next
 * ComputeTextSize or Draw refreshes them through Measure. Draw works on a copy of the text, first
 * changing its case, then shortening it to the width, and hands over the cached extents only if
 * that copy still equals the source.
 */
#include "graphics/TextDrawer.h"

#include "graphics/DrawFunctions.h"
#include "graphics/TextMeasure.h"

#include <cmath>
#include <string>

namespace Tessik::Graphics {

namespace {

// The text without its last UTF-8 character.
void DropLastCharacter(std::string& text)
{
    std::size_t end = text.size();
    while (end > 0) {
        --end;
        // Continuation bytes have the form 10xxxxxx, so the loop walks back over them to the lead
        // byte and cuts there. An empty text stays empty.
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80)
            break;
    }
    text.resize(end);
}

double TextWidth(IDrawSurface& surface, const std::string& text)
{
    // Uses whatever font the surface holds, so Draw must select m_font before it asks for a width.
    return surface.GetFont().GetTextSize(text.c_str(), kTextAsTypographicLine).x;
}

std::string Transformed(const char* text, int transform)
{
    // The case functions return arrays made for the caller, hence the array form of unique_ptr.
    // Without a conversion the source is copied unchanged.
    const std::unique_ptr<char[]> converted(transform == kTextLowerCase   ? ToLowerCase(text)
                                            : transform == kTextUpperCase ? ToUpperCase(text)
                                                                          : nullptr);
    if (!converted)
        return text;
    return std::string(converted.get());
}

} // namespace

CTextDrawer::CTextDrawer(const Core::TIConstValue<const char*>& text, bool autoSize)
    : m_text(text), m_font(GetDefaultFont().Clone()), m_autoWidth(autoSize), m_autoHeight(autoSize)
{
    // The source outlives the drawer, so the destructor has to take this listener off again;
    // otherwise a later text change would call into a destroyed object.
    m_text.GetValueChangedEvent().AddListener(m_textChanged);
    UpdateSize();
}

CTextDrawer::~CTextDrawer()
{
    m_text.GetValueChangedEvent().RemoveListener(&m_textChanged);
}

bool CTextDrawer::SetOpacity(double opacity)
{
    if (m_transparentBackground) {
        m_opacity = opacity;
        return true;
    }
    // With a painted background the stored opacity goes back to 1, so Draw does not apply an
    // earlier value, and false tells the caller that the drawer did not take it.
    m_opacity = 1.0;
    return false;
}

void CTextDrawer::SetScaleFactor(double factor)
{
    if (factor == m_scale)
        return;
    m_scale = factor;
    // The scale is part of the measuring transform, so extents taken at the old one no longer
    // hold.
    m_measureNeeded = true;
    UpdateSize();
}

void CTextDrawer::SetFont(const IFont& font)
{
    m_font.reset(font.Clone());
    // Must be set before UpdateSize, which would otherwise size the drawer from the old font's
    // extents.
    m_measureNeeded = true;
    Invalidate();
    UpdateSize();
}

void CTextDrawer::SetTextLayout(const CTextLayout& layout)
{
    m_layout = layout;
    Invalidate();
    // The angle changes the rotated box but not the extents, so the cached measurement stays valid
    // here.
    UpdateSize();
}

CTextLayout& CTextDrawer::GetTextLayout(CTextLayout& out) const
{
    out = m_layout;
    return out;
}

void CTextDrawer::SetTextColor(const Core::CColor& color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    Invalidate();
}

void CTextDrawer::SetBackgroundColor(const Core::CColor& color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    Invalidate();
}

Core::CColor& CTextDrawer::GetTextColor(Core::CColor& out) const
{
    out = m_textColor;
    return out;
}

Core::CColor& CTextDrawer::GetBackgroundColor(Core::CColor& out) const
{
    out = m_backgroundColor;
    return out;
}

void CTextDrawer::SetTransparentBackground(bool transparent)
{
    if (transparent == m_transparentBackground)
        return;
    m_transparentBackground = transparent;
    Invalidate();
}

void CTextDrawer::SetFitMode(int mode)
{
    if (mode == m_fitMode)
        return;
    m_fitMode = mode;
    Invalidate();
}

void CTextDrawer::SetTextTransform(int transform)
{
    if (transform == m_textTransform)
        return;
    m_textTransform = transform;
    Invalidate();
}

void CTextDrawer::SetAutoSize(bool width, bool height)
{
    if (width == m_autoWidth && height == m_autoHeight)
        return;
    m_autoWidth = width;
    m_autoHeight = height;
    UpdateSize();
}

void CTextDrawer::SetAutoSizeBoth(bool autoSize)
{
    SetAutoSize(autoSize, autoSize);
}

void CTextDrawer::Measure(IDrawSurface* surface, double scale)
{
    m_measureNeeded = false;
    m_extents = MeasureText(m_text.GetValue(), m_font.get(), surface, scale);
}

Core::C2DSize& CTextDrawer::ComputeTextSize(Core::C2DSize& out, int, IDrawSurface* surface)
{
    // The surface matters only while a measurement is pending; afterwards the cached extents
    // answer. The int parameter is ignored.
    if (m_measureNeeded)
        Measure(surface, m_scale);
    out = GetTextBoxSize(m_extents.width, m_extents.height, m_layout.angle);
    return out;
}

// The automatic size is that of the source text: fitting and case do not change it.
void CTextDrawer::UpdateSize()
{
    if (!m_autoWidth && !m_autoHeight)
        return;
    Core::C2DSize size;
    ComputeTextSize(size, 0, nullptr);
    Core::C2DSize current;
    GetSize(current);
    // An axis that is not automatic keeps its present size: with only the width automatic, a text
    // box of 80 x 20 turns a 200 x 50 drawer into 80 x 50.
    if (!m_autoWidth)
        size.width = current.width;
    if (!m_autoHeight)
        size.height = current.height;
    SetSize(size);
}

void CTextDrawer::OnTextChanged()
{
    // Without automatic sizing UpdateSize returns early, and the flag stays set until a later Draw
    // or ComputeTextSize measures.
    m_measureNeeded = true;
    Invalidate();
    UpdateSize();
}

void CTextDrawer::Draw(IDrawSurface& surface)
{
    Core::C2DSize size;
    GetSize(size);
    surface.SaveState();
    if (!m_transparentBackground) {
        SelectSourceColor(surface, m_backgroundColor, m_opacity);
        surface.Paint();
    }
    SelectSourceColor(surface, m_textColor, m_opacity);
    surface.GetFont().SetFontDescription(m_font.get());
    const char* source = m_text.GetValue();
    std::string text = Transformed(source, m_textTransform);
    if (m_fitMode >= kFitTruncate && m_fitMode <= kFitAbbreviate) {
        // Rounded up here but to nearest in the loop: in a box 100 wide, a full text of 100.3
        // counts as 101 and is shortened, while a shortened one of 100.3 counts as 100 and is
        // accepted.
        double width = std::ceil(TextWidth(surface, text));
        const double available = size.width;
        std::string working = text;
        while (available < width && !working.empty()) {
            if (m_fitMode == kFitAbbreviate) {
                // Starts again from the full text with one byte less than the last result, so each
                // round gets shorter and the loop ends. "ab cd" gives "abcd" with budget 4, then
                // "abc" with budget 3.
                working = AbbreviateText(text.c_str(), static_cast<int>(working.size()) - 1).GetCString();
                width = std::round(TextWidth(surface, working));
            } else {
                DropLastCharacter(working);
                width = std::round(TextWidth(surface, m_fitMode == kFitEllipsis ? working + "..." : working));
            }
        }
        // The dots are added only if something was dropped. When not even one character fits
        // beside them, "..." alone is drawn.
        if (working != text)
            text = m_fitMode == kFitEllipsis ? working + "..." : working;
    }
    const CDoubleRectangle* extents = nullptr;
    // Compares contents, not pointers. The cached extents describe the source text and would
    // misplace a shortened or case-changed one.
    if (text == source) {
        if (m_measureNeeded)
            Measure(&surface, 1.0);
        extents = &m_extents;
    }
    const Core::C2DRectangle area(Core::C2DPoint(), size);
    CTextPlacement placement;
    placement.angle = m_layout.angle;
    placement.horizontal = m_layout.horizontalAlignment;
    placement.vertical = m_layout.verticalAlignment;
    DrawTextInRectangle(surface, text.c_str(), area, placement, extents);
    surface.RestoreState();
}

} // namespace Tessik::Graphics
