/*
 * Forwards WGL-style calls through one process-wide table of function pointers, installed by
 * SetGlBackEnd. Each wrapper loads the pointer once, so its null test and its call use the same
 * table. With no table they return 0, FALSE or null, except that wglMakeCurrent accepts a null
 * context.
 */
#include "platform/win/OpenGL.h"

#include <atomic>

namespace Tessik::Win {

namespace {

std::atomic<const Detail::GlBackEnd*> g_glBackEnd{nullptr};

const Detail::GlBackEnd* Gl()
{
    // Pairs with the release store in SetGlBackEnd, so a thread that sees the pointer also sees
    // the fields filled in before it.
    return g_glBackEnd.load(std::memory_order_acquire);
}

} // namespace

void Detail::SetGlBackEnd(const GlBackEnd* backEnd)
{
    // Entries are called without a null test, so a table must fill them all.
    g_glBackEnd.store(backEnd, std::memory_order_release);
}

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor)
{
    const auto* gl = Gl();
    return gl ? gl->choosePixelFormat(dc, descriptor) : 0;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor)
{
    const auto* gl = Gl();
    return gl ? gl->setPixelFormat(dc, format, descriptor) : FALSE;
}

HGLRC wglCreateContext(HDC dc)
{
    const auto* gl = Gl();
    return gl ? gl->createContext(dc) : nullptr;
}

BOOL wglMakeCurrent(HDC dc, HGLRC context)
{
    const auto* gl = Gl();
    // Releasing with nothing current succeeds, as it does with a display.
    if (!gl)
        return context ? FALSE : TRUE;
    return gl->makeCurrent(dc, context);
}

BOOL wglDeleteContext(HGLRC context)
{
    const auto* gl = Gl();
    return gl ? gl->deleteContext(context) : FALSE;
}

HGLRC wglGetCurrentContext()
{
    const auto* gl = Gl();
    return gl ? gl->currentContext() : nullptr;
}

HDC wglGetCurrentDC()
{
    const auto* gl = Gl();
    return gl ? gl->currentDC() : nullptr;
}

BOOL SwapBuffers(HDC dc)
{
    const auto* gl = Gl();
    return gl ? gl->swapBuffers(dc) : FALSE;
}

PROC wglGetProcAddress(LPCSTR name)
{
    const auto* gl = Gl();
    return gl ? gl->getProcAddress(name) : nullptr;
}

} // namespace Tessik::Win
