// The load under way on the calling thread (a skin's, with its sub-skins): work that one load may run many times
// over, such as compiling its scripts, shares one budget over the whole load instead of a budget each time.
#pragma once

#include <chrono>

namespace Tessik::Core {

class CLoadScope
{
public:
    // Scopes nest: the outermost load's account serves the loads inside it.
    CLoadScope();
    ~CLoadScope();
    CLoadScope(const CLoadScope&) = delete;
    CLoadScope& operator=(const CLoadScope&) = delete;

    // The time the calling thread's outermost load has spent so far on work that shares its budget, for that
    // work to read and add to; null outside any load.
    static std::chrono::steady_clock::duration* SharedSpent();

private:
    CLoadScope* m_outer;
    std::chrono::steady_clock::duration m_spent{};
};

} // namespace Tessik::Core
