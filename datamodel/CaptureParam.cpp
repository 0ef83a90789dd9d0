#include "datamodel/CaptureParam.h"

namespace Tessik::DataModel::Objects {

CCaptureParam::CCaptureParam() : m_infoChanged(this, &CCaptureParam::OnInfoChanged)
{
    m_info.GetInfoChangedEvent().AddListener(&m_infoChanged);
}

CCaptureParam::~CCaptureParam()
{
    m_info.GetInfoChangedEvent().RemoveListener(static_cast<Core::INotify*>(&m_infoChanged));
}

void CCaptureParam::SetValueInternal(double value)
{
    // Raised to the minimum first, so a minimum above the maximum gives the maximum.
    if (m_clamp)
        value = std::min(std::max(value, m_info.GetMin()), m_info.GetMax());
    GetValueHolder().SetValue(value);
}

void CCaptureParam::OnInfoChanged()
{
    // A value outside a new range moves to the nearest bound; inside it, the holder sees no change.
    const Core::CLockGuard guard(GetLock());
    SetValueInternal(GetValue());
}

} // namespace Tessik::DataModel::Objects
