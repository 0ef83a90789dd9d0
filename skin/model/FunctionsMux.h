// The combining functions that the multi-link elements choose by their "mux_function" attribute: a curve
// operation for curve links, a fold over the source values for parameter links.
#pragma once

#include "datamodel/MultipleCaptureCurveLink.h"
#include "datamodel/MultipleCaptureParamLink.h"

namespace Tessik::Containers {
class IConstNamedAttributes;
}

namespace Tessik::AppEngine {

// "+", "-", "*" or "/": a new empty, non-owning operation; any other text or none gives null (the link keeps
// its own sum).
DataModel::Objects::CFunctionsOperation* ParseCurveMuxFunction(const Containers::IConstNamedAttributes& attributes);

// "max", "min", "mean", their negations "-max", "-min", "-mean", and the ordering tests "<", "<=", ">", ">=",
// "="; any other text or none gives the mean.
DataModel::Objects::MuxFunction ParseParamMuxFunction(const Containers::IConstNamedAttributes& attributes);

// Hands a curve link fresh copies of one chosen operation.
class CFunctionsOperationPrototype : public virtual DataModel::Objects::IFunctionsOperationFactory
{
public:
    // Takes the operation.
    explicit CFunctionsOperationPrototype(DataModel::Objects::CFunctionsOperation* operation) : m_operation(operation)
    {
    }

    DataModel::Objects::CFunctionsOperation* CreateOperation() const override;

private:
    std::unique_ptr<DataModel::Objects::CFunctionsOperation> m_operation;
};

} // namespace Tessik::AppEngine
