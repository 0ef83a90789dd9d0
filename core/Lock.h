// The lock interface that model objects, providers and invokers take, and a scope guard for it.
#pragma once

namespace Tessik::Core {

class ILock
{
public:
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual ~ILock() = default;
};

// Holds a lock for the scope; a null lock is allowed and does nothing.
class CLockGuard
{
public:
    explicit CLockGuard(ILock* lock) : m_lock(lock)
    {
        if (m_lock != nullptr)
            m_lock->Lock();
    }
    explicit CLockGuard(ILock& lock) : CLockGuard(&lock) {}
    ~CLockGuard()
    {
        if (m_lock != nullptr)
            m_lock->Unlock();
    }
    CLockGuard(const CLockGuard&) = delete;
    CLockGuard& operator=(const CLockGuard&) = delete;

private:
    ILock* m_lock;
};

} // namespace Tessik::Core
