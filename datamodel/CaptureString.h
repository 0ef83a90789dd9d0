// The string model object.
#pragma once

#include "datamodel/CaptureObject.h"

namespace Tessik::DataModel::Objects {

using TICaptureString = TICaptureObject<const char*, IConstStringInfo>;
using TIConstCaptureString = TIConstCaptureObject<const char*, IConstStringInfo>;

class CCaptureString : public TCaptureObject<IConstStringInfo, CStringInfo>
{
public:
    // A null text starts as the empty text.
    explicit CCaptureString(const char* text = nullptr) { SetValue(text != nullptr ? text : ""); }
};

} // namespace Tessik::DataModel::Objects
