#include "dsp/IntToString.h"

#include <charconv>

namespace Tessik::Core {

void IntToString(std::int32_t value, CCharString& target, bool shrink)
{
    // to_chars ignores the locale: no grouping, '-' for negatives.
    char buffer[16];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value);
    if (result.ec != std::errc())
        return;
    *result.ptr = '\0';
    target.Assign(buffer, shrink);
}

} // namespace Tessik::Core
