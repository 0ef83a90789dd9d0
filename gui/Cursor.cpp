/*
 * Resolves a standard cursor kind to its system handle once, at construction.
 */
#include "gui/Cursor.h"

#include "gui/Win32Helpers.h"

namespace Tessik::GUI {

CWidgetCursor::CWidgetCursor(int kind) : m_kind(kind), m_handle(GetSystemCursor(kind))
{
}

} // namespace Tessik::GUI
