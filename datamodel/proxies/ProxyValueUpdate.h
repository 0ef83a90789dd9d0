// A proxy stands on the consumer thread for a model object living on another thread. Update applies on the
// calling thread what the proxy noted about its source since the previous call; any number of calls is
// harmless. The proxy interfaces join that call to the model-object interfaces of a kind.
#pragma once

namespace Tessik::DataModel {

class IProxyValueUpdate
{
public:
    // Fires the proxy's events for the noted changes; does nothing with nothing noted or updates disabled.
    virtual void Update() = 0;
    // While disabled, changes stay noted and the next Update after enabling applies them.
    virtual void SetUpdatesEnabled(bool enabled) = 0;
    virtual ~IProxyValueUpdate() = default;
};

// The read-only proxy interface of a kind; I is the kind's read-only model-object interface.
template <class I>
class TIConstCaptureObjectProxy : public virtual I, public virtual IProxyValueUpdate
{
};

// The writable proxy interface; W is the kind's writable model-object interface.
template <class I, class W>
class TICaptureObjectProxy : public virtual TIConstCaptureObjectProxy<I>, public virtual W
{
};

} // namespace Tessik::DataModel
