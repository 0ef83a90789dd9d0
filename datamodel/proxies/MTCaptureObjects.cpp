/*
 * Sets the starting values of the lockable parameter, string and curve objects and decides what a
 * write stores. The template's SetValue calls SetValueInternal under the optional lock, then fires
 * the set event, even when a string write was dropped as equal.
 */
#include "datamodel/proxies/MTCaptureObjects.h"

#include "core/CStringUtils.h"
#include "math/StatelessFunctions.h"

namespace Tessik::DataModel::Objects {

CMTCaptureParam::CMTCaptureParam(Core::ILock* lock) : TMTCaptureObject(lock)
{
    GetValueHolder().SetValue(0);
}

double CMTCaptureParam::Clamp(double value, double minimum, double maximum)
{
    // With a range of 0 to 1, 1.5 passes this line unchanged and becomes 1 on the next. A minimum
    // above the maximum gives the maximum.
    const double raised = minimum > value ? minimum : value;
    return raised < maximum ? raised : maximum;
}

void CMTCaptureParam::SetValueInternal(double value)
{
    GetValueHolder().SetValue(Clamp(value, m_info.GetMin(), m_info.GetMax()));
}

CMTCaptureString::CMTCaptureString(Core::ILock* lock) : TMTCaptureObject(lock)
{
    GetValueHolder().AssignWithoutNotify(nullptr);
}

char* CMTCaptureString::GetValueAsText() const
{
    const char* text = GetValue();
    return Core::StrDuplicate(text != nullptr ? text : "");
}

void CMTCaptureString::SetValueInternal(const char* text)
{
    if (GetValueHolder().IsEqual(text))
        return;
    ApplyValue(text);
}

void CMTCaptureString::ApplyValue(const char* text)
{
    GetValueHolder().SetValue(text);
}

CMTCaptureCurve::CMTCaptureCurve(Core::ILock* lock) : TMTCaptureObject(lock)
{
    GetValueHolder().AdoptValue(Math::GetIdentityFunction().Clone(), true);
}

} // namespace Tessik::DataModel::Objects
