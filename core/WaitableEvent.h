// Waitable events with millisecond time-outs (-1 waits without limit, 0 only polls): CEvent stays
// signalled until it is reset and releases every waiter; CWaitableEvent releases one wait per Set.
#pragma once

#include "platform/kernel/SyncEvent.h"

namespace Tessik::System {

class CEvent
{
public:
    explicit CEvent(bool signalled);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;
    virtual ~CEvent();

    bool Set();
    bool Reset();
    bool Wait(int timeoutMs);

private:
    Platform::CSyncEvent m_event;
};

class CWaitableEvent
{
public:
    explicit CWaitableEvent(bool signalled);
    CWaitableEvent(const CWaitableEvent&) = delete;
    CWaitableEvent& operator=(const CWaitableEvent&) = delete;
    virtual ~CWaitableEvent();

    bool Set();
    bool Wait(int timeoutMs);

private:
    Platform::CSyncEvent m_event;
};

} // namespace Tessik::System
