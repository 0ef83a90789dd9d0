// A rectangular GDI region as native widget painting passes it around.
#pragma once

#include "core/Geometry.h"
#include "platform/win/Gdi.h"

namespace Tessik::Graphics {

class ISimple2DRegion
{
public:
    // All zero when the bounds cannot be read.
    virtual Core::C2DRectangle GetBounds() const = 0;
    // True as well when the bounds cannot be read, since those come back as zero.
    virtual bool IsEmpty() const = 0;
    // The caller owns the result, which no longer follows changes to this region.
    virtual ISimple2DRegion* Clone() const = 0;
    virtual void Intersect(const Core::C2DRectangle& rectangle) = 0;
    virtual void Offset(const Core::C2DPoint& offset) = 0;
    // Only measures the overlap; Intersect is the one that cuts the region down.
    virtual Core::C2DRectangle GetIntersectionBounds(const Core::C2DRectangle& rectangle) const = 0;
    virtual ~ISimple2DRegion() = default;
};

class CSimple2DRegion : public virtual ISimple2DRegion
{
public:
    explicit CSimple2DRegion(const Core::C2DRectangle& rectangle);
    // With owned true the destructor deletes the handle; with false it stays the caller's, who
    // must keep it alive as long as this object uses it.
    CSimple2DRegion(Win::HRGN region, bool owned) : m_region(region), m_owned(owned) {}
    // A copy would delete the same handle a second time; Clone makes an independent region
    // instead.
    CSimple2DRegion(const CSimple2DRegion&) = delete;
    CSimple2DRegion& operator=(const CSimple2DRegion&) = delete;
    ~CSimple2DRegion() override;

    Core::C2DRectangle GetBounds() const override;
    bool IsEmpty() const override;
    ISimple2DRegion* Clone() const override;
    void Intersect(const Core::C2DRectangle& rectangle) override;
    void Offset(const Core::C2DPoint& offset) override;
    Core::C2DRectangle GetIntersectionBounds(const Core::C2DRectangle& rectangle) const override;

    // Lent, not given away: the handle shows later Intersect and Offset calls and dies with an
    // owning object.
    Win::HRGN GetHandle() const { return m_region; }

private:
    Win::HRGN m_region;
    bool m_owned;
};

} // namespace Tessik::Graphics
