// The graphics of buttons and switches: one state image out of five, following a pushable state.
#pragma once

#include "widgets/MultiImageDrawer.h"
#include "widgets/PushableWidgetState.h"

namespace Tessik::DataModel::GUIWidgets {

class CPushableImageWidgetGraphics : public Graphics::C2DGraphicsBase
{
public:
    explicit CPushableImageWidgetGraphics(const Core::TIConstValue<PushableWidget::EStateValue>& state);
    ~CPushableImageWidgetGraphics() override;

    // Slots follow the state values.
    bool SetImage(int slot, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask)
    {
        return m_drawer.SetImage(slot, image, mask);
    }
    // The largest state image.
    void UpdateSize();
    const Graphics::CMultiImageDrawer& GetDrawer() const { return m_drawer; }

    void Draw(Graphics::IDrawSurface& surface) override { m_drawer.Draw(surface); }
    bool HitTest(const Core::C2DPoint& point) const override { return m_drawer.HitTest(point); }
    bool SetOpacity(double opacity) override { return m_drawer.SetOpacity(opacity); }
    bool IsTransparent() const override { return m_drawer.IsTransparent(); }
    // The inner drawer's areas are this drawer's.
    Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() override { return m_drawer.GetRedrawEvent(); }

private:
    void OnStateChanged() { m_drawer.SetIndex(m_state.GetValue()); }

    const Core::TIConstValue<PushableWidget::EStateValue>& m_state;
    Graphics::CMultiImageDrawer m_drawer;
    Core::TCommand<CPushableImageWidgetGraphics> m_stateCommand{this, &CPushableImageWidgetGraphics::OnStateChanged};
};

} // namespace Tessik::DataModel::GUIWidgets
