#include "widgets/viewers/StringViewer.h"

namespace Tessik::DataModel::GUIWidgets {

CGUIStringViewer::CGUIStringViewer(const Objects::TIConstCaptureString* string, bool transparentBackground,
                                   bool autoSize)
    : m_binding(string), m_drawer(m_shown, autoSize)
{
    m_drawer.SetTransparentBackground(transparentBackground);
    ConnectGraphics();
}

CGUIStringViewer::~CGUIStringViewer()
{
    DisconnectGraphics();
}

} // namespace Tessik::DataModel::GUIWidgets
