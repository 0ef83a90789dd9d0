// A hosted plug-in's preset files, as the plug-in menu loads and saves them. Each host adapter implements them.
#pragma once

namespace Tessik::System {

class IFileLoader
{
public:
    // A pattern list such as "*.fxp;*.fxb".
    virtual const char* GetFileFilter() const = 0;
    virtual const char* GetDefaultFolder() const = 0;
    virtual bool Load(const char* path) = 0;
    virtual ~IFileLoader() = default;
};

// One object may implement both views; they then give the same filter and folder.
class IFileSaver
{
public:
    virtual const char* GetFileFilter() const = 0;
    virtual const char* GetDefaultFolder() const = 0;
    // False when anything could not be written; an existing file is then left as it was.
    virtual bool Save(const char* path) = 0;
    virtual ~IFileSaver() = default;
};

} // namespace Tessik::System
