// The OpenGL calls of the window layer, shaped as the WGL calls the design makes: pixel formats of a
// window's DC, contexts made current only around drawing, swaps. A display back end provides them;
// without one (headless) every call fails cleanly: no format, no context, nothing current.
// This header includes no X or GL header.
#pragma once

#include "platform/win/Gdi.h"
#include "platform/win/Types.h"

namespace Tessik::Win {

struct PIXELFORMATDESCRIPTOR
{
    WORD nSize = sizeof(PIXELFORMATDESCRIPTOR);
    WORD nVersion = 1;
    DWORD dwFlags = 0;
    BYTE iPixelType = 0;
    BYTE cColorBits = 0;
    BYTE cRedBits = 0, cRedShift = 0, cGreenBits = 0, cGreenShift = 0, cBlueBits = 0, cBlueShift = 0;
    BYTE cAlphaBits = 0, cAlphaShift = 0;
    BYTE cAccumBits = 0, cAccumRedBits = 0, cAccumGreenBits = 0, cAccumBlueBits = 0, cAccumAlphaBits = 0;
    BYTE cDepthBits = 0;
    BYTE cStencilBits = 0;
    BYTE cAuxBuffers = 0;
    BYTE iLayerType = 0;
    BYTE bReserved = 0;
    DWORD dwLayerMask = 0;
    DWORD dwVisibleMask = 0;
    DWORD dwDamageMask = 0;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_MAIN_PLANE = 0;

constexpr int WGL_DRAW_TO_WINDOW_ARB = 0x2001;
constexpr int WGL_ACCELERATION_ARB = 0x2003;
constexpr int WGL_SUPPORT_OPENGL_ARB = 0x2010;
constexpr int WGL_DOUBLE_BUFFER_ARB = 0x2011;
constexpr int WGL_COLOR_BITS_ARB = 0x2014;
constexpr int WGL_ALPHA_BITS_ARB = 0x201B;
constexpr int WGL_DEPTH_BITS_ARB = 0x2022;
constexpr int WGL_STENCIL_BITS_ARB = 0x2023;
constexpr int WGL_FULL_ACCELERATION_ARB = 0x2027;
constexpr int WGL_SAMPLE_BUFFERS_ARB = 0x2041;
constexpr int WGL_SAMPLES_ARB = 0x2042;

struct HGLRC__;
using HGLRC = HGLRC__*;
using PROC = void (*)();

// Format 1 is plain double-buffered RGBA with depth; multisampled formats come from
// wglChoosePixelFormatARB. 0 when the DC is not a window's or there is no display.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
// Once per window; the window gets its X window here.
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);
HGLRC wglCreateContext(HDC dc);
// A null context releases the current one.
BOOL wglMakeCurrent(HDC dc, HGLRC context);
BOOL wglDeleteContext(HGLRC context);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
BOOL SwapBuffers(HDC dc);
// "wglChoosePixelFormatARB" is the one extension offered.
PROC wglGetProcAddress(LPCSTR name);
using PFNWGLCHOOSEPIXELFORMATARBPROC = BOOL (*)(HDC dc, const int* intAttributes, const float* floatAttributes,
                                                UINT maxFormats, int* formats, UINT* count);

namespace Detail {

// Called on the thread that owns the window.
struct GlBackEnd
{
    int (*choosePixelFormat)(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor) = nullptr;
    BOOL (*setPixelFormat)(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor) = nullptr;
    HGLRC (*createContext)(HDC dc) = nullptr;
    BOOL (*makeCurrent)(HDC dc, HGLRC context) = nullptr;
    BOOL (*deleteContext)(HGLRC context) = nullptr;
    HGLRC (*currentContext)() = nullptr;
    HDC (*currentDC)() = nullptr;
    BOOL (*swapBuffers)(HDC dc) = nullptr;
    PROC (*getProcAddress)(LPCSTR name) = nullptr;
};
// Installed for the process (null removes it); the structure must outlive that.
void SetGlBackEnd(const GlBackEnd* backEnd);

} // namespace Detail

} // namespace Tessik::Win
