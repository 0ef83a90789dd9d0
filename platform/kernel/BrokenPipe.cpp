/*
 * Blocks SIGPIPE for the calling thread while a guard lives, then takes away what became pending
 * before the old mask returns.
 */
#include "platform/kernel/BrokenPipe.h"

#include <cerrno>
#include <ctime>
#include <pthread.h>

namespace Tessik::Platform {

namespace {

bool IsPending()
{
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

} // namespace

CBrokenPipeGuard::CBrokenPipeGuard()
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigemptyset(&m_previous);
    pthread_sigmask(SIG_BLOCK, &pipe, &m_previous);
    m_wasBlocked = sigismember(&m_previous, SIGPIPE) == 1;
}

CBrokenPipeGuard::~CBrokenPipeGuard()
{
    if (!m_wasBlocked) {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        const timespec now{0, 0};
        // Draining comes before the mask is restored, because unblocking would deliver the signal.
        // The zero time-out never waits: if another thread took the signal first, EAGAIN ends the
        // loop.
        while (IsPending()) {
            if (sigtimedwait(&pipe, nullptr, &now) < 0 && errno != EINTR)
                break;
        }
    }
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

} // namespace Tessik::Platform
