// The one 2D drawing interface of the system: a surface proper and the views reached from it (settings,
// path, source and mask, transform, clip queries, font, pattern factory). Numbers of enumerations are
// cairo's and reach cairo unchanged; angles are degrees, colour components 0 to 1, texts UTF-8.
#pragma once

#include "core/DynamicObject.h"
#include "core/Geometry.h"
#include "core/Iterator.h"
#include "graphics/Rectangle.h"
#include "platform/win/Gdi.h"

#include <functional>
#include <vector>

namespace Tessik::Graphics {

class IBitmap;
class IFont;

enum PatternExtend
{
    kExtendNone = 0,
    kExtendRepeat = 1,
    kExtendReflect = 2,
    kExtendPad = 3
};
enum PatternFilter
{
    kFilterFast = 0,
    kFilterGood = 1,
    kFilterBest = 2,
    kFilterNearest = 3,
    kFilterBilinear = 4,
    kFilterGaussian = 5
};
enum FontSlant
{
    kFontSlantNormal = 0,
    kFontSlantItalic = 1
};
enum FontWeight
{
    kFontWeightNormal = 0,
    kFontWeightBold = 1
};
enum TextExtentMode
{
    kTextBoundaries = 0,
    kTextAsTypographicLine = 1
};
enum BlendMode
{
    kDrawOpOver = 2,
    kDrawOpXor = 11,
    kDrawOpAdd = 12,
    kDrawOpMultiply = 14,
    kDrawOpDifference = 23
};

// Identifiers answered by a surface's GetInterface.
inline constexpr char kCairoContextInterfaceId[] = "{EFF15238-B378-4259-BF2A-958202B7F8A2}";
inline constexpr char kDeviceContextInterfaceId[] = "{C2CE2AC1-241E-42EF-8AE6-A24463B7B392}";
inline constexpr char kTargetBitmapInterfaceId[] = "{B7124001-4058-4C35-8760-A88EF7DA49C8}";

using CDoubleRectangle = Geometry::Rectangle<double>;

class IDrawPattern
{
public:
    virtual void SelectAsSource() = 0;
    virtual void SelectAsMask() = 0;
    virtual void SetExtend(int extend) = 0;
    virtual void SetFilter(int filter) = 0;
    virtual ~IDrawPattern() = default;
};

// Stops are kept sorted by offset; equal offsets keep their order, so two of them make a hard edge.
class IGradientDrawPattern : public virtual IDrawPattern
{
public:
    virtual void AddColorStopRGB(double offset, double r, double g, double b) = 0;
    virtual void AddColorStopRGBA(double offset, double r, double g, double b, double a) = 0;
};

class IDrawPatternSelect
{
public:
    virtual void SetRGB(double r, double g, double b) = 0;
    virtual void SetRGBA(double r, double g, double b, double a) = 0;
    // (x, y) is the bitmap point that lands on the user origin.
    virtual void SetBitmap(const IBitmap& bitmap, double x = 0, double y = 0, int extend = kExtendNone,
                           int filter = kFilterBilinear) = 0;
    virtual ~IDrawPatternSelect() = default;
};

class IDrawSettings
{
public:
    virtual void SetAntialias(int mode) = 0;
    virtual void SetBlendMode(int op) = 0;
    virtual void SetFillRule(int rule) = 0;
    virtual void SetTolerance(double tolerance) = 0;
    virtual void SetLineWidth(double width) = 0;
    virtual void SetLineCap(int cap) = 0;
    virtual void SetLineJoin(int join) = 0;
    // A count of 0 turns dashing off.
    virtual void SetDash(const double* dashes, int count, double offset) = 0;
    virtual ~IDrawSettings() = default;
};

// Stroking, filling and clipping keep the path; only Clear or a new path replaces it.
class IDrawPath
{
public:
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    virtual void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
    virtual void Arc(double xc, double yc, double radius, double angle1, double angle2) = 0;
    virtual void ArcNegative(double xc, double yc, double radius, double angle1, double angle2) = 0;
    virtual void Rectangle(double x, double y, double width, double height) = 0;
    virtual void RelMoveTo(double dx, double dy) = 0;
    virtual void RelLineTo(double dx, double dy) = 0;
    virtual void RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) = 0;
    virtual void Text(const char* text) = 0;
    virtual void NewSubPath() = 0;
    virtual void Close() = 0;
    virtual void Clear() = 0;
    // Corners, unlike the clip extents, which are origin and size.
    virtual void GetExtents(double& left, double& top, double& right, double& bottom) = 0;
    virtual ~IDrawPath() = default;
};

class IDrawTransform
{
public:
    virtual void Translate(double x, double y) = 0;
    virtual void Scale(double sx, double sy) = 0;
    virtual void Rotate(double degrees) = 0;
    virtual ~IDrawTransform() = default;
};

