#include "dsp/VarnoluxProduct.h"

namespace PluginsFilters {

namespace {

constexpr const char* kMaker = "Ostrel Audio";
constexpr const char* kVersion = "2.12";
constexpr const char* kLegalNotice = "Copyright Ostrel Audio";
constexpr int kAnalysisCategory = 3;

} // namespace

const Tessik::Audio::DSP::IConstFilterProductInfo& VarnoluxProductInfo(bool stereo)
{
    using Tessik::Audio::DSP::CFilterProductInfo;
    if (stereo) {
        // Never destroyed: an instance still open when the host exits reads it while the exit handlers run.
        static const CFilterProductInfo& info =
            *new CFilterProductInfo(kMaker, "Ostrel's Varnolux Pro 2 (Stereo)", kVersion, kLegalNotice, "",
                                    kAnalysisCategory, "OL Varnolux Pro 2 (Stereo)");
        return info;
    }
    static const CFilterProductInfo& info =
        *new CFilterProductInfo(kMaker, "Ostrel's Varnolux Pro 2 (Mono)", kVersion, kLegalNotice, "", kAnalysisCategory,
                                "OL Varnolux Pro 2 (Mono)");
    return info;
}

} // namespace PluginsFilters
