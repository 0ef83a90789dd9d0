// The group cell bound to a light widget: it always moves its widget, and a resize from outside that the
// cell does not keep is written back to the widget.
#pragma once

#include "gui/LightWidget.h"
#include "gui/layout/BoundWidgetLayoutCell.h"

namespace Tessik::GUI {

class CLightWidgetLayoutCell : public TBoundWidgetLayoutCell<ILightWidget>
{
public:
    using TBoundWidgetLayoutCell<ILightWidget>::TBoundWidgetLayoutCell;

protected:
    bool RestoresWidgetSize() const override { return true; }
};

} // namespace Tessik::GUI
