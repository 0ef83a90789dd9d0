// A tree of light widgets hosted in an OpenGL window: input, focus, capture and hit testing are the
// ordinary light-widget host's; painting draws the tree into a cairo image surface and shows it as a
// texture over a cleared frame (the GL back end of cairo is not available).
#pragma once

#include "graphics/OpenGLWidgetBase.h"
#include "gui/LightWidgetAdapter.h"

#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace Tessik::GUI::OpenGL {

class CGLLightWidgetAdapter : public TOpenGLWidgetBase<CLightWidgetAdapter>
{
public:
    // The widget is required.
    CGLLightWidgetAdapter(ILightWidget* widget, bool owned);
    ~CGLLightWidgetAdapter() override;

    // The texture's name while the context exists; 0 otherwise.
    GLuint GetTexture() const { return m_texture; }

protected:
    void OnGLContextCreated() override;
    void OnGLContextDestroy() override;
    void ResizeGL() override {}
    void PaintGL() override {}
    void PaintOverlay(const Core::C2DRectangle& clientRect) override;

private:
    void ReleaseTexture();

    GLuint m_texture = 0;
    // The texture's own size: powers of two, as OpenGL 1.1 asks.
    int m_textureWidth = 0;
    int m_textureHeight = 0;
};

} // namespace Tessik::GUI::OpenGL
