// A native child widget with an OpenGL context on its own window: it chooses the pixel format, creates
// and deletes the context with the window, moves to a multisampled format when the driver offers one
// (which takes a second window), and turns size, paint and destruction into hooks that run with the
// context current. The context is current only inside those hooks and between MakeCurrent and
// DoneCurrent, so two GL widgets on one thread never see each other's context. It draws nothing itself.
// A template over the native widget it extends, so that the light-widget host gets the same behaviour.
#pragma once

#include "core/CharString.h"
#include "core/Geometry.h"
#include "graphics/GlFunctions.h"
#include "gui/NativeWidget.h"
#include "platform/win/Messages.h"
#include "platform/win/OpenGL.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"

#include <cstring>

namespace Tessik::GUI::OpenGL {

template <class B>
class TOpenGLWidgetBase : public B
{
public:
    template <class... A>
    explicit TOpenGLWidgetBase(bool multisampling, A&&... arguments)
        : B(static_cast<A&&>(arguments)...), m_multisampling(multisampling)
    {
        // OpenGL paints the window itself: no offscreen bitmap.
        B::SetBufferMode(0);
    }
    // The window goes first, so that its context is deleted through this class's handling.
    ~TOpenGLWidgetBase() override
    {
        if (B::GetWindowHandle())
            B::Destroy();
    }

    bool Create(IWidget* parent) override;
    void HandleNativeEvent(CWin32NativeEvent& event) override;

    Win::HGLRC GetRenderingContext() const { return m_context; }
    // For GL queries outside painting; every MakeCurrent is followed by a DoneCurrent.
    bool MakeCurrent();
    void DoneCurrent();
    const char* GetGLVendor() const { return m_vendor.GetCString(); }
    const char* GetGLRenderer() const { return m_renderer.GetCString(); }
    const char* GetGLVersion() const { return m_version.GetCString(); }
    int GetPixelFormatIndex() const { return m_pixelFormat; }

protected:
    // Each runs with the context current, except OnGLContextDestroy for a window that never got a context
    // (the first window of a multisampling upgrade): it must tolerate that.
    virtual void OnGLContextCreated() {}
    virtual void OnGLContextDestroy() {}
    virtual void ResizeGL() = 0;
    virtual void PaintGL() = 0;
    virtual void PaintOverlay(const Core::C2DRectangle& clientRect) { (void)clientRect; }

private:
    bool CreateWindow(IWidget* parent) { return B::CreateChildWindow(parent, true, false, Win::CS_OWNDC); }
    bool Bind(Win::HDC dc) { return m_context && dc && Win::wglMakeCurrent(dc, m_context); }
    void ReadStrings();
    bool UpgradeToMultisampling(IWidget* parent, Win::HDC& dc, bool& created);
    void OnCreateMessage(CWin32NativeEvent& event);
    void OnPaintMessage(CWin32NativeEvent& event);
    void DeleteContext();

