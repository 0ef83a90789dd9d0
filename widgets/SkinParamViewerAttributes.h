// The attributes a skin element gives the position mapping of a parameter widget (positions, response curve,
// reverse, zoom, log scale), optionally under a prefix ("x_" for one axis), and the derived objects that show
// the mapping and the widget's position to the model: <id>.<prefix>positions_count, zoom, offset and value.
#pragma once

#include "serialization/NamedAttributes.h"

namespace Tessik::DataModel::Controls {
class IParamViewerConfig;
class CParamControl;
class CBaseParamViewer;
} // namespace Tessik::DataModel::Controls

namespace Tessik::AppEngine {

class CSkinUIElementsHandler;

// A null prefix counts as empty. Each returns false when one of its description readers or publications failed;
// the settings are applied all the same.
bool ApplyParamViewerConfigAttributes(CSkinUIElementsHandler& handler, DataModel::Controls::IParamViewerConfig& config,
                                      const Containers::IConstNamedAttributes& attributes,
                                      const char* prefix = nullptr);
// The mapping, the fine ratio and <id>.<prefix>value (integer 0..1 over the position, written as a gesture of the
// control); the control's capture counts as an edit gesture of the skin.
bool ApplyParamControlAttributes(CSkinUIElementsHandler& handler, DataModel::Controls::CParamControl& control,
                                 const Containers::IConstNamedAttributes& attributes, const char* prefix = nullptr);
// For read-only widgets (meters): the mapping without prefix and a read-only continuous <id>.value.
bool ApplyParamViewerAttributes(CSkinUIElementsHandler& handler, DataModel::Controls::CBaseParamViewer& viewer,
                                const Containers::IConstNamedAttributes& attributes);

} // namespace Tessik::AppEngine
