// SVG drawers: the picture view with its rendered copy, and the inline picture's document building.
#include "graphics/SVGGraphics.h"

#include "graphics/BitmapUtilities.h"
#include "graphics/Rounding.h"
#include "serialization/XmlEscape.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Tessik::Graphics {

// ---- CSVGGraphics

CSVGGraphics::CSVGGraphics() : m_cache(Core::C2DSize(0, 0))
{
}

namespace {

// Fits the picture to the given size, each axis on its own: a 24 by 24 picture at 48 by 36 is
// scaled by 2 and 1.5. A side of zero or less skips the scaling, which would divide by it.
void DrawStretched(const IConstSVGImage& picture, IDrawSurface& surface, const Core::C2DSize& size)
{
    if (picture.GetWidth() > 0 && picture.GetHeight() > 0)
        surface.GetTransform().Scale(size.width / picture.GetWidth(), size.height / picture.GetHeight());
    picture.Draw(surface);
}

} // namespace

void CSVGGraphics::Draw(IDrawSurface& surface)
{
    if (m_picture == nullptr)
        return;
    Core::C2DSize size;
    DrawStretched(*m_picture, surface, GetSize(size));
}

void CSVGGraphics::EnsureRendered() const
{
    Core::C2DSize size;
    GetSize(size);
    // The copy is reused until SetPicture or SetDirty marks it stale or the drawer's size no
    // longer matches, so a resize needs no flag of its own.
    if (!m_dirty && m_cache.GetSize() == size)
        return;
    m_cache.SetSize(size);
    m_cache.Clear();
    std::unique_ptr<IDrawSurface> surface(m_cache.CreateDrawSurface());
    if (surface) {
        if (m_picture != nullptr)
            DrawStretched(*m_picture, *surface, size);
        surface.reset();
        // Only a finished rendering clears the flag. When no surface can be made for a bitmap that
        // has pixels, the earlier transparency answer stands.
        m_dirty = false;
    } else if (m_cache.GetBits() != nullptr)
        return;
    m_transparent = ScanBitmapForTransparency(m_cache);
}

bool CSVGGraphics::HitTest(const Core::C2DPoint& point) const
{
    // The copy is brought up to date first, so the first test after a change pays for a rendering.
    EnsureRendered();
    Core::C2DSize size;
    GetSize(size);
    if (point.x >= size.width || point.y > size.height || point.x < 0 || point.y < 0)
        return false;
    return IsBrightPixel(m_cache, point);
}

bool CSVGGraphics::IsTransparent() const
{
    EnsureRendered();
    return m_transparent;
}

void CSVGGraphics::UpdateSize()
{
    if (m_picture == nullptr)
        SetSize(Core::C2DSize(0, 0));
    else
        SetSize(Core::C2DSize(RoundPixels(m_picture->GetWidth()), RoundPixels(m_picture->GetHeight())));
}

void CSVGGraphics::SetPicture(IConstSVGImage* picture)
{
    // Resetting to the pointer already held would delete the picture and leave it dangling, so the
    // same picture is only marked for a new rendering.
    if (m_picture.get() != picture)
        m_picture.reset(picture);
    m_dirty = true;
    Invalidate();
}

// ---- CSVGSourceGraphics

void CSVGSourceGraphics::Changed()
{
    // Parsing waits for the next Rebuild, so several setters in a row cost one parse.
    m_dirty = true;
    Invalidate();
}

void CSVGSourceGraphics::SetSource(const char* text, const Containers::IConstNamedAttributes* attributes)
{
    // The attributes are replaced, not merged, and null leaves none. The drawer keeps its size
    // until UpdateSize or SetSize is called.
    m_attributes.Clear();
    if (attributes != nullptr)
        m_attributes.CopyFrom(*attributes);
    m_content = text != nullptr ? text : "";
    Changed();
}

void CSVGSourceGraphics::SetSourceText(const char* text)
{
    m_content = text != nullptr ? text : "";
    Changed();
}

void CSVGSourceGraphics::SetCurrentColor(const Core::CColor& color)
{
    if (color == m_currentColor)
        return;
    m_currentColor = color;
    Changed();
}

