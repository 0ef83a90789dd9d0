/*
 * Keeps a pointer to the current table, read anew by each Gl() call and never owned.
 */
#include "graphics/GlFunctions.h"

namespace Tessik::GUI::OpenGL {

namespace {

const GlFunctions g_system;
const GlFunctions* g_current = &g_system;

} // namespace

const GlFunctions& Gl()
{
    return *g_current;
}

void SetGlFunctions(const GlFunctions* table)
{
    g_current = table ? table : &g_system;
}

} // namespace Tessik::GUI::OpenGL
