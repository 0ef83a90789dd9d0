/*
 * Lays out and paints a frame of nine images in a three by three grid. SetSize triggers Layout,
 * which derives each part's position and size from the box and the natural image sizes; Draw and
 * HitTest then only read those stored positions. Changing an image or the fill mode asks for a
 * redraw but leaves the layout as it is. The widget class just connects this drawer and turns
 * mouse input off.
 */
#include "widgets/controls/ImageGroupBox.h"

#include <algorithm>

namespace Tessik::DataModel::GUIWidgets {

namespace {

using namespace Graphics;

// Each part snaps the edges it shares with a neighbour, none of the box's outer edges.
constexpr int kSnapped[CImageGroupBoxGraphics::kParts] = {kSnapBottom | kSnapRight,
                                                          kSnapLeft | kSnapBottom | kSnapRight,
                                                          kSnapLeft | kSnapBottom,
                                                          kSnapTop | kSnapBottom | kSnapRight,
                                                          kSnapTop | kSnapLeft | kSnapBottom | kSnapRight,
                                                          kSnapTop | kSnapLeft | kSnapBottom,
                                                          kSnapTop | kSnapRight,
                                                          kSnapTop | kSnapLeft | kSnapRight,
                                                          kSnapTop | kSnapLeft};

bool IsCorner(int index)
{
    return index == 0 || index == 2 || index == 6 || index == 8;
}

} // namespace

CImageGroupBoxGraphics::CImageGroupBoxGraphics()
{
    for (int i = 0; i < kParts; ++i) {
        // Corners keep this mode for good; SetBoxMode changes only the other five parts.
        m_parts[i].SetDrawMode(IsCorner(i) ? kImageNaturalSize : m_boxMode);
        m_parts[i].SetPixelSnapEdges(kSnapped[i]);
    }
}

void CImageGroupBoxGraphics::SetPartImage(int index, ISharedImageResource* image, bool owned)
{
    if (index < 0 || index >= kParts)
        return;
    m_parts[index].SetImage(image, owned);
    Invalidate();
}

void CImageGroupBoxGraphics::SetBoxMode(int mode)
{
    if (mode == m_boxMode)
        return;
    m_boxMode = mode;
    // Part sizes do not depend on the mode, so no new layout is needed.
    for (int i = 0; i < kParts; ++i)
        if (!IsCorner(i))
            m_parts[i].SetDrawMode(mode);
    Invalidate();
}

void CImageGroupBoxGraphics::SetSize(const Core::C2DSize& size)
{
    C2DGraphicsBase::SetSize(size);
    Layout();
}

void CImageGroupBoxGraphics::Layout()
{
    Core::C2DSize box;
    GetSize(box);
    std::array<Core::C2DSize, kParts> image;
    for (int i = 0; i < kParts; ++i)
        image[i] = m_parts[i].GetImageSize();
    const auto w = [&](int i) { return image[i].width; };
    const auto h = [&](int i) { return image[i].height; };
    const int W = box.width;
    const int H = box.height;
    // Each part is placed by its direct neighbours: the centre starts after the left edge's width
    // and the top edge's height. Right and bottom parts are measured back from the far side.
    m_positions = {Core::C2DPoint(0, 0),        Core::C2DPoint(w(0), 0),        Core::C2DPoint(W - w(2), 0),
                   Core::C2DPoint(0, h(0)),     Core::C2DPoint(w(3), h(1)),     Core::C2DPoint(W - w(5), h(2)),
                   Core::C2DPoint(0, H - h(6)), Core::C2DPoint(w(6), H - h(7)), Core::C2DPoint(W - w(8), H - h(8))};
    // Starts from the natural sizes, then replaces the free directions. In a 100 by 60 box with 10
    // by 10 images, the top becomes 80 by 10, the left 10 by 40, and the centre 80 by 40 at (10,
    // 10). In a box 15 wide, 15 - 10 - 10 = -5 is raised to 0, and the right corner at x = 5
    // overlaps the left one.
    m_sizes = image;
    m_sizes[1].width = std::max(W - w(0) - w(2), 0);
    m_sizes[7].width = std::max(W - w(6) - w(8), 0);
    m_sizes[3].height = std::max(H - h(0) - h(6), 0);
    m_sizes[5].height = std::max(H - h(2) - h(8), 0);
    m_sizes[4] = Core::C2DSize(std::max(W - w(3) - w(5), 0), std::max(H - h(1) - h(7), 0));
    for (int i = 0; i < kParts; ++i) {
        m_parts[i].SetSize(m_sizes[i]);
        // Scaled to the part where it keeps the image's own extent, filled along the free direction.
        const bool fitWidth = i != 1 && i != 4 && i != 7;
        const bool fitHeight = i != 3 && i != 4 && i != 5;
        // Corners are fitted both ways, the top and bottom only in height, the left and right only
        // in width, and the centre in neither.
        m_parts[i].SetHorizontalStretch(fitWidth && m_sizes[i].width == image[i].width);
        m_parts[i].SetVerticalStretch(fitHeight && m_sizes[i].height == image[i].height);
    }
}

void CImageGroupBoxGraphics::Draw(IDrawSurface& surface)
{
    for (int i = 0; i < kParts; ++i) {
        // Saved and restored for each part, so the offsets do not add up. Where parts overlap in a
        // small box, the later index paints on top.
        surface.SaveState();
        surface.GetTransform().Translate(m_positions[i].x, m_positions[i].y);
        m_parts[i].Draw(surface);
        surface.RestoreState();
    }
}

bool CImageGroupBoxGraphics::HitTest(const Core::C2DPoint& point) const
{
    // Subtracts the offset that Draw adds, so each part tests the point in its own coordinates.
    for (int i = 0; i < kParts; ++i)
        if (m_parts[i].HitTest(Core::C2DPoint(point.x - m_positions[i].x, point.y - m_positions[i].y)))
            return true;
    return false;
}

bool CImageGroupBoxGraphics::SetOpacity(double opacity)
{
    bool all = true;
    for (CImageGraphics& part : m_parts)
        all = part.SetOpacity(opacity) && all;
    return all;
}

// True when something behind the box may show through: a part is itself transparent, or the images
// present do not make up a full grid.
bool CImageGroupBoxGraphics::IsTransparent() const
{
    bool present[kParts];
    int missing = 0;
    for (int i = 0; i < kParts; ++i) {
        const Core::C2DSize size = m_parts[i].GetImageSize();
        present[i] = size.width > 0 && size.height > 0;
        // An empty part paints nothing; whether that leaves a hole is the layout's question below.
        if (present[i] && m_parts[i].IsTransparent())
            return true;
        missing += present[i] ? 0 : 1;
    }
    if (missing == kParts)
        return true;
    // With no neighbours to take space from it, a lone centre covers the whole box.
    if (missing == kParts - 1 && present[4])
        return false;
    // Any remaining gap makes some row or column mixed. With only the top row missing, each row is
    // uniform, but column 0 has an absent part above present ones, so the result is true. False is
    // reached only with all nine present.
    for (int k = 0; k < 3; ++k) {
        const bool rowMixed = present[3 * k] != present[3 * k + 1] || present[3 * k] != present[3 * k + 2];
        const bool columnMixed = present[k] != present[k + 3] || present[k] != present[k + 6];
        if (rowMixed || columnMixed)
            return true;
    }
    return false;
}

CGUIImageGroupBox::CGUIImageGroupBox()
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIImageGroupBox::~CGUIImageGroupBox()
{
    DisconnectGraphics();
}

} // namespace Tessik::DataModel::GUIWidgets
