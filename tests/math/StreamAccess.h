// Typed access to single stored values of the math tests' memory stream.
#pragma once

#include "MemoryStream.h"

#include <string>
#include <variant>

namespace TestSupport {
template <class V>
const V* Get(const CMemoryStream& stream, const std::string& name)
{
    const CMemoryStream::Value* value = stream.Find(name.c_str());
    return value ? std::get_if<V>(value) : nullptr;
}

inline const CMemoryStream* FindObject(const CMemoryStream& stream, const std::string& name)
{
    const CMemoryStream::Child* child = Get<CMemoryStream::Child>(stream, name);
    return child ? child->get() : nullptr;
}
} // namespace TestSupport
