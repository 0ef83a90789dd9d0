// The group cell that skins build for rows, columns and layer stacks: its children, their spacing, flex
// and relative sizes, and the exact integer arithmetic by which it measures and places them. With
// reflow on, a row wraps its children into several rows (a column into several columns).
#pragma once

#include "gui/layout/BaseGroupLayoutCell.h"

namespace Tessik::Layout {

class CGroupLayoutCell : public CBaseGroupLayoutCell
{
public:
    CGroupLayoutCell(int width, int height, int hMargin, int vMargin, int spacing, ELayoutType type);
    CGroupLayoutCell(const Core::C2DSize& declaredSize, int hMargin, int vMargin, int spacing, ELayoutType type);
    // Deletes the owned children; the others are unlinked from the group.
    ~CGroupLayoutCell() override;

    void RemoveAllCells() override;
    void UpdateVisibility() override;
    void UpdateLayout(const Core::C2DVector& position, const Core::C2DPoint& relativePosition) override;
    void SetAutoLayout(bool enable, bool applyPending) override;
    bool EnableNotifications(bool enable) override;

    ILayoutOptions* AddCell(ILayoutCell* cell, const CLayoutOptions& options, bool owned) override;
    void RemoveCell(ILayoutCell* cell, bool deleteIfOwned) override;
    void SetInsertAfter(ILayoutCell* cell) override;
    ILayoutCell* GetInsertAfter() const override;

    void ComputeContentSize(bool full) override;

    void SetLayoutType(ELayoutType type);
    ELayoutType GetLayoutType() const { return static_cast<ELayoutType>(m_layoutType); }
    void SetSpacing(int spacing);
    int GetSpacing() const { return m_spacing; }
    void SetSpacingFlex(double flex);
    void SetReflow(bool reflow);
    bool GetReflow() const { return m_reflow; }
    void SetFlip(bool flip);

private:
    struct CAxis;

    // Visits the present children in layout order (reversed with flip).
    template <class F>
    void ForEachChild(F&& visit);
    // The visible ones, each with its natural size.
    template <class F>
    void ForEachMeasuredChild(bool full, F&& visit);

    void ComputeLineContentSize(bool full, const CAxis& axis);
    void ComputeStackContentSize(bool full);
    void ComputeReflowContentSize(bool full, const CAxis& axis);
    int GetAvailableLength(const CAxis& axis) const;

    // Sizes the children that have relative sizes; returns the total flex.
    double ApplyRelativeSizes();
    void DistributeLineFlex(double totalFlex, const CAxis& axis);
    void DistributeStackFlex(double totalFlex);
    void PlaceLine(const CAxis& axis, double absoluteScale);
    void PlaceStack(double absoluteScale);
    void PlaceReflow(const CAxis& axis, double absoluteScale);
    void PlaceChild(ILayoutCell* child, const Core::C2DPoint& position, double absoluteScale);

    Elements m_children;
    Elements::iterator m_insertionPoint;
    int m_spacing;
    double m_spacingFlex = 0.0;
    double m_effectiveSpacing;
    int m_layoutType;
    bool m_reflow = false;
    bool m_flip = false;
};

} // namespace Tessik::Layout
