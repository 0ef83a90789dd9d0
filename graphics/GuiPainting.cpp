#include "graphics/GuiPainting.h"

#include "graphics/Bitmap.h"
#include "graphics/CairoDrawSurface.h"
#include "graphics/DrawFunctions.h"
#include "graphics/GdiBridge.h"
#include "graphics/Offscreen.h"
#include "graphics/WidgetDrawers.h"
#include "gui/GraphicsPainter.h"
#include "gui/LightWidget.h"
#include "gui/NativeWidget.h"
#include "gui/Win32Helpers.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Tessik::Graphics {

namespace {

using GUI::CLightWidget;
using GUI::ILightWidget;

// A surface over the device context, scaled from logical to device pixels.
class CSurfaceGraphicsPainter : public GUI::IGraphicsPainter
{
public:
    void Paint(I2DGraphics& graphics, Win::HDC dc, double xScale, double yScale) override
    {
        std::unique_ptr<IAdaptedDrawSurface> surface(CreateDrawSurfaceForDC(dc));
        if (!surface)
            return;
        surface->GetTransform().Scale(xScale, yScale);
        graphics.Draw(*surface);
        surface->Detach();
    }
};

// A framework widget seen by the widget drawers.
class CDrawnWidgetAdapter : public GUI::IDrawnWidget
{
public:
    explicit CDrawnWidgetAdapter(GUI::CWidgetBase& widget) : m_widget(widget) {}

    Win::HWND GetWindowHandle() const override { return m_widget.GetWindowHandle(); }
    bool IsVisible() const override { return m_widget.IsVisible(); }
    float GetOpacity() const override { return m_widget.GetOpacity(); }
    Core::IEventProvider& GetOpacityChangedEvent() override { return m_widget.GetOpacityChangedEvent(); }
    bool ApplyGraphicsOpacity() const override { return m_widget.ApplyGraphicsOpacity(); }
    void PaintIntoDC(Win::HDC dc) override { m_widget.SendPrintMessage(dc); }
    void DrawIntoSurface(IDrawSurface& surface) override
    {
        auto* native = dynamic_cast<GUI::CWidget*>(&m_widget);
        if (I2DGraphics* graphics = native ? native->GetGraphics() : nullptr) {
            surface.SaveState();
            ClipToRectangle(surface, Core::C2DRectangle(Core::C2DPoint(), GetWidgetSize()));
            graphics->Draw(surface);
            surface.RestoreState();
            return;
        }
        DrawThroughDC(surface, [this](Win::HDC dc) { m_widget.SendPrintMessage(dc); });
    }
    Core::C2DSize GetWidgetSize() const override
    {
        Core::C2DSize size;
        return m_widget.GetSize(size);
    }

private:
    GUI::CWidgetBase& m_widget;
};

// One adapter per framework widget, dropped when the widget announces its destruction.
class CDrawnWidgets
{
public:
    GUI::IDrawnWidget* Find(Win::HWND window)
    {
        GUI::CWidgetBase* widget = GUI::GetWidgetOfWindow(window);
        if (!widget)
            return nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_entries.find(widget);
        if (found == m_entries.end()) {
            auto entry = std::make_unique<CEntry>(*this, *widget);
            widget->GetDestructionEvent().AddListener(entry->forget);
            found = m_entries.emplace(widget, std::move(entry)).first;
        }
        return &found->second->adapter;
    }

private:
    struct CEntry
    {
        CEntry(CDrawnWidgets& owner, GUI::CWidgetBase& widget) : adapter(widget), forget(owner, widget) {}
        struct CForget : Core::INotify
        {
            CForget(CDrawnWidgets& owner, GUI::CWidgetBase& widget) : m_owner(owner), m_widget(widget) {}
            void Notify() override { m_owner.Forget(m_widget); }
            CDrawnWidgets& m_owner;
            GUI::CWidgetBase& m_widget;
        };
        CDrawnWidgetAdapter adapter;
        CForget forget;
    };

    void Forget(GUI::CWidgetBase& widget)
    {
        std::unique_ptr<CEntry> entry;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto found = m_entries.find(&widget);
            if (found == m_entries.end())
                return;
            entry = std::move(found->second);
            m_entries.erase(found);
        }
        widget.GetDestructionEvent().RemoveListener(&entry->forget);
    }

