/*
 * Keeps one time account per thread: the first scope registers itself, nested scopes leave it in
 * place, and its destructor clears the registration.
 */
#include "core/LoadScope.h"

namespace Tessik::Core {
namespace {

thread_local CLoadScope* t_outermost = nullptr;

} // namespace

CLoadScope::CLoadScope() : m_outer(t_outermost)
{
    if (m_outer == nullptr)
        t_outermost = this;
}

CLoadScope::~CLoadScope()
{
    if (m_outer == nullptr)
        t_outermost = nullptr;
}

std::chrono::steady_clock::duration* CLoadScope::SharedSpent()
{
    return t_outermost != nullptr ? &t_outermost->m_spent : nullptr;
}

} // namespace Tessik::Core
