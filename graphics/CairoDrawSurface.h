// The drawing surface over one cairo context. Every operation is one or a few cairo calls; the drawing
// state (path, source, clip, transform, line settings, font) lives in the context, the mask pattern in
// the surface.
#pragma once

#include "graphics/DrawSurface.h"

#include <cairo.h>

#include <memory>

namespace Tessik::Graphics {

// Declared ahead because CairoPattern holds a reference to the surface, while the surface, defined
// further down, hands out patterns itself.
class CairoDrawSurface;

// Works on the current path of the context it is given and stores no points of its own. The
// surface's stroke, fill and clip calls use that same path, so whatever one caller leaves in it
// becomes part of the next caller's shape unless Clear comes first.
class CairoPath : public virtual IDrawPath
{
public:
    explicit CairoPath(cairo_t* context);
    CairoPath(const CairoPath&) = delete;
    CairoPath& operator=(const CairoPath&) = delete;
    ~CairoPath() override;

    void MoveTo(double x, double y) override;
    void LineTo(double x, double y) override;
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
    void Arc(double xc, double yc, double radius, double angle1, double angle2) override;
    void ArcNegative(double xc, double yc, double radius, double angle1, double angle2) override;
    void Rectangle(double x, double y, double width, double height) override;
    // In cairo the relative calls need a current point. Without one the context goes into an error
    // state, and later drawing on it has no effect, so begin with MoveTo or another call that sets
    // a point.
    void RelMoveTo(double dx, double dy) override;
    void RelLineTo(double dx, double dy) override;
    void RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) override;
    void Text(const char* text) override;
    // Cairo joins an arc to the current point with a straight segment. Starting a new subpath
    // before the arc leaves it without a current point, so no such segment appears.
    void NewSubPath() override;
    void Close() override;
    // Cairo's save and restore do not cover the path, so restoring the state does not bring back
    // or remove path segments; only clearing gives a fresh start.
    void Clear() override;
    void GetExtents(double& left, double& top, double& right, double& bottom) override;

private:
    cairo_t* m_context;
};

// A pattern made by a surface; it selects itself into that surface, which must outlive it.
class CairoPattern : public virtual IDrawPattern
{
public:
    // Takes its own reference on the pattern.
    CairoPattern(CairoDrawSurface& surface, cairo_pattern_t* pattern);
    // Each object stands for one reference on the pattern; a plain copy would share that reference
    // between two owners.
    CairoPattern(const CairoPattern&) = delete;
    CairoPattern& operator=(const CairoPattern&) = delete;
    ~CairoPattern() override;

    void SelectAsSource() override;
    void SelectAsMask() override;
    void SetExtend(int extend) override;
    void SetFilter(int filter) override;

    // The pointer is borrowed. Code that keeps it longer than this object needs a cairo reference
    // of its own.
    cairo_pattern_t* GetCairoPattern() const { return m_pattern; }

protected:
    CairoDrawSurface& m_surface;
    cairo_pattern_t* m_pattern;
};

// Serves linear and radial gradients alike: the geometry is fixed when the cairo pattern is
// created, and only the colour stops are added here.
class CairoGradientPattern : public CairoPattern, public virtual IGradientDrawPattern
{
public:
    using CairoPattern::CairoPattern;
    // Cairo offsets run from 0 at the start of the gradient to 1 at its end. Stops with the same
    // offset keep the order in which they were added, which gives a sharp edge between two
    // colours.
    void AddColorStopRGB(double offset, double r, double g, double b) override;
    void AddColorStopRGBA(double offset, double r, double g, double b, double a) override;
};

// The clip as rectangles; owns its copy of cairo's list.
class CairoRectanglesIterator : public virtual Containers::IConstIterator<CDoubleRectangle>
{
public:
    explicit CairoRectanglesIterator(cairo_rectangle_list_t* list);
    CairoRectanglesIterator(const CairoRectanglesIterator&) = delete;
    CairoRectanglesIterator& operator=(const CairoRectanglesIterator&) = delete;
    ~CairoRectanglesIterator() override;

