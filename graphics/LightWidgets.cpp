/*
 * Sets up and tears down two light widgets that hold their drawer as a member: constructors
 * connect the graphics once the drawer is ready, destructors disconnect it while the drawer still
 * exists.
 */
#include "graphics/LightWidgets.h"

#include "gui/Win32Helpers.h"

namespace Tessik::GUI::LightWidgets {

CTextLightWidget::CTextLightWidget(bool transparentBackground, bool autoSize) : text(""), textDrawer(text, autoSize)
{
    textDrawer.SetTransparentBackground(transparentBackground);
    textDrawer.SetBackgroundColor(GetSystemColorOfKind(3));
    textDrawer.SetTextColor(GetSystemColorOfKind(0));
    ConnectGraphics();
}

CTextLightWidget::~CTextLightWidget()
{
    DisconnectGraphics();
}

CBitmapLightWidget::CBitmapLightWidget()
{
    ConnectGraphics();
}

CBitmapLightWidget::~CBitmapLightWidget()
{
    DisconnectGraphics();
}

} // namespace Tessik::GUI::LightWidgets
