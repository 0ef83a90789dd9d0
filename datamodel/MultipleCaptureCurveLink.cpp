/*
 * Combines the sources' curves into one function operation, filled with clones for a single update
 * and emptied once the targets have been set from it.
 */
#include "datamodel/MultipleCaptureCurveLink.h"

namespace Tessik::DataModel::Objects {

CMultipleCaptureCurveLink::CMultipleCaptureCurveLink() : m_operation(new Math::CFunctionsSum(0, true))
{
}

CMultipleCaptureCurveLink::~CMultipleCaptureCurveLink()
{
    Close();
}

void CMultipleCaptureCurveLink::SetOperation(const IFunctionsOperationFactory& factory)
{
    m_operation.reset();
    m_operation.reset(factory.CreateOperation());
    m_operation->SetCount(0);
    UpdateAfterOption();
}

void CMultipleCaptureCurveLink::Update(TIConstCaptureCurve* changed)
{
    // The operation holds clones only while the targets take their own copies of it.
    const int count = int(GetSources().size());
    m_operation->SetCount(count);
    for (int i = 0; i < count; ++i)
        m_operation->SetFunction(i, GetSources()[i].source->GetValue().Clone());
    // A changed source that is also a target is skipped, so its own curve is not overwritten by
    // the combination.
    for (TICaptureCurve* target : GetTargets())
        if (!IsSameObject(target, changed))
            target->SetValue(*m_operation);
    m_operation->SetCount(0);
}

} // namespace Tessik::DataModel::Objects