    std::mutex m_mutex;
    std::unordered_map<GUI::CWidgetBase*, std::unique_ptr<CEntry>> m_entries;
};

CDrawnWidgets& DrawnWidgets()
{
    static CDrawnWidgets widgets;
    return widgets;
}

GUI::IDrawnWidget* FindDrawnWidget(Win::HWND window)
{
    return DrawnWidgets().Find(window);
}

// The widget's own drawer of its window tree, with the view of the widget it needs.
class COwnRecursiveDrawer : public virtual I2DDrawer
{
public:
    explicit COwnRecursiveDrawer(GUI::CWidgetBase& widget) : m_adapter(widget), m_drawer(m_adapter) {}
    void Draw(IDrawSurface& surface) override { m_drawer.Draw(surface); }
    bool HitTest(const Core::C2DPoint& point) const override { return m_drawer.HitTest(point); }
    bool SetOpacity(double opacity) override { return m_drawer.SetOpacity(opacity); }

private:
    CDrawnWidgetAdapter m_adapter;
    GUI::CRecursiveWidgetDrawer m_drawer;
};

I2DDrawer* MakeRecursiveDrawer(GUI::CWidgetBase& widget)
{
    return new COwnRecursiveDrawer(widget);
}

class CLightWidgetBitmap : public GUI::ILightWidgetBuffer
{
public:
    explicit CLightWidgetBitmap(const Core::C2DSize& size) : bitmap(size, k32Bits) {}
    Core::C2DSize GetSize() const override { return bitmap.GetSize(); }
    CDIBBitmap bitmap;
};

bool HasFraction(double value)
{
    return value != std::floor(value);
}

// Whether the rectangle at position with size shares any area with the bounds.
bool Overlaps(const CDoubleRectangle& bounds, const Core::C2DPoint& position, const Core::C2DSize& size)
{
    return position.x < bounds.x + bounds.width && bounds.x < position.x + size.width &&
           position.y < bounds.y + bounds.height && bounds.y < position.y + size.height;
}

// A light widget with its children: the content, then each visible child clipped to its own rectangle,
// through a buffer blended as a whole when opacity, blend mode or buffering ask for one.
class CRecursiveLightWidgetPainter : public GUI::ILightWidgetPainter
{
public:
    void Draw(CLightWidget& owner, IDrawSurface& surface) override
    {
        if (!owner.IsVisible())
            return;
        const Core::C2DSize size = GUI::SizeOfLight(owner);
        surface.SaveState();
        ClipToRectangle(surface, Core::C2DRectangle(Core::C2DPoint(), size));
        const double opacity = owner.GetExactOpacity();
        I2DGraphics* content = owner.GetContentGraphics();
        const bool buffered = owner.IsBuffered();
        bool contentApplies = false;
        if (!owner.HasChildren() && !buffered)
            contentApplies = content->SetOpacity(opacity);
        else
            content->SetOpacity(1.0);
        const bool simple = owner.GetDrawMode() == kDrawOpOver || !owner.HasChildren();
        surface.GetSettings().SetBlendMode(owner.GetDrawMode());
        if (!buffered && (opacity >= 1.0 || contentApplies) && simple)
            DrawContent(owner, surface);
        else if (opacity > 0.0)
            DrawThroughBuffer(owner, surface, size, opacity);
        surface.RestoreState();
    }

