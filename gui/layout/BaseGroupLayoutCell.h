// What every group cell shares: margins, the declared size used where the size does not follow the
// content, internal alignment, the cached content size, and the helpers with which the concrete
// arrangements measure, size, place and hold their children.
#pragma once

#include "core/Command.h"
#include "gui/layout/LayoutCell.h"

#include <cstddef>
#include <list>
#include <vector>

namespace Tessik::Layout {

class CBaseGroupLayoutCell : public CLayoutCell, public virtual IGroupLayoutCell
{
public:
    CBaseGroupLayoutCell(int hMargin, int vMargin);
    ~CBaseGroupLayoutCell() override = default;

    // Recomputes the size only when it is dirty: the content size where the size follows the content,
    // the declared size elsewhere.
    void Measure() override;

    void SetAutoWidth(bool enable) override;
    void SetAutoHeight(bool enable) override;
    void SetDeclaredSize(const Core::C2DSize& size) override;
    void SetDeclaredWidth(int width) override;
    void SetDeclaredHeight(int height) override;
    void SetInternalAlignment(const Core::C2DPoint& alignment) override;
    void SetInternalHAlign(Core::Align::EHAlign align) override;
    Core::Align::EHAlign GetInternalHAlign() const override;
    void SetInternalVAlign(Core::Align::EVAlign align) override;
    Core::Align::EVAlign GetInternalVAlign() const override;
    void SetHMargin(int margin) override;
    int GetHMargin() const override { return m_hMargin; }
    void SetVMargin(int margin) override;
    int GetVMargin() const override { return m_vMargin; }

    // Both automatic-size flags at once.
    virtual void SetAutoSize(bool enable);
    // The natural size of the content, margins included; full also measures the children first.
    virtual void ComputeContentSize(bool full) = 0;
    // A child's size as this group counts it, scaled to the group's units. With full the child is
    // measured first and a dimension the group sizes relatively counts only its minimum.
    virtual void GetChildLayoutSize(Core::C2DSize& out, const CLayoutElement& element, bool full) const;

    const Core::C2DSize& GetContentSize() const { return m_contentSize; }
    const Core::C2DSize& GetDeclaredSize() const { return m_declaredSize; }
    bool IsAutoWidth() const { return m_autoWidth; }
    bool IsAutoHeight() const { return m_autoHeight; }

protected:
    using Elements = std::list<CLayoutElement>;

    // (0, 0) for a null child; otherwise its size times its scale, rounded.
    static Core::C2DSize GetScaledChildSize(const ILayoutCell* child);
    // The size in this group's units: divided by the child's scale (through its reciprocal), rounded;
    // (0, 0) at a scale of 0 or less.
    static void SetChildSize(ILayoutCell* child, const Core::C2DSize& size);
    // The absolute position of a child at a position relative to the content box, from the origin given.
    Core::C2DVector GetChildOrigin(const Core::C2DVector& origin, const Core::C2DPoint& childPosition,
                                   double absoluteScale) const;

    // An invisible child takes no room: it is handed the origin, where it hides its own subtree. True
    // when the child was such.
    static bool CollapseHidden(ILayoutCell* child);

    // Inserts a child with a copy of its options in front of where, links it to this group and has its
    // options re-lay the group out on a change. The caller requests the layout once its own counts agree.
    Elements::iterator InsertElement(Elements& elements, Elements::iterator where, ILayoutCell* cell,
                                     const CLayoutOptions& options, bool owned);
    // Stops listening to the element's options, unlinks a child that still names this group (its link to
    // the options would dangle once the element goes) and deletes it when owned and asked.
    void ReleaseElement(CLayoutElement& element, bool deleteIfOwned);

    // Suspends the notifications of every present child, remembering each previous setting in order, and
    // resumes them from it.
    static void SuspendNotifications(const Elements& elements, std::vector<bool>& saved);
    static void ResumeNotifications(const Elements& elements, const std::vector<bool>& saved, std::size_t& next);

    // The declared size, stored and laid out on a change, whichever of the three setters a class overrides.
    void ApplyDeclaredSize(const Core::C2DSize& size);
    // Only stores it: for a measure that takes the declared size from elsewhere.
    void StoreDeclaredSize(const Core::C2DSize& size) { m_declaredSize = size; }

    Core::C2DSize m_contentSize;
    int m_internalHAlign = Core::Align::kLeft;
    int m_internalVAlign = Core::Align::kTop;

private:
    Core::TCommand<CBaseGroupLayoutCell> m_relayoutCommand;
    int m_hMargin;
    int m_vMargin;
    Core::C2DSize m_declaredSize;
    bool m_autoWidth = true;
    bool m_autoHeight = true;
};

} // namespace Tessik::Layout
