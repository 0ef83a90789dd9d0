// Comparison and printing of GDI records for the window layer's drawing tests.
#pragma once

#include "platform/win/Gdi.h"

#include <ostream>

namespace Tessik::Win {

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline void PrintTo(const RECT& r, std::ostream* out)
{
    *out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

} // namespace Tessik::Win
