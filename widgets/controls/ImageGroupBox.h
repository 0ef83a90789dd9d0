// The image group box: a resizable frame drawn from nine images, four corners at their natural size, four
// edges spanning the space between the corners and a centre filling the rest. It binds to nothing and
// takes no mouse input.
#pragma once

#include "graphics/ImageGraphics.h"
#include "gui/LightWidget.h"

#include <array>

namespace Tessik::DataModel::GUIWidgets {

class CImageGroupBoxGraphics : public Graphics::C2DGraphicsBase
{
public:
    // Parts in reading order: top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right.
    static constexpr int kParts = 9;

    CImageGroupBoxGraphics();

    // Redraws with the current layout; the parts are laid out again with the next size.
    void SetPartImage(int index, Graphics::ISharedImageResource* image, bool owned);
    // The edges' and the centre's fill: tiled (1, the default) or stretched (2).
    void SetBoxMode(int mode);
    int GetBoxMode() const { return m_boxMode; }
    Core::C2DPoint GetPartPosition(int index) const { return m_positions[index]; }
    Core::C2DSize GetPartSize(int index) const { return m_sizes[index]; }

    void SetSize(const Core::C2DSize& size) override;
    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override;

private:
    void Layout();

    std::array<Graphics::CImageGraphics, kParts> m_parts;
    std::array<Core::C2DPoint, kParts> m_positions{};
    std::array<Core::C2DSize, kParts> m_sizes{};
    int m_boxMode = Graphics::kImageTiled;
};

class CGUIImageGroupBox : public GUI::CLightWidget
{
public:
    CGUIImageGroupBox();
    ~CGUIImageGroupBox() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    CImageGroupBoxGraphics& GetBoxGraphics() { return m_graphics; }

private:
    CImageGroupBoxGraphics m_graphics;
};

} // namespace Tessik::DataModel::GUIWidgets