    void ExcludeOpaqueArea(CLightWidget& owner, IDrawSurface& surface, const Core::C2DPoint& position,
                           const Core::C2DRectangle& clip) override
    {
        if (!owner.IsVisible() || owner.GetExactOpacity() != 1.0 || owner.GetDrawMode() != kDrawOpOver)
            return;
        I2DGraphics* content = owner.GetContentGraphics();
        content->ExcludeOpaqueArea(surface, position, clip);
        if (!content->IsTransparent())
            return;
        const Core::C2DRectangle area =
            Core::C2DRectangle::Intersection(clip, Core::C2DRectangle(position, GUI::SizeOfLight(owner)));
        if (area.width <= 0 || area.height <= 0)
            return;
        std::unique_ptr<Containers::I2WaysIterator<ILightWidget*>> children(owner.CreateChildrenIterator());
        for (children->GoToFirst(); !children->IsEnd() && !IsClipEmpty(surface); children->GoToNext()) {
            ILightWidget* child = children->GetValue();
            if (!child->IsVisible())
                continue;
            Core::C2DPoint at = position;
            at += GUI::PositionOfLight(*child);
            child->GetGraphics()->ExcludeOpaqueArea(surface, at, area);
        }
    }

private:
    void DrawThroughBuffer(CLightWidget& owner, IDrawSurface& surface, const Core::C2DSize& size, double opacity)
    {
        Core::C2DVector scale = surface.GetDeviceScale();
        Core::C2DSize device = size;
        if (scale.x != 0.0 && scale.y != 0.0)
            device = Core::C2DSize(GUI::RoundHalfAway(size.width * scale.x), GUI::RoundHalfAway(size.height * scale.y));
        else
            scale = Core::C2DVector(1.0, 1.0);
        // An empty area would make the scale below singular and spoil the rest of the paint.
        if (size.width <= 0 || size.height <= 0 || device.width <= 0 || device.height <= 0)
            return;
        if (owner.HasBuffer() && owner.GetBuffer()->GetSize() != device)
            owner.SetBuffer(nullptr);
        if (!owner.HasBuffer()) {
            owner.SetBufferDirty(true);
            owner.SetBuffer(std::make_unique<CLightWidgetBitmap>(device));
        }
        auto& bitmap = static_cast<CLightWidgetBitmap*>(owner.GetBuffer())->bitmap;
        if (owner.IsBufferDirty() || !owner.IsBuffered()) {
            if (owner.IsTransparent())
                bitmap.Clear();
            if (std::unique_ptr<IDrawSurface> buffer{bitmap.CreateDrawSurface()}) {
                buffer->GetTransform().Scale(scale.x, scale.y);
                DrawContent(owner, *buffer);
                buffer.reset();
                owner.SetBufferDirty(false);
            }
        }
        surface.GetTransform().Scale(static_cast<double>(size.width) / device.width,
                                     static_cast<double>(size.height) / device.height);
        surface.GetSource().SetBitmap(bitmap, 0, 0, kExtendNone, kFilterBilinear);
        surface.GetPath().Clear();
        surface.GetPath().Rectangle(0, 0, device.width, device.height);
        surface.ClipWithPath();
        if (opacity == 1.0)
            surface.Paint();
        else
            surface.PaintWithAlpha(opacity);
    }

    static void DrawContent(CLightWidget& owner, IDrawSurface& surface)
    {
        const Core::C2DSize size = GUI::SizeOfLight(owner);
        std::unique_ptr<Containers::I2WaysIterator<ILightWidget*>> children(owner.CreateChildrenIterator());
        // The bottom of the drawing that has not changed for a while comes from the backdrop in one blit.
        const std::size_t drawn = CBackdrop::Draw(owner, surface, *children);
        if (drawn == 0) {
            surface.SaveState();
            // What opaque children will cover is not painted twice.
            for (children->GoToFirst(); !children->IsEnd() && !IsClipEmpty(surface); children->GoToNext()) {
                ILightWidget* child = children->GetValue();
                if (child->IsVisible())
                    child->GetGraphics()->ExcludeOpaqueArea(surface, GUI::PositionOfLight(*child),
                                                            Core::C2DRectangle(Core::C2DPoint(), size));
            }
            if (!IsClipEmpty(surface)) {
                const Core::C2DVector scale = surface.GetDeviceScale();
                // On a fractional scale the exclusions' edges fall between pixels and would show as seams.
                if (HasFraction(scale.x) || HasFraction(scale.y)) {
                    surface.RestoreState();
                    surface.SaveState();
                }
                owner.GetContentGraphics()->Draw(surface);
            }
            surface.RestoreState();
        }
        children->GoToFirst();
        for (std::size_t i = 0; i < drawn && !children->IsEnd(); ++i)
            children->GoToNext();
        DrawChildren(surface, *children);
    }

