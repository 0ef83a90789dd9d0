/*
 * Paints a light widget tree by way of a texture: each paint has cairo draw the tree into a new
 * image of the window's size, copies that into the texture and draws one quad over the window. The
 * texture name lives from OnGLContextCreated to OnGLContextDestroy, and a texture size of 0 means
 * no storage yet, so the next paint allocates it.
 */
#include "graphics/GLLightWidgetAdapter.h"

#include "graphics/CairoDrawSurface.h"
#include "gui/PlatformShims.h"

#include <cairo.h>

namespace Tessik::GUI::OpenGL {

namespace {

int PowerOfTwoAtLeast(int value)
{
    int power = 1;
    while (power < value)
        power *= 2;
    return power;
}

} // namespace

CGLLightWidgetAdapter::CGLLightWidgetAdapter(ILightWidget* widget, bool owned)
    : TOpenGLWidgetBase<CLightWidgetAdapter>(true, widget, owned)
{
}

CGLLightWidgetAdapter::~CGLLightWidgetAdapter() = default;

void CGLLightWidgetAdapter::OnGLContextCreated()
{
    // The texture belongs to the context: a new context gets a new one.
    m_texture = 0;
    m_textureWidth = m_textureHeight = 0;
    Gl().GenTextures(1, &m_texture);
}

void CGLLightWidgetAdapter::OnGLContextDestroy()
{
    ReleaseTexture();
}

void CGLLightWidgetAdapter::ReleaseTexture()
{
    // Without a current context (the first window of a multisampling upgrade) there is nothing to free.
    if (m_texture && GetRenderingContext() && Win::wglGetCurrentContext() == GetRenderingContext())
        Gl().DeleteTextures(1, &m_texture);
    // Cleared even if nothing was deleted, so that GetTexture gives 0 and PaintOverlay stops at
    // its check.
    m_texture = 0;
    m_textureWidth = m_textureHeight = 0;
}

void CGLLightWidgetAdapter::PaintOverlay(const Core::C2DRectangle&)
{
    const GlFunctions& gl = Gl();
    gl.Clear(GL_COLOR_BUFFER_BIT);
    Core::C2DSize size;
    GetWindowSize(size, GetWindowHandle());
    ILightWidget* widget = GetLightWidget();
    if (!m_texture || !widget || size.width <= 0 || size.height <= 0)
        return;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    cairo_t* context = cairo_create(image);
    // cairo_create on a failed surface returns a context in an error state, so this one check
    // covers both calls.
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(context);
        cairo_surface_destroy(image);
        return;
    }
    {
        Graphics::CairoDrawSurface surface(context);
        const double scale = GetScaleFactor();
        surface.GetTransform().Scale(scale, scale);
        widget->GetGraphics()->Draw(surface);
    }
    cairo_destroy(context);
    // cairo must finish pending drawing before the pixels are read directly.
    cairo_surface_flush(image);

    gl.BindTexture(GL_TEXTURE_2D, m_texture);
    // Storage is renewed only when the window outgrows it. A first paint at 800 by 600 gets 1024
    // by 1024; TexSubImage2D then fills just the corner in use, and u = 800 / 1024 = 0.78125 keeps
    // the rest off the quad.
    if (m_textureWidth < size.width || m_textureHeight < size.height) {
        m_textureWidth = PowerOfTwoAtLeast(size.width);
        m_textureHeight = PowerOfTwoAtLeast(size.height);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_textureWidth, m_textureHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                      nullptr);
    }
    // cairo's ARGB32 is B, G, R, A in memory on this platform, rows top-down, alpha premultiplied.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, cairo_image_surface_get_stride(image) / 4);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.width, size.height, GL_BGRA, GL_UNSIGNED_BYTE,
                     cairo_image_surface_get_data(image));
    // Back to the default, or later uploads would read their rows with this image's stride.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    cairo_surface_destroy(image);

    gl.Viewport(0, 0, size.width, size.height);
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.LoadIdentity();
    // Bottom and top are swapped so that y grows downwards like the image's rows.
    gl.Ortho(0.0, size.width, size.height, 0.0, -1.0, 1.0);
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.Disable(GL_DEPTH_TEST);
    gl.Enable(GL_TEXTURE_2D);
    gl.Enable(GL_BLEND);
    // The colours already carry their alpha; GL_SRC_ALPHA here would apply it twice.
    gl.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const double u = static_cast<double>(size.width) / m_textureWidth;
    const double v = static_cast<double>(size.height) / m_textureHeight;
    gl.Begin(GL_QUADS);
    gl.TexCoord2d(0.0, 0.0);
    gl.Vertex2i(0, 0);
    gl.TexCoord2d(u, 0.0);
    gl.Vertex2i(size.width, 0);
    gl.TexCoord2d(u, v);
    gl.Vertex2i(size.width, size.height);
    gl.TexCoord2d(0.0, v);
    gl.Vertex2i(0, size.height);
    gl.End();
    gl.Disable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.PopMatrix();
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
}

} // namespace Tessik::GUI::OpenGL
