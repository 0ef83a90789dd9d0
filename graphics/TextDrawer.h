// The drawer of one text: font, colours, background, alignment and rotation, fitting to its width
// (truncate, ellipsis, abbreviate), case transformation, and its own size from the text when asked.
// Text widgets show it; other widgets that show text use it alone.
#pragma once

#include "core/Color.h"
#include "core/Command.h"
#include "datamodel/Capture.h"
#include "graphics/2DGraphicsBase.h"
#include "graphics/DrawSurface.h"
#include "graphics/Font.h"

#include <memory>

namespace Tessik::Graphics {

struct CTextLayout
{
    enum : unsigned char
    {
        kSingleLine = 1,
        kWordBreak = 2
    };
    unsigned char flags = kSingleLine;
    int verticalAlignment = 1;   // 0 top, 1 centre, 2 bottom
    int horizontalAlignment = 1; // 0 left, 1 centre, 2 right
    double angle = 0;            // degrees, anticlockwise
};

enum TextFitMode
{
    kFitNone = 0,
    kFitTruncate = 1,
    kFitEllipsis = 2,
    kFitAbbreviate = 3
};
enum TextTransform
{
    kTextAsIs = 0,
    kTextLowerCase = 1,
    kTextUpperCase = 2
};

class CTextDrawer : public C2DGraphicsBase
{
public:
    // The source must outlive the drawer.
    CTextDrawer(const Core::TIConstValue<const char*>& text, bool autoSize);
    ~CTextDrawer() override;

    void Draw(IDrawSurface& surface) override;
    // Every point of the area takes the mouse, glyph or not.
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    // Only a transparent background lets the drawer apply the opacity to its text.
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return m_transparentBackground; }
    void SetScaleFactor(double factor) override;

    // Always re-measures and repaints, even for an equal font.
    void SetFont(const IFont& font);
    const IFont& GetFont() const { return *m_font; }
    void SetTextLayout(const CTextLayout& layout);
    CTextLayout& GetTextLayout(CTextLayout& out) const;
    void SetTextColor(const Core::CColor& color);
    void SetBackgroundColor(const Core::CColor& color);
    Core::CColor& GetTextColor(Core::CColor& out) const;
    Core::CColor& GetBackgroundColor(Core::CColor& out) const;
    void SetTransparentBackground(bool transparent);
    void SetFitMode(int mode);
    void SetTextTransform(int transform);
    void SetAutoSize(bool width, bool height);
    void SetAutoSizeBoth(bool autoSize);
    // The text box of the source text (without surface: the shared measuring surface).
    Core::C2DSize& ComputeTextSize(Core::C2DSize& out, int width, IDrawSurface* surface);
    void UpdateSize();

private:
    void OnTextChanged();
    void Measure(IDrawSurface* surface, double scale);

    const Core::TIConstValue<const char*>& m_text;
    std::unique_ptr<IFont> m_font;
    CTextLayout m_layout;
    Core::CColor m_textColor{0, 0, 0};
    Core::CColor m_backgroundColor{0, 0, 0};
    bool m_transparentBackground = false;
    bool m_autoWidth;
    bool m_autoHeight;
    int m_fitMode = kFitNone;
    int m_textTransform = kTextAsIs;
    Core::TCommand<CTextDrawer> m_textChanged{this, &CTextDrawer::OnTextChanged};
    double m_opacity = 1.0;
    double m_scale = 1.0;
    CDoubleRectangle m_extents;
    bool m_measureNeeded = true;
};

} // namespace Tessik::Graphics
