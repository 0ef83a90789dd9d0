// A base that holds one object by value. Listed first among a class's bases, the held object is built before
// the other bases (which may be handed it) and destroyed after them. The tag tells apart two holders of one
// type in a class.
#pragma once

#include <utility>

namespace Tessik::Core {

template <class T, int Tag = 0>
class THolder
{
public:
    template <class... A>
    explicit THolder(A&&... arguments) : m_held(std::forward<A>(arguments)...)
    {
    }

    T& GetHeldObject() { return m_held; }
    const T& GetHeldObject() const { return m_held; }

private:
    T m_held;
};

} // namespace Tessik::Core
