// The interfaces of the timer proxies: a proxy of a kind that also has a refresh period.
#pragma once

#include "core/RefreshTime.h"
#include "datamodel/proxies/ProxyValueUpdate.h"

namespace Tessik::DataModel {

template <class I>
class TIConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectProxy<I>, public virtual Core::IRefreshTime
{
};

template <class I, class W>
class TICaptureObjectTimerProxy : public virtual TIConstCaptureObjectTimerProxy<I>,
                                  public virtual TICaptureObjectProxy<I, W>
{
};

} // namespace Tessik::DataModel