    // The children from the iterator's place to the last, each clipped to its own rectangle.
    static void DrawChildren(IDrawSurface& surface, Containers::I2WaysIterator<ILightWidget*>& children)
    {
        // A child wholly outside the clip's bounds is passed over without touching the surface: a paint of one
        // changed widget costs that widget, not a clip for each of its siblings.
        const CDoubleRectangle bounds = surface.GetClipping().GetClipExtents();
        for (; !children.IsEnd(); children.GoToNext()) {
            ILightWidget* child = children.GetValue();
            if (!child->IsVisible())
                continue;
            const Core::C2DPoint position = GUI::PositionOfLight(*child);
            // A child starting past the bounds' right or bottom edge is passed over before its size is asked:
            // the size lives in the child's graphics, one more object to bring into the cache.
            if (!(position.x < bounds.x + bounds.width && position.y < bounds.y + bounds.height))
                continue;
            const Core::C2DSize size = GUI::SizeOfLight(*child);
            if (!Overlaps(bounds, position, size))
                continue;
            // A clip that lies inside the child already (a layer as large as its stack) is the child's clip: it
            // is not cut again, which would cost a clip in cairo for each layer of each paint.
            const bool inside = bounds.x >= position.x && bounds.y >= position.y &&
                                bounds.x + bounds.width <= position.x + size.width &&
                                bounds.y + bounds.height <= position.y + size.height;
            surface.SaveState();
            if (inside)
                surface.GetPath().Clear();
            else
                ClipToRectangle(surface, Core::C2DRectangle(position, size));
            if (inside || !IsClipEmpty(surface)) {
                surface.GetTransform().Translate(position.x, position.y);
                child->GetGraphics()->Draw(surface);
            }
            surface.RestoreState();
        }
    }

    // A widget's own drawing with its bottom children, kept as device pixels: where the children above
    // them change at every paint (a curve over its grid), the layers below are painted once and blitted.
    // The backdrop is made only of children that kept their serials for a few paints, and holds while the
    // widget's own serial, those children's serials and visibility, and the place and scale in device
    // pixels all stay what they were when it was made.
    class CBackdrop : public GUI::ILightWidgetBuffer
    {
    public:
        ~CBackdrop() override { Release(); }
        Core::C2DSize GetSize() const override { return Core::C2DSize(m_width, m_height); }

        // Answers how many of the bottom children the backdrop drew with the widget's own drawing (0: the
        // caller draws everything).
        static std::size_t Draw(CLightWidget& owner, IDrawSurface& surface,
                                Containers::I2WaysIterator<ILightWidget*>& children)
        {
            if (!owner.HasChildren())
                return 0;
            auto* backdrop = dynamic_cast<CBackdrop*>(owner.GetBackdrop());
            if (backdrop == nullptr) {
                auto made = std::make_unique<CBackdrop>();
                backdrop = made.get();
                owner.SetBackdrop(std::move(made));
            }
            return backdrop->Paint(owner, surface, children);
        }

    private:
        static inline const cairo_user_data_key_t kPixelsKey{};
        // Paints that a child must keep its serial through before it goes into the backdrop.
        static constexpr std::uint64_t kSteadyPaints = 3;

        struct CChild
        {
            const ILightWidget* item;
            const CLightWidget* widget;
            std::uint64_t serial;
            bool visible;
            // The paint at which this serial and visibility were first seen: serials only grow, so an entry
            // not looked at for a few paints still tells how long its child has kept them.
            std::uint64_t since;
        };

