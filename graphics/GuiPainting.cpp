#include "graphics/GuiPainting.h"

#include "graphics/Bitmap.h"
#include "graphics/DrawFunctions.h"
#include "graphics/GdiBridge.h"
#include "graphics/Offscreen.h"
#include "graphics/WidgetDrawers.h"
#include "gui/GraphicsPainter.h"
#include "gui/LightWidget.h"
#include "gui/NativeWidget.h"
#include "gui/Win32Helpers.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>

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
        // GDI painting inside the surface: its transform and clip carried over to the device context.
        auto dc = static_cast<Win::HDC>(surface.GetInterface(kDeviceContextInterfaceId));
        if (!dc)
            return;
        surface.Flush();
        SaveDeviceContext(dc);
        if (auto* context = static_cast<cairo_t*>(surface.GetInterface(kCairoContextInterfaceId))) {
            ApplyTransformToDC(context, dc);
            ApplyClipToDC(context, dc);
        }
        m_widget.SendPrintMessage(dc);
        RestoreDeviceContext(dc);
        surface.MarkDirty();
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
    struct CEntry {
        CEntry(CDrawnWidgets& owner, GUI::CWidgetBase& widget)
            : adapter(widget), forget(owner, widget)
        {
        }
        struct CForget : Core::INotify {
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
        for (children->GoToFirst(); !children->IsEnd(); children->GoToNext()) {
            ILightWidget* child = children->GetValue();
            if (!child->IsVisible())
                continue;
            const Core::C2DPoint position = GUI::PositionOfLight(*child);
            surface.SaveState();
            ClipToRectangle(surface, Core::C2DRectangle(position, GUI::SizeOfLight(*child)));
            if (!IsClipEmpty(surface)) {
                surface.GetTransform().Translate(position.x, position.y);
                child->GetGraphics()->Draw(surface);
            }
            surface.RestoreState();
        }
    }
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
