/*
 * Listens to the root's redraw event from construction to destruction, repainting each time, and
 * checks the root's visibility itself because C3DObjectBase::Draw does not.
 */
#include "graphics/GUI3DObjectViewer.h"

namespace Tessik::GUI::OpenGL {

CGUI3DObjectViewer::CGUI3DObjectViewer(I3DObject* root)
    : m_root(root), m_redrawCommand(this, &CGUI3DObjectViewer::Redraw)
{
    m_root->GetRedrawEvent().AddListener(&m_redrawCommand);
}

CGUI3DObjectViewer::~CGUI3DObjectViewer()
{
    m_root->GetRedrawEvent().RemoveListener(&m_redrawCommand);
}

void CGUI3DObjectViewer::DrawScene()
{
    if (m_root->IsVisible())
        m_root->Draw();
}

} // namespace Tessik::GUI::OpenGL
