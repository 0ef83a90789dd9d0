/*
 * Explicitly instantiates the writable timer proxies for text, curve, surface and custom-property
 * values, so the template's own members are compiled here even where nothing calls them.
 */
#include "datamodel/proxies/CaptureObjectTimerProxy.h"

namespace Tessik::DataModel {

// The four kinds are built once here.
template class TCaptureObjectTimerProxy<const char*, Objects::IConstStringInfo>;
template class TCaptureObjectTimerProxy<const Math::IFunction&, Objects::IConstCurveInfo>;
template class TCaptureObjectTimerProxy<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;
template class TCaptureObjectTimerProxy<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;

} // namespace Tessik::DataModel
