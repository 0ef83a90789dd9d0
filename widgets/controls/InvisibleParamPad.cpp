/*
 * Lets an area without a picture set two parameters at once: a left press jumps both to the point
 * under the mouse, and the inherited pad control then handles the same press. The drag ranges
 * follow the drawer's size.
 */
#include "widgets/controls/InvisibleParamPad.h"

namespace Tessik::DataModel::GUIWidgets {

void CParamPadMouseTarget::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    // With the reset modifier held there is no jump, and the press goes straight to the base.
    if (!event.IsKeyDown(GetResetModifierKey())) {
        // The jump belongs to the drag's gesture.
        BeginDragCaptures();
        Core::C2DSize size;
        GetWidget().GetSize(size);
        Core::C2DPoint point;
        event.GetPosition(point);
        GetX().SetPosition(size.width >= 1 ? static_cast<double>(point.x) / size.width : 0.0);
        // Y is flipped because pixels count downwards: in a 200 by 100 pad, a press at (50, 25)
        // gives x = 0.25 and y = 0.75. An empty side gives 0 instead of a division by zero.
        GetY().SetPosition(size.height >= 1 ? 1.0 - static_cast<double>(point.y) / size.height : 0.0);
    }
    CScratchPadMouseControl::OnLeftButtonDown(event);
}

CGUIInvisibleParamPad::CGUIInvisibleParamPad(Objects::TICaptureParam* x, Objects::TICaptureParam* y,
                                             Objects::TICaptureParam* z, System::ITimerProvider* timers)
    : TParamPadBase(x, y, z, timers)
{
    ConnectGraphics();
    m_drawer.GetSizeChangedEvent().AddListener(m_sizeCommand);
}

CGUIInvisibleParamPad::~CGUIInvisibleParamPad()
{
    m_drawer.GetSizeChangedEvent().RemoveListener(&m_sizeCommand);
    DisconnectGraphics();
}

void CGUIInvisibleParamPad::OnSizeChanged()
{
    Core::C2DSize size;
    m_drawer.GetSize(size);
    SetXPixelRange(size.width);
    SetYPixelRange(size.height);
}

} // namespace Tessik::DataModel::GUIWidgets
