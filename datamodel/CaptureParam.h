// The parameter model object: a double clamped to its description's range, re-clamped when the range changes.
#pragma once

#include "core/Command.h"
#include "datamodel/CaptureObject.h"

namespace Tessik::DataModel::Objects {

using TICaptureParam = TICaptureObject<double, IConstParamInfo>;
using TIConstCaptureParam = TIConstCaptureObject<double, IConstParamInfo>;

class CCaptureParam : public TCaptureObject<IConstParamInfo, CParamInfo>
{
public:
    CCaptureParam();
    ~CCaptureParam() override;

    bool IsClampEnabled() const { return m_clamp; }
    void EnableClamp(bool clamp) { m_clamp = clamp; }

protected:
    void SetValueInternal(double value) override;

private:
    void OnInfoChanged();

    bool m_clamp = true;
    Core::TCommand<CCaptureParam> m_infoChanged;
};

} // namespace Tessik::DataModel::Objects
