// The mapping between a host's (or MIDI's) 0-to-1 value and a parameter's plain value: the parameter's
// position mapper spans the range of its MIDI/automation record, shaped by the record's response curve.
#pragma once

#include "datamodel/ParamInfo.h"
#include "plugin/MIDICCSetting.h"

namespace Tessik::Audio::Plugin {

// Normalised x (0 to 1) to a plain value.
double FromNormalised(const DataModel::Objects::IConstParamInfo& info, const IMIDICCSetting& setting, double x);
// Plain value to a normalised value, clamped to 0 to 1 before the inverse curve.
double ToNormalised(const DataModel::Objects::IConstParamInfo& info, const IMIDICCSetting& setting, double value);

} // namespace Tessik::Audio::Plugin
