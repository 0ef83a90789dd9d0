// The kind of every model object computed from others: the read-only or writable capture-object interface
// joined with Disconnect, which its owner calls before the objects it is computed from go.
#pragma once

#include "datamodel/CaptureObject.h"
#include "datamodel/Connect.h"

namespace Tessik::DataModel {

template <class T, class I>
class TIConstCaptureObjectWrapper : public virtual TIConstCaptureObject<T, I>, public virtual Core::IDisconnect
{
};

template <class T, class I>
class TICaptureObjectWrapper : public virtual TICaptureObject<T, I>, public virtual Core::IDisconnect
{
};

} // namespace Tessik::DataModel
