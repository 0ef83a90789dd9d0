/*
 * Connects a model string to a text drawer and, in the editable widget, to a mouse handler. The
 * text goes from the binding through the null-replacing wrapper to the drawer. A left click
 * replaces the fine-edit dialog, while a right press writes the default as one capture gesture.
 * The handler sits in the base's delegate chain from construction until the destructor takes it
 * out.
 */
#include "widgets/viewers/StringViewer.h"

namespace Tessik::DataModel::GUIWidgets {

CGUIStringViewer::CGUIStringViewer(const Objects::TIConstCaptureString* string, bool transparentBackground,
                                   bool autoSize)
    : m_binding(string), m_drawer(m_shown, autoSize)
{
    m_drawer.SetTransparentBackground(transparentBackground);
    ConnectGraphics();
}

CGUIStringViewer::~CGUIStringViewer()
{
    DisconnectGraphics();
}

CGUIStringEditableViewer::CGUIStringEditableViewer(Objects::TICaptureString* string, bool transparentBackground,
                                                   bool autoSize)
    : m_binding(string), m_drawer(m_shown, autoSize), m_mouse(CLightWidget::GetUserMouseTarget().GetDelegate(), *this)
{
    // The base's user target calls the handler, which passes what it handles on to what was there before.
    CLightWidget::GetUserMouseTarget().SetDelegate(&m_mouse);
    m_drawer.SetTransparentBackground(transparentBackground);
    SetMouseSensitive(true);
    ConnectGraphics();
}

CGUIStringEditableViewer::~CGUIStringEditableViewer()
{
    // An open dialog ends its gesture on the binding before the binding goes.
    m_mouse.dialog.reset();
    // The handler dies with this object's members, before the base does, so the base gets back the
    // delegate it had earlier.
    CLightWidget::GetUserMouseTarget().SetDelegate(m_mouse.GetDelegate());
    DisconnectGraphics();
}

void CGUIStringEditableViewer::CMouseEvents::OnLeftButtonClick(const GUI::IMouseEvent& event)
{
    widget.OpenDialog(event);
    CMouseTarget::OnLeftButtonClick(event);
}

void CGUIStringEditableViewer::CMouseEvents::OnRightButtonDown(const GUI::IMouseEvent&)
{
    // The press stays here: unlike the left click, it is not handed to the next target.
    Controls::CStringControl& binding = widget.m_binding;
    binding.BeginCapture();
    binding.SetValue(binding.GetInfo().GetDefault());
    binding.EndCapture();
}

void CGUIStringEditableViewer::OpenDialog(const GUI::IMouseEvent& event)
{
    // Drops the earlier dialog first, even without a maker, so two dialogs never hold the binding
    // at once.
    m_mouse.dialog.reset();
    if (!m_mouse.maker)
        return;
    m_mouse.dialog = std::make_unique<CGUISysStringFineEditDialog>(m_binding, m_mouse.maker(m_binding));
    Core::C2DPoint point;
    event.GetPosition(point);
    OpenFineEditDialog(*m_mouse.dialog, *this, point);
}

} // namespace Tessik::DataModel::GUIWidgets
