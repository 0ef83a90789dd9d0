/*
 * Turns values into display positions and back through one chain of steps that the two directions
 * run in opposite orders. On the way to a position, a value is normalised over the range, bent by
 * the response function, mirrored, quantised, zoomed and, on request, clamped. On the way back the
 * zoom is undone first, and the result is finally snapped to what the description's type allows.
 * Setters store their input and refresh what derives from it before they fire events, so a
 * listener that converts at once sees the new mapping. Range factors are cached when a description
 * is bound or changes, and they outlive the binding.
 */
#include "widgets/ParamViewerConfig.h"

#include "math/ScaleFunctions.h"

#include <cmath>

namespace Tessik::DataModel::Controls {

namespace {

constexpr int kLinearCurve = 6;

// Rounds a quantised position to the nearest of count positions (count > 1), half away from zero.
double Quantise(double position, int count)
{
    // With 5 positions there are 4 steps: 0.4 gives trunc(1.6 + 0.5) = 2, hence 2 / 4 = 0.5. A
    // count of 1 would divide by zero, so both callers test for it first.
    const double steps = count - 1;
    return std::trunc(steps * position + 0.5) / steps;
}

// The last steps of ValuesToPositions for positions that are not quantised, in the same order.
template <bool kReversed, bool kClamped>
void Zoom(double* positions, int count, double zoom, double zoomOffset)
{
    for (int i = 0; i < count; ++i) {
        double position = positions[i];
        if (kReversed)
            position = 1.0 - position;
        // At zoom 4 with an offset of 1.5, the stretch from 0.375 to 0.625 fills 0 to 1; points
        // outside it land below 0 or above 1 until clamped.
        position = position * zoom - zoomOffset;
        if (kClamped)
            position = position < 0.0 ? 0.0 : position > 1.0 ? 1.0 : position;
        positions[i] = position;
    }
}

} // namespace

CParamViewerConfig::CParamViewerConfig(const Objects::IConstParamInfo* info)
{
    Math::GetScaleFunctions(kLinearCurve, m_positionToNormalised, m_normalisedToPosition);
    // During construction this runs the SetPositionsCountClamped of this class, even when a
    // derived class overrides it.
    SetParamInfo(info);
}

CParamViewerConfig::~CParamViewerConfig()
{
    // Unsubscribing calls into the description, so it must still be alive here unless it was
    // released before.
    if (m_info != nullptr)
        m_info->GetInfoChangedEvent().RemoveListener(&m_infoChanged);
}

void CParamViewerConfig::SetParamInfo(const Objects::IConstParamInfo* info)
{
    if (m_info != nullptr)
        m_info->GetInfoChangedEvent().RemoveListener(&m_infoChanged);
    m_info = info;
    if (m_info == nullptr)
        return;
    m_info->GetInfoChangedEvent().AddListener(m_infoChanged);
    UpdateFromParamInfo();
    // Fired on binding only: a change within the bound description runs UpdateFromParamInfo alone,
    // which fires m_changed.
    m_rangeChanged.Notify();
}

void CParamViewerConfig::Disconnect()
{
    if (m_info != nullptr)
        m_info->GetInfoChangedEvent().RemoveListener(&m_infoChanged);
    // With the pointer cleared, the destructor no longer touches a description that may be gone by
    // then. The cached range stays and nothing is fired.
    m_info = nullptr;
}

void CParamViewerConfig::SetResponseFunctions(const Math::IFunction* positionToNormalised,
                                              const Math::IFunction* normalisedToPosition)
{
    // Neither function may be null, as the conversions dereference both unchecked. They need to be
    // inverses of each other for a value to survive the trip to a position and back.
    m_positionToNormalised = positionToNormalised;
    m_normalisedToPosition = normalisedToPosition;
    m_changed.Notify();
}

void CParamViewerConfig::SetResponseCurve(int index)
{
    Math::GetScaleFunctions(index, m_positionToNormalised, m_normalisedToPosition);
    m_changed.Notify();
}

void CParamViewerConfig::SetLogScale(bool logScale)
{
    if (logScale == m_logScale)
        return;
    // No factor is recomputed: UpdateFromParamInfo prepares the logarithmic ones whether or not
    // they are in use.
    m_logScale = logScale;
    m_changed.Notify();
}

void CParamViewerConfig::SetUseParamMapper(bool use)
{
    if (use == m_useParamMapper)
        return;
    m_useParamMapper = use;
    m_changed.Notify();
}

void CParamViewerConfig::SetZoom(double zoom)
{
    // The request is compared, not the raised value: asking for 0.5 at zoom 1 still notifies.
    if (zoom == m_zoom)
        return;
    m_zoom = zoom < 1.0 ? 1.0 : zoom;
    m_inverseZoom = 1.0 / m_zoom;
    // Zoom 4 at zoom position 0.5 gives 3 * 0.5 = 1.5; at zoom 1 the offset is 0 wherever the
    // window was placed.
    m_zoomOffset = (m_zoom - 1.0) * m_zoomPosition;
    m_zoomChanged.Notify();
    m_changed.Notify();
}

void CParamViewerConfig::SetZoomPosition(double position)
{
    if (position == m_zoomPosition)
        return;
    m_zoomPosition = position;
    m_zoomOffset = (m_zoom - 1.0) * position;
    m_zoomPositionChanged.Notify();
    m_changed.Notify();
}

void CParamViewerConfig::SetZoomRefinesPositions(bool refines)
{
    if (refines == m_zoomRefinesPositions)
        return;
    m_zoomRefinesPositions = refines;
    m_changed.Notify();
}

void CParamViewerConfig::SetZoomPositionsBase(int base)
{
    if (static_cast<double>(base) == m_positionsBase)
        return;
    m_positionsBase = base;
    m_changed.Notify();
}

void CParamViewerConfig::SetMaxPositionsFactor(int factor)
{
    if (static_cast<double>(factor) == m_maxPositionsFactor)
        return;
    m_maxPositionsFactor = factor;
    m_changed.Notify();
}

void CParamViewerConfig::SetPositionsCount(int count)
{
    // The stored counts are compared, not the request, because clamping may turn a new request
    // into the count already held.
    const int before = m_positionsCount;
    SetPositionsCountClamped(count);
    if (m_positionsCount != before)
        m_changed.Notify();
}

void CParamViewerConfig::ResetPositionsCount()
{
    SetPositionsCount(GetNaturalPositionsCount());
}

void CParamViewerConfig::SetReverse(bool reverse)
{
    if (reverse == m_reversed)
        return;
    m_reversed = reverse;
    m_reverseChanged.Notify();
    m_changed.Notify();
}

void CParamViewerConfig::SetPositionsCountClamped(int count)
{
    int requested = count;
    // For a type 1 range of 0 to 4 the natural count is 5, so requests of 9 and -1 both become 5,
    // while 3 is kept.
    if (m_info != nullptr && m_info->GetType() != 2) {
        const int natural = GetNaturalPositionsCount();
        if (requested > natural || requested < 0)
            requested = natural;
    }
    // Keeps the stored count at -1, meaning not quantised, or at least 1: a request of 0 becomes
    // 1.
    if (requested != m_positionsCount)
        m_positionsCount = requested == 0 ? 1 : requested < 0 ? -1 : requested;
}

int CParamViewerConfig::GetNaturalPositionsCount() const
{
    if (m_info == nullptr)
        return -1;
    switch (m_info->GetType()) {
    case 0:
    case 3:
        return 2;
    case 1:
        return static_cast<int>(m_info->GetMax() - m_info->GetMin() + 1);
    default:
        return -1;
    }
}

double CParamViewerConfig::GetZoomMultiplier() const
{
    if (!m_zoomRefinesPositions || !(m_zoom >= 1.0))
        return 1.0;
    // With base 2 and zoom 5 the exponent is floor(2.32) = 2, giving 4; a base of 1 or less takes
    // the whole part of the zoom, here 5.
    double multiplier = m_positionsBase > 1.0
                            ? std::pow(m_positionsBase, std::floor(std::log(m_zoom) / std::log(m_positionsBase)))
                            : std::floor(m_zoom);
    // A limit of -1 means none; the return below keeps any other limit under 1 from shrinking the
    // grid.
    if (m_maxPositionsFactor != -1.0 && multiplier > m_maxPositionsFactor)
        multiplier = m_maxPositionsFactor;
    return multiplier < 1.0 ? 1.0 : multiplier;
}

int CParamViewerConfig::GetEffectivePositionsCount() const
{
    if (m_positionsCount <= 0)
        return m_positionsCount;
    // Gaps are split, not positions, so the original positions stay on the finer grid: 5 positions
    // with a multiplier of 4 give 4 * 4 + 1 = 17.
    return (m_positionsCount - 1) * static_cast<int>(GetZoomMultiplier()) + 1;
}

double CParamViewerConfig::GetVisiblePositionsCount() const
{
    if (m_positionsCount < 1)
        return m_positionsCount;
    // The gaps that fit in the window plus one, left fractional: 5 positions at zoom 5 with a
    // multiplier of 4 give 16 / 5 + 1 = 4.2.
    return GetZoomMultiplier() * (m_positionsCount - 1) / m_zoom + 1;
}

double CParamViewerConfig::GetDefaultValuePosition(bool clamp) const
{
    return m_info == nullptr ? 0.0 : ValueToPosition(m_info->GetDefault(), clamp);
}

double CParamViewerConfig::GetRangeStartPosition(bool clamp) const
{
    if (m_info == nullptr)
        return 0.0;
    // Mirroring brings the maximum to the start of a reversed axis, so the value that lands there
    // is the one to convert.
    return ValueToPosition(m_reversed ? m_info->GetMax() : m_info->GetMin(), clamp);
}

double CParamViewerConfig::GetRangeEndPosition(bool clamp) const
{
    if (m_info == nullptr)
        return 0.0;
    return ValueToPosition(m_reversed ? m_info->GetMin() : m_info->GetMax(), clamp);
}

bool CParamViewerConfig::UsesLogScale() const
{
    // A range that touches or crosses 0 has no logarithm: it stays linear.
    return m_logScale && m_min > 0 && m_max > 0;
}

void CParamViewerConfig::NormaliseValues(const double* values, double* normalised, int count) const
{
    // The branches must stay in the order DenormalisePosition uses, or the two directions would
    // follow different scales. On a logarithmic range of 20 to 20000, 200 gives log(10) /
    // log(1000) = 1/3.
    if (UsesLogScale()) {
        const double min = m_min, inverseLogRatio = m_inverseLogRatio;
        for (int i = 0; i < count; ++i)
            normalised[i] = std::log(values[i] / min) * inverseLogRatio;
    } else if (m_info != nullptr && m_useParamMapper) {
        m_info->GetPositionMapper()->ValuesToPositions(values, normalised, count);
    } else {
        const double min = m_min, inverseRange = m_inverseRange;
        for (int i = 0; i < count; ++i)
            normalised[i] = (values[i] - min) * inverseRange;
    }
}

double CParamViewerConfig::DenormalisePosition(double normalised) const
{
    if (UsesLogScale())
        return std::pow(m_ratio, normalised) * m_min;
    if (m_info != nullptr && m_useParamMapper)
        return m_info->GetPositionMapper()->PositionToValue(normalised);
    return (m_max - m_min) * normalised + m_min;
}

double CParamViewerConfig::ValueToPosition(double value, bool clamp) const
{
    double position;
    ValuesToPositions(&value, &position, 1, clamp);
    return position;
}

void CParamViewerConfig::ValuesToPositions(const double* values, double* positions, int count, bool clamp) const
{
    // The values are normalised into positions and reworked there by the later steps, so no
    // scratch buffer is needed.
    NormaliseValues(values, positions, count);
    m_normalisedToPosition->Evaluate(positions, positions, count);
    const bool reversed = m_reversed;
    const bool quantised = m_positionsCount != -1;
    const int steps = quantised ? GetEffectivePositionsCount() : 0;
    const double zoom = m_zoom, zoomOffset = m_zoomOffset;
    // An axis that is not quantised (a curve's heights) runs a loop that chooses nothing at each point.
    if (!quantised) {
        if (reversed)
            (clamp ? Zoom<true, true> : Zoom<true, false>)(positions, count, zoom, zoomOffset);
        else
            (clamp ? Zoom<false, true> : Zoom<false, false>)(positions, count, zoom, zoomOffset);
        return;
    }
    for (int i = 0; i < count; ++i) {
        double position = positions[i];
        if (reversed)
            position = 1.0 - position;
        // Quantising before the zoom ties the grid to the whole axis rather than to the window. A
        // single position goes to 0, as Quantise cannot divide by its zero steps.
        if (quantised)
            position = steps > 1 ? Quantise(position, steps) : 0.0;
        position = position * zoom - zoomOffset;
        if (clamp)
            position = position < 0.0 ? 0.0 : position > 1.0 ? 1.0 : position;
        positions[i] = position;
    }
}

double CParamViewerConfig::PositionToValue(double position) const
{
    if (m_info == nullptr)
        return 0.0;
    // At zoom 4 and offset 1.5, position 0.5 gives 2 * 0.25 = 0.5. The position is not clamped, so
    // one beyond the axis may yield a value beyond the range.
    double x = (position + m_zoomOffset) * m_inverseZoom;
    const int count = GetEffectivePositionsCount();
    if (count > 1)
        x = Quantise(x, count);
    else if (count == 1)
        x = 0.0;
    if (m_reversed)
        x = 1.0 - x;
    const double value = DenormalisePosition((*m_positionToNormalised)(x));
    const double min = m_info->GetMin();
    const double max = m_info->GetMax();
    switch (m_info->GetType()) {
    case 2:
        return value;
    case 0:
    case 3:
        // Takes the nearer end, with the exact middle going to the minimum: on 0 to 1, 0.5 gives 0
        // and 0.51 gives 1.
        return value - min > (max - min) / 2 ? max : min;
    default:
        return value > 0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
    }
}

bool CParamViewerConfig::GetPositionMappingKey(CPositionMappingKey& key) const
{
    // The blank key is also the full answer without a description, since PositionToValue then
    // returns 0 for every position.
    key = CPositionMappingKey{};
    if (m_info == nullptr)
        return true;
    key.logScale = UsesLogScale();
    if (!key.logScale && m_useParamMapper)
        return false;
    key.info = m_info;
    key.response = m_positionToNormalised;
    // The live range and the cached one both count: PositionToValue snaps with the first and
    // denormalises with the second.
    key.infoMin = m_info->GetMin();
    key.infoMax = m_info->GetMax();
    key.infoType = m_info->GetType();
    key.zoomOffset = m_zoomOffset;
    key.inverseZoom = m_inverseZoom;
    key.count = GetEffectivePositionsCount();
    key.reversed = m_reversed;
    key.min = m_min;
    key.max = m_max;
    key.ratio = m_ratio;
    return true;
}

void CParamViewerConfig::UpdateFromParamInfo()
{
    const int natural = GetNaturalPositionsCount();
    // A natural count replaces the one that was set: 5 positions become 11 when a type 1 range of
    // 0 to 10 arrives. Without a natural count the request is the count already held.
    const int requested = m_positionsCount == -1 ? natural : natural != -1 ? natural : m_positionsCount;
    SetPositionsCountClamped(requested);
    if (m_info != nullptr) {
        m_min = m_info->GetMin();
        m_max = m_info->GetMax();
    }
    // Zeroed first, so an empty range leaves a factor of 0 and finite values normalise linearly to
    // 0 instead of dividing by zero.
    m_inverseRange = 0;
    m_inverseLogRatio = 0;
    if (m_max - m_min != 0)
        m_inverseRange = 1.0 / (m_max - m_min);
    // With a minimum of 0 m_ratio keeps its old value, which DenormalisePosition does not read
    // because a log scale needs a positive minimum.
    if (m_min != 0) {
        m_ratio = m_max / m_min;
        if (m_ratio != 1.0)
            m_inverseLogRatio = 1.0 / std::log(m_ratio);
    }
    m_changed.Notify();
}

} // namespace Tessik::DataModel::Controls
