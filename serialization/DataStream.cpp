/*
 * Translates between the numeric value kinds and their saved names through one table, so that both
 * directions agree.
 */
#include "serialization/DataStream.h"

#include <cstring>

namespace Tessik::Serialization {

namespace {

const char* const* KindNames()
{
    // The order must follow EValueKind, since the index is the kind: 3 gives "Int32", and "Int32"
    // gives 3.
    static const char* const names[ValueKindCount] = {"None",    "Object", "Bool",  "Int32", "Float32",
                                                      "Float64", "String", "Bytes", "Int64"};
    return names;
}

} // namespace

const char* GetValueKindName(std::int32_t kind)
{
    return kind >= 0 && kind < ValueKindCount ? KindNames()[kind] : nullptr;
}

std::int32_t FindValueKind(const char* name)
{
    if (name == nullptr)
        return -1;
    for (std::int32_t kind = 0; kind < ValueKindCount; ++kind)
        if (std::strcmp(KindNames()[kind], name) == 0)
            return kind;
    return -1;
}

} // namespace Tessik::Serialization
