// The 3-D viewer of a skin: a scene widget that draws a tree of 3-D objects and repaints whenever the
// tree's redraw event reaches it (only through visible objects).
#pragma once

#include "core/Command.h"
#include "graphics/GL3DObjects.h"
#include "graphics/OpenGLWidget.h"

#include <memory>

namespace Tessik::GUI::OpenGL {

class CGUI3DObjectViewer : public COpenGLWidget
{
public:
    // Takes ownership of the root (required).
    explicit CGUI3DObjectViewer(I3DObject* root);
    ~CGUI3DObjectViewer() override;

    I3DObject& GetRootObject() { return *m_root; }

protected:
    void DrawScene() override;

private:
    void Redraw() { InvalidateAll(); }

    std::unique_ptr<I3DObject> m_root;
    Core::TCommand<CGUI3DObjectViewer> m_redrawCommand;
};

} // namespace Tessik::GUI::OpenGL
