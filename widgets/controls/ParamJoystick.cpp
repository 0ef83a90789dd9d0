/*
 * Draws and hit-tests a joystick handle whose place follows two parameters, and keeps the pad's
 * pixel ranges in step with it. A change of either position or of the size moves the handle and
 * repaints its old and new areas, while a state change only redraws. GetHandlePosition is the base
 * for drawing, hit testing and repainting, so the three agree on where the handle is. The widget
 * listens for size and margin changes and hands the resulting travel to its base class.
 */
#include "widgets/controls/ParamJoystick.h"

#include "graphics/DrawSurface.h"

#include <algorithm>

namespace Tessik::DataModel::GUIWidgets {

// Graphics

CImageJoystickGraphics::CImageJoystickGraphics(const Core::TIConstValue<PushableWidget::EStateValue>& state,
                                               Controls::IParamViewer& x, Controls::IParamViewer& y)
    : m_state(state), m_x(x), m_y(y)
{
    m_x.GetPositionChangedEvent().AddListener(m_moveCommand);
    m_y.GetPositionChangedEvent().AddListener(m_moveCommand);
    GetSizeChangedEvent().AddListener(m_moveCommand);
    m_state.GetValueChangedEvent().AddListener(m_redrawCommand);
    // Gives the first move an old area to repaint.
    m_lastHandle = GetHandlePosition();
}

// The commands are members, so the viewers and the state, which are only referenced here, must not
// keep them.
CImageJoystickGraphics::~CImageJoystickGraphics()
{
    m_state.GetValueChangedEvent().RemoveListener(&m_redrawCommand);
    GetSizeChangedEvent().RemoveListener(&m_moveCommand);
    m_y.GetPositionChangedEvent().RemoveListener(&m_moveCommand);
    m_x.GetPositionChangedEvent().RemoveListener(&m_moveCommand);
}

bool CImageJoystickGraphics::SetHandleImage(int state, Graphics::ISharedImageResource* image,
                                            Graphics::ISharedImageResource* mask)
{
    const bool stored = m_images.SetImage(state, image, mask);
    RedrawAll();
    return stored;
}

void CImageJoystickGraphics::SetHorizontalMargin(int pixels)
{
    if (pixels == m_hMargin)
        return;
    m_hMargin = pixels;
    // The new margin is stored before this call because OnHandleAreaChanged reads it back.
    m_marginsChanged.Notify();
    RedrawAll();
}

void CImageJoystickGraphics::SetVerticalMargin(int pixels)
{
    if (pixels == m_vMargin)
        return;
    m_vMargin = pixels;
    m_marginsChanged.Notify();
    RedrawAll();
}

// A -1 stands for the normal image's measure, separately for width and height.
Core::C2DSize CImageJoystickGraphics::GetHandleBoxSize() const
{
    const Core::C2DSize image = m_images.GetImageSize(PushableWidget::kNormal);
    return Core::C2DSize(m_handleSize.width == -1 ? image.width : m_handleSize.width,
                         m_handleSize.height == -1 ? image.height : m_handleSize.height);
}

// Top left corner of the handle box. The margins bound the path of the box's centre, not its
// edges, and y runs upwards, so 1 is at the top. For size 100, margin 10 and box 20 the travel is
// 80: x = 0.25 gives 20 + 10 - 10 = 20, and y = 0.25 gives 60 + 10 - 10 = 60.
Core::C2DPoint CImageJoystickGraphics::GetHandlePosition() const
{
    Core::C2DSize size;
    GetSize(size);
    const Core::C2DSize box = GetHandleBoxSize();
    const double travelX = size.width - 2 * m_hMargin;
    const double travelY = size.height - 2 * m_vMargin;
    return Core::C2DPoint(static_cast<int>(m_x.GetPosition() * travelX + 0.5) + m_hMargin - box.width / 2,
                          static_cast<int>(travelY * (1 - m_y.GetPosition()) + 0.5) + m_vMargin - box.height / 2);
}

// Lines up the bottom right corners of image and box. With the box 20 wide at x = 20, an image 30
// wide starts at 10 and both end at 40.
Core::C2DPoint CImageJoystickGraphics::ImagePosition(const Core::C2DPoint& handle) const
{
    const Core::C2DSize box = GetHandleBoxSize();
    const Core::C2DSize image = m_images.GetImageSize(PushableWidget::kNormal);
    return Core::C2DPoint(handle.x + box.width - image.width, handle.y + box.height - image.height);
}

// Smallest rectangle holding both box and image, whichever is larger on either axis; in the
// example above it runs from 10 to 40.
Core::C2DRectangle CImageJoystickGraphics::HandleArea(const Core::C2DPoint& handle) const
{
    const Core::C2DSize box = GetHandleBoxSize();
    const Core::C2DSize image = m_images.GetImageSize(PushableWidget::kNormal);
    const Core::C2DPoint corner = ImagePosition(handle);
    const Core::C2DPoint topLeft(std::min(handle.x, corner.x), std::min(handle.y, corner.y));
    const Core::C2DPoint end(std::max(handle.x + box.width, corner.x + image.width),
                             std::max(handle.y + box.height, corner.y + image.height));
    return Core::C2DRectangle(topLeft.x, topLeft.y, end.x - topLeft.x, end.y - topLeft.y);
}

void CImageJoystickGraphics::Draw(Graphics::IDrawSurface& surface)
{
    // The normal image sets the size for every state; without it nothing is drawn.
    const Core::C2DSize image = m_images.GetImageSize(PushableWidget::kNormal);
    if (image.width <= 0 || image.height <= 0)
        return;
    const Core::C2DPoint p = ImagePosition(GetHandlePosition());
    surface.SaveState();
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(p.x, p.y, image.width, image.height);
    surface.ClipWithPath();
    const Graphics::CDoubleRectangle clip = surface.GetClipping().GetClipExtents();
    // Nothing of the handle needs painting when the clip is empty, but RestoreState must still run
    // to undo the clip.
    if (clip.width > 0 && clip.height > 0)
        m_images.DrawAt(m_state.GetValue(), surface, p);
    surface.RestoreState();
}

bool CImageJoystickGraphics::HitTest(const Core::C2DPoint& point) const
{
    const Core::C2DPoint handle = GetHandlePosition();
    // With no size set the box equals the image, so the image of the current state decides. Once
    // either measure is set, the plain box counts: a width of 20 takes offsets 0 to 19.
    if (m_handleSize == Core::C2DSize(-1, -1))
        return m_images.HitTest(m_state.GetValue(), point, handle);
    const Core::C2DSize box = GetHandleBoxSize();
    const int qx = point.x - handle.x;
    const int qy = point.y - handle.y;
    return qx >= 0 && qx < box.width && qy >= 0 && qy < box.height;
}

void CImageJoystickGraphics::OnHandleMoved()
{
    const Core::C2DPoint handle = GetHandlePosition();
    // The image may reach out of the box: both are repainted.
    RedrawArea(HandleArea(m_lastHandle));
    RedrawArea(HandleArea(handle));
    // Stored last, since the old place is needed for the first repaint.
    m_lastHandle = handle;
}

// The widget

CGUIImageParamJoystick::CGUIImageParamJoystick(Objects::TICaptureParam* x, Objects::TICaptureParam* y,
                                               Objects::TICaptureParam* z, System::ITimerProvider* timers)
    : TParamPadBase(x, y, z, timers), m_graphics(GetState(), GetXBinding(), GetYBinding())
{
    ConnectGraphics();
    m_graphics.GetSizeChangedEvent().AddListener(m_areaCommand);
    m_graphics.GetMarginsChangedEvent().AddListener(m_areaCommand);
}

// The graphics are a member and die before the base class, so listeners and connection are undone
// here, in reverse order.
CGUIImageParamJoystick::~CGUIImageParamJoystick()
{
    m_graphics.GetMarginsChangedEvent().RemoveListener(&m_areaCommand);
    m_graphics.GetSizeChangedEvent().RemoveListener(&m_areaCommand);
    DisconnectGraphics();
}

// The same travel as in GetHandlePosition: size 100 with margin 10 gives a range of 80 pixels.
void CGUIImageParamJoystick::OnHandleAreaChanged()
{
    Core::C2DSize size;
    m_graphics.GetSize(size);
    SetXPixelRange(size.width - 2 * m_graphics.GetHorizontalMargin());
    SetYPixelRange(size.height - 2 * m_graphics.GetVerticalMargin());
}

} // namespace Tessik::DataModel::GUIWidgets
