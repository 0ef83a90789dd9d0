// The system version as GetVersion answers it (major in the low byte, minor in the next): the layer
// reports 10.0; tests set an older one to take the paths older systems need.
#pragma once

#include "platform/win/Types.h"

namespace Tessik::Win {

DWORD GetVersion();

namespace Detail {
// Until the next call; (10, 0) is the default.
void SetSystemVersion(BYTE major, BYTE minor);
} // namespace Detail

} // namespace Tessik::Win
