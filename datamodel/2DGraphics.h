// Something that draws itself on a drawing surface. The data model only holds such objects (action icons);
// the drawing operations belong to the graphics layer.
#pragma once

namespace Tessik::Graphics {

class I2DGraphics
{
public:
    virtual ~I2DGraphics() = default;
};

} // namespace Tessik::Graphics
