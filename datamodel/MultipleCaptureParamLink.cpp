/*
 * Reduces the sources' values to one number and writes it to the targets. An update tests the
 * changed source against the trigger range, gathers values or normalized positions in source
 * order, runs the mux function over them and passes the result through the curve. The mux
 * functions read through an iterator and mostly rest on two helpers, one folding the values and
 * one testing neighbouring pairs. The option setters here finish with an update request, so
 * targets need not wait for the next source change.
 */
#include "datamodel/MultipleCaptureParamLink.h"

#include "datamodel/ValueMapping.h"
#include "math/ScaleFunctions.h"
#include "math/StatelessFunctions.h"

#include <vector>

namespace Tessik::DataModel::Objects {

namespace {

// A walk over a list of values, as the mux functions read it.
class CValuesIterator : public virtual CMuxValues
{
public:
    // Starts at the end, so a reader must call GoToFirst before GetCurrent. The list is held by
    // reference and must outlive the iterator.
    explicit CValuesIterator(const std::vector<const Core::TIConstValue<double>*>& values)
        : m_values(values), m_index(values.size())
    {
    }

    bool IsEnd() const override { return m_index >= m_values.size(); }
    void GoToEnd() override { m_index = m_values.size(); }
    void GoToFirst() override { m_index = 0; }
    void GoToNext() override { ++m_index; }
    const Core::TIConstValue<double>& GetCurrent() const override { return *m_values[m_index]; }

private:
    const std::vector<const Core::TIConstValue<double>*>& m_values;
    std::size_t m_index;
};

// The first value seeds the result, so the maximum of -5 and -2 is -2 and not 0. An empty list
// gives 0.
template <class Pick>
double Fold(CMuxValues& values, Pick pick)
{
    values.GoToFirst();
    if (values.IsEnd())
        return 0.0;
    double result = values.GetCurrent().GetValue();
    for (values.GoToNext(); !values.IsEnd(); values.GoToNext())
        result = pick(result, values.GetCurrent().GetValue());
    return result;
}

// Returns 1 when the test holds for every neighbouring pair, otherwise 0; an empty list passes.
// For 1, 2, 2 MuxLess accepts the first pair, fails on 2 < 2 and returns 0, while MuxLessOrEqual
// returns 1.
template <class Holds>
double Ordered(CMuxValues& values, Holds holds)
{
    values.GoToFirst();
    if (values.IsEnd())
        return 1.0;
    double previous = values.GetCurrent().GetValue();
    for (values.GoToNext(); !values.IsEnd(); values.GoToNext()) {
        const double next = values.GetCurrent().GetValue();
        if (!holds(previous, next))
            return 0.0;
        previous = next;
    }
    return 1.0;
}

} // namespace

double MuxMax(CMuxValues& values)
{
    // Comparisons with a NaN are false, so a NaN in first place remains the result and a later one
    // is passed over. The same holds for MuxMin.
    return Fold(values, [](double a, double b) { return b > a ? b : a; });
}

double MuxMin(CMuxValues& values)
{
    return Fold(values, [](double a, double b) { return b < a ? b : a; });
}

double MuxMean(CMuxValues& values)
{
    double sum = 0.0;
    int count = 0;
    for (values.GoToFirst(); !values.IsEnd(); values.GoToNext(), ++count)
        sum += values.GetCurrent().GetValue();
    // The test avoids dividing by zero on an empty list.
    return count > 0 ? sum / count : 0.0;
}

double MuxNegatedMax(CMuxValues& values)
{
    return -MuxMax(values);
}
double MuxNegatedMin(CMuxValues& values)
{
    return -MuxMin(values);
}
double MuxNegatedMean(CMuxValues& values)
{
    return -MuxMean(values);
}
double MuxLess(CMuxValues& values)
{
    return Ordered(values, [](double a, double b) { return a < b; });
}
double MuxLessOrEqual(CMuxValues& values)
{
    return Ordered(values, [](double a, double b) { return a <= b; });
}
double MuxGreater(CMuxValues& values)
{
    return Ordered(values, [](double a, double b) { return a > b; });
}
double MuxGreaterOrEqual(CMuxValues& values)
{
    return Ordered(values, [](double a, double b) { return a >= b; });
}
// A pair with a NaN does not differ: only a definite order breaks the equality.
double MuxEqual(CMuxValues& values)
{
    return Ordered(values, [](double a, double b) { return !(a < b) && !(a > b); });
}

// The identity function is shared, so it is set as not owned.
CMultipleCaptureParamLink::CMultipleCaptureParamLink() : m_curve(&Math::GetIdentityFunction(), false)
{
}

CMultipleCaptureParamLink::~CMultipleCaptureParamLink()
{
    Close();
}

void CMultipleCaptureParamLink::SetMuxFunction(MuxFunction function)
{
    // Null is accepted and stops the writing, because Update returns early without a mux function.
    m_mux = function;
    UpdateAfterOption();
}

void CMultipleCaptureParamLink::SetNormalized(bool normalized)
{
    if (normalized == m_normalized)
        return;
    m_normalized = normalized;
    UpdateAfterOption();
}

void CMultipleCaptureParamLink::SetReverse(bool reverse)
{
    if (reverse == m_reverse)
        return;
    m_reverse = reverse;
    UpdateAfterOption();
    // Raised after the update, so listeners find the targets already written if one took place.
    m_reverseChangedEvent.Notify();
}

void CMultipleCaptureParamLink::SetResponseCurve(int kind)
{
    const Math::IFunction* forward = nullptr;
    const Math::IFunction* inverse = nullptr;
    Math::GetScaleFunctions(kind, forward, inverse);
    m_curve.Set(forward, false);
    UpdateAfterOption();
}

void CMultipleCaptureParamLink::SetFunction(const Math::IFunction* function, bool owned)
{
    // Ownership is dropped together with the null pointer; otherwise the link would own the shared
    // identity function.
    if (function == nullptr)
        function = &Math::GetIdentityFunction(), owned = false;
    m_curve.Set(function, owned);
    if (!IsModifyOnly())
        GuardedUpdate(nullptr);
}

bool CMultipleCaptureParamLink::IsInsideTrigger(const TIConstCaptureParam* object) const
{
    if (object == nullptr)
        return true;
    double v = object->GetValue();
    // In normalized mode the trigger bounds are compared with positions, not with raw values.
    if (m_normalized)
        v = object->GetInfo().GetPositionMapper()->ValueToPosition(v);
    // Both bounds are inclusive, and a bound not in use sets no limit. With 2 and 5 both in use, 2
    // and 5 are inside and 5.1 is outside.
    return !((m_useTriggerMin && v < m_triggerMin) || (m_useTriggerMax && v > m_triggerMax));
}

double CMultipleCaptureParamLink::Combine() const
{
    std::vector<const Core::TIConstValue<double>*> values;
    values.reserve(GetSources().size());
    // Positions are kept in value holders of their own, so the mux function reads both forms alike.
    std::vector<std::unique_ptr<Core::TValue<double>>> positions;
    for (const CSourceEntry& entry : GetSources()) {
        if (!m_normalized) {
            values.push_back(entry.source);
            continue;
        }
        // Each holder is allocated separately, so the pointers put into values stay valid while
        // positions grows.
        positions.push_back(std::make_unique<Core::TValue<double>>());
        positions.back()->SetValue(
            entry.source->GetInfo().GetPositionMapper()->ValueToPosition(entry.source->GetValue()));
        values.push_back(positions.back().get());
    }
    CValuesIterator iterator(values);
    double y = (*m_curve.GetObject())(m_mux(iterator));
    // Clamped after the curve, which may leave the range, and before the reversal, so the reversed
    // position also stays within 0 to 1.
    if (m_normalized)
        y = LimitToRange(y, 0.0, 1.0);
    // With the identity curve, a passed ordering test's 1 becomes 0, and a raw 5 becomes -4.
    return m_reverse ? 1.0 - y : y;
}

void CMultipleCaptureParamLink::Update(TIConstCaptureParam* changed)
{
    if (changed != nullptr && !IsInsideTrigger(changed))
        return;
    if (GetSources().empty() || m_mux == nullptr)
        return;
    const double x = Combine();
    const bool triggered = m_useTriggerMin || m_useTriggerMax;
    for (TICaptureParam* target : GetTargets()) {
        if (IsSameObject(target, changed))
            continue;
        // When no source is named, an active trigger range protects targets already inside it;
        // those outside are written.
        if (changed == nullptr && triggered && IsInsideTrigger(target))
            continue;
        // The target's own mapper turns the position into a value, so ranges may differ: with
        // linear mappers, 5 in 0 to 10 becomes 50 in 0 to 100.
        target->SetValue(m_normalized ? target->GetInfo().GetPositionMapper()->PositionToValue(x) : x);
    }
}

} // namespace Tessik::DataModel::Objects
