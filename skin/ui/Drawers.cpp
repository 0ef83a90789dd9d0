/*
 * Presents a widget as a drawing object and turns style names in attributes into numbers. Drawing,
 * hit tests and opacity go to the widget's recursive drawer, fetched anew on each call and
 * possibly null; size and transparency come from the widget itself. The style readers share one
 * lookup over small fixed tables.
 */
#include "skin/ui/Drawers.h"

#include "graphics/DrawFunctions.h"
#include "graphics/DrawSurface.h"
#include "gui/Widget.h"

#include <cstring>
#include <memory>

using namespace Tessik;

void CRecursiveWidgetGraphics::Draw(Graphics::IDrawSurface& surface)
{
    if (Graphics::I2DDrawer* drawer = m_widget.GetRecursiveDrawer())
        drawer->Draw(surface);
}

bool CRecursiveWidgetGraphics::HitTest(const Core::C2DPoint& point) const
{
    Graphics::I2DDrawer* drawer = m_widget.GetRecursiveDrawer();
    return drawer != nullptr && drawer->HitTest(point);
}

bool CRecursiveWidgetGraphics::SetOpacity(double opacity)
{
    // A null iterator counts as no children.
    std::unique_ptr<Containers::IConstValueIterator<GUI::IWidget*>> children(m_widget.CreateChildrenIterator(false));
    bool hasChild = false;
    if (children) {
        children->GoToFirst();
        hasChild = !children->IsEnd();
    }
    Graphics::I2DDrawer* drawer = m_widget.GetRecursiveDrawer();
    if (drawer == nullptr)
        return false;
    // Resetting to 1.0 clears an opacity left on the drawer by an earlier call made while the
    // widget was childless.
    if (hasChild)
        return drawer->SetOpacity(1.0);
    // A requested 0.5 on a widget whose own opacity is 0.8 gives the drawer 0.4.
    drawer->SetOpacity(opacity * m_widget.GetOpacity());
    return false;
}

Core::C2DSize& CRecursiveWidgetGraphics::GetSize(Core::C2DSize& out) const
{
    return m_widget.GetSize(out);
}

Core::IEventProvider& CRecursiveWidgetGraphics::GetSizeChangedEvent()
{
    return m_widget.GetSizeChangedEvent();
}

void CRecursiveWidgetGraphics::SetSize(const Core::C2DSize& size)
{
    m_widget.SetSize(size);
}

bool CRecursiveWidgetGraphics::IsTransparent() const
{
    return m_widget.IsTransparent();
}

void CRecursiveWidgetGraphics::ExcludeOpaqueArea(Graphics::IDrawSurface& surface, const Core::C2DPoint& position,
                                                 const Core::C2DRectangle& clip)
{
    if (m_widget.IsTransparent())
        return;
    Core::C2DSize size;
    m_widget.GetSize(size);
    // Cut to the clip so that nothing outside it is excluded: a widget 100 wide at x 50, with a
    // clip ending at x 120, excludes only 50 to 120.
    Graphics::ExcludeRectangleFromClip(surface,
                                       Core::C2DRectangle::Intersection(Core::C2DRectangle(position, size), clip));
}

namespace Tessik::AppEngine {

namespace {

struct CStyleName
{
    const char* name;
    int value;
};

// The comparison is exact and case-sensitive, so "Dash" gives otherwise, as an absent attribute
// does. N is deduced, so a table needs no end marker.
template <size_t N>
int ReadStyle(const Containers::IConstNamedAttributes& attributes, const char* name, const CStyleName (&table)[N],
              int otherwise)
{
    const char* text = attributes.GetValue(name);
    if (text != nullptr)
        for (const CStyleName& entry : table)
            if (std::strcmp(text, entry.name) == 0)
                return entry.value;
    return otherwise;
}

} // namespace

int ReadPenStyle(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    static const CStyleName styles[] = {{"dash", 1}, {"dot", 2}, {"dash_dot", 3}, {"dash_dot_dot", 4}};
    return ReadStyle(attributes, name, styles, 0);
}

int ReadGraphStyle(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    static const CStyleName styles[] = {{"bargraph", 1}, {"filled", 2}};
    return ReadStyle(attributes, name, styles, 0);
}

int Read3DDrawStyle(const Containers::IConstNamedAttributes& attributes, const char* prefix)
{
    static const CStyleName styles[] = {{"points", 0}, {"wireframe", 1}};
    // A null prefix becomes empty first, since std::string must not be built from null. The local
    // keeps the text alive while ReadStyle uses its pointer.
    const std::string name = std::string(prefix != nullptr ? prefix : "") + "draw_style";
    return ReadStyle(attributes, name.c_str(), styles, 2);
}

} // namespace Tessik::AppEngine
