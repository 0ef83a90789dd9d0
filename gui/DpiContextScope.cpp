/*
 * Sets a thread DPI context for the lifetime of a scope object.
 */
#include "gui/DpiContextScope.h"

#include "gui/Win32Helpers.h"

#include <cstdint>

namespace Tessik::GUI {

// Widened with its sign, so -4 remains -4 as a 64-bit handle value.
CDpiContextScope::CDpiContextScope(int context)
    : m_previous(GUI::SetThreadDpiAwarenessContext(
          reinterpret_cast<Win::DPI_AWARENESS_CONTEXT>(static_cast<std::intptr_t>(context))))
{
}

CDpiContextScope::~CDpiContextScope()
{
    // Null means there is no earlier context to restore.
    if (m_previous)
        GUI::SetThreadDpiAwarenessContext(m_previous);
}

} // namespace Tessik::GUI
