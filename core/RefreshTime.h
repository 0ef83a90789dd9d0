// A refresh period in milliseconds that can be set and read; dynamic objects answer for it by identifier.
#pragma once

#include "core/TypeInfo.h"

namespace Tessik::Core {

class IRefreshTime
{
public:
    virtual void SetRefreshTime(int milliseconds) = 0;
    virtual int GetRefreshTime() const = 0;
    virtual ~IRefreshTime() = default;
};

} // namespace Tessik::Core

template <>
struct Tessik::Runtime::TTypeId<Tessik::Core::IRefreshTime>
{
    static constexpr char Id[] = "{27D125AE-F5BF-49a3-BFC1-50C5E94910B9}";
    static constexpr char Name[] = "IRefreshTime";
};
