// The skin elements that place plots and their annotations: curve graphs, the curve-over-time colour map,
// curve grids and scales, plain grids and rulers over parameter descriptions, colour scales, surface colour
// maps and XY curve graphs; and the two pads that write a pointer's place (the mouse coordinates pad and the
// zoom selector), which live with the plots they steer.
#pragma once

#include "serialization/NamedAttributes.h"

namespace Tessik::AppEngine {

class CSkinUIElementsHandler;
class CSkinUIVocabulary;

// The plot elements, then the pointer pads.
void AddPlotElementFamilies(CSkinUIVocabulary& vocabulary);

} // namespace Tessik::AppEngine