        std::size_t Paint(CLightWidget& owner, IDrawSurface& surface,
                          Containers::I2WaysIterator<ILightWidget*>& children)
        {
            // Which children kept their serials since the last paint, and for how many paints.
            const bool ownSteady = owner.GetOwnChangeSerial() == m_seenOwnSerial;
            m_seenOwnSerial = owner.GetOwnChangeSerial();
            ++m_paints;
            std::size_t count = 0;
            std::size_t steady = 0;
            bool prefix = ownSteady;
            for (children.GoToFirst(); !children.IsEnd(); children.GoToNext(), ++count) {
                // With the list of children unchanged, the children above the first that cannot go into the
                // backdrop are not looked at: on a root of many widgets, each look brings a widget into the cache.
                if (ownSteady && !prefix && count < m_seen.size())
                    break;
                ILightWidget* item = children.GetValue();
                // With the list of children unchanged (the own serial changes with it), the same child as at the
                // last paint needs no new look-up of its class.
                const CLightWidget* child = ownSteady && count < m_seen.size() && m_seen[count].item == item
                                                ? m_seen[count].widget
                                                : dynamic_cast<const CLightWidget*>(item);
                CChild now{item, child, child ? child->GetChangeSerial() : 0, item->IsVisible(), m_paints};
                if (count < m_seen.size()) {
                    const CChild& before = m_seen[count];
                    if (child && before.widget == child && before.serial == now.serial && before.visible == now.visible)
                        now.since = before.since;
                    m_seen[count] = now;
                } else {
                    m_seen.push_back(now);
                }
                prefix = prefix && child != nullptr && child->GetDrawMode() == kDrawOpOver &&
                         m_paints - now.since >= kSteadyPaints;
                if (prefix)
                    steady = count + 1;
            }
            // A scan that stopped early leaves the entries above as they were: they still describe the same
            // children, and a child whose serial changed meanwhile starts again when it is next looked at.
            if (children.IsEnd())
                m_seen.resize(count);
            m_scanned = count;

            auto* context = static_cast<cairo_t*>(surface.GetInterface(kCairoContextInterfaceId));
            CPlace place;
            if (context == nullptr || !Place(owner, context, place)) {
                Release();
                return 0;
            }
            if (!Holds(owner, place)) {
                Release();
                // Worth making only while something above the steady children changes, over them.
                if (steady == 0 || steady == count || !Covers(context, steady) || !Make(owner, place, steady))
                    return 0;
            }
            if (!Copy(context, place)) {
                cairo_save(context);
                cairo_identity_matrix(context);
                cairo_rectangle(context, place.x, place.y, place.width, place.height);
                cairo_clip(context);
                cairo_set_operator(context, CAIRO_OPERATOR_OVER);
                cairo_set_source_surface(context, m_pixels, place.x, place.y);
                cairo_paint(context);
                cairo_restore(context);
            }
            return m_children.size();
        }

        // The widget's rectangle in device pixels, and the scale to them.
        struct CPlace
        {
            int x, y, width, height;
            double scaleX, scaleY;
        };

        // Only on whole device pixels at a plain scale, where a blit gives the very pixels a paint would.
        static bool Place(CLightWidget& owner, cairo_t* context, CPlace& place)
        {
            if (cairo_status(context) != CAIRO_STATUS_SUCCESS || cairo_get_operator(context) != CAIRO_OPERATOR_OVER)
                return false;
            cairo_surface_t* target = cairo_get_group_target(context);
            if (target == nullptr || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
                return false;
            double deviceX = 1, deviceY = 1;
            cairo_surface_get_device_scale(target, &deviceX, &deviceY);
            cairo_matrix_t m;
            cairo_get_matrix(context, &m);
            if (deviceX != 1 || deviceY != 1 || m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0))
                return false;
            const Core::C2DSize size = GUI::SizeOfLight(owner);
            const double width = size.width * m.xx, height = size.height * m.yy;
            if (size.width <= 0 || size.height <= 0 || HasFraction(m.x0) || HasFraction(m.y0) || HasFraction(width) ||
                HasFraction(height) || std::fabs(m.x0) > 1e6 || std::fabs(m.y0) > 1e6 || width > 1e5 || height > 1e5)
                return false;
            place = CPlace{static_cast<int>(m.x0),
                           static_cast<int>(m.y0),
                           static_cast<int>(width),
                           static_cast<int>(height),
                           m.xx,
                           m.yy};
            return true;
        }

