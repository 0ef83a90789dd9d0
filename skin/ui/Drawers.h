// The simple drawers of the interpreter (the colour fill of skin backgrounds is graphics' colour drawer): a native widget drawn through its
// own drawer (the drag image of a widget), and the readers of the style names of drawer-building elements.
#pragma once

#include "core/Color.h"
#include "core/EventProvider.h"
#include "datamodel/2DGraphics.h"
#include "graphics/ColorDrawer.h"
#include "serialization/NamedAttributes.h"

namespace Tessik::GUI {
class IWidget;
} // namespace Tessik::GUI

// Draws a native widget with its children through the widget's own drawer.
class CRecursiveWidgetGraphics : public virtual Tessik::Graphics::I2DGraphics
{
public:
    explicit CRecursiveWidgetGraphics(Tessik::GUI::IWidget& widget) : m_widget(widget) {}

    void Draw(Tessik::Graphics::IDrawSurface& surface) override;
    bool HitTest(const Tessik::Core::C2DPoint& point) const override;
    // A widget with children is drawn opaque (the caller blends); a childless one takes the opacity times its
    // own and the caller still blends.
    bool SetOpacity(double opacity) override;
    Tessik::Core::C2DSize& GetSize(Tessik::Core::C2DSize& out) const override;
    Tessik::Core::IEventProvider& GetSizeChangedEvent() override;
    void SetSize(const Tessik::Core::C2DSize& size) override;
    Tessik::Core::TIArgEventProvider<const Tessik::Core::C2DRectangle&>& GetRedrawEvent() override { return m_redraw; }
    bool IsTransparent() const override;
    void ExcludeOpaqueArea(Tessik::Graphics::IDrawSurface& surface, const Tessik::Core::C2DPoint& position,
                           const Tessik::Core::C2DRectangle& clip) override;
    void SetScaleFactor(double) override {}

private:
    Tessik::GUI::IWidget& m_widget;
    Tessik::Core::TArgEventProvider<const Tessik::Core::C2DRectangle&> m_redraw;
};

namespace Tessik::AppEngine {

// "dash" 1, "dot" 2, "dash_dot" 3, "dash_dot_dot" 4, else 0 (solid).
int ReadPenStyle(const Containers::IConstNamedAttributes& attributes, const char* name);
// "bargraph" 1, "filled" 2, else 0 (line).
int ReadGraphStyle(const Containers::IConstNamedAttributes& attributes, const char* name);
// prefix + "draw_style": "points" 0, "wireframe" 1, else 2 (solid).
int Read3DDrawStyle(const Containers::IConstNamedAttributes& attributes, const char* prefix);

} // namespace Tessik::AppEngine
