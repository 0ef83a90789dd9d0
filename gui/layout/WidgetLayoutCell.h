// The group cell bound to a native widget: it may leave the widget's position alone, and where its size
// follows the content, the widget's frame comes on top of the content.
#pragma once

#include "gui/Widget.h"
#include "gui/layout/BoundWidgetLayoutCell.h"

namespace Tessik::GUI {

class CWidgetLayoutCell : public TBoundWidgetLayoutCell<IWidget>
{
public:
    using TBoundWidgetLayoutCell<IWidget>::TBoundWidgetLayoutCell;

    void SetMoveWidget(bool move) { m_moveWidget = move; }
    // Kept for the skin interpreter; the cell does not read it.
    void SetSkinContext(void* context) { m_skinContext = context; }
    void* GetSkinContext() const { return m_skinContext; }

protected:
    bool MovesWidget() const override { return m_moveWidget; }
    void AfterMeasure(bool measured, const Core::C2DSize& widgetSize) override;

private:
    bool m_moveWidget = true;
    void* m_skinContext = nullptr;
};

} // namespace Tessik::GUI
