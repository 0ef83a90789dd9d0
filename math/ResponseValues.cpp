/*
 * Moves lists of named doubles between a curve's fields and a data stream, in the order the caller
 * lists them.
 */
#include "math/ResponseValues.h"

namespace Tessik::Audio::DSP::Functions {
bool WriteResponseValues(Serialization::IWriteDataStream& stream, std::initializer_list<CResponseValue> values)
{
    bool ok = true;
    for (const CResponseValue& v : values)
        ok = stream.WriteDouble(v.name, v.value) && ok;
    return ok;
}

bool ReadResponseValues(Serialization::IReadDataStream& stream, std::initializer_list<CResponseField> fields)
{
    const bool incremental = stream.IsIncremental();
    bool all = true;
    for (const CResponseField& f : fields) {
        if (stream.ReadDouble(f.name, f.field))
            continue;
        // There is no early return: if the second of four names is missing, the third and fourth
        // are still read.
        all = false;
        if (!incremental)
            *f.field = f.defaultValue;
    }
    return all || incremental;
}
} // namespace Tessik::Audio::DSP::Functions
