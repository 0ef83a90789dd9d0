// The handle of a loaded module: the kernel's module functions and the window layer's class
// registrations both name modules by it.
#pragma once

namespace Tessik::Win {

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;

} // namespace Tessik::Win
