// Attaching an object to something and cutting it off again: links, wrappers and initialisers use these.
#pragma once

namespace Tessik::Core {

template <class T>
class TIConnect
{
public:
    virtual void Connect(T* object) = 0;
    virtual ~TIConnect() = default;
};

class IDisconnect
{
public:
    virtual void Disconnect() = 0;
    virtual ~IDisconnect() = default;
};

} // namespace Tessik::Core
