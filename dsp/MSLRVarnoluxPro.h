// The stereo deliverable's filter: "Stereo Mode" feeds the stereo analyser left and right, or mid and
// side; the names the host and the skins see end in "(1)" and "(2)".
#pragma once

#include "dsp/MidSideFromStereoFilter.h"
#include "dsp/StereoVarnoluxPro.h"

namespace PluginsFilters {

class CMSLRVarnoluxPro : public Tessik::Audio::DSP::TMSLRFromStereoFilter<CStereoVarnoluxPro>
{
public:
    // The deliverable lists "Stereo Mode" after the analyser's parameters.
    explicit CMSLRVarnoluxPro(bool modeParameterLast = true) : TMSLRFromStereoFilter(modeParameterLast) {}
    CMSLRVarnoluxPro(const CMSLRVarnoluxPro& other) = default;

    Tessik::Audio::DSP::IFilter* Clone() const override { return new CMSLRVarnoluxPro(*this); }
};

} // namespace PluginsFilters
