// Parameters with a given range and value, and a recorder of the values a parameter takes.
#pragma once

#include "datamodel/CaptureParam.h"
#include "datamodel/Listeners.h"

#include <memory>
#include <vector>

namespace Tessik::Tests {

inline std::unique_ptr<DataModel::Objects::CCaptureParam> MakeParam(double min, double max, double value = 0,
                                                                    int type = 2)
{
    auto param = std::make_unique<DataModel::Objects::CCaptureParam>();
    auto& info = param->GetWritableInfo();
    info.SetType(type);
    info.SetMax(max);
    info.SetMin(min);
    param->SetValue(value);
    return param;
}

// Every value the parameter notifies, in order.
class CValueRecorder : public CScopedListener
{
public:
    explicit CValueRecorder(DataModel::Objects::CCaptureParam& param)
        : CScopedListener(param.GetValueChangedEvent(), [this, &param] { values.push_back(param.GetValue()); })
    {
    }
    std::vector<double> values;
};

} // namespace Tessik::Tests
