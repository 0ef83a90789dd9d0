// The invisible click pad: the scratch pad's editing over an empty drawer laid on any picture, with two
// differences. A left press first puts X and Y at the point under the mouse, and the relative drag goes
// on from there; and the X and Y pixel ranges are the widget's width and height, so that a drag across
// the whole pad covers the whole range.
#pragma once

#include "widgets/controls/ScratchPad.h"

namespace Tessik::DataModel::GUIWidgets {

class CParamPadMouseTarget : public CScratchPadMouseControl
{
public:
    using CScratchPadMouseControl::CScratchPadMouseControl;

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
};

class CGUIInvisibleParamPad : public TParamPadBase<CParamPadMouseTarget>
{
public:
    // Any parameter may be null.
    CGUIInvisibleParamPad(Objects::TICaptureParam* x, Objects::TICaptureParam* y, Objects::TICaptureParam* z,
                          System::ITimerProvider* timers);
    ~CGUIInvisibleParamPad() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }

private:
    void OnSizeChanged();

    Graphics::C2DEmptyGraphics m_drawer{true, true};
    Core::TCommand<CGUIInvisibleParamPad> m_sizeCommand{this, &CGUIInvisibleParamPad::OnSizeChanged};
};

} // namespace Tessik::DataModel::GUIWidgets