namespace {

bool SetIfDifferent(double& field, double value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// The format must take exactly one double, which is why the view box is written in two calls.
void AppendFormatted(std::string& out, const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

} // namespace

void CSVGSourceGraphics::SetRenderScale(double scale)
{
    if (SetIfDifferent(m_renderScale, scale))
        Changed();
}

void CSVGSourceGraphics::SetHMargin(double margin)
{
    if (SetIfDifferent(m_hMargin, margin))
        Changed();
}

void CSVGSourceGraphics::SetVMargin(double margin)
{
    if (SetIfDifferent(m_vMargin, margin))
        Changed();
}

// Puts the stored attributes on the root element and the content inside it. Attribute values are
// escaped because they stand between quotes; names and content go in as they are, so they must
// already be valid XML.
Core::CCharString CSVGSourceGraphics::BuildDocument(bool withSize) const
{
    std::string document = "<svg";
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(m_attributes.CreateNamesIterator());
    std::unique_ptr<Containers::IConstValueIterator<const char*>> values(m_attributes.CreateValuesIterator());
    // Two iterators advance in step, so both must list the attributes in the same order.
    for (names->GoToFirst(), values->GoToFirst(); !names->IsEnd() && !values->IsEnd();
         names->GoToNext(), values->GoToNext()) {
        std::unique_ptr<char[]> escaped(Serialization::EscapeXmlText(values->GetValue()));
        document += ' ';
        document += names->GetValue();
        document += "=\"";
        document += escaped ? escaped.get() : "";
        document += '"';
    }
    if (withSize) {
        Core::C2DSize size;
        GetSize(size);
        // The reverse of UpdateSize: a drawer 41 wide with margins of 2.5 and a scale of 1.5 gives
        // (41 - 5) / 1.5 = 24.
        const double s = m_renderScale;
        // Without a usable scale the picture gets no room, rather than a size divided by zero.
        const double width = s > 0 ? (size.width - 2 * m_hMargin) / s : 0;
        const double height = s > 0 ? (size.height - 2 * m_vMargin) / s : 0;
        AppendFormatted(document, " width=\"%f\"", width);
        AppendFormatted(document, " height=\"%f\"", height);
        // Without a view box of its own the picture gets one as large as the size just written, so
        // a unit of the content stays a unit of that size.
        const char* viewBox = m_attributes.GetValue("viewBox");
        if (viewBox == nullptr || *viewBox == '\0') {
            // XML needs the space between attributes that a lenient parser would forgive.
            AppendFormatted(document, " viewBox=\"0 0 %f", width);
            AppendFormatted(document, " %f\"", height);
        }
    }
    document += ">\n";
    document += m_content.GetCString();
    document += "</svg>\n";
    return Core::CCharString(document.c_str());
}

// UpdateSize passes false to learn the natural size; drawing and the queries pass true. Text that
// yields no picture empties the view and still clears the flag, so it is not parsed again until
// something changes.
void CSVGSourceGraphics::Rebuild(bool withSize) const
{
    if (!m_dirty)
        return;
    const Core::CCharString document = BuildDocument(withSize);
    m_view.SetPicture(CreateSVGImageFromText(document.GetCString(), m_currentColor));
    m_dirty = false;
}

void CSVGSourceGraphics::UpdateSize()
{
    Rebuild(false);
    m_view.UpdateSize();
    Core::C2DSize size;
    m_view.GetSize(size);
    // A picture 24 wide at scale 1.5 with margins of 2.5 gives 36 + 5 = 41. Both margins are
    // rounded as one sum: 2.25 on each side adds 5, not 4.
    SetSize(Core::C2DSize(RoundPixels(size.width * m_renderScale) + RoundPixels(2 * m_hMargin),
                          RoundPixels(size.height * m_renderScale) + RoundPixels(2 * m_vMargin)));
}

void CSVGSourceGraphics::SetSize(const Core::C2DSize& size)
{
    Core::C2DSize current;
    GetSize(current);
    const bool differs = size != current;
    if (differs) {
        // The document states the size, so a new size needs a new parse. After UpdateSize this
        // also replaces the document built without a size before the next drawing.
        m_dirty = true;
        const int width = RoundPixels(size.width - 2 * m_hMargin);
        const int height = RoundPixels(size.height - 2 * m_vMargin);
        // The view gets what the margins leave, 36 of 41 with margins of 2.5, and 0 when they
        // leave nothing.
        m_view.SetSize(Core::C2DSize(width < 1 ? 0 : width, height < 1 ? 0 : height));
    }
    C2DGraphicsBase::SetSize(size);
    if (differs)
        Invalidate();
}

void CSVGSourceGraphics::Draw(IDrawSurface& surface)
{
    Rebuild(true);
    // The shift comes before the view's scaling because the margins are in the drawer's units, not
    // the picture's.
    surface.GetTransform().Translate(m_hMargin, m_vMargin);
    m_view.Draw(surface);
}

bool CSVGSourceGraphics::HitTest(const Core::C2DPoint& point) const
{
    Rebuild(true);
    return m_view.HitTest(point);
}

bool CSVGSourceGraphics::IsTransparent() const
{
    Rebuild(true);
    return m_view.IsTransparent();
}

bool CSVGSourceGraphics::SetOpacity(double opacity)
{
    // The view refuses an opacity, so the answer is false once the document is up to date.
    Rebuild(true);
    return m_view.SetOpacity(opacity);
}

} // namespace Tessik::Graphics
