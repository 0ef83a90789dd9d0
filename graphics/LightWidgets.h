// The light widgets whose drawers belong to this layer: the skin's text element (a text value of its own
// shown by a text drawer) and its image element (an image graphics).
#pragma once

#include "datamodel/CaptureText.h"
#include "graphics/ImageGraphics.h"
#include "graphics/TextDrawer.h"
#include "gui/LightWidget.h"

namespace Tessik::GUI::LightWidgets {

class CTextLightWidget : public CLightWidget
{
public:
    // Colours of the platform's window text on its window background.
    CTextLightWidget(bool transparentBackground, bool autoSize);
    ~CTextLightWidget() override;
    Graphics::I2DGraphics* GetWidgetGraphics() override { return &textDrawer; }

    DataModel::CCaptureText text;
    Graphics::CTextDrawer textDrawer;
};

class CBitmapLightWidget : public CLightWidget
{
public:
    CBitmapLightWidget();
    ~CBitmapLightWidget() override;
    Graphics::I2DGraphics* GetWidgetGraphics() override { return &imageGraphics; }

    Graphics::CImageGraphics imageGraphics;
};

} // namespace Tessik::GUI::LightWidgets
