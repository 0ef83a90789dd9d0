// The response curves of the mapping kinds (0 "log3" .. 12 "exp3", 6 linear) that links, connections and
// controls apply: a forward curve and its inverse, both shared and never deleted by the receiver.
#pragma once

#include "math/Functions.h"

namespace Tessik::Math {

// Kinds without a curve of their own (3, 6, 9 and any other number) give the identity for both.
void GetScaleFunctions(int kind, const IFunction*& forward, const IFunction*& inverse);

} // namespace Tessik::Math
