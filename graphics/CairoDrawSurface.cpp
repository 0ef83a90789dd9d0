/*
 * Carries out the drawing interface on a cairo context. The path, the selectors and the surface
 * work on the same context, each through a counted reference, so path points, colours, clip and
 * matrix set through one of them are seen by the others. The mask is the exception: cairo has no
 * current mask, so the surface stores the pattern itself until PaintWithMask uses it. Patterns
 * follow cairo's counting, where a wrapper or setter takes its own reference and the creator then
 * drops the first one. Code that touches the pixels without cairo has to flush before and mark
 * them dirty after.
 */
#include "graphics/CairoDrawSurface.h"

#include "graphics/Bitmap.h"
#include "graphics/Font.h"
#include "graphics/GdiBridge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Tessik::Graphics {

namespace {

// One degree in radians: the interface takes degrees, cairo takes radians, so 90 becomes about
// 1.5708.
constexpr double kDegreesToRadians = 0.017453292519943295;

// cairo signals a failed pattern by returning an object with an error status, so a test for null
// alone would let it through.
bool IsGood(cairo_pattern_t* pattern)
{
    return pattern != nullptr && cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS;
}

} // namespace

// ---- path

CairoPath::CairoPath(cairo_t* context) : m_context(cairo_reference(context))
{
}
CairoPath::~CairoPath()
{
    cairo_destroy(m_context);
}

// Points are transformed by the matrix in force when they are added, so a later change of the
// matrix does not move them.
void CairoPath::MoveTo(double x, double y)
{
    cairo_move_to(m_context, x, y);
}
void CairoPath::LineTo(double x, double y)
{
    cairo_line_to(m_context, x, y);
}
void CairoPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    cairo_curve_to(m_context, x1, y1, x2, y2, x3, y3);
}
// Angles grow from the x axis towards the y axis, so 0 to 90 around (0, 0) with radius 10 runs
// from (10, 0) to (0, 10). An existing current point is joined to the start of the arc by a line.
// An end angle below the start is raised by full turns.
void CairoPath::Arc(double xc, double yc, double radius, double angle1, double angle2)
{
    cairo_arc(m_context, xc, yc, radius, angle1 * kDegreesToRadians, angle2 * kDegreesToRadians);
}
// Runs towards falling angles, so 0 to 90 covers the other three quarters: cairo lowers the end
// angle to -270.
void CairoPath::ArcNegative(double xc, double yc, double radius, double angle1, double angle2)
{
    cairo_arc_negative(m_context, xc, yc, radius, angle1 * kDegreesToRadians, angle2 * kDegreesToRadians);
}
void CairoPath::Rectangle(double x, double y, double width, double height)
{
    cairo_rectangle(m_context, x, y, width, height);
}
// The relative calls need a current point. Without one cairo puts the context into an error state,
// and later drawing has no effect.
void CairoPath::RelMoveTo(double dx, double dy)
{
    cairo_rel_move_to(m_context, dx, dy);
}
void CairoPath::RelLineTo(double dx, double dy)
{
    cairo_rel_line_to(m_context, dx, dy);
}
void CairoPath::RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3)
{
    cairo_rel_curve_to(m_context, dx1, dy1, dx2, dy2, dx3, dy3);
}
// Adds the glyph outlines from the current point, which then moves on to where the next text would
// begin.
void CairoPath::Text(const char* text)
{
    cairo_text_path(m_context, text != nullptr ? text : "");
}
// Leaves no current point, so an Arc that follows starts without a joining line.
void CairoPath::NewSubPath()
{
    cairo_new_sub_path(m_context);
}
void CairoPath::Close()
{
    cairo_close_path(m_context);
}
// Needed between shapes, because stroking, filling and clipping keep the path here.
void CairoPath::Clear()
{
    cairo_new_path(m_context);
}
// Measures the path alone, without line width or clip. An empty path gives four zeros.
void CairoPath::GetExtents(double& left, double& top, double& right, double& bottom)
{
    cairo_path_extents(m_context, &left, &top, &right, &bottom);
}

// ---- patterns

CairoPattern::CairoPattern(CairoDrawSurface& surface, cairo_pattern_t* pattern)
    : m_surface(surface), m_pattern(cairo_pattern_reference(pattern))
{
}
CairoPattern::~CairoPattern()
{
    cairo_pattern_destroy(m_pattern);
}

