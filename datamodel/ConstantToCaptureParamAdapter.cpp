/*
 * Builds the read-only parameter and makes sure it holds a constant, since GetValue calls it
 * without a null check.
 */
#include "datamodel/ConstantToCaptureParamAdapter.h"

namespace Tessik::DataModel::Objects {

CConstantToCaptureParamAdapter::CConstantToCaptureParamAdapter(const Math::IConstant* constant, bool owned)
    : m_info(2, 0, 0, 0), m_constant(constant, owned)
{
    if (constant == nullptr)
        m_constant.Set(new Math::CConstant(0.0), true);
}

} // namespace Tessik::DataModel::Objects
