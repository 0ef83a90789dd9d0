// Model objects whose events may fire on any thread: the capture-object template over the thread-safe event
// provider, with an optional lock (not owned) that serialises every write and gesture. Shared metadata
// items use the lock of their metadata; the plug-in core's output parameters have none and are published
// with SetValueLocked.
#pragma once

#include "core/MTEventProvider.h"
#include "datamodel/CaptureCurve.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureObject.h"

#include <atomic>

namespace Tessik::DataModel::Objects {

// Thread-safe value holders: listener registration and notification run under the event's own lock;
// storing the value itself is not locked.
using CMTParamValue = Core::TValue<double, System::CMTEventProvider, ParamFloatEquals>;
using CMTStringValue = Core::TValue<const char*, System::CMTEventProvider, StringEquals>;

// Notified on every set, also where the audio thread sets: until a first listener comes it takes no lock.
class CMTSetEvent : public System::CMTEventProvider
{
public:
    void AddListener(Core::INotify& listener) override
    {
        m_heard = true;
        CMTEventProvider::AddListener(listener);
    }
    void AddListener(Core::INotify* listener) override
    {
        m_heard = true;
        CMTEventProvider::AddListener(listener);
    }
    void Notify() override
    {
        if (m_heard)
            CMTEventProvider::Notify();
    }

private:
    std::atomic<bool> m_heard{false};
};

// The capture-object template over the thread-safe event provider, with a set event: notified under the
// lock after every SetValue through the value interface, whether the value changed or not. Owners that
// publish values computed elsewhere use SetValueLocked, which neither clamps nor notifies it.
template <class I, class C>
class TMTCaptureObject : public TCaptureObject<I, C, System::CMTEventProvider>
{
    using Base = TCaptureObject<I, C, System::CMTEventProvider>;

public:
    using typename Base::ValueType;

    explicit TMTCaptureObject(Core::ILock* lock) : Base(lock) {}

    void SetValue(ValueType value) override
    {
        const Core::CLockGuard guard(this->GetLock());
        this->SetValueInternal(value);
        m_setEvent.Notify();
    }

    Core::IEventProvider& GetSetEvent() const { return m_setEvent; }

private:
    mutable CMTSetEvent m_setEvent;
};

class CMTCaptureParam : public TMTCaptureObject<IConstParamInfo, CParamInfo>
{
public:
    explicit CMTCaptureParam(Core::ILock* lock = nullptr);

    // min(max(v, minimum), maximum) read from the description at the moment of the set, where a NaN on
    // either side gives the maximum.
    static double Clamp(double value, double minimum, double maximum);

protected:
    // Always clamps: a NaN value is stored as the maximum.
    void SetValueInternal(double value) override;
};

class CMTCaptureString : public TMTCaptureObject<IConstStringInfo, CStringInfo>
{
public:
    // Starts without a text.
    explicit CMTCaptureString(Core::ILock* lock = nullptr);

    // An empty text for no text.
    char* GetValueAsText() const override;

protected:
    void SetValueInternal(const char* text) override;
    virtual void ApplyValue(const char* text);
};

// Starts with an owned clone of the identity function.
class CMTCaptureCurve : public TMTCaptureObject<IConstCurveInfo, CCurveInfo>
{
public:
    explicit CMTCaptureCurve(Core::ILock* lock = nullptr);
};

// Starts with a clone of the description's default surface.
class CMTCaptureSurface : public TMTCaptureObject<IConstSurfaceInfo, CSurfaceInfo>
{
public:
    explicit CMTCaptureSurface(Core::ILock* lock = nullptr) : TMTCaptureObject(lock) {}
};

// Starts with a clone of the description's (empty) default value; it has no value-handler factory.
class CMTCaptureCustomProperty : public TMTCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo>
{
public:
    explicit CMTCaptureCustomProperty(Core::ILock* lock = nullptr) : TMTCaptureObject(lock) {}
};

} // namespace Tessik::DataModel::Objects