    bool IsEnd() const override;
    void GoToEnd() override { m_index = -1; }
    // Sets 0 without looking at the list, even when it is empty, so ask IsEnd before reading
    // GetCurrent.
    void GoToFirst() override { m_index = 0; }
    void GoToNext() override;
    const CDoubleRectangle& GetCurrent() const override;

private:
    cairo_rectangle_list_t* m_list;
    // -1 is the end position, the same value that GoToEnd writes.
    int m_index = -1;
    // GetCurrent is const and returns a reference, so the rectangle needs storage here. The
    // reference is good only while the iterator lives, and a later GetCurrent may overwrite what
    // it shows.
    mutable CDoubleRectangle m_current;
};

// One object answers for settings, transform, clipping, font and pattern factory by returning
// itself; path, source and mask are member objects. All these references therefore end with the
// surface, and a change made through one is seen by every holder.
class CairoDrawSurface : public virtual IDrawSurface,
                         public virtual IDrawSettings,
                         public virtual IDrawTransform,
                         public virtual IDrawClipping,
                         public virtual IDrawFont,
                         public virtual IDrawPatternFactory
{
public:
    // Takes its own references; the creator releases its own.
    explicit CairoDrawSurface(cairo_t* context);
    CairoDrawSurface(const CairoDrawSurface&) = delete;
    CairoDrawSurface& operator=(const CairoDrawSurface&) = delete;
    ~CairoDrawSurface() override;

    // IDynamicObject
    void* GetInterface(const char* interfaceId) override;
    const void* GetInterface(const char* interfaceId) const override;

    // IDrawSurface
    IDrawSettings& GetSettings() override { return *this; }
    IDrawPath& GetPath() override { return m_path; }
    IDrawPatternSelect& GetSource() override { return m_sourceSelector; }
    IDrawPatternSelect& GetMask() override { return m_maskSelector; }
    IDrawTransform& GetTransform() override { return *this; }
    IDrawClipping& GetClipping() override { return *this; }
    IDrawFont& GetFont() override { return *this; }
    IDrawPatternFactory& GetPatterns() override { return *this; }
    void Paint() override;
    void PaintWithAlpha(double alpha) override;
    void PaintWithMask() override;
    void StrokePath() override;
    void FillPath() override;
    void ClipWithPath() override;
    void WriteText(const char* text) override;
    // Saved states nest like a stack, so each call needs its own RestoreState.
    void SaveState() override;
    void RestoreState() override;
    // Cairo also saves the state when a group starts and restores it when the group is popped, so
    // clip or transform changes made in between do not survive PopGroup.
    void PushGroup() override;
    IDrawPattern* PopGroup() override;
    void ShowPage() override;
    // Needed before pixels are touched outside cairo, so that pending drawing reaches them first;
    // MarkDirty follows afterwards so that cairo does not rely on stale contents.
    void Flush() override;
    void MarkDirty() override;
    Core::C2DVector GetDeviceScale() override;
    void UserToDevice(double& x, double& y) override;
    bool StrokeIntoPixels(IPixelStroker& stroker) override;

    // IDrawSettings
    void SetAntialias(int mode) override;
    void SetBlendMode(int op) override;
    // ExcludeRectangleFromClip passes 0 and relies on it being the winding rule.
    void SetFillRule(int rule) override;
    void SetTolerance(double tolerance) override;
    // Cairo applies the transform in force at the time of the stroke, so a scale set after this
    // call still changes the visible width.
    void SetLineWidth(double width) override;
    void SetLineCap(int cap) override;
    void SetLineJoin(int join) override;
    // Cairo reads the lengths as alternating on and off parts: 4, 2 draws 4 units and skips 2. A
    // count of 0 turns dashing off.
    void SetDash(const double* dashes, int count, double offset) override;

    // IDrawTransform
    void Translate(double x, double y) override;
    void Scale(double sx, double sy) override;
    // Takes degrees, unlike cairo's own call, which takes radians.
    void Rotate(double degrees) override;

    // IDrawClipping
    CDoubleRectangle GetClipExtents() override;
    // Cairo can list a clip only if it consists of rectangles in user space; for other shapes its
    // list is empty and carries an error status.
    Containers::IConstIterator<CDoubleRectangle>* GetClipRectangles() override;
    bool IsInClip(double x, double y) override;

    // IDrawFont
    CDoubleRectangle GetTextExtents(const char* text, int mode) override;
    Core::C2DVector GetTextSize(const char* text, int mode) override;
    void SelectFontFace(const char* family, int slant, int weight) override;
    void SetFontSize(double size) override;
    void SetFont(Win::HFONT font) override;
    void SetFontDescription(IFont* font) override;

    // IDrawPatternFactory
    IDrawPattern* NewRGB(double r, double g, double b) override;
    IDrawPattern* NewRGBA(double r, double g, double b, double a) override;
    IDrawPattern* NewBitmapPattern(const IBitmap& bitmap, double x, double y) override;
    // The new gradient has no colours yet; the caller adds the stops.
    IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1, double y1) override;
    IGradientDrawPattern* NewRadialGradient(double cx0, double cy0, double r0, double cx1, double cy1,
                                            double r1) override;

    cairo_t* GetCairoContext() const { return m_context; }
    // Replaces the mask pattern (a reference is taken); null removes it.
    void SetMaskPattern(cairo_pattern_t* pattern);

    class CairoSourcePatternSelector : public virtual IDrawPatternSelect
    {
    public:
        explicit CairoSourcePatternSelector(cairo_t* context);
        CairoSourcePatternSelector(const CairoSourcePatternSelector&) = delete;
        CairoSourcePatternSelector& operator=(const CairoSourcePatternSelector&) = delete;
        ~CairoSourcePatternSelector() override;
        void SetRGB(double r, double g, double b) override;
        void SetRGBA(double r, double g, double b, double a) override;
        // x and y name the bitmap point that lands on the user-space origin: with 16, 0 the origin
        // shows column 16. PaintBitmapPart relies on this after moving the origin to the
        // destination.
        void SetBitmap(const IBitmap& bitmap, double x, double y, int extend, int filter) override;

    private:
        cairo_t* m_context;
    };

    // Holds the surface and not the context, because the mask is kept in the surface.
    class CairoMaskPatternSelector : public virtual IDrawPatternSelect
    {
    public:
        explicit CairoMaskPatternSelector(CairoDrawSurface& surface) : m_surface(surface) {}
        void SetRGB(double r, double g, double b) override;
        void SetRGBA(double r, double g, double b, double a) override;
        void SetBitmap(const IBitmap& bitmap, double x, double y, int extend, int filter) override;

    private:
        CairoDrawSurface& m_surface;
    };

private:
    // CairoPattern takes a reference of its own, so the reference that came with a newly created
    // pattern must still be released or the pattern is never freed.
    IDrawPattern* WrapPattern(cairo_pattern_t* pattern);
    IGradientDrawPattern* WrapGradient(cairo_pattern_t* pattern);

    // Members are built in declaration order, so this one is set before the path and the source
    // selector, which are also constructed from a context.
    cairo_t* m_context;
    CairoPath m_path;
    // Cairo has no current mask; its mask call takes the pattern as an argument, so the surface
    // has to remember it between selection and painting.
    cairo_pattern_t* m_mask = nullptr;
    // Mutable so that const methods can fill it in.
    mutable std::unique_ptr<IBitmap> m_targetBitmap;
    mutable bool m_targetBitmapAsked = false;
    CairoMaskPatternSelector m_maskSelector;
    CairoSourcePatternSelector m_sourceSelector;
};

// The rectangles cairo lists for the context's clip cut to a rectangle in device space (the context's
// transform set aside); the context is left as it was. The caller destroys the list.
cairo_rectangle_list_t* CopyClipRectanglesWithin(cairo_t* context, double x, double y, double width, double height);

} // namespace Tessik::Graphics
