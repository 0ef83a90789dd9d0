// What the analyser's stereo and mono deliverables say of themselves: to the host, and in their about texts
// and boxes. Tools that show the analyser's skins take it from here too.
#pragma once

#include "dsp/FilterProductInfo.h"

namespace PluginsFilters {

const Tessik::Audio::DSP::IConstFilterProductInfo& VarnoluxProductInfo(bool stereo);

} // namespace PluginsFilters