        // Opaque pixels over an image of the same layout, under a clip of whole rectangles, are put down row by
        // row from the backdrop's stretches: the pixels the blend would give (an opaque source replaces the
        // target), at the cost of filling the runs and copying the pixels between them.
        bool Copy(cairo_t* context, const CPlace& place) const
        {
            if (cairo_image_surface_get_format(m_pixels) != CAIRO_FORMAT_RGB24 || m_rowStretches.empty())
                return false;
            cairo_surface_t* target = cairo_get_group_target(context);
            const cairo_format_t format = cairo_image_surface_get_format(target);
            double offsetX = 0, offsetY = 0;
            cairo_surface_get_device_offset(target, &offsetX, &offsetY);
            if ((format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) || HasFraction(offsetX) ||
                HasFraction(offsetY) || std::fabs(offsetX) > 1e6 || std::fabs(offsetY) > 1e6)
                return false;
            cairo_rectangle_list_t* clip =
                CopyClipRectanglesWithin(context, place.x, place.y, place.width, place.height);
            bool whole = clip->status == CAIRO_STATUS_SUCCESS;
            for (int i = 0; whole && i < clip->num_rectangles; ++i) {
                const cairo_rectangle_t& r = clip->rectangles[i];
                whole = !HasFraction(r.x) && !HasFraction(r.y) && !HasFraction(r.width) && !HasFraction(r.height);
            }
            if (!whole) {
                cairo_rectangle_list_destroy(clip);
                return false;
            }
            // In user space, where the backdrop lies at the place; the target's pixel is the user point moved by
            // the device offset.
            const int dx = static_cast<int>(offsetX), dy = static_cast<int>(offsetY);
            const int left = std::max(place.x, -dx), top = std::max(place.y, -dy);
            const int right = std::min(place.x + place.width, cairo_image_surface_get_width(target) - dx);
            const int bottom = std::min(place.y + place.height, cairo_image_surface_get_height(target) - dy);
            cairo_surface_flush(target);
            unsigned char* to = cairo_image_surface_get_data(target);
            const int toStride = cairo_image_surface_get_stride(target);
            for (int i = 0; to != nullptr && i < clip->num_rectangles; ++i) {
                const cairo_rectangle_t& r = clip->rectangles[i];
                const int x0 = std::max(left, static_cast<int>(r.x)), y0 = std::max(top, static_cast<int>(r.y));
                const int x1 = std::min(right, static_cast<int>(r.x + r.width));
                const int y1 = std::min(bottom, static_cast<int>(r.y + r.height));
                if (x1 <= x0 || y1 <= y0)
                    continue;
                for (int y = y0; y < y1; ++y)
                    PutRow(reinterpret_cast<std::uint32_t*>(to + static_cast<std::ptrdiff_t>(y + dy) * toStride +
                                                            static_cast<std::ptrdiff_t>(x0 + dx) * 4),
                           y - place.y, x0 - place.x, x1 - place.x);
                cairo_surface_mark_dirty_rectangle(target, x0, y0, x1 - x0, y1 - y0);
            }
            cairo_rectangle_list_destroy(clip);
            return true;
        }

        // The backdrop's pixels [from, end) of the row, put down from to on.
        void PutRow(std::uint32_t* to, int row, int from, int end) const
        {
            const CStretch* const first = m_stretches.data() + m_rowStretches[static_cast<std::size_t>(row)];
            const CStretch* const last = m_stretches.data() + m_rowStretches[static_cast<std::size_t>(row) + 1];
            // The last stretch that starts at from or before it; the row's first starts at 0.
            const CStretch* stretch =
                std::upper_bound(first + 1, last, from,
                                 [](int x, const CStretch& s) { return x < static_cast<int>(s.x); }) -
                1;
            for (int x = from; x < end; ++stretch) {
                const int next = stretch + 1 < last ? static_cast<int>(stretch[1].x) : m_width;
                const int stop = std::min(next, end);
                const auto count = static_cast<std::size_t>(stop - x);
                if (stretch->loose)
                    std::memcpy(to, m_loose.data() + stretch->value + (x - static_cast<int>(stretch->x)), count * 4);
                else
                    std::fill_n(to, count, stretch->value);
                to += count;
                x = stop;
            }
        }

