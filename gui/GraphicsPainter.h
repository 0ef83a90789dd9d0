// How a widget's graphics object draws into a device context. Drawing surfaces belong to the graphics
// layer above this one, which installs the painter; without one, widgets keep their paint cycle and
// buffers but draw nothing.
#pragma once

#include "datamodel/2DGraphics.h"
#include "platform/win/Gdi.h"

namespace Tessik::GUI {

class IGraphicsPainter
{
public:
    // Draws the graphics at the device context's origin, scaled by the factors (device / logical).
    virtual void Paint(Graphics::I2DGraphics& graphics, Win::HDC dc, double xScale, double yScale) = 0;
    virtual ~IGraphicsPainter() = default;
};

// Installs the process's painter (not owned; null removes it) and returns the previous one.
IGraphicsPainter* SetGraphicsPainter(IGraphicsPainter* painter);
IGraphicsPainter* GetGraphicsPainter();

} // namespace Tessik::GUI
