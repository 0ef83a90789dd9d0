// Drawing native widgets other than through their own paint message: into a device context blended with
// the widget's opacity, and into a drawing surface with all their visible child windows (framework widgets
// draw themselves, foreign windows are printed with WM_PRINT).
#pragma once

#include "core/Command.h"
#include "core/EventProvider.h"
#include "core/Geometry.h"
#include "datamodel/2DGraphics.h"
#include "graphics/Bitmap.h"
#include "platform/win/Gdi.h"

#include <memory>

namespace Tessik::GUI {

// What the drawers need of a native widget; the GUI core's widget base answers it.
class IDrawnWidget
{
public:
    virtual Win::HWND GetWindowHandle() const = 0;
    virtual bool IsVisible() const = 0;
    virtual float GetOpacity() const = 0;
    virtual Core::IEventProvider& GetOpacityChangedEvent() = 0;
    // True when the widget's graphics apply its opacity themselves.
    virtual bool ApplyGraphicsOpacity() const = 0;
    virtual void PaintIntoDC(Win::HDC dc) = 0;
    virtual void DrawIntoSurface(Graphics::IDrawSurface& surface) = 0;
    virtual Core::C2DSize GetWidgetSize() const = 0;
    virtual ~IDrawnWidget() = default;
};

// The framework widget of a window, null for a foreign one. Installed by the GUI core; without a lookup
// every window counts as foreign.
using DrawnWidgetLookup = IDrawnWidget* (*)(Win::HWND window);
void SetDrawnWidgetLookup(DrawnWidgetLookup lookup);

// WM_NCHITTEST at a point in the window's logical client coordinates; nowhere, transparent and error
// answers are no hit.
bool HitTestWindow(Win::HWND window, const Core::C2DPoint& point);

class CWidgetDrawer
{
public:
    explicit CWidgetDrawer(IDrawnWidget& widget);
    CWidgetDrawer(const CWidgetDrawer&) = delete;
    CWidgetDrawer& operator=(const CWidgetDrawer&) = delete;
    virtual ~CWidgetDrawer();

    virtual void Draw(Win::HDC dc);
    virtual bool HitTest(const Core::C2DPoint& point) const;

    // The blend bitmap, kept while the opacity stays below 1.
    const Graphics::IBitmap* GetBlendCache() const { return m_cache.get(); }

private:
    void OpacityChanged();

    IDrawnWidget& m_widget;
    std::unique_ptr<Graphics::CDIBBitmap> m_cache;
    Core::INotify* m_listener;
};

class CRecursiveWidgetDrawer : public virtual Graphics::I2DDrawer
{
public:
    explicit CRecursiveWidgetDrawer(IDrawnWidget& widget) : m_widget(widget) {}

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) const override;
    // The caller blends: this drawer never applies an opacity.
    bool SetOpacity(double) override { return false; }

private:
    IDrawnWidget& m_widget;
};

} // namespace Tessik::GUI