        // Each row of the pixels as stretches from its left to its right end: runs of one colour at least
        // kRun long, and the loose pixels between them, kept one after another.
        void MakeStretches(cairo_surface_t* pixels)
        {
            const unsigned char* data = cairo_image_surface_get_data(pixels);
            const int stride = cairo_image_surface_get_stride(pixels);
            const int width = cairo_image_surface_get_width(pixels);
            const int height = cairo_image_surface_get_height(pixels);
            std::vector<CStretch> stretches;
            std::vector<std::uint32_t> rowStretches(static_cast<std::size_t>(height) + 1);
            std::vector<std::uint32_t> loose;
            for (int y = 0; y < height; ++y) {
                const auto* row =
                    reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
                rowStretches[static_cast<std::size_t>(y)] = static_cast<std::uint32_t>(stretches.size());
                bool afterLoose = false;
                for (int x = 0; x < width;) {
                    int end = x + 1;
                    while (end < width && row[end] == row[x])
                        ++end;
                    if (end - x >= kRun) {
                        stretches.push_back({static_cast<std::uint32_t>(x), 0, row[x]});
                        afterLoose = false;
                    } else {
                        if (!afterLoose)
                            stretches.push_back(
                                {static_cast<std::uint32_t>(x), 1, static_cast<std::uint32_t>(loose.size())});
                        loose.insert(loose.end(), row + x, row + end);
                        afterLoose = true;
                    }
                    x = end;
                }
            }
            rowStretches.back() = static_cast<std::uint32_t>(stretches.size());
            m_stretches = std::move(stretches);
            m_rowStretches = std::move(rowStretches);
            m_loose = std::move(loose);
        }

        bool Holds(const CLightWidget& owner, const CPlace& place) const
        {
            if (m_pixels == nullptr || owner.GetOwnChangeSerial() != m_ownSerial || place.width != m_width ||
                place.height != m_height || place.scaleX != m_scaleX || place.scaleY != m_scaleY ||
                m_children.size() > m_scanned)
                return false;
            for (std::size_t i = 0; i < m_children.size(); ++i) {
                const CChild& kept = m_children[i];
                const CChild& now = m_seen[i];
                if (kept.widget != now.widget || kept.serial != now.serial || kept.visible != now.visible)
                    return false;
            }
            return true;
        }

        // Whether one of the steady children shows inside the clip.
        bool Covers(cairo_t* context, std::size_t steady) const
        {
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            cairo_clip_extents(context, &x0, &y0, &x1, &y1);
            for (std::size_t i = 0; i < steady; ++i) {
                const CChild& child = m_seen[i];
                if (!child.visible)
                    continue;
                const Core::C2DPoint at = GUI::PositionOfLight(*child.widget);
                const Core::C2DSize size = GUI::SizeOfLight(*child.widget);
                if (at.x < x1 && x0 < at.x + size.width && at.y < y1 && y0 < at.y + size.height && size.width > 0 &&
                    size.height > 0)
                    return true;
            }
            return false;
        }

        bool Make(CLightWidget& owner, const CPlace& place, std::size_t steady)
        {
            cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, place.width, place.height);
            if (cairo_surface_status(pixels) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(pixels);
                return false;
            }
            {
                CCairoBitmap bitmap(pixels);
                std::unique_ptr<IDrawSurface> drawing(bitmap.CreateDrawSurface());
                if (!drawing) {
                    cairo_surface_destroy(pixels);
                    return false;
                }
                drawing->GetTransform().Scale(place.scaleX, place.scaleY);
                ClipToRectangle(*drawing, Core::C2DRectangle(Core::C2DPoint(), GUI::SizeOfLight(owner)));
                drawing->SaveState();
                owner.GetContentGraphics()->Draw(*drawing);
                drawing->RestoreState();
                std::unique_ptr<Containers::I2WaysIterator<ILightWidget*>> all(owner.CreateChildrenIterator());
                CBottomChildren bottom(*all, steady);
                DrawChildren(*drawing, bottom);
            }
            cairo_surface_flush(pixels);
            // Opaque pixels seen as such are copied, not blended.
            if (Opaque(pixels)) {
                cairo_surface_t* opaque = cairo_image_surface_create_for_data(
                    cairo_image_surface_get_data(pixels), CAIRO_FORMAT_RGB24, place.width, place.height,
                    cairo_image_surface_get_stride(pixels));
                if (cairo_surface_status(opaque) == CAIRO_STATUS_SUCCESS) {
                    // The copy keeps the memory it reads alive.
                    cairo_surface_set_user_data(opaque, &kPixelsKey, pixels, [](void* data) {
                        cairo_surface_destroy(static_cast<cairo_surface_t*>(data));
                    });
                    pixels = opaque;
                } else {
                    cairo_surface_destroy(opaque);
                }
            }
            m_pixels = pixels;
            m_width = place.width;
            m_height = place.height;
            m_scaleX = place.scaleX;
            m_scaleY = place.scaleY;
            m_ownSerial = owner.GetOwnChangeSerial();
            m_children.assign(m_seen.begin(), m_seen.begin() + static_cast<std::ptrdiff_t>(steady));
            if (cairo_image_surface_get_format(m_pixels) == CAIRO_FORMAT_RGB24)
                MakeStretches(m_pixels);
            return true;
        }

