// Widgets that show a parameter as text: the plain text widget, which takes no input, and the text control,
// which edits the parameter with the knob's gestures and shows its visual state by text colour.
#pragma once

#include "graphics/TextDrawer.h"
#include "widgets/ParamTextViewer.h"
#include "widgets/controls/ParamKnob.h"

#include <array>

namespace Tessik::DataModel::GUIWidgets {

class CGUIParamTextWidget : public GUI::CLightWidget
{
public:
    CGUIParamTextWidget(const Objects::TIConstCaptureParam* param, bool autoSize);
    ~CGUIParamTextWidget() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }
    Controls::CParamTextViewer& GetViewer() { return m_viewer; }
    Graphics::CTextDrawer& GetTextDrawer() { return m_drawer; }

private:
    Controls::CParamTextViewer m_viewer;
    Graphics::CTextDrawer m_drawer;
};

// The text drawer with one text colour per visual state; takes the text drawer's size.
class CTextControlGraphics : public Graphics::C2DGraphicsBase
{
public:
    CTextControlGraphics(const Core::TIConstValue<const char*>& text,
                         const Core::TIConstValue<PushableWidget::EStateValue>& state, bool autoSize);
    ~CTextControlGraphics() override;

    Graphics::CTextDrawer& GetTextDrawer() { return m_textDrawer; }
    // Applies it at once when it is the current state's.
    void SetStateTextColor(PushableWidget::EStateValue state, const Core::CColor& color);
    const Core::CColor& GetStateTextColor(PushableWidget::EStateValue state) const { return m_colors[state]; }

    void Draw(Graphics::IDrawSurface& surface) override { m_textDrawer.Draw(surface); }
    bool HitTest(const Core::C2DPoint& point) const override { return m_textDrawer.HitTest(point); }
    bool SetOpacity(double opacity) override { return m_textDrawer.SetOpacity(opacity); }
    bool IsTransparent() const override { return m_textDrawer.IsTransparent(); }
    // The inner drawer's areas are this drawer's.
    Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() override
    {
        return m_textDrawer.GetRedrawEvent();
    }
    void SetScaleFactor(double factor) override { m_textDrawer.SetScaleFactor(factor); }
    void SetSize(const Core::C2DSize& size) override;

private:
    void UpdateColor();
    void UpdateSize();

    Graphics::CTextDrawer m_textDrawer;
    std::array<Core::CColor, 5> m_colors{};
    Core::TCommand<CTextControlGraphics> m_stateCommand{this, &CTextControlGraphics::UpdateColor};
    Core::TCommand<CTextControlGraphics> m_sizeCommand{this, &CTextControlGraphics::UpdateSize};
    const Core::TIConstValue<PushableWidget::EStateValue>& m_state;
};

class CGUIParamTextControl : public GUI::CLightWidget
{
public:
    CGUIParamTextControl(Objects::TICaptureParam* param, System::ITimerProvider* timers, bool transparentBackground,
                         bool autoSize);
    ~CGUIParamTextControl() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return m_mouseControl; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return m_keyboardControl; }

    // Binds the control and its text to a parameter (or none).
    void Connect(Objects::TICaptureParam* param);
    Controls::CParamControl& GetBinding() { return m_binding; }
    Controls::CParamTextViewer& GetViewer() { return m_viewer; }
    CPushableWidgetState& GetState() { return m_state; }
    CTextControlGraphics& GetTextGraphics() { return m_graphics; }
    CParamKnobMouseControl& GetMouseControl() { return m_mouseControl; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return m_keyboardControl; }
    // Double-click and 'E' open the fine-edit dialog when it is enabled.
    CParamFineEditOpener& GetFineEditOpener() { return m_fineEdit; }

    void SetStateTextColor(PushableWidget::EStateValue state, const Core::CColor& color)
    {
        m_graphics.SetStateTextColor(state, color);
    }
    void SetPixelRange(int range);
    void SetHorizontal(bool horizontal) { m_mouseControl.SetHorizontal(horizontal); }
    void SetFineEditEnabled(bool enabled);

private:
    Controls::CParamControl m_binding;
    Controls::CParamTextViewer m_viewer;
    CPushableWidgetState m_state;
    CTextControlGraphics m_graphics;
    CNativeParamFineEditOpener m_fineEdit;
    CParamKnobMouseControl m_mouseControl;
    CParamKnobKeyboardControl m_keyboardControl;
};

} // namespace Tessik::DataModel::GUIWidgets
