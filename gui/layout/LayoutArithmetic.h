// The integer arithmetic every layout shares. Results are rounded half away from zero, relative sizes
// truncated toward zero, centring halves with truncation, and spacing and flex shares pass their rounding
// remainder on from one child to the next, so that n gaps of 1.5 add up to what 1.5 n rounds to.
#pragma once

namespace Tessik::Layout {

// Values beyond the int range saturate (NaN gives 0), so no size or factor makes a conversion undefined.
int TruncateTowardZero(double value);
int RoundHalfAway(double value);

// The gaps between consecutive children.
class CSpacingCarry
{
public:
    explicit CSpacingCarry(double spacing) : m_spacing(spacing) {}
    // The next gap.
    int Next()
    {
        m_carry += m_spacing;
        m_last = RoundHalfAway(m_carry);
        m_carry -= m_last;
        return m_last;
    }
    // The gap Next gave last (the one to take back after the last child).
    int Last() const { return m_last; }

private:
    double m_spacing;
    double m_carry = 0.0;
    int m_last = 0;
};

// The shares of extra (or missing) space, share per unit of flex.
class CFlexCarry
{
public:
    explicit CFlexCarry(double share) : m_share(share) {}
    int Next(double flex)
    {
        const double value = m_share * flex + m_carry;
        const int rounded = RoundHalfAway(value);
        m_carry = value - rounded;
        return rounded;
    }
    double Carry() const { return m_carry; }

private:
    double m_share;
    double m_carry = 0.0;
};

// Where a content block starts when the box is larger or smaller by difference: alignment 1 centres it,
// 2 puts it at the far end, anything else at the start.
inline int AlignedStart(int align, int difference)
{
    return align == 1 ? difference / 2 : align == 2 ? difference : 0;
}

// A child's coordinate relative to the content box, aligned across free pixels of its parent's outer
// size: the margin is taken back so that centring and the far edge are those of the outer box.
inline int AlignedInSlot(int align, int free, int margin)
{
    return align == 1 ? free / 2 - margin : align == 2 ? free - 2 * margin : 0;
}

} // namespace Tessik::Layout