// cairo ties the pattern to the matrix in force at this call, so later transforms do not move the
// source.
void CairoPattern::SelectAsSource()
{
    cairo_set_source(m_surface.GetCairoContext(), m_pattern);
}
// The mask is just stored here and takes the matrix in force when PaintWithMask runs, unlike a
// source.
void CairoPattern::SelectAsMask()
{
    m_surface.SetMaskPattern(m_pattern);
}
// The number is cast without a check, so it must be a value of cairo's own enumeration; the same
// holds for the filter.
void CairoPattern::SetExtend(int extend)
{
    cairo_pattern_set_extend(m_pattern, static_cast<cairo_extend_t>(extend));
}
void CairoPattern::SetFilter(int filter)
{
    cairo_pattern_set_filter(m_pattern, static_cast<cairo_filter_t>(filter));
}

// Offsets run from 0 to 1 along the gradient. Stops with the same offset keep the order in which
// they were added, which allows a sharp change of colour.
void CairoGradientPattern::AddColorStopRGB(double offset, double r, double g, double b)
{
    cairo_pattern_add_color_stop_rgb(m_pattern, offset, r, g, b);
}
void CairoGradientPattern::AddColorStopRGBA(double offset, double r, double g, double b, double a)
{
    cairo_pattern_add_color_stop_rgba(m_pattern, offset, r, g, b, a);
}

// ---- clip rectangles

CairoRectanglesIterator::CairoRectanglesIterator(cairo_rectangle_list_t* list) : m_list(list)
{
}
CairoRectanglesIterator::~CairoRectanglesIterator()
{
    // The iterator took over the list from GetClipRectangles and frees it here.
    cairo_rectangle_list_destroy(m_list);
}

bool CairoRectanglesIterator::IsEnd() const
{
    return m_list == nullptr || m_index < 0 || m_index >= m_list->num_rectangles;
}

void CairoRectanglesIterator::GoToNext()
{
    if (m_index >= 0)
        ++m_index;
}

const CDoubleRectangle& CairoRectanglesIterator::GetCurrent() const
{
    // The returned reference is to one stored rectangle that the next call overwrites, so a caller
    // that keeps it must copy it. Past the end the last rectangle read stays.
    if (!IsEnd()) {
        const cairo_rectangle_t& r = m_list->rectangles[m_index];
        m_current = CDoubleRectangle(r.x, r.y, r.width, r.height);
    }
    return m_current;
}

// ---- selectors

CairoDrawSurface::CairoSourcePatternSelector::CairoSourcePatternSelector(cairo_t* context)
    : m_context(cairo_reference(context))
{
}
CairoDrawSurface::CairoSourcePatternSelector::~CairoSourcePatternSelector()
{
    cairo_destroy(m_context);
}

void CairoDrawSurface::CairoSourcePatternSelector::SetRGB(double r, double g, double b)
{
    cairo_set_source_rgb(m_context, r, g, b);
}
void CairoDrawSurface::CairoSourcePatternSelector::SetRGBA(double r, double g, double b, double a)
{
    cairo_set_source_rgba(m_context, r, g, b, a);
}

void CairoDrawSurface::CairoSourcePatternSelector::SetBitmap(const IBitmap& bitmap, double x, double y, int extend,
                                                             int filter)
{
    cairo_surface_t* surface = CreateCairoSurfaceForBitmap(bitmap, cairo_get_target(m_context));
    if (surface == nullptr) {
        // A transparent source replaces the previous one, so a bitmap that cannot be used paints
        // nothing instead of the old colour.
        cairo_set_source_rgba(m_context, 0, 0, 0, 0);
        return;
    }
    // x and y name the bitmap point that appears at the user origin: with x = 16, column 16 of the
    // bitmap is drawn at 0.
    cairo_set_source_surface(m_context, surface, -x, -y);
    cairo_surface_destroy(surface);
    // Filter and extend belong to the pattern that cairo has just made for this source, so they
    // must be set after it. The pattern is borrowed and not destroyed here.
    cairo_pattern_t* source = cairo_get_source(m_context);
    cairo_pattern_set_filter(source, static_cast<cairo_filter_t>(filter));
    cairo_pattern_set_extend(source, static_cast<cairo_extend_t>(extend));
}