    Win::HGLRC m_context = nullptr;
    Win::HDC m_currentDC = nullptr;
    Win::PIXELFORMATDESCRIPTOR m_descriptor;
    int m_pixelFormat = -1;
    Core::CCharString m_vendor, m_version, m_renderer;
    bool m_multisampling;
};

template <class B>
bool TOpenGLWidgetBase<B>::Create(IWidget* parent)
{
    m_descriptor = Win::PIXELFORMATDESCRIPTOR();
    m_descriptor.dwFlags = Win::PFD_DRAW_TO_WINDOW | Win::PFD_SUPPORT_OPENGL | Win::PFD_DOUBLEBUFFER;
    m_descriptor.iPixelType = Win::PFD_TYPE_RGBA;
    m_descriptor.cColorBits = 32;
    m_descriptor.cDepthBits = 32;
    m_descriptor.iLayerType = Win::PFD_MAIN_PLANE;
    m_pixelFormat = -1;
    bool created = CreateWindow(parent);
    if (!created)
        return false;
    Win::HDC dc = Win::GetDC(B::GetWindowHandle());
    if (Bind(dc)) {
        ReadStrings();
        UpgradeToMultisampling(parent, dc, created);
        if (m_context && dc && Win::wglGetCurrentContext() == m_context)
            OnGLContextCreated();
    }
    Win::wglMakeCurrent(nullptr, nullptr);
    if (dc)
        Win::ReleaseDC(B::GetWindowHandle(), dc);
    return created;
}

template <class B>
void TOpenGLWidgetBase<B>::ReadStrings()
{
    const GlFunctions& gl = Gl();
    auto text = [&](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(gl.GetString(name));
        return Core::CCharString(value ? value : "");
    };
    m_vendor = text(GL_VENDOR);
    m_renderer = text(GL_RENDERER);
    m_version = text(GL_VERSION);
}

template <class B>
bool TOpenGLWidgetBase<B>::UpgradeToMultisampling(IWidget* parent, Win::HDC& dc, bool& created)
{
    if (!m_multisampling)
        return false;
    const auto* extensions = reinterpret_cast<const char*>(Gl().GetString(GL_EXTENSIONS));
    if (!extensions || !std::strstr(extensions, "GL_ARB_multisample"))
        return false;
    auto choose =
        reinterpret_cast<Win::PFNWGLCHOOSEPIXELFORMATARBPROC>(Win::wglGetProcAddress("wglChoosePixelFormatARB"));
    if (!choose)
        return false;
    for (int samples : {4, 2}) {
        const int attributes[] = {Win::WGL_DRAW_TO_WINDOW_ARB,
                                  1,
                                  Win::WGL_SUPPORT_OPENGL_ARB,
                                  1,
                                  Win::WGL_ACCELERATION_ARB,
                                  Win::WGL_FULL_ACCELERATION_ARB,
                                  Win::WGL_COLOR_BITS_ARB,
                                  24,
                                  Win::WGL_ALPHA_BITS_ARB,
                                  8,
                                  Win::WGL_DEPTH_BITS_ARB,
                                  16,
                                  Win::WGL_STENCIL_BITS_ARB,
                                  0,
                                  Win::WGL_DOUBLE_BUFFER_ARB,
                                  1,
                                  Win::WGL_SAMPLE_BUFFERS_ARB,
                                  1,
                                  Win::WGL_SAMPLES_ARB,
                                  samples,
                                  0,
                                  0};
        const float floatAttributes[] = {0.0f, 0.0f};
        int format = -1;
        Win::UINT count = 0;
        if (!choose(dc, attributes, floatAttributes, 1, &format, &count) || count == 0)
            continue;
        // A window's pixel format is set once: the format takes a new window.
        m_pixelFormat = format;
        Win::wglMakeCurrent(nullptr, nullptr);
        DeleteContext();
        Win::ReleaseDC(B::GetWindowHandle(), dc);
        dc = nullptr;
        B::Destroy();
        created = CreateWindow(parent);
        if (created)
            dc = Win::GetDC(B::GetWindowHandle());
        Bind(dc);
        return true;
    }
    return false;
}

template <class B>
bool TOpenGLWidgetBase<B>::MakeCurrent()
{
    if (m_currentDC)
        DoneCurrent();
    m_currentDC = Win::GetDC(B::GetWindowHandle());
    return Bind(m_currentDC);
}

template <class B>
void TOpenGLWidgetBase<B>::DoneCurrent()
{
    Win::wglMakeCurrent(nullptr, nullptr);
    if (m_currentDC)
        Win::ReleaseDC(B::GetWindowHandle(), m_currentDC);
    m_currentDC = nullptr;
}

template <class B>
void TOpenGLWidgetBase<B>::DeleteContext()
{
    if (m_context)
        Win::wglDeleteContext(m_context);
    m_context = nullptr;
}

template <class B>
void TOpenGLWidgetBase<B>::OnCreateMessage(CWin32NativeEvent& event)
{
    B::HandleNativeEvent(event);
    if (event.GetResult() == -1)
        return;
    const Win::HWND window = event.GetWindowHandle();
    const Win::HDC dc = Win::GetDC(window);
    if (m_pixelFormat == -1)
        m_pixelFormat = Win::ChoosePixelFormat(dc, &m_descriptor);
    if (Win::SetPixelFormat(dc, m_pixelFormat, &m_descriptor))
        m_context = Win::wglCreateContext(dc);
    if (dc)
        Win::ReleaseDC(window, dc);
    event.SetResult(0);
}

template <class B>
void TOpenGLWidgetBase<B>::OnPaintMessage(CWin32NativeEvent& event)
{
    const Win::HWND window = event.GetWindowHandle();
    Win::PAINTSTRUCT paint;
    // Begun and ended also without a context, so that the update region is validated.
    const Win::HDC dc = Win::BeginPaint(window, &paint);
    if (Bind(dc)) {
        PaintGL();
        Core::C2DSize size;
        B::GetSize(size);
        PaintOverlay(Core::C2DRectangle(Core::C2DPoint(), size));
        Win::SwapBuffers(dc);
    }
    Win::wglMakeCurrent(nullptr, nullptr);
    Win::EndPaint(window, &paint);
    event.SetResult(0);
}

template <class B>
void TOpenGLWidgetBase<B>::HandleNativeEvent(CWin32NativeEvent& event)
{
    switch (event.GetMessage()) {
    case Win::WM_CREATE:
        OnCreateMessage(event);
        break;
    case Win::WM_SIZE: {
        B::HandleNativeEvent(event);
        const Win::HWND window = event.GetWindowHandle();
        const Win::HDC dc = Win::GetDC(window);
        // No GL call without a context.
        if (Bind(dc))
            ResizeGL();
        Win::wglMakeCurrent(nullptr, nullptr);
        if (dc)
            Win::ReleaseDC(window, dc);
        break;
    }
    case Win::WM_PAINT:
        OnPaintMessage(event);
        break;
    case Win::WM_DESTROY: {
        const Win::HWND window = event.GetWindowHandle();
        const Win::HDC dc = Win::GetDC(window);
        Bind(dc);
        OnGLContextDestroy();
        Win::wglMakeCurrent(nullptr, nullptr);
        if (dc)
            Win::ReleaseDC(window, dc);
        m_currentDC = nullptr;
        DeleteContext();
        B::HandleNativeEvent(event);
        break;
    }
    default:
        B::HandleNativeEvent(event);
        break;
    }
}

// The base every OpenGL widget of the system builds on.
using COpenGLWidgetBase = TOpenGLWidgetBase<CWidget>;

} // namespace Tessik::GUI::OpenGL
