// Drawers of SVG pictures: one parsed picture stretched to the drawer's size, and an inline picture kept as
// text (attributes of the root element and its content) that is rebuilt and parsed when something changed.
#pragma once

#include "core/CharString.h"
#include "core/Color.h"
#include "graphics/2DGraphicsBase.h"
#include "graphics/Bitmap.h"
#include "graphics/SVGImage.h"
#include "serialization/NamedAttributes.h"

#include <memory>

namespace Tessik::Graphics {

// Hits and transparency come from a copy of the picture rendered at the drawer's size.
class CSVGGraphics : public C2DGraphicsBase
{
public:
    CSVGGraphics();
    ~CSVGGraphics() override = default;

    void Draw(IDrawSurface& surface) override;
    // Where the rendered pixel's brightness (R + 2G + B) / 4 is 51 or more.
    bool HitTest(const Core::C2DPoint& point) const override;
    bool IsTransparent() const override;
    bool SetOpacity(double) override { return false; }
    void SetScaleFactor(double) override {}

    // The picture's natural size, rounded; 0 by 0 without one.
    void UpdateSize();
    // Takes the picture (null allowed).
    void SetPicture(IConstSVGImage* picture);
    const IConstSVGImage* GetPicture() const { return m_picture.get(); }
    void SetDirty() { m_dirty = true; }

private:
    void EnsureRendered() const;

    std::unique_ptr<IConstSVGImage> m_picture;
    mutable CDIBBitmap m_cache;
    mutable bool m_dirty = false;
    mutable bool m_transparent = true;
};

class CSVGSourceGraphics : public virtual C2DGraphicsBase
{
public:
    CSVGSourceGraphics() = default;

    void SetSource(const char* text, const Containers::IConstNamedAttributes* attributes);
    void SetSourceText(const char* text);
    const char* GetSourceText() const { return m_content.GetCString(); }
    void SetCurrentColor(const Core::CColor& color);
    Core::CColor GetCurrentColor() const { return m_currentColor; }
    void SetRenderScale(double scale);
    void SetHMargin(double margin);
    void SetVMargin(double margin);

    // Natural picture size times the render scale plus the margins.
    void UpdateSize();

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool IsTransparent() const override;
    bool SetOpacity(double opacity) override;
    void SetScaleFactor(double) override {}
    void SetSize(const Core::C2DSize& size) override;

    // The document as the next rebuild makes it; withSize adds the drawer's size and a view box.
    Core::CCharString BuildDocument(bool withSize) const;
    const CSVGGraphics& GetPictureView() const { return m_view; }

private:
    void Rebuild(bool withSize) const;
    void Changed();

    Containers::CNamedAttributes m_attributes;
    Core::CCharString m_content{""};
    mutable CSVGGraphics m_view;
    double m_renderScale = 1.0;
    double m_hMargin = 0;
    double m_vMargin = 0;
    Core::CColor m_currentColor;
    mutable bool m_dirty = false;
};

} // namespace Tessik::Graphics