// A mask works through its alpha alone, so an RGB colour, with alpha 1, lets everything through
// whatever its channels.
void CairoDrawSurface::CairoMaskPatternSelector::SetRGB(double r, double g, double b)
{
    cairo_pattern_t* pattern = cairo_pattern_create_rgb(r, g, b);
    m_surface.SetMaskPattern(pattern);
    cairo_pattern_destroy(pattern);
}

void CairoDrawSurface::CairoMaskPatternSelector::SetRGBA(double r, double g, double b, double a)
{
    cairo_pattern_t* pattern = cairo_pattern_create_rgba(r, g, b, a);
    m_surface.SetMaskPattern(pattern);
    cairo_pattern_destroy(pattern);
}

void CairoDrawSurface::CairoMaskPatternSelector::SetBitmap(const IBitmap& bitmap, double x, double y, int extend,
                                                           int filter)
{
    cairo_surface_t* surface = CreateCairoSurfaceForBitmap(bitmap, cairo_get_target(m_surface.GetCairoContext()));
    if (surface == nullptr) {
        // With no mask stored, PaintWithMask paints unmasked.
        m_surface.SetMaskPattern(nullptr);
        return;
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_matrix_t matrix;
    // A pattern matrix leads from user space to the pattern, so the positive shift has the same
    // effect as the negative position in the source selector: the user origin shows bitmap point
    // (x, y).
    cairo_matrix_init_translate(&matrix, x, y);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_filter(pattern, static_cast<cairo_filter_t>(filter));
    cairo_pattern_set_extend(pattern, static_cast<cairo_extend_t>(extend));
    m_surface.SetMaskPattern(pattern);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(surface);
}

// ---- surface

CairoDrawSurface::CairoDrawSurface(cairo_t* context)
    : m_context(cairo_reference(context)), m_path(context), m_maskSelector(*this), m_sourceSelector(context)
{
}

CairoDrawSurface::~CairoDrawSurface()
{
    // The target bitmap was made from the context, so it goes before the surface drops its
    // reference. Left to the member destructors, it would go after it.
    m_targetBitmap.reset();
    if (m_mask != nullptr)
        cairo_pattern_destroy(m_mask);
    cairo_destroy(m_context);
}

void* CairoDrawSurface::GetInterface(const char* interfaceId)
{
    return const_cast<void*>(static_cast<const CairoDrawSurface*>(this)->GetInterface(interfaceId));
}

const void* CairoDrawSurface::GetInterface(const char* interfaceId) const
{
    if (interfaceId == nullptr)
        return nullptr;
    // The context is lent without a reference of its own, so it must not be destroyed by the
    // caller.
    if (std::strcmp(interfaceId, kCairoContextInterfaceId) == 0)
        return m_context;
    if (std::strcmp(interfaceId, kDeviceContextInterfaceId) == 0)
        return GetContextDC(m_context);
    if (std::strcmp(interfaceId, kTargetBitmapInterfaceId) == 0) {
        // The flag records that the bitmap was asked for, so a null result is remembered too and
        // not tried again. The surface keeps ownership of the bitmap.
        if (!m_targetBitmapAsked) {
            m_targetBitmapAsked = true;
            m_targetBitmap.reset(CreateTargetBitmap(m_context));
        }
        return m_targetBitmap.get();
    }
    return nullptr;
}

void CairoDrawSurface::SetMaskPattern(cairo_pattern_t* pattern)
{
    // The new pattern is referenced before the old one is dropped, so setting the same pattern
    // again cannot free it in between.
    if (pattern != nullptr)
        cairo_pattern_reference(pattern);
    if (m_mask != nullptr)
        cairo_pattern_destroy(m_mask);
    m_mask = pattern;
}

void CairoDrawSurface::Paint()
{
    cairo_paint(m_context);
}
void CairoDrawSurface::PaintWithAlpha(double alpha)
{
    cairo_paint_with_alpha(m_context, alpha);
}

void CairoDrawSurface::PaintWithMask()
{
    if (m_mask != nullptr)
        cairo_mask(m_context, m_mask);
    else
        cairo_paint(m_context);
}

// Stroking, filling and clipping all keep the path, so one path can be filled and then stroked.
void CairoDrawSurface::StrokePath()
{
    cairo_stroke_preserve(m_context);
}
void CairoDrawSurface::FillPath()
{
    cairo_fill_preserve(m_context);
}
// The new clip is the overlap of the old clip and the path. It can only shrink, and RestoreState
// brings the wider one back.
void CairoDrawSurface::ClipWithPath()
{
    cairo_clip_preserve(m_context);
}

// Image surfaces over device contexts share their pixels with the layer, so there is nothing to flush
// before text as a native surface would need.
void CairoDrawSurface::WriteText(const char* text)
{
    // Writing starts at the current point, on the baseline, and moves that point behind the text.
    cairo_show_text(m_context, text != nullptr ? text : "");
}

void CairoDrawSurface::SaveState()
{
    // Colour, matrix, clip, line and font settings are saved. The path is not part of cairo's
    // saved state, and neither is the mask, which the surface stores itself.
    cairo_save(m_context);
}
void CairoDrawSurface::RestoreState()
{
    cairo_restore(m_context);
}
void CairoDrawSurface::PushGroup()
{
    // Drawing goes to a temporary surface until PopGroup. cairo also saves the state here and
    // restores it there, so changes made in between do not last.
    cairo_push_group(m_context);
}

IDrawPattern* CairoDrawSurface::PopGroup()
{
    cairo_pattern_t* group = cairo_pop_group(m_context);
    // The wrapper takes its own reference, so the one from cairo_pop_group is dropped afterwards
    // in either case. The caller owns the result, which is null when cairo failed.
    IDrawPattern* result = IsGood(group) ? new CairoPattern(*this, group) : nullptr;
    if (group != nullptr)
        cairo_pattern_destroy(group);
    return result;
}

void CairoDrawSurface::ShowPage()
{
    cairo_show_page(m_context);
}

void CairoDrawSurface::Flush()
{
    if (cairo_surface_t* target = cairo_get_target(m_context))
        cairo_surface_flush(target);
}

void CairoDrawSurface::MarkDirty()
{
    if (cairo_surface_t* target = cairo_get_target(m_context))
        cairo_surface_mark_dirty(target);
}

Core::C2DVector CairoDrawSurface::GetDeviceScale()
{
    cairo_surface_t* target = m_context != nullptr ? cairo_get_target(m_context) : nullptr;
    if (target == nullptr)
        return {};
    double dx = 1;
    double dy = 1;
    // A distance ignores translation but not rotation: after a turn by 90 degrees (1, 1) becomes
    // (-1, 1), so a component can be negative.
    cairo_user_to_device_distance(m_context, &dx, &dy);
    double sx = 1;
    double sy = 1;
    // The context matrix does not include the surface's device scale, so both are multiplied: a
    // scale of 2 on a surface with 1.5 gives 3.
    cairo_surface_get_device_scale(target, &sx, &sy);
    return {dx * sx, dy * sy};
}

void CairoDrawSurface::UserToDevice(double& x, double& y)
{
    // The point ends up in user space again, moved to the nearest whole pixel. It goes to device
    // space, then through device scale and offset to pixels, is rounded, and takes the same way
    // back.
    cairo_user_to_device(m_context, &x, &y);
    double sx = 1;
    double sy = 1;
    double ox = 0;
    double oy = 0;
    if (cairo_surface_t* target = cairo_get_target(m_context)) {
        cairo_surface_get_device_scale(target, &sx, &sy);
        cairo_surface_get_device_offset(target, &ox, &oy);
    }
    // A scale of 0 would divide by zero below, so it counts as 1.
    if (sx == 0)
        sx = 1;
    if (sy == 0)
        sy = 1;
    // With a scale of 2, no offset and x = 10.3 the pixel is 20.6, rounded to 21, and x becomes
    // 10.5.
    x = (std::round(sx * x + ox) - ox) / sx;
    y = (std::round(sy * y + oy) - oy) / sy;
    cairo_device_to_user(m_context, &x, &y);
}

bool CairoDrawSurface::StrokeIntoPixels(IPixelStroker& stroker)
{
    // Hands the stroker the pixels together with the line settings, matrix, clip and colour. False
    // means that no stroke was made this way, so the caller has to use another one.
    if (m_context == nullptr || cairo_status(m_context) != CAIRO_STATUS_SUCCESS)
        return false;
    // Inside a group the stroke lands on the group's surface.
    cairo_surface_t* surface = cairo_get_group_target(m_context);
    if (surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    // Both accepted formats use 4 bytes a pixel, so the stroker meets one pixel size.
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return false;

    CStrokeTarget target;
    cairo_matrix_t m;
    cairo_get_matrix(m_context, &m);
    target.xx = m.xx;
    target.yx = m.yx;
    target.xy = m.xy;
    target.yy = m.yy;
    target.x0 = m.x0;
    target.y0 = m.y0;
    cairo_surface_get_device_scale(surface, &target.scaleX, &target.scaleY);
    cairo_surface_get_device_offset(surface, &target.offsetX, &target.offsetY);
    target.width = cairo_image_surface_get_width(surface);
    target.height = cairo_image_surface_get_height(surface);
    target.antialias = cairo_get_antialias(m_context);
    target.blendMode = cairo_get_operator(m_context);
    target.lineWidth = cairo_get_line_width(m_context);
    target.lineCap = cairo_get_line_cap(m_context);
    target.lineJoin = cairo_get_line_join(m_context);
    target.miterLimit = cairo_get_miter_limit(m_context);
    target.dashCount = cairo_get_dash_count(m_context);
    cairo_pattern_t* source = cairo_get_source(m_context);
    // The colour is read for a solid source alone. For gradients and bitmaps the test stops early,
    // and the flag tells the stroker that the colour fields hold nothing useful.
    target.sourceIsColor =
        cairo_pattern_get_type(source) == CAIRO_PATTERN_TYPE_SOLID &&
        cairo_pattern_get_rgba(source, &target.red, &target.green, &target.blue, &target.alpha) == CAIRO_STATUS_SUCCESS;

    // Without a clip cairo answers no list: cut to the target, the clip always has one.
    cairo_rectangle_list_t* list =
        CopyClipRectanglesWithin(m_context, -target.offsetX / target.scaleX, -target.offsetY / target.scaleY,
                                 target.width / target.scaleX, target.height / target.scaleY);
    // A clip that is not made of whole rectangles gives an error status and an unusable list. The
    // rectangles are in device units before the device scale: a target 200 pixels wide at scale 2
    // without offset spans 0 to 100.
    target.clipIsRectangles = list->status == CAIRO_STATUS_SUCCESS;
    // The list is a plain C object that no destructor frees, so it must be destroyed by hand when
    // the vector cannot grow.
    try {
        for (int i = 0; target.clipIsRectangles && i < list->num_rectangles; ++i) {
            const cairo_rectangle_t& r = list->rectangles[i];
            target.clip.push_back(CDoubleRectangle(r.x, r.y, r.width, r.height));
        }
    } catch (const std::bad_alloc&) {
        cairo_rectangle_list_destroy(list);
        return false;
    }
    cairo_rectangle_list_destroy(list);

    // cairo's pending drawing must be in memory before the stroker blends over it.
    cairo_surface_flush(surface);
    target.pixels = cairo_image_surface_get_data(surface);
    target.stride = cairo_image_surface_get_stride(surface);
    if (target.pixels == nullptr || !stroker.StrokePixels(target))
        return false;
    // Tells cairo that the pixels changed behind its back, so it does not go on using a stale
    // copy.
    cairo_surface_mark_dirty(surface);
    return true;
}

void CairoDrawSurface::SetAntialias(int mode)
{
    // The state setters here pass plain numbers on as cairo enumeration values. StrokeIntoPixels
    // reads the same values back for the stroker.
    cairo_set_antialias(m_context, static_cast<cairo_antialias_t>(mode));
}
void CairoDrawSurface::SetBlendMode(int op)
{
    cairo_set_operator(m_context, static_cast<cairo_operator_t>(op));
}
void CairoDrawSurface::SetFillRule(int rule)
{
    cairo_set_fill_rule(m_context, static_cast<cairo_fill_rule_t>(rule));
}
void CairoDrawSurface::SetTolerance(double tolerance)
{
    // The largest distance allowed between a curve and the straight pieces drawn for it: smaller
    // is smoother and slower.
    cairo_set_tolerance(m_context, tolerance);
}
void CairoDrawSurface::SetLineWidth(double width)
{
    // The width is in user units and is scaled by the matrix in force when the line is stroked,
    // not by the one in force here.
    cairo_set_line_width(m_context, width);
}
void CairoDrawSurface::SetLineCap(int cap)
{
    cairo_set_line_cap(m_context, static_cast<cairo_line_cap_t>(cap));
}
void CairoDrawSurface::SetLineJoin(int join)
{
    cairo_set_line_join(m_context, static_cast<cairo_line_join_t>(join));
}

void CairoDrawSurface::SetDash(const double* dashes, int count, double offset)
{
    // A count of 0 turns dashing off, so a null array gives a solid line. One entry is used for
    // both dash and gap: 3 means 3 on, 3 off.
    if (dashes == nullptr || count < 0)
        count = 0;
    cairo_set_dash(m_context, dashes, count, offset);
}

void CairoDrawSurface::Translate(double x, double y)
{
    // The new step applies to coordinates before the transforms already set, so after Scale by 2 a
    // Translate by 10 moves by 20.
    cairo_translate(m_context, x, y);
}
void CairoDrawSurface::Scale(double sx, double sy)
{
    cairo_scale(m_context, sx, sy);
}

// Quarter turns use exact matrices, so a bitmap turned by them stays on whole pixels.
void CairoDrawSurface::Rotate(double degrees)
{
    // fmod keeps the sign, so the result is brought into 0 to 360: 450 becomes 90, and -90 becomes
    // 270.
    double angle = std::fmod(degrees, 360.0);
    if (angle < 0)
        angle += 360.0;
    // Full turns change nothing. An infinite angle ends here as well, since fmod makes it NaN.
    if (angle == 0 || std::isnan(angle))
        return;
    cairo_matrix_t m;
    // The sine and cosine of a quarter turn in radians are slightly off 0 in floating point. The
    // matrix for 90 degrees takes (1, 0) to exactly (0, 1).
    if (angle == 90)
        cairo_matrix_init(&m, 0, 1, -1, 0, 0, 0);
    else if (angle == 180)
        cairo_matrix_init(&m, -1, 0, 0, -1, 0, 0);
    else if (angle == 270)
        cairo_matrix_init(&m, 0, -1, 1, 0, 0, 0);
    else
        cairo_matrix_init_rotate(&m, angle * kDegreesToRadians);
    cairo_transform(m_context, &m);
}

CDoubleRectangle CairoDrawSurface::GetClipExtents()
{
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    cairo_clip_extents(m_context, &x1, &y1, &x2, &y2);
    // cairo answers with two corners, turned into a position and a size here.
    return {x1, y1, x2 - x1, y2 - y1};
}

Containers::IConstIterator<CDoubleRectangle>* CairoDrawSurface::GetClipRectangles()
{
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(m_context);
    if (list == nullptr)
        return nullptr;
    // A clip that cannot be written as rectangles in user space gives an error status. The caller
    // then gets null, which is not the same as an iterator without rectangles. The list has to be
    // destroyed either way.
    if (list->status != CAIRO_STATUS_SUCCESS) {
        cairo_rectangle_list_destroy(list);
        return nullptr;
    }
    return new CairoRectanglesIterator(list);
}

bool CairoDrawSurface::IsInClip(double x, double y)
{
    return cairo_in_clip(m_context, x, y) != 0;
}

CDoubleRectangle CairoDrawSurface::GetTextExtents(const char* text, int mode)
{
    cairo_text_extents_t extents;
    cairo_text_extents(m_context, text != nullptr ? text : "", &extents);
    CDoubleRectangle box;
    // The box starts at the origin, or further left when the ink reaches beyond it, and ends at
    // the advance. A bearing of -2 and an advance of 10 give x = -2 and width 12; a bearing of 1
    // gives x = 0 and width 10.
    box.x = std::min(extents.x_bearing, 0.0);
    box.width = extents.x_advance + std::max(-extents.x_bearing, 0.0);
    // The line mode takes its height from the font, so it does not depend on the letters; the
    // other mode takes the height of the ink, which is 0 for blanks.
    if (mode == kTextAsTypographicLine) {
        cairo_font_extents_t font;
        cairo_font_extents(m_context, &font);
        box.y = -font.ascent;
        box.height = font.ascent + font.descent;
    } else {
        box.y = extents.y_bearing;
        box.height = extents.height;
    }
    return box;
}

Core::C2DVector CairoDrawSurface::GetTextSize(const char* text, int mode)
{
    const CDoubleRectangle box = GetFont().GetTextExtents(text, mode);
    return {box.width, box.height};
}

void CairoDrawSurface::SelectFontFace(const char* family, int slant, int weight)
{
    // Slants other than italic and weights other than bold fall back to normal.
    cairo_select_font_face(m_context, family != nullptr ? family : "",
                           slant == kFontSlantItalic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           weight == kFontWeightBold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

void CairoDrawSurface::SetFontSize(double size)
{
    cairo_set_font_size(m_context, size);
}

void CairoDrawSurface::SetFont(Win::HFONT font)
{
    if (font == nullptr) {
        // A null face brings back cairo's default face; the font size stays as set.
        cairo_set_font_face(m_context, nullptr);
        return;
    }
    SelectGdiFont(m_context, font);
}

void CairoDrawSurface::SetFontDescription(IFont* font)
{
    SetFont(font != nullptr ? font->GetHandle() : nullptr);
}

IDrawPattern* CairoDrawSurface::WrapPattern(cairo_pattern_t* pattern)
{
    // Takes over the reference of the freshly made pattern. It is dropped whether wrapping
    // succeeds or not, so callers can pass a create call directly.
    IDrawPattern* result = IsGood(pattern) ? new CairoPattern(*this, pattern) : nullptr;
    if (pattern != nullptr)
        cairo_pattern_destroy(pattern);
    return result;
}

IGradientDrawPattern* CairoDrawSurface::WrapGradient(cairo_pattern_t* pattern)
{
    IGradientDrawPattern* result = IsGood(pattern) ? new CairoGradientPattern(*this, pattern) : nullptr;
    if (pattern != nullptr)
        cairo_pattern_destroy(pattern);
    return result;
}

IDrawPattern* CairoDrawSurface::NewRGB(double r, double g, double b)
{
    return WrapPattern(cairo_pattern_create_rgb(r, g, b));
}

IDrawPattern* CairoDrawSurface::NewRGBA(double r, double g, double b, double a)
{
    return WrapPattern(cairo_pattern_create_rgba(r, g, b, a));
}

IDrawPattern* CairoDrawSurface::NewBitmapPattern(const IBitmap& bitmap, double x, double y)
{
    cairo_surface_t* surface = CreateCairoSurfaceForBitmap(bitmap, cairo_get_target(m_context));
    if (surface == nullptr)
        return nullptr;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    cairo_matrix_t matrix;
    // Here x and y are the place where the bitmap's top left corner lands, since the matrix takes
    // user point (x, y) to bitmap point (0, 0). In the selectors' SetBitmap they are a point in
    // the bitmap.
    cairo_matrix_init_translate(&matrix, -x, -y);
    cairo_pattern_set_matrix(pattern, &matrix);
    return WrapPattern(pattern);
}

IGradientDrawPattern* CairoDrawSurface::NewLinearGradient(double x0, double y0, double x1, double y1)
{
    return WrapGradient(cairo_pattern_create_linear(x0, y0, x1, y1));
}

IGradientDrawPattern* CairoDrawSurface::NewRadialGradient(double cx0, double cy0, double r0, double cx1, double cy1,
                                                          double r1)
{
    return WrapGradient(cairo_pattern_create_radial(cx0, cy0, r0, cx1, cy1, r1));
}

void DrawThroughDC(IDrawSurface& surface, const std::function<void(Win::HDC dc)>& draw)
{
    auto* dc = static_cast<Win::HDC>(surface.GetInterface(kDeviceContextInterfaceId));
    // Without a device context the callback is not called and nothing is drawn.
    if (dc == nullptr)
        return;
    // cairo's drawing must be in the pixels before the DC draws over it, and cairo must hear of
    // the change afterwards. The DC state is saved in between, so the transform and clip taken
    // from cairo do not stay on the DC.
    surface.Flush();
    SaveDeviceContext(dc);
    if (auto* context = static_cast<cairo_t*>(surface.GetInterface(kCairoContextInterfaceId))) {
        ApplyTransformToDC(context, dc);
        ApplyClipToDC(context, dc);
    }
    draw(dc);
    RestoreDeviceContext(dc);
    surface.MarkDirty();
}

cairo_rectangle_list_t* CopyClipRectanglesWithin(cairo_t* context, double x, double y, double width, double height)
{
    cairo_save(context);
    // With the identity matrix the rectangle and the answer are in device units, whatever
    // transform the caller has set.
    cairo_identity_matrix(context);
    cairo_rectangle(context, x, y, width, height);
    cairo_clip(context);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(context);
    // Restoring brings back the caller's matrix and its wider clip. The list stands on its own;
    // the caller checks its status and destroys it.
    cairo_restore(context);
    return list;
}

} // namespace Tessik::Graphics
