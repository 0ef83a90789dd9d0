// The skin elements that place plots and their annotations: curve graphs, the curve-over-time colour map,
// curve grids and scales, plain grids and rulers over parameter descriptions, colour scales, surface colour
// maps and XY curve graphs; and the two pads that write a pointer's place (the mouse coordinates pad and the
// zoom selector), which live with the plots they steer.
#pragma once

#include "serialization/NamedAttributes.h"

namespace Tessik::DataModel::Controls {
class ICurveViewer;
class ISurfaceViewer;
} // namespace Tessik::DataModel::Controls

namespace Tessik::AppEngine {

class CSkinUIElementsHandler;
class CSkinUIVocabulary;

// The plot elements, then the pointer pads.
void AddPlotElementFamilies(CSkinUIVocabulary& vocabulary);

// The X and Y axes under the prefix followed by "x_" and "y_", the orientation ("orientation" read without the
// prefix) and its derived <id>.<prefix>orientation. A null prefix counts as empty.
bool ApplyCurveViewerAxesAttributes(CSkinUIElementsHandler& handler, DataModel::Controls::ICurveViewer& viewer,
                                    const Containers::IConstNamedAttributes& attributes, const char* prefix = nullptr);
// The X, Y and Z axes under "x_", "y_" and "z_".
bool ApplySurfaceViewerAxesAttributes(CSkinUIElementsHandler& handler, DataModel::Controls::ISurfaceViewer& viewer,
                                      const Containers::IConstNamedAttributes& attributes);

} // namespace Tessik::AppEngine
