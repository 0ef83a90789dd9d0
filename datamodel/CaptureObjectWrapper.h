// Model objects computed from others: the read-only and the writable capture-object interface of a kind,
// joined with IDisconnect so that their owner can cut them off their sources before those die.
#pragma once

#include "datamodel/CaptureObject.h"
#include "datamodel/Connect.h"

namespace Tessik::DataModel {

template <class T, class I>
class TIConstCaptureObjectWrapper : public virtual TIConstCaptureObject<T, I>, public virtual Core::IDisconnect
{
};

template <class T, class I>
class TICaptureObjectWrapper : public virtual TICaptureObject<T, I>, public virtual TIConstCaptureObjectWrapper<T, I>
{
};

} // namespace Tessik::DataModel