class IDrawClipping
{
public:
    virtual CDoubleRectangle GetClipExtents() = 0;
    // Owned by the caller; null when the clip is not a union of axis-aligned rectangles.
    virtual Containers::IConstIterator<CDoubleRectangle>* GetClipRectangles() = 0;
    virtual bool IsInClip(double x, double y) = 0;
    virtual ~IDrawClipping() = default;
};

class IDrawFont
{
public:
    // The box relative to the current point.
    virtual CDoubleRectangle GetTextExtents(const char* text, int mode = kTextAsTypographicLine) = 0;
    virtual Core::C2DVector GetTextSize(const char* text, int mode = kTextAsTypographicLine) = 0;
    virtual void SelectFontFace(const char* family, int slant = kFontSlantNormal, int weight = kFontWeightNormal) = 0;
    virtual void SetFontSize(double size) = 0;
    // Null resets to the default face.
    virtual void SetFont(Win::HFONT font) = 0;
    // A framework font; null resets to the default face.
    virtual void SetFontDescription(IFont* font) = 0;
    virtual ~IDrawFont() = default;
};

// Every result is owned by the caller and may be used only while the surface lives; null when cairo refuses.
class IDrawPatternFactory
{
public:
    virtual IDrawPattern* NewRGB(double r, double g, double b) = 0;
    virtual IDrawPattern* NewRGBA(double r, double g, double b, double a) = 0;
    // The bitmap's origin lands at user point (x, y).
    virtual IDrawPattern* NewBitmapPattern(const IBitmap& bitmap, double x, double y) = 0;
    virtual IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1, double y1) = 0;
    virtual IGradientDrawPattern* NewRadialGradient(double cx0, double cy0, double r0, double cx1, double cy1,
                                                    double r1) = 0;
    virtual ~IDrawPatternFactory() = default;
};

// What a stroke of the current path is drawn with and onto, for code that lays a stroke's pixels itself.
// Numbers of settings are cairo's, as the settings take them.
struct CStrokeTarget
{
    // User units to the target's units (x' = xx x + xy y + x0, y' = yx x + yy y + y0), and those to its
    // pixels (px = scaleX x' + offsetX, py = scaleY y' + offsetY).
    double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
    double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    // 32-bit premultiplied pixels, B, G, R, A in memory, rows from the top.
    unsigned char* pixels = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
    // The clip in the target's units, cut to its pixels; false when it is no union of axis-aligned rectangles.
    bool clipIsRectangles = false;
    std::vector<CDoubleRectangle> clip;
    int antialias = 0;
    int blendMode = kDrawOpOver;
    double lineWidth = 0;
    int lineCap = 0;
    int lineJoin = 0;
    double miterLimit = 0;
    int dashCount = 0;
    // The components of a plain colour source; false for any other source.
    bool sourceIsColor = false;
    double red = 0, green = 0, blue = 0, alpha = 0;
};

class IPixelStroker
{
public:
    // Lays the stroke into the target's pixels; false, having changed none, to leave it to StrokePath.
    virtual bool StrokePixels(const CStrokeTarget& target) = 0;
    virtual ~IPixelStroker() = default;
};

class IDrawSurface : public virtual Runtime::IDynamicObject
{
public:
    virtual IDrawSettings& GetSettings() = 0;
    virtual IDrawPath& GetPath() = 0;
    virtual IDrawPatternSelect& GetSource() = 0;
    virtual IDrawPatternSelect& GetMask() = 0;
    virtual IDrawTransform& GetTransform() = 0;
    virtual IDrawClipping& GetClipping() = 0;
    virtual IDrawFont& GetFont() = 0;
    virtual IDrawPatternFactory& GetPatterns() = 0;
    virtual void Paint() = 0;
    virtual void PaintWithAlpha(double alpha) = 0;
    // Without a mask pattern, a plain Paint.
    virtual void PaintWithMask() = 0;
    virtual void StrokePath() = 0;
    virtual void FillPath() = 0;
    virtual void ClipWithPath() = 0;
    virtual void WriteText(const char* text) = 0;
    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;
    virtual void PushGroup() = 0;
    // Owned by the caller, or null.
    virtual IDrawPattern* PopGroup() = 0;
    virtual void ShowPage() = 0;
    virtual void Flush() = 0;
    virtual void MarkDirty() = 0;
    // Device units per user unit.
    virtual Core::C2DVector GetDeviceScale() = 0;
    // Snaps a user point to the nearest whole device pixel, answering again in user units.
    virtual void UserToDevice(double& x, double& y) = 0;
    // Hands the target's pixels and the stroke's state to the stroker, and marks the pixels changed when it
    // laid the stroke. False, without calling it, when the target is no 32-bit image in memory.
    virtual bool StrokeIntoPixels(IPixelStroker& stroker) = 0;
};

// GDI drawing inside a surface: the surface's transform and clip carried over to its device context for
// the drawing, and the surface told of the pixels it changed. Nothing is drawn without a device context.
void DrawThroughDC(IDrawSurface& surface, const std::function<void(Win::HDC dc)>& draw);

} // namespace Tessik::Graphics
