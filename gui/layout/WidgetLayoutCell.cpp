#include "gui/layout/WidgetLayoutCell.h"

namespace Tessik::GUI {

// Once per measure of the content, or every measure of a clean cell would add the frame again.
void CWidgetLayoutCell::AfterMeasure(bool measured, const Core::C2DSize& widgetSize)
{
    if (!measured)
        return;
    const double absoluteScale = GetAbsoluteScale();
    const Core::C2DSize cell = ScaledBy(Size(), absoluteScale);
    Core::C2DRectangle client;
    Widget().GetSystemRectangle(client);
    const Core::C2DSize framed(cell.width + widgetSize.width - client.x - client.width,
                               cell.height + widgetSize.height - client.y - client.height);
    const Core::C2DSize result(IsAutoWidth() ? framed.width : cell.width, IsAutoHeight() ? framed.height : cell.height);
    if (result != cell) {
        SetSize(UnscaledBy(result, absoluteScale));
        ClearSizeDirty();
    }
}

} // namespace Tessik::GUI
