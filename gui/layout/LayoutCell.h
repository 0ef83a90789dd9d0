// The layout tree that places every widget of a skin: the cell and group interfaces and the state and
// layout-request protocol that all cells share. Cells run on the user-interface thread only.
#pragma once

#include <memory>

#include "core/Dirty.h"
#include "core/EventProvider.h"
#include "core/Geometry.h"
#include "datamodel/2DGraphics.h"
#include "gui/layout/LayoutArithmetic.h"
#include "gui/layout/LayoutOptions.h"

namespace Tessik::Layout {

class IGroupLayoutCell;

class ILayoutCell : public virtual Graphics::I2DSize, public virtual Graphics::IConst2DSize
{
public:
    virtual void RemoveAllCells() = 0;
    // Layout at the position stored by the last UpdateLayout.
    virtual void Relayout() = 0;
    // Measure, then UpdateLayout with the position and the relative position (0, 0): places a root.
    virtual void Layout(const Core::C2DVector& position) = 0;
    virtual void Measure() = 0;
    virtual void UpdateVisibility() = 0;
    // The position is absolute (device coordinates of the hosting widget), the relative position is
    // measured from the content box of the parent.
    virtual void UpdateLayout(const Core::C2DVector& position, const Core::C2DPoint& relativePosition) = 0;
    virtual ILayoutCell* GetParentCell() const = 0;
    virtual void SetParentCell(IGroupLayoutCell* parent, ILayoutOptions* optionsInParent) = 0;
    virtual void DetachFromParent() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsShown() const = 0;
    virtual void SetScale(double scale) = 0;
    virtual double GetScale() const = 0;
    virtual double GetAbsoluteScale() const = 0;
    virtual void SetAutoLayout(bool enable, bool applyPending) = 0;
    virtual bool IsAutoLayout() const = 0;
    virtual void RequestLayout() = 0;
    // Returns the previous setting.
    virtual bool EnableNotifications(bool enable) = 0;
    virtual void BeginLayoutChange() = 0;
    virtual void EndLayoutChange() = 0;
    virtual const Core::C2DPoint& GetRelativePosition() const = 0;
    virtual Core::IEventProvider& GetRelativePositionChangedEvent() = 0;
    virtual void SetFixedSize(const Core::C2DSize& size) = 0;
    virtual void SetFixedHeight(int height) = 0;
    virtual void SetFixedWidth(int width) = 0;
    // -1 in a dimension: no limit.
    virtual void SetMaximumSize(const Core::C2DSize& size) = 0;
    virtual Core::C2DSize GetMaximumSize() const = 0;
    virtual void SetMinimumSize(const Core::C2DSize& size) = 0;
    virtual Core::C2DSize GetMinimumSize() const = 0;
    virtual const Core::C2DPoint& GetOffset() const = 0;
    virtual void SetOffset(const Core::C2DPoint& offset) = 0;
};

class IGroupLayoutCell : public virtual ILayoutCell
{
public:
    // Null for a null cell. The result is the group's own copy of the options: changing it re-lays out.
    virtual ILayoutOptions* AddCell(ILayoutCell* cell, const CLayoutOptions& options, bool owned) = 0;
    virtual void RemoveCell(ILayoutCell* cell, bool deleteIfOwned) = 0;
    // Null: insert at the front.
    virtual void SetInsertAfter(ILayoutCell* cell) = 0;
    virtual ILayoutCell* GetInsertAfter() const = 0;
    virtual void SetAutoWidth(bool enable) = 0;
    virtual void SetAutoHeight(bool enable) = 0;
    virtual void SetDeclaredSize(const Core::C2DSize& size) = 0;
    virtual void SetDeclaredWidth(int width) = 0;
    virtual void SetDeclaredHeight(int height) = 0;
    // (horizontal, vertical).
    virtual void SetInternalAlignment(const Core::C2DPoint& alignment) = 0;
    virtual void SetInternalHAlign(Core::Align::EHAlign align) = 0;
    virtual Core::Align::EHAlign GetInternalHAlign() const = 0;
    virtual void SetInternalVAlign(Core::Align::EVAlign align) = 0;
    virtual Core::Align::EVAlign GetInternalVAlign() const = 0;
    virtual void SetHMargin(int margin) = 0;
    virtual int GetHMargin() const = 0;
    virtual void SetVMargin(int margin) = 0;
    virtual int GetVMargin() const = 0;
};

class CLayoutCell : public virtual ILayoutCell
{
public:
    // One child of a group: the cell, the group's copy of its options and whether the group owns it.
    struct CLayoutElement
    {
        CLayoutElement(ILayoutCell* child, const CLayoutOptions& childOptions, bool isOwned)
            : cell(child), options(childOptions), owned(isOwned ? child : nullptr)
        {
        }
        ILayoutCell* cell;
        CLayoutOptions options;
        // Holds the child when the group owns it.
        std::unique_ptr<ILayoutCell> owned;
    };

