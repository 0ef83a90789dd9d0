/*
 * Connects a parameter's text to a text drawer, in a passive widget and in an editable control. In
 * the control, one parameter is bound twice: the viewer supplies the text, while the binding
 * receives the mouse and keyboard gestures. The visual state selects the text colour through an
 * event, and the drawer's own size changes are copied outward to the graphics that wrap it.
 */
#include "widgets/controls/ParamText.h"

#include "gui/Win32Helpers.h"

namespace Tessik::DataModel::GUIWidgets {

namespace {

constexpr int kWindowTextColor = 0;
constexpr int kWindowColor = 3;

} // namespace

CGUIParamTextWidget::CGUIParamTextWidget(const Objects::TIConstCaptureParam* param, bool autoSize)
    : m_viewer(param), m_drawer(m_viewer, autoSize)
{
    m_drawer.SetBackgroundColor(GUI::GetSystemColorOfKind(kWindowColor));
    m_drawer.SetTextColor(GUI::GetSystemColorOfKind(kWindowTextColor));
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIParamTextWidget::~CGUIParamTextWidget()
{
    DisconnectGraphics();
}

CTextControlGraphics::CTextControlGraphics(const Core::TIConstValue<const char*>& text,
                                           const Core::TIConstValue<PushableWidget::EStateValue>& state, bool autoSize)
    : m_textDrawer(text, autoSize), m_state(state)
{
    m_state.GetValueChangedEvent().AddListener(m_stateCommand);
    m_textDrawer.GetSizeChangedEvent().AddListener(m_sizeCommand);
    // The events only report later changes, so the current size and state colour are taken over
    // once here.
    UpdateSize();
    UpdateColor();
}

CTextControlGraphics::~CTextControlGraphics()
{
    m_textDrawer.GetSizeChangedEvent().RemoveListener(&m_sizeCommand);
    m_state.GetValueChangedEvent().RemoveListener(&m_stateCommand);
}

void CTextControlGraphics::SetStateTextColor(PushableWidget::EStateValue state, const Core::CColor& color)
{
    // States outside the colour array are ignored, and an unchanged colour causes no update.
    if (state < 0 || state >= static_cast<int>(m_colors.size()) || m_colors[state] == color)
        return;
    // UpdateColor reads the current state again, so a colour stored for another state has no
    // visible effect until that state is entered.
    m_colors[state] = color;
    UpdateColor();
}

void CTextControlGraphics::UpdateColor()
{
    const int state = m_state.GetValue();
    if (state >= 0 && state < static_cast<int>(m_colors.size()))
        m_textDrawer.SetTextColor(m_colors[state]);
}

void CTextControlGraphics::SetSize(const Core::C2DSize& size)
{
    // The text drawer holds the size; this one follows it.
    m_textDrawer.SetSize(size);
    C2DGraphicsBase::SetSize(size);
}

void CTextControlGraphics::UpdateSize()
{
    Core::C2DSize size;
    // Calls the base version directly: this class's SetSize would write the size back into the
    // text drawer it was just read from.
    C2DGraphicsBase::SetSize(m_textDrawer.GetSize(size));
}

CGUIParamTextControl::CGUIParamTextControl(Objects::TICaptureParam* param, System::ITimerProvider* timers,
                                           bool transparentBackground, bool autoSize)
    : m_binding(param), m_viewer(param), m_state(*this), m_graphics(m_viewer, m_state, autoSize),
      m_mouseControl(CLightWidget::GetUserMouseTarget().GetDelegate(), *this, m_state, m_binding, timers, &m_fineEdit),
      m_keyboardControl(CLightWidget::GetUserKeyboardTarget().GetDelegate(), *this, m_binding, &m_fineEdit)
{
    // The calls are qualified because this class overrides both getters to return its own
    // controls; unqualified, each control would become its own delegate.
    CLightWidget::GetUserMouseTarget().SetDelegate(&m_mouseControl);
    CLightWidget::GetUserKeyboardTarget().SetDelegate(&m_keyboardControl);
    SetAutoFocus(true);
    SetMouseSensitive(true);
    ConnectGraphics();
    Graphics::CTextDrawer& text = m_graphics.GetTextDrawer();
    text.SetTransparentBackground(transparentBackground);
    text.SetBackgroundColor(GUI::GetSystemColorOfKind(kWindowColor));
    const Core::CColor textColor = GUI::GetSystemColorOfKind(kWindowTextColor);
    // Set directly as well, because SetStateTextColor returns early when a stored colour already
    // equals the new one and would then leave the drawer alone.
    text.SetTextColor(textColor);
    for (int state = 0; state < 5; ++state)
        m_graphics.SetStateTextColor(static_cast<PushableWidget::EStateValue>(state), textColor);
}

CGUIParamTextControl::~CGUIParamTextControl()
{
    DisconnectGraphics();
    // Puts back the delegates found at construction, since the base widget's targets outlive the
    // two controls.
    CLightWidget::GetUserKeyboardTarget().SetDelegate(m_keyboardControl.GetDelegate());
    CLightWidget::GetUserMouseTarget().SetDelegate(m_mouseControl.GetDelegate());
}

void CGUIParamTextControl::Connect(Objects::TICaptureParam* param)
{
    // Both must change together, or the gestures would edit one parameter while the text showed
    // another.
    m_binding.Connect(param);
    m_viewer.SetParam(param);
}

void CGUIParamTextControl::SetPixelRange(int range)
{
    // Mouse and keyboard share one range so that both step the parameter on the same scale.
    m_mouseControl.SetPixelRange(range);
    m_keyboardControl.SetPixelRange(range);
}

void CGUIParamTextControl::SetFineEditEnabled(bool enabled)
{
    m_mouseControl.SetFineEditEnabled(enabled);
    m_keyboardControl.SetFineEditEnabled(enabled);
}

} // namespace Tessik::DataModel::GUIWidgets