        static bool Opaque(cairo_surface_t* pixels)
        {
            const unsigned char* data = cairo_image_surface_get_data(pixels);
            const int stride = cairo_image_surface_get_stride(pixels);
            const int width = cairo_image_surface_get_width(pixels);
            const int height = cairo_image_surface_get_height(pixels);
            // The alphas of a row are ANDed together and looked at once a row: a loop without a branch a
            // pixel, which the compiler turns into vector code (a backdrop is as large as the editor).
            for (int y = 0; y < height; ++y) {
                const auto* row =
                    reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
                std::uint32_t all = 0xFF000000u;
                for (int x = 0; x < width; ++x)
                    all &= row[x];
                if ((all >> 24) != 0xFF)
                    return false;
            }
            return true;
        }

        void Release()
        {
            if (m_pixels != nullptr)
                cairo_surface_destroy(m_pixels);
            m_pixels = nullptr;
            m_children.clear();
            m_rowStretches.clear();
        }

        // The first children of an iteration.
        class CBottomChildren : public Containers::I2WaysIterator<ILightWidget*>
        {
        public:
            CBottomChildren(Containers::I2WaysIterator<ILightWidget*>& all, std::size_t count)
                : m_all(all), m_count(count)
            {
                GoToFirst();
            }
            bool IsEnd() const override { return m_index >= m_count || m_all.IsEnd(); }
            void GoToEnd() override { m_index = m_count; }
            void GoToFirst() override
            {
                m_all.GoToFirst();
                m_index = 0;
            }
            void GoToNext() override
            {
                m_all.GoToNext();
                ++m_index;
            }
            void GoToLast() override {}
            void GoToPrevious() override {}
            ILightWidget* GetValue() const override { return m_all.GetValue(); }

        private:
            Containers::I2WaysIterator<ILightWidget*>& m_all;
            std::size_t m_count;
            std::size_t m_index = 0;
        };

        std::vector<CChild> m_seen;
        std::uint64_t m_seenOwnSerial = 0;
        std::uint64_t m_paints = 0;
        // How many of the entries the last paint looked at.
        std::size_t m_scanned = 0;
        cairo_surface_t* m_pixels = nullptr;
        // A restoring paint reads these, a few bytes a row, and leaves the pixels alone: a backdrop is as large
        // as the editor, and out of the caches by the next paint. A cairo image is at most 32767 pixels a
        // side: a stretch's place in its row fits in 31 bits, and any count of stretches or pixels in 32.
        struct CStretch
        {
            std::uint32_t x : 31;
            // Loose pixels, from the value's place in m_loose on; else a run of the value's colour.
            std::uint32_t loose : 1;
            std::uint32_t value;
        };
        static constexpr int kRun = 8;
        std::vector<CStretch> m_stretches;
        // Where each row's stretches start, and one past the last row's.
        std::vector<std::uint32_t> m_rowStretches;
        std::vector<std::uint32_t> m_loose;
        int m_width = 0;
        int m_height = 0;
        double m_scaleX = 1;
        double m_scaleY = 1;
        std::uint64_t m_ownSerial = 0;
        std::vector<CChild> m_children;
    };
};

CSurfaceGraphicsPainter g_surfacePainter;
CRecursiveLightWidgetPainter g_lightWidgetPainter;

} // namespace

void InstallGuiPainting()
{
    GUI::SetGraphicsPainter(&g_surfacePainter);
    GUI::SetDrawnWidgetLookup(&FindDrawnWidget);
    GUI::SetRecursiveDrawerMaker(&MakeRecursiveDrawer);
    GUI::SetLightWidgetPainter(&g_lightWidgetPainter);
}

void UninstallGuiPainting()
{
    GUI::SetGraphicsPainter(nullptr);
    GUI::SetDrawnWidgetLookup(nullptr);
    GUI::SetRecursiveDrawerMaker(nullptr);
    GUI::SetLightWidgetPainter(nullptr);
}

} // namespace Tessik::Graphics
