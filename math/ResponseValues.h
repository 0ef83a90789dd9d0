// Saving and restoring the coefficient lists of the filter response curves.
#pragma once

#include "serialization/DataStream.h"

#include <initializer_list>

namespace Tessik::Audio::DSP::Functions {
struct CResponseValue
{
    const char* name;
    double value;
};

struct CResponseField
{
    const char* name;
    double* field;
    double defaultValue;
};

// Writes every value, even after a failed write; true only when all succeeded.
bool WriteResponseValues(Serialization::IWriteDataStream& stream, std::initializer_list<CResponseValue> values);

// Reads every value; a missing one keeps its field on an incremental stream and takes its
// default on a full one. True when all were read, otherwise the stream's incremental flag.
bool ReadResponseValues(Serialization::IReadDataStream& stream, std::initializer_list<CResponseField> fields);
} // namespace Tessik::Audio::DSP::Functions
