// A value that can be read, written and observed, and the edit-gesture state (the capture) that groups the
// writes of one gesture for hosts, undo and automation.
#pragma once

#include "core/EventProvider.h"

namespace Tessik::Core {

class IValueChangedEventProvider
{
public:
    virtual IEventProvider& GetValueChangedEvent() const = 0;
    virtual ~IValueChangedEventProvider() = default;
};

template <class T>
class TIConstValue : public virtual IValueChangedEventProvider
{
public:
    virtual T GetValue() const = 0;
};

template <class T>
class TIValue : public virtual TIConstValue<T>
{
public:
    virtual void SetValue(T value) = 0;
};

class IConstCapture
{
public:
    virtual IEventProvider& GetBeginCaptureEvent() const = 0;
    virtual IEventProvider& GetEndCaptureEvent() const = 0;
    virtual bool IsCaptured() const = 0;
    virtual ~IConstCapture() = default;
};

// No nesting: a begin while capturing and an end while not capturing are ignored.
class ICapture : public virtual IConstCapture
{
public:
    virtual void BeginCapture() = 0;
    virtual void EndCapture() = 0;
};

// The flag changes before the event fires, so listeners see the new state.
class CCapture : public virtual ICapture
{
public:
    CCapture() = default;
    CCapture(const CCapture&) = delete;
    CCapture& operator=(const CCapture&) = delete;

    IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override { return m_capturing; }
    void BeginCapture() override;
    void EndCapture() override;

private:
    bool m_capturing = false;
    mutable CEventProvider m_beginCaptureEvent;
    mutable CEventProvider m_endCaptureEvent;
};

// The transitions of a capture, shared by every object with a capture state of its own.
template <class P>
bool BeginCaptureState(bool& capturing, P& beginEvent)
{
    if (capturing)
        return false;
    capturing = true;
    beginEvent.Notify();
    return true;
}

template <class P>
bool EndCaptureState(bool& capturing, P& endEvent)
{
    if (!capturing)
        return false;
    capturing = false;
    endEvent.Notify();
    return true;
}

} // namespace Tessik::Core

namespace Tessik::DataModel {

template <class T>
class TIConstCaptureValue : public virtual Core::TIConstValue<T>, public virtual Core::IConstCapture
{
};

template <class T>
class TICaptureValue : public virtual Core::TIValue<T>,
                       public virtual Core::ICapture,
                       public virtual TIConstCaptureValue<T>
{
};

} // namespace Tessik::DataModel
