// What the graph elements of skins share: the axis mappings of curve and surface viewers ("x_", "y_", "z_"
// after an optional prefix), a curve viewer's orientation and its "<id>.<prefix>orientation" object, and the
// deferred bindings of "curve_id" and "surface_id".
#pragma once

#include "serialization/NamedAttributes.h"

namespace Tessik::DataModel::Controls {
class ICurveViewer;
class ISurfaceViewer;
class CCurveViewer;
class CSurfaceViewer;
} // namespace Tessik::DataModel::Controls

namespace Tessik::AppEngine {

class CSkinUIElementsHandler;

// "orientation" is read without the prefix ("vertical" exactly; without the attribute, verticalByDefault); a
// null prefix counts as empty.
bool ApplyCurveViewerAxesAttributes(CSkinUIElementsHandler& handler, DataModel::Controls::ICurveViewer& viewer,
                                    const Containers::IConstNamedAttributes& attributes, const char* prefix = nullptr,
                                    bool verticalByDefault = false);
bool ApplySurfaceViewerAxesAttributes(CSkinUIElementsHandler& handler, DataModel::Controls::ISurfaceViewer& viewer,
                                      const Containers::IConstNamedAttributes& attributes,
                                      const char* prefix = nullptr);

// Read-only curve and surface.
void BindCurveViewer(CSkinUIElementsHandler& handler, const char* name, DataModel::Controls::CCurveViewer& viewer,
                     const Containers::IConstNamedAttributes& attributes, const char* prefix = nullptr);
void BindSurfaceViewer(CSkinUIElementsHandler& handler, const char* name, DataModel::Controls::CSurfaceViewer& viewer,
                       const Containers::IConstNamedAttributes& attributes, const char* prefix = nullptr);

} // namespace Tessik::AppEngine
