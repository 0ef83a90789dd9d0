// How a group holds one child: alignment in its slot, an explicit position, a size relative to the group
// and a share of the group's extra or missing space. A group keeps its own copy and re-lays itself out
// whenever the copy changes.
#pragma once

#include "core/EventProvider.h"

namespace Tessik::Core::Align {

enum EHAlign
{
    kLeft = 0,
    kHCenter = 1,
    kRight = 2
};
enum EVAlign
{
    kTop = 0,
    kVCenter = 1,
    kBottom = 2
};

} // namespace Tessik::Core::Align

namespace Tessik::Layout {

enum ELayoutType
{
    kHorizontal = 0,
    kVertical = 1,
    kStack = 2
};

class ILayoutOptions
{
public:
    virtual void SetVAlign(Core::Align::EVAlign align) = 0;
    virtual void SetHAlign(Core::Align::EHAlign align) = 0;
    virtual void SetHPosition(int position) = 0;
    virtual void SetVPosition(int position) = 0;
    // Below 0: none; otherwise the fraction of the group's inner width (height).
    virtual void SetRelativeWidth(float fraction) = 0;
    virtual void SetRelativeHeight(float fraction) = 0;
    virtual void SetFlex(float flex) = 0;
    virtual Core::Align::EVAlign GetVAlign() const = 0;
    virtual Core::Align::EHAlign GetHAlign() const = 0;
    virtual int GetHPosition() const = 0;
    virtual int GetVPosition() const = 0;
    virtual float GetRelativeWidth() const = 0;
    virtual float GetRelativeHeight() const = 0;
    virtual float GetFlex() const = 0;
    virtual Core::IEventProvider& GetChangedEvent() = 0;
    virtual ~ILayoutOptions() = default;
};

class CLayoutOptions : public virtual ILayoutOptions
{
public:
    CLayoutOptions() = default;
    // Copies the values; the copy has a changed event of its own.
    CLayoutOptions(const CLayoutOptions& other);
    CLayoutOptions& operator=(const CLayoutOptions&) = delete;

    void SetVAlign(Core::Align::EVAlign align) override;
    void SetHAlign(Core::Align::EHAlign align) override;
    // Both mark the position as given, also when the value is unchanged.
    void SetHPosition(int position) override;
    void SetVPosition(int position) override;
    void SetRelativeWidth(float fraction) override;
    void SetRelativeHeight(float fraction) override;
    void SetFlex(float flex) override;
    Core::Align::EVAlign GetVAlign() const override { return static_cast<Core::Align::EVAlign>(m_vAlign); }
    Core::Align::EHAlign GetHAlign() const override { return static_cast<Core::Align::EHAlign>(m_hAlign); }
    int GetHPosition() const override { return m_hPosition; }
    int GetVPosition() const override { return m_vPosition; }
    float GetRelativeWidth() const override { return static_cast<float>(m_relativeWidth); }
    float GetRelativeHeight() const override { return static_cast<float>(m_relativeHeight); }
    float GetFlex() const override { return static_cast<float>(m_flex); }
    Core::IEventProvider& GetChangedEvent() override { return m_changed; }

    // What the layout algorithms read: the alignments as stored (any int), the flags, the doubles.
    int GetHAlignValue() const { return m_hAlign; }
    int GetVAlignValue() const { return m_vAlign; }
    bool HasHPosition() const { return m_hasHPosition; }
    bool HasVPosition() const { return m_hasVPosition; }
    double GetRelativeWidthValue() const { return m_relativeWidth; }
    double GetRelativeHeightValue() const { return m_relativeHeight; }
    double GetFlexValue() const { return m_flex; }

private:
    void SetValue(double& field, float value);

    int m_hAlign = Core::Align::kHCenter;
    int m_vAlign = Core::Align::kVCenter;
    int m_hPosition = 0;
    int m_vPosition = 0;
    bool m_hasHPosition = false;
    bool m_hasVPosition = false;
    double m_relativeWidth = -1.0;
    double m_relativeHeight = -1.0;
    double m_flex = 0.0;
    Core::CEventProvider m_changed;
};

} // namespace Tessik::Layout
