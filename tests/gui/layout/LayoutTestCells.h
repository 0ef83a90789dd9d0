// Small cells for the layout tests: a fixed-size box that records where its parent placed it, and the
// option and size helpers that the case tables use.
#pragma once

#include "gui/layout/GroupLayoutCell.h"

#include <memory>

namespace Tessik::Layout::Testing {

// A leaf of a fixed natural size (its declared size), counting the placements it receives.
class CProbeCell : public CGroupLayoutCell
{
public:
    CProbeCell(int width, int height) : CGroupLayoutCell(width, height, 0, 0, 0, kHorizontal) { SetAutoSize(false); }

    void UpdateLayout(const Core::C2DVector& position, const Core::C2DPoint& relativePosition) override
    {
        lastPosition = position;
        ++placements;
        CGroupLayoutCell::UpdateLayout(position, relativePosition);
    }

    Core::C2DSize CurrentSize() const
    {
        Core::C2DSize size;
        return GetSize(size);
    }
    // Relative position and size together.
    Core::C2DRectangle Rect() const { return {GetRelativePosition(), CurrentSize()}; }

    Core::C2DVector lastPosition{-1.0, -1.0};
    int placements = 0;
};

inline CProbeCell* AddProbe(IGroupLayoutCell& group, int width, int height,
                            const CLayoutOptions& options = CLayoutOptions())
{
    auto probe = std::make_unique<CProbeCell>(width, height);
    group.AddCell(probe.get(), options, true);
    return probe.release();
}

inline Core::C2DSize SizeOf(const ILayoutCell& cell)
{
    Core::C2DSize size;
    return cell.GetSize(size);
}

struct COptions
{
    CLayoutOptions options;
    COptions& Flex(float f)
    {
        options.SetFlex(f);
        return *this;
    }
    COptions& RelativeWidth(float r)
    {
        options.SetRelativeWidth(r);
        return *this;
    }
    COptions& RelativeHeight(float r)
    {
        options.SetRelativeHeight(r);
        return *this;
    }
    COptions& HPosition(int x)
    {
        options.SetHPosition(x);
        return *this;
    }
    COptions& VPosition(int y)
    {
        options.SetVPosition(y);
        return *this;
    }
    COptions& HAlign(Core::Align::EHAlign a)
    {
        options.SetHAlign(a);
        return *this;
    }
    COptions& VAlign(Core::Align::EVAlign a)
    {
        options.SetVAlign(a);
        return *this;
    }
};

} // namespace Tessik::Layout::Testing
