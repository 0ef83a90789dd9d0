// The multiple link over curves: the targets take one curve that combines the sources' curves point by
// point with a function operation (a sum unless the owner chooses another).
#pragma once

#include "datamodel/FunctionsOperation.h"
#include "datamodel/MultipleCaptureObjectLink.h"

#include <memory>

namespace Tessik::DataModel::Objects {

using CFunctionsOperation = Math::TNFunctionsAggregate<Math::IFunction>;

// Makes the operation a curve link combines with.
class IFunctionsOperationFactory
{
public:
    // A new, empty operation owned by the caller.
    virtual CFunctionsOperation* CreateOperation() const = 0;
    virtual ~IFunctionsOperationFactory() = default;
};

template <class Operation>
class TFunctionsOperationFactory : public virtual IFunctionsOperationFactory
{
public:
    CFunctionsOperation* CreateOperation() const override { return new Operation(0, true); }
};

class CMultipleCaptureCurveLink : public TMultipleCaptureObjectLink<TIConstCaptureCurve, TICaptureCurve>
{
public:
    CMultipleCaptureCurveLink();
    ~CMultipleCaptureCurveLink() override;

    void SetOperation(const IFunctionsOperationFactory& factory);

protected:
    void Update(TIConstCaptureCurve* changed) override;

private:
    std::unique_ptr<CFunctionsOperation> m_operation;
};

} // namespace Tessik::DataModel::Objects
