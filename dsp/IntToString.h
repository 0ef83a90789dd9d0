// Decimal text of a 32-bit integer in the "C" convention, whatever the process locale: container keys and
// indices in saved data are built with it.
#pragma once

#include "core/CharString.h"

#include <cstdint>

namespace Tessik::Core {

// shrink is the string's resize flag.
void IntToString(std::int32_t value, CCharString& target, bool shrink);

} // namespace Tessik::Core
