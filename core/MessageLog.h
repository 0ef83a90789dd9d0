// The sink through which loaders and scripts report problems. Types: 0 error, 1 warning, 2 information; other
// values are stored but never reported.
#pragma once

namespace Tessik::Core {

class IMessageLog
{
public:
    enum : int
    {
        Error = 0,
        Warning = 1,
        Information = 2
    };

    virtual void LogMessage(int type, const char* text, int level) = 0;
    virtual ~IMessageLog() = default;
};

} // namespace Tessik::Core
