// What the GUI core below draws through the graphics layer: native widgets paint their graphics objects
// on a surface over their device context, the widget drawers find the framework widget of a window, native
// widgets get their recursive drawer, and light widgets draw themselves with their subtrees (through an
// offscreen buffer when opacity, blend mode or buffering ask for one). Installed once where the user
// interface starts; installing again changes nothing.
#pragma once

namespace Tessik::Graphics {

void InstallGuiPainting();
void UninstallGuiPainting();

} // namespace Tessik::Graphics
