/*
 * Connects the curve and surface readers to their sources and evaluates them on demand. Each
 * setter stores a typed pointer for GetValue and passes the same object to the base's Attach,
 * which does the event wiring by role; null detaches. Only the function supplies a description to
 * copy, so the input parameters pass none.
 */
#include "datamodel/CaptureFunctionValueParam.h"

namespace Tessik::DataModel::Objects {

namespace {
// Indices into the base's role array, so their count must equal its template argument.
enum ECurveRoles
{
    kCurveX,
    kCurve
};
enum ESurfaceRoles
{
    kSurfaceX,
    kSurfaceY,
    kSurface
};
} // namespace

CCaptureCurveValueParam::CCaptureCurveValueParam(const TIConstCaptureCurve* curve, const TIConstCaptureParam* x)
{
    SetCurve(curve);
    SetXParam(x);
}

CCaptureCurveValueParam::~CCaptureCurveValueParam()
{
    // The sources hold pointers to listeners inside this object, and the base destructor does not
    // remove them.
    Disconnect();
}

void CCaptureCurveValueParam::SetCurve(const TIConstCaptureCurve* curve)
{
    // Stored before Attach, which calls CopySourceInfo and so reads this pointer; the other order
    // would copy the previous curve's description or none.
    m_curve = curve;
    Attach(kCurve, curve, curve != nullptr ? &curve->GetInfo() : nullptr);
}

void CCaptureCurveValueParam::SetXParam(const TIConstCaptureParam* x)
{
    m_x = x;
    Attach(kCurveX, x, nullptr);
}

void CCaptureCurveValueParam::Disconnect()
{
    SetCurve(nullptr);
    SetXParam(nullptr);
}

double CCaptureCurveValueParam::GetValue() const
{
    // Detaching a curve does not reset m_info, so the default is then the one last copied.
    if (m_curve == nullptr || m_x == nullptr)
        return m_info.GetDefault();
    return m_curve->GetValue()(m_x->GetValue());
}

void CCaptureCurveValueParam::CopySourceInfo()
{
    if (m_curve != nullptr)
        m_info.CopyFrom(m_curve->GetInfo().GetYInfo());
}

CCaptureSurfaceValueParam::CCaptureSurfaceValueParam(const TIConstCaptureSurface* surface, const TIConstCaptureParam* x,
                                                     const TIConstCaptureParam* y)
{
    SetSurface(surface);
    SetXParam(x);
    SetYParam(y);
}

CCaptureSurfaceValueParam::~CCaptureSurfaceValueParam()
{
    Disconnect();
}

void CCaptureSurfaceValueParam::SetSurface(const TIConstCaptureSurface* surface)
{
    m_surface = surface;
    Attach(kSurface, surface, surface != nullptr ? &surface->GetInfo() : nullptr);
}

void CCaptureSurfaceValueParam::SetXParam(const TIConstCaptureParam* x)
{
    m_x = x;
    Attach(kSurfaceX, x, nullptr);
}

void CCaptureSurfaceValueParam::SetYParam(const TIConstCaptureParam* y)
{
    m_y = y;
    Attach(kSurfaceY, y, nullptr);
}

void CCaptureSurfaceValueParam::Disconnect()
{
    SetSurface(nullptr);
    SetXParam(nullptr);
    SetYParam(nullptr);
}

double CCaptureSurfaceValueParam::GetValue() const
{
    if (m_surface == nullptr || m_x == nullptr || m_y == nullptr)
        return m_info.GetDefault();
    // With x = 0.5, y = 0.25 and a surface that multiplies them, this gives 0.125; nothing is
    // cached.
    return m_surface->GetValue()(m_x->GetValue(), m_y->GetValue());
}

void CCaptureSurfaceValueParam::CopySourceInfo()
{
    if (m_surface != nullptr)
        m_info.CopyFrom(m_surface->GetInfo().GetZInfo());
}

} // namespace Tessik::DataModel::Objects