    CLayoutCell();
    CLayoutCell(const CLayoutCell&) = delete;
    CLayoutCell& operator=(const CLayoutCell&) = delete;
    ~CLayoutCell() override = default;

    // IConst2DSize, I2DSize: the layout-driven size. Fixed dimensions keep their value; both are held to
    // the maximum, then the minimum (so a minimum above the maximum wins). Requests no layout.
    Core::C2DSize& GetSize(Core::C2DSize& out) const override;
    Core::IEventProvider& GetSizeChangedEvent() override { return m_sizeChanged; }
    void SetSize(const Core::C2DSize& size) override;

    void Relayout() override;
    void Layout(const Core::C2DVector& position) override;
    ILayoutCell* GetParentCell() const override;
    void SetParentCell(IGroupLayoutCell* parent, ILayoutOptions* optionsInParent) override;
    void DetachFromParent() override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override { return m_visible; }
    bool IsShown() const override;
    void SetScale(double scale) override;
    double GetScale() const override { return m_scale; }
    double GetAbsoluteScale() const override;
    void SetAutoLayout(bool enable, bool applyPending) override;
    bool IsAutoLayout() const override { return m_autoLayout; }
    void RequestLayout() override;
    bool EnableNotifications(bool enable) override;
    void BeginLayoutChange() override;
    void EndLayoutChange() override;
    const Core::C2DPoint& GetRelativePosition() const override { return m_relativePosition; }
    Core::IEventProvider& GetRelativePositionChangedEvent() override { return m_relativePositionChanged; }
    void SetFixedSize(const Core::C2DSize& size) override;
    void SetFixedHeight(int height) override;
    void SetFixedWidth(int width) override;
    void SetMaximumSize(const Core::C2DSize& size) override;
    Core::C2DSize GetMaximumSize() const override { return m_maximumSize; }
    void SetMinimumSize(const Core::C2DSize& size) override;
    Core::C2DSize GetMinimumSize() const override { return m_minimumSize; }
    const Core::C2DPoint& GetOffset() const override { return m_offset; }
    void SetOffset(const Core::C2DPoint& offset) override;

protected:
    // Flags the size dirty and forces the next request up to the parent; with automatic layout on, the
    // tree is laid out again from the parent (or from this cell at a root).
    virtual void OnSizeChanged();
    // Flags the placement dirty; with automatic layout on, the subtree is placed again where it stands.
    virtual void OnOffsetChanged();

    // For UpdateLayout: stores the relative position (its event fires on a change) and, when asked, marks
    // the placement done.
    void SetRelativePosition(const Core::C2DPoint& position, bool clearPlacementDirty);

    const Core::C2DSize& Size() const { return m_size; }
    const Core::C2DVector& StoredPosition() const { return m_position; }
    void StorePosition(const Core::C2DVector& position) { m_position = position; }
    ILayoutOptions* OptionsInParent() const { return m_optionsInParent; }
    IGroupLayoutCell* Parent() const { return m_parent; }
    bool IsSizeDirty() const { return m_sizeDirty.IsDirty(); }
    void SetSizeDirty() { m_sizeDirty.SetDirty(); }
    void ClearSizeDirty() { m_sizeDirty.ClearDirty(); }
    bool IsWidthFixed() const { return m_fixedWidth; }
    bool IsHeightFixed() const { return m_fixedHeight; }

private:
    Core::C2DSize Limited(const Core::C2DSize& size) const;
    void ApplyFixedSize(const Core::C2DSize& size);
    void ApplyPending();

    Core::CDirty m_sizeDirty;
    Core::CDirty m_placementDirty;
    Core::C2DPoint m_offset;
    Core::C2DVector m_position;
    Core::C2DPoint m_relativePosition;
    Core::C2DSize m_size;
    Core::C2DPoint m_savedRelativePosition;
    Core::C2DSize m_savedSize;
    Core::CEventProvider m_sizeChanged;
    Core::CEventProvider m_relativePositionChanged;
    bool m_notificationsEnabled = true;
    bool m_autoLayout = false;
    bool m_savedAutoLayout = false;
    int m_layoutChangeDepth = 0;
    bool m_visible = true;
    bool m_visibilityChanged = false;
    bool m_scaleChanged = false;
    double m_scale = 1.0;
    IGroupLayoutCell* m_parent = nullptr;
    ILayoutOptions* m_optionsInParent = nullptr;
    bool m_fixedWidth = false;
    bool m_fixedHeight = false;
    bool m_forcedRequest = false;
    Core::C2DSize m_maximumSize{-1, -1};
    Core::C2DSize m_minimumSize{-1, -1};
};

} // namespace Tessik::Layout
