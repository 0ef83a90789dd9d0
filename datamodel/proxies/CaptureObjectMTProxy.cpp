/*
 * Instantiates the event-driven proxy templates for five kinds of value, each in a read-only and a
 * writable form. Explicit instantiation compiles the member functions for each combination, so a
 * description class that lacks a needed operation fails to build here.
 */
#include "datamodel/proxies/CaptureObjectMTProxy.h"

namespace Tessik::DataModel {

// The ten instances are built once here.
template class TConstCaptureObjectMTProxy<TIConstCaptureObject<double, Objects::IConstParamInfo>, Objects::CParamInfo>;
// The value and description types must agree between the writable and the read-only interface,
// since the template is defined only for such pairs.
template class TCaptureObjectMTProxy<TICaptureObject<double, Objects::IConstParamInfo>,
                                     TIConstCaptureObject<double, Objects::IConstParamInfo>, Objects::CParamInfo>;
// Texts are not references, so an empty copy is returned as null and not replaced by the
// description's default.
template class TConstCaptureObjectMTProxy<TIConstCaptureObject<const char*, Objects::IConstStringInfo>,
                                          Objects::CStringInfo>;
template class TCaptureObjectMTProxy<TICaptureObject<const char*, Objects::IConstStringInfo>,
                                     TIConstCaptureObject<const char*, Objects::IConstStringInfo>,
                                     Objects::CStringInfo>;
// A reference value is kept as a clone; while there is none, reads return the description's
// GetDefault.
template class TConstCaptureObjectMTProxy<TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>,
                                          Objects::CCurveInfo>;
template class TCaptureObjectMTProxy<TICaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>,
                                     TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>,
                                     Objects::CCurveInfo>;
template class TConstCaptureObjectMTProxy<
    TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>, Objects::CSurfaceInfo>;
template class TCaptureObjectMTProxy<TICaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
                                     TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
                                     Objects::CSurfaceInfo>;
// This description is copied with Assign instead of CopyFrom, and its default comes from
// GetDefaultValue.
template class TConstCaptureObjectMTProxy<
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
    Objects::CCustomPropertyInfo>;
template class TCaptureObjectMTProxy<
    TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
    Objects::CCustomPropertyInfo>;

} // namespace Tessik::DataModel
