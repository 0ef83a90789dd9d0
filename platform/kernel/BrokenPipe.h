// Writes to a socket or pipe whose other end is gone raise SIGPIPE, and a host that does not ignore it
// exits. Code of ours and the libraries it calls (OpenSSL's socket writes among them) run their writes
// inside this scope: the signal is held on the calling thread and dropped, and the write fails with EPIPE.
#pragma once

#include <csignal>

namespace Tessik::Platform {

class CBrokenPipeGuard
{
public:
    CBrokenPipeGuard();
    CBrokenPipeGuard(const CBrokenPipeGuard&) = delete;
    CBrokenPipeGuard& operator=(const CBrokenPipeGuard&) = delete;
    // Drops a SIGPIPE raised inside the scope and restores the mask; a scope opened where the signal was
    // already held leaves what is pending to its owner.
    ~CBrokenPipeGuard();

private:
    sigset_t m_previous;
    bool m_wasBlocked = false;
};

} // namespace Tessik::Platform
